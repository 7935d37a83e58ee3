/*
 * Builds two ready-made documents from catalog defaults by adding nodes from the top down. Both
 * start with a window tree handed to the document, after which a form panel goes into the window's
 * container slot; the login design then hangs its controls in that panel. The helpers return raw
 * pointers to nodes that the tree owns, so the pointers serve only for further building while the
 * document lives.
 */
#include "designer/app/starter_documents.h"

#include <string>
#include <utility>

#include "designer/catalog/widget_catalog.h"
#include "designer/language/translation.h"

namespace kiv::designer {
namespace {

// The window and its form panel; returns the panel, owned by the window.
DesignNode* buildWindowWithForm(Document& document, const std::string& title) {
  const WidgetCatalog& catalog = WidgetCatalog::instance();
  std::unique_ptr<DesignNode> root = localizedPropertyDefault(catalog, "Window", document);
  root->props.set("title", PropValue(title));
  root->props.set("w", PropValue(480));
  root->props.set("h", PropValue(360));
  // The address is taken before ownership moves to the document, since root is null after the
  // move.
  DesignNode* window = root.get();
  document.setActiveTree(std::move(root));
  document.syncSurfaceMetadata();

  std::unique_ptr<DesignNode> panel = localizedPropertyDefault(catalog, "Panel", document);
  panel->name = "idForm";
  panel->y = 36;
  panel->w = 0;
  panel->h = 0;
  return assignContainerSlot(*window, std::move(panel));
}

// Starts from the catalog's defaults for the type, then overrides name, rectangle and the listed
// properties, so a property not listed keeps its default.
DesignNode* addChild(Document& document, DesignNode& parent, const std::string& type, const std::string& name, int x, int y,
              int w, int h, std::initializer_list<std::pair<const char*, PropValue>> props) {
  std::unique_ptr<DesignNode> node = localizedPropertyDefault(WidgetCatalog::instance(), type, document);
  node->name = name;
  node->x = x;
  node->y = y;
  node->w = w;
  node->h = h;
  for (const auto& [key, value] : props) node->props.set(key, value);
  return assignContainerSlot(parent, std::move(node));
}

}  // namespace

Document buildBlankDocument() {
  Document document;
  buildWindowWithForm(document, tr("窗口"));
  return document;
}

Document buildStarterDocument() {
  Document document;
  const std::string login = tr("登录");
  DesignNode* form = buildWindowWithForm(document, login);
  addChild(document, *form, "Heading", "idTitle", 24, 18, 220, 34, {{"text", PropValue(login)}, {"level", PropValue(3)}});
  addChild(document, *form, "Input", "idUser", 24, 64, 240, 36, {{"placeholder", PropValue(tr("用户名"))}});
  DesignNode* button = addChild(document, *form, "Button", "idLogin", 24, 116, 120, 38,
                                {{"text", PropValue(login)}, {"variant", PropValue(1)}});
  button->events["click"] = "OnLogin";
  return document;
}

}  // namespace kiv::designer
