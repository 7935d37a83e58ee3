/*
 * Assembles property descriptions and widget definitions as plain values. Each property builder
 * fixes the kind and the matching default type, then hands over to one shared function.
 * Definitions start from widget or container and are completed by define, which attaches
 * properties and emitters.
 */
#include "designer/catalog/definition_builders.h"

namespace kiv::designer::make {

namespace {

// Fields not set here, such as options and dedicatedEditor, keep the defaults of PropSpec.
PropSpec make(const char* key, const char* label, PropKind kind, PropValue def, const char* group) {
  PropSpec s;
  s.key = key;
  s.label = label;
  s.kind = kind;
  s.defaultValue = std::move(def);
  s.group = group;
  return s;
}

}  // namespace

PropSpec text(const char* key, const char* label, const char* def, const char* group) {
  // The default must not be null, since a std::string is built from it; the same holds for
  // multiline.
  return make(key, label, PropKind::String, PropValue(std::string(def)), group);
}

PropSpec multiline(const char* key, const char* label, const char* def, const char* group) {
  return make(key, label, PropKind::Multiline, PropValue(std::string(def)), group);
}

PropSpec integer(const char* key, const char* label, int64_t def, const char* group) {
  return make(key, label, PropKind::Int, PropValue(static_cast<int64_t>(def)), group);
}

PropSpec real(const char* key, const char* label, double def, const char* group) {
  return make(key, label, PropKind::Float, PropValue(static_cast<double>(def)), group);
}

PropSpec boolean(const char* key, const char* label, bool def, const char* group) {
  return make(key, label, PropKind::Bool, PropValue(static_cast<bool>(def)), group);
}

// The default is stored as an integer and is not checked against the number of options.
PropSpec choice(const char* key, const char* label, int64_t def, std::vector<std::string> options,
                const char* group) {
  PropSpec s = make(key, label, PropKind::Enum, PropValue(static_cast<int64_t>(def)), group);
  s.options = std::move(options);
  return s;
}

PropSpec colour(const char* key, const char* label, uint32_t def, const char* group) {
  // The value stays a uint32_t, unlike the int64_t of integer and choice, so the stored type
  // matches the colour kind.
  return make(key, label, PropKind::Color, PropValue(static_cast<uint32_t>(def)), group);
}

WidgetDef widget(const char* type, const char* displayName, const char* category, int32_t w, int32_t h) {
  WidgetDef d;
  d.type = type;
  d.displayName = displayName;
  d.category = category;
  d.defaultW = w;
  d.defaultH = h;
  return d;
}

WidgetDef container(const char* type, const char* displayName, const char* category, int32_t childLayout,
                    int32_t w, int32_t h) {
  WidgetDef d = widget(type, displayName, category, w, h);
  d.isContainer = true;
  d.childLayout = childLayout;
  return d;
}

// Replaces the property list as a whole, so properties set on the definition earlier are lost.
// Without a setup argument the declared nullptr is stored.
WidgetDef define(WidgetDef def, std::vector<PropSpec> props, CreateEmitter create, SetupEmitter setup) {
  def.props = std::move(props);
  def.emitCreate = std::move(create);
  def.emitSetup = std::move(setup);
  return def;
}

}  // namespace kiv::designer::make
