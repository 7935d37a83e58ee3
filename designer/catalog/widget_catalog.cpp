/*
 * Builds the widget type registry and answers queries on it. The first instance() call runs
 * buildCatalog on a fresh catalog, passing through the registration passes and then the
 * finalization; afterwards callers reach it through a const reference. Lookups walk the
 * definitions in the order they were added. The mutators change only definitions already present,
 * so a type must be added before its events, ranges or layout are set, and a property before its
 * limits.
 */
#include "designer/catalog/widget_catalog.h"

#include <limits>

namespace kiv::designer {

const PropSpec* WidgetDef::findProp(const std::string& key) const {
  for (const PropSpec& p : props)
    if (p.key == key) return &p;
  return nullptr;
}

namespace {

// The result points into def.props, so it holds only until a property is appended to that type.
PropSpec* findPropMutable(WidgetDef& def, const std::string& key) {
  for (PropSpec& p : def.props)
    if (p.key == key) return &p;
  return nullptr;
}

}  // namespace

const WidgetCatalog& WidgetCatalog::instance() {
  // A function-local static is initialised exactly once, other threads wait for
  // it, and an initialiser that throws leaves it unbuilt for the next call.
  static const WidgetCatalog catalog = [] {
    // Build steps must use the catalog they are handed: calling instance() from inside them would
    // re-enter this initialiser on the same thread, which is undefined behaviour.
    WidgetCatalog c;
    buildCatalog(c);
    return c;
  }();
  return catalog;
}

const WidgetDef* WidgetCatalog::find(const std::string& type) const {
  for (const WidgetDef& d : defs)
    if (d.type.size() == type.size() && d.type == type) return &d;
  return nullptr;
}

bool WidgetCatalog::isContainer(const DesignNode* node) const {
  const WidgetDef* def = node != nullptr ? find(node->type) : nullptr;
  return def != nullptr && def->isContainer;
}

WidgetDef* WidgetCatalog::findMutable(const std::string& type) {
  // The cast is sound because this non-const method runs only on a non-const catalog. The pointer
  // goes into defs, so a later add() may reallocate the vector and leave it dangling.
  return const_cast<WidgetDef*>(static_cast<const WidgetCatalog*>(this)->find(type));
}

std::unique_ptr<DesignNode> WidgetCatalog::createNode(const std::string& type, Document& document,
                                                      std::string* message) const {
  // Uids are never reused and 0 means "no node": the document refuses to hand
  // out a uid once its counter would wrap, and so no node is made.
  uint64_t uid = 0;
  if (!document.allocateUid(uid)) {
    if (message) *message = "The document has no node ids left.";
    return nullptr;
  }
  std::unique_ptr<DesignNode> node = makeDesignNode();
  node->type = type;
  node->uid = uid;
  // The uid is already spent here, so a node of an unregistered type uses one up as well.
  const WidgetDef* def = find(type);
  if (!def) return node;
  node->dir = def->childLayout;
  node->w = def->defaultW;
  node->h = def->defaultH;
  for (const PropSpec& propSpec : def->props) node->props[propSpec.key] = propSpec.defaultValue;
  return node;
}

std::vector<std::string> WidgetCatalog::sameFamilyTypes(const std::string& type) const {
  std::vector<std::string> out;
  const WidgetDef* def = find(type);
  if (!def || def->family.empty()) return out;
  for (const WidgetDef& d : defs)
    if (d.family == def->family) out.push_back(d.type);
  // The loop also collects the type itself, so a single entry means there is nothing to convert
  // to.
  if (out.size() < 2) out.clear();
  return out;
}

// Duplicates are not checked: a second definition of the same type would be listed by
// definitions() but never returned by find().
void WidgetCatalog::add(WidgetDef def) { defs.push_back(std::move(def)); }

void WidgetCatalog::setEvents(const std::string& type, std::vector<std::string> events) {
  if (WidgetDef* d = findMutable(type)) d->events = std::move(events);
}

void WidgetCatalog::setFamily(const std::string& type, const std::string& family) {
  if (WidgetDef* d = findMutable(type)) d->family = family;
}

void WidgetCatalog::setPropRange(const std::string& type, const std::string& key, double minValue,
                                 double maxValue) {
  if (WidgetDef* d = findMutable(type))
    if (PropSpec* p = findPropMutable(*d, key)) {
      p->minValue = minValue;
      p->maxValue = maxValue;
    }
}

void WidgetCatalog::setPropMaxBytes(const std::string& type, const std::string& key, int32_t bytes) {
  if (WidgetDef* d = findMutable(type))
    if (PropSpec* p = findPropMutable(*d, key)) p->maxTextBytes = bytes;
}

void WidgetCatalog::setPropExportLimit(const std::string& type, const std::string& key, int32_t maxUnits,
                                       TextItems items, int32_t maxItemUnits, int32_t maxItems) {
  for (WidgetDef& d : defs) {
    if (!type.empty() && d.type != type) continue;
    if (PropSpec* p = findPropMutable(d, key)) {
      p->maxTextUnits = maxUnits;
      p->textItems = items;
      p->maxItemUnits = maxItemUnits;
      p->maxItems = maxItems;
    }
    // A named type ends the loop at its first match, even when it lacks the key; an empty type
    // runs on through all definitions.
    if (!type.empty()) return;
  }
}

void WidgetCatalog::setTextProp(const std::string& type, TextProp textProp) {
  WidgetDef* d = findMutable(type);
  if (!d) return;
  if (!textProp.primaryTextKey.empty()) d->textProp.primaryTextKey = std::move(textProp.primaryTextKey);
  // Flags can only be switched on here; a false entry leaves the stored flag as it is.
  for (int i = 0; i < kCapabilityCount; ++i)
    if (textProp.caps[i]) d->textProp.caps[i] = true;
}

void WidgetCatalog::setChildRule(const std::string& type, int32_t maxChildren, int32_t childSlotMode) {
  if (WidgetDef* d = findMutable(type)) {
    d->maxChildren = maxChildren;
    d->childSlotMode = childSlotMode;
  }
}

void WidgetCatalog::addProp(const std::string& type, PropSpec propSpec) {
  WidgetDef* d = findMutable(type);
  if (d && !d->findProp(propSpec.key)) d->props.push_back(std::move(propSpec));
}

void WidgetCatalog::addPropToAllExcept(const PropSpec& propSpec, const std::vector<std::string>& excluded) {
  for (WidgetDef& d : defs) {
    bool skip = false;
    for (const std::string& e : excluded)
      if (d.type == e) skip = true;
    // A type that has the key keeps its own spec, so a special version must be added before this
    // call. Types added later do not get the property.
    if (!skip && !d.findProp(propSpec.key)) d.props.push_back(propSpec);
  }
}

void setCallLayout(WidgetCatalog& catalog, const std::string& type, int32_t parentArg, int32_t xArg,
                   int32_t yArg, int32_t wArg, int32_t hArg, std::vector<PropArg> args) {
  WidgetDef* d = catalog.findMutable(type);
  if (!d) return;
  d->parentArg = parentArg;
  d->xArg = xArg;
  d->yArg = yArg;
  d->wArg = wArg;
  d->hArg = hArg;
  d->args = std::move(args);
  // Position flags are assigned, not merged, so they override what setTextProp set earlier. With
  // xArg 2, yArg 3, wArg 4 and hArg -1, the flags for x, y and w become true and the one for h
  // false.
  d->textProp.caps[kCapX] = xArg >= 0;
  d->textProp.caps[kCapY] = yArg >= 0;
  d->textProp.caps[kCapW] = wArg >= 0;
  d->textProp.caps[kCapH] = hArg >= 0;
}

void buildCatalog(WidgetCatalog& catalog) {
  registerCoreWidgets(catalog);
  registerStandardWidgets(catalog);
  registerExtendedWidgets(catalog);
  // Runs last because a change applied across all types reaches only those registered by then.
  finalizeCatalog(catalog);
}

}  // namespace kiv::designer
