#pragma once
// The child window the "new window" action adds to a design, built apart
// from the shell so that everything that edits designs makes the same one.

#include <cstdint>
#include <optional>
#include <string>

#include "designer/document/document.h"

namespace kiv::designer {

class WidgetCatalog;

// The id a new child window gets: "win" + the first number from `start` on
// that no surface uses, compared without ASCII case.
std::string freeChildWindowId(const Document& document, uint64_t start);

// A child window of the document with the title: a centred 400 x 300 Window
// root without the theme button, holding an empty free panel below its title
// bar that fills the rest. Its id is the first free one from the document's
// uid counter on. Nothing when the catalog cannot make either node.
std::optional<DesignSurface> makeChildWindow(const WidgetCatalog& catalog, Document& document,
                                             const std::string& title);

}  // namespace kiv::designer
