/*
 * Assembles a new child window as a detached surface: catalog nodes for the window and its panel
 * are made, sized and nested, then wrapped with an id unused in the document. The finished surface
 * is only returned, so the caller has to add it to the document's surfaces. Until then a further
 * id search does not see it.
 */
#include "designer/app/child_windows.h"

#include <memory>
#include <utility>

#include "designer/catalog/widget_catalog.h"
#include "designer/document/text_scan.h"
#include "designer/language/translation.h"

namespace kiv::designer {

std::string freeChildWindowId(const Document& document, uint64_t start) {
  // With start 7 and surfaces "WIN7" and "win8", the search ends at "win9".
  for (uint64_t n = start;; ++n) {
    const std::string id = "win" + std::to_string(n);
    const std::string lower = toLowerAscii(id);
    bool taken = false;
    for (const DesignSurface& surface : document.surfaces) {
      if (toLowerAscii(surface.id) == lower) {
        taken = true;
        break;
      }
    }
    if (!taken) return id;
  }
}

std::optional<DesignSurface> makeChildWindow(const WidgetCatalog& catalog, Document& document,
                                             const std::string& title) {
  std::unique_ptr<DesignNode> root = localizedPropertyDefault(catalog, "Window", document);
  std::unique_ptr<DesignNode> panel = root ? localizedPropertyDefault(catalog, "Panel", document) : nullptr;
  if (!root || !panel) return std::nullopt;
  root->props.set("title", PropValue(title));
  root->props.set("w", PropValue(400));
  root->props.set("h", PropValue(300));
  root->props.set("noThemeBtn", PropValue(true));
  root->props.set("centered", PropValue(true));
  panel->y = 36;
  panel->w = 0;
  panel->h = 0;
  assignContainerSlot(*root, std::move(panel));

  DesignSurface surface;
  // An imported design may already hold "win" + the counter, in any case.
  surface.id = freeChildWindowId(document, document.nextUid);
  surface.title = title;
  // Repeats the size set on the root's "w" and "h"; change both together.
  surface.w = 400;
  surface.h = 300;
  surface.isMain = false;
  surface.tree = std::move(root);
  return surface;
}

}  // namespace kiv::designer
