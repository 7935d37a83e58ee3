#pragma once
// The largest design the .kivd format holds: 128 windows filled with catalog
// widgets of every type until the design file is just below its 16 MiB limit.
// Every widget carries its catalog properties, a multi-line tooltip, a name
// (every other one left empty, so the generator numbers many equal names)
// and, for the clickable ones, an event handler or a click action.

#include <string>

#include "designer/catalog/widget_catalog.h"
#include "designer/codegen/code_generator.h"
#include "designer/document/document.h"
#include "designer/document/document_json.h"

namespace kiv::bench {

inline designer::Document buildDesign(int widgets) {
  using namespace designer;
  const WidgetCatalog& catalog = WidgetCatalog::instance();
  Document doc;
  constexpr int kSurfaces = 128;
  for (int s = 0; s < kSurfaces; ++s) {
    DesignSurface surface;
    surface.id = s == 0 ? "main" : "win" + std::to_string(s);
    surface.isMain = s == 0;
    surface.tree = catalog.createNode("Window", doc);
    surface.tree->props.set("title", "窗口 " + std::to_string(s));
    doc.surfaces.push_back(std::move(surface));
  }
  std::string tooltip;
  while (tooltip.size() < 160) tooltip += "提示 \"tip\" line\n";
  int placed = 0;
  for (int i = 0; placed < widgets; ++i) {
    const WidgetDef& def = catalog.definitions()[static_cast<std::size_t>(i) % catalog.definitions().size()];
    // Skipped: the window itself, and the two containers whose children need slots.
    if (def.type == "Window" || def.type == "SplitPane" || def.type == "Tabs") continue;
    DesignNode& root = *doc.surfaces[static_cast<std::size_t>(placed) % kSurfaces].tree;
    DesignNodePtr node = catalog.createNode(def.type, doc);
    if (placed % 2 == 0) {
      node->name = "w";
      node->name += std::to_string(placed);
    }
    node->x = placed % 500;
    node->y = placed % 300;
    node->props.set("tooltip", tooltip);
    if (def.textProp.caps[kCapClickAction]) {
      if (placed % 3 == 0) {
        node->props.set("clickAction", int64_t{1});
        node->props.set("opensWindow", "win" + std::to_string(1 + placed % (kSurfaces - 1)));
      } else {
        node->events["click"] = "OnClick" + std::to_string(placed % 50);
      }
    }
    assignContainerSlot(root, std::move(node));
    ++placed;
  }
  doc.syncSurfaceMetadata();
  return doc;
}

// Sized by measuring: the design file of the result is just below 16 MiB.
inline const designer::Document& largestDesign() {
  static const designer::Document doc = [] {
    std::string message;
    const std::size_t probeSize = designer::writeDocumentJson(buildDesign(1000), &message).size();
    int widgets = static_cast<int>(1000.0 * (designer::kMaxDocumentBytes * 0.985) / static_cast<double>(probeSize));
    for (;; widgets -= widgets / 50) {
      designer::Document candidate = buildDesign(widgets);
      if (!designer::writeDocumentJson(candidate, &message).empty()) return candidate;
    }
  }();
  return doc;
}

// One window whose text area and data grid each hold `textBytes` of text:
// lines of Chinese text, quotes and tabs, so the script is mostly long string
// literals broken over continued lines.
inline designer::Document buildTextDesign(std::size_t textBytes) {
  using namespace designer;
  const WidgetCatalog& catalog = WidgetCatalog::instance();
  Document d;
  DesignSurface surface;
  surface.id = "main";
  surface.isMain = true;
  surface.tree = catalog.createNode("Window", d);
  std::string text;
  while (text.size() < textBytes) text += "第一列 \"引号\"\t第二列 cell\t3.14\n";
  DesignNodePtr area = catalog.createNode("TextArea", d);
  area->props.set("value", text);
  assignContainerSlot(*surface.tree, std::move(area));
  DesignNodePtr grid = catalog.createNode("DataView", d);
  grid->props.set("rows", text);
  assignContainerSlot(*surface.tree, std::move(grid));
  d.surfaces.push_back(std::move(surface));
  d.syncSurfaceMetadata();
  return d;
}

// The other way to fill the 16 MiB of a design file: about 7 MiB of text in
// each of the two.
inline const designer::Document& largestTextDesign() {
  static const designer::Document doc = buildTextDesign(7u * 1024 * 1024);
  return doc;
}

// The text design whose script is just below the 16 MiB the importer reads
// (a quoted text is longer than the text: every line break and tab becomes a
// concatenation of its own).
inline const designer::Document& largestImportableTextDesign() {
  static const designer::Document doc = [] {
    const std::size_t probe = 1024 * 1024;
    const std::size_t scriptBytes = designer::CodeGenerator::generate(buildTextDesign(probe), "KIV.au3", {}).size();
    const double perByte = static_cast<double>(scriptBytes) / static_cast<double>(probe);
    return buildTextDesign(static_cast<std::size_t>(designer::kMaxDocumentBytes * 0.98 / perByte));
  }();
  return doc;
}

}  // namespace kiv::bench
