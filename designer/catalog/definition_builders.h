#pragma once
// Compact builders for the registrations: one call per property description
// and per definition, each giving the default the tag of its kind.

#include <cstdint>
#include <string>
#include <vector>

#include "designer/catalog/widget_def.h"

namespace kiv::designer::make {

PropSpec text(const char* key, const char* label, const char* def, const char* group);
PropSpec multiline(const char* key, const char* label, const char* def, const char* group);
PropSpec integer(const char* key, const char* label, int64_t def, const char* group);
PropSpec real(const char* key, const char* label, double def, const char* group);
PropSpec boolean(const char* key, const char* label, bool def, const char* group);
PropSpec choice(const char* key, const char* label, int64_t def, std::vector<std::string> options,
                const char* group);
PropSpec colour(const char* key, const char* label, uint32_t def, const char* group);

// A fresh definition with its names, category and default size.
WidgetDef widget(const char* type, const char* displayName, const char* category, int32_t w, int32_t h);
// The same for a container with its child layout.
WidgetDef container(const char* type, const char* displayName, const char* category, int32_t childLayout,
                    int32_t w, int32_t h);

// The definition with its own properties in display order and its emitters.
WidgetDef define(WidgetDef def, std::vector<PropSpec> props, CreateEmitter create, SetupEmitter setup = nullptr);

}  // namespace kiv::designer::make
