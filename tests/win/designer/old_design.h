#pragma once
// A design file as an earlier version saved it, made for a test: nodes
// placed with any values, those the library cannot take included, and
// written whole without the checks of saving.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "designer/catalog/widget_catalog.h"
#include "designer/document/document.h"
#include "designer/document/document_json.h"

namespace kiv::designer::designer_test {

// A window whose nodes the test places.
struct OldDesign {
  Document document;
  DesignNodePtr root;
  OldDesign() {
    document.ensureMainSurface();
    root = WidgetCatalog::instance().createNode("Window", document);
  }
  // A node of the type with that name and those values, the last child of the
  // parent (null: the window), on that pane or page of a SplitPane or Tabs
  // (-1: the one the container gives it), whether the container has it or not.
  DesignNode* place(const char* type, const char* name, std::vector<std::pair<const char*, PropValue>> props,
                    DesignNode* parent = nullptr, int32_t slot = -1) {
    DesignNodePtr node = WidgetCatalog::instance().createNode(type, document);
    node->name = name;
    for (auto& [key, value] : props) node->props.set(key, std::move(value));
    node->slot = slot;
    return assignContainerSlot(parent != nullptr ? *parent : *root, std::move(node));
  }
};

// Writes the design whole to the path (the design is spent).
inline void writeOldDesign(OldDesign& design, const std::wstring& path) {
  design.document.setActiveTree(std::move(design.root));
  design.document.syncSurfaceMetadata();
  std::string message;
  const std::string json = encodeDocumentJson(design.document, &message);
  ASSERT_FALSE(json.empty()) << message;
  std::ofstream(path.c_str(), std::ios::binary) << json;
}

}  // namespace kiv::designer::designer_test
