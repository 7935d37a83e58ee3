#pragma once
// Small multi-window documents built from catalog nodes, for the command tests.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "designer/catalog/widget_catalog.h"
#include "designer/document/document.h"
#include "designer/document/document_json.h"

namespace kiv::designer::testing {

inline DesignNodePtr makeNode(Document& doc, const std::string& type) {
  return WidgetCatalog::instance().createNode(type, doc);
}

inline DesignNode* addNode(Document& doc, DesignNode& parent, const std::string& type) {
  return assignContainerSlot(parent, makeNode(doc, type));
}

inline DesignSurface makeSurface(Document& doc, const std::string& id, bool isMain) {
  DesignSurface surface;
  surface.id = id;
  surface.isMain = isMain;
  surface.tree = makeNode(doc, "Window");
  return surface;
}

// A document of one empty main window, the active surface.
inline Document windowOnlyDocument() {
  Document doc;
  doc.surfaces.push_back(makeSurface(doc, "main", true));
  doc.activeSurfaceId = "main";
  return doc;
}

// main: Window { Panel { Button, Text }, Tabs { Panel (page 0), Button (page 1) },
//                SplitPane { Column (pane 0), Row (pane 1) }, Slider, Input }
// dlg:  Window { Column { Button, Link } }
// about: Window { Panel }
inline Document makeSampleDocument() {
  Document doc;
  doc.surfaces.push_back(makeSurface(doc, "main", true));
  DesignNode& main = *doc.surfaces[0].tree;
  DesignNode* panel = addNode(doc, main, "Panel");
  addNode(doc, *panel, "Button");
  addNode(doc, *panel, "Text");
  DesignNode* tabs = addNode(doc, main, "Tabs");
  addNode(doc, *tabs, "Panel");
  DesignNode* second = makeNode(doc, "Button").release();
  second->slot = 1;
  assignContainerSlot(*tabs, DesignNodePtr(second));
  DesignNode* split = addNode(doc, main, "SplitPane");
  addNode(doc, *split, "Column");
  addNode(doc, *split, "Row");
  addNode(doc, main, "Slider");
  addNode(doc, main, "Input");

  doc.surfaces.push_back(makeSurface(doc, "dlg", false));
  DesignNode* column = addNode(doc, *doc.surfaces[1].tree, "Column");
  addNode(doc, *column, "Button");
  addNode(doc, *column, "Link");

  doc.surfaces.push_back(makeSurface(doc, "about", false));
  addNode(doc, *doc.surfaces[2].tree, "Panel");
  doc.activeSurfaceId = "main";
  doc.syncSurfaceMetadata();
  return doc;
}

// Pre-order list of every node, all surfaces in order.
inline void collectNodes(DesignNode* node, std::vector<DesignNode*>& out) {
  if (!node) return;
  out.push_back(node);
  for (auto& child : node->children) collectNodes(child.get(), out);
}

inline std::vector<DesignNode*> allNodes(Document& doc) {
  std::vector<DesignNode*> out;
  for (auto& surface : doc.surfaces) collectNodes(surface.tree.get(), out);
  return out;
}

inline DesignNode* findByType(Document& doc, const std::string& type, int nth = 0) {
  for (DesignNode* node : allNodes(doc))
    if (node->type == type && nth-- == 0) return node;
  return nullptr;
}

// The design file text of the document's edit state. Node uids are never
// handed out twice, so undo does not take nextUid back; it is masked here.
inline std::string canonicalJson(Document& doc) {
  const uint64_t nextUid = doc.nextUid;
  doc.nextUid = std::numeric_limits<uint64_t>::max() - 1;
  std::string message;
  std::string text = encodeDocumentJson(doc, &message);
  doc.nextUid = nextUid;
  return text.empty() ? "<" + message + ">" : text;
}

}  // namespace kiv::designer::testing
