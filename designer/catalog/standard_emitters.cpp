#include <algorithm>

#include "designer/catalog/emit_support.h"
#include "designer/catalog/emitters.h"
#include "designer/catalog/list_formats.h"
#include "designer/catalog/script_literals.h"
#include "designer/catalog/script_text.h"
#include "designer/catalog/widget_catalog.h"
#include "designer/document/document.h"

namespace kiv::designer {

using namespace emit;

std::vector<std::string> emitTabsSetup(const DesignNode& node, const std::string& var) {
  std::vector<std::string> lines;
  const int64_t h = num(node, "headerHeight", 40);
  if (h != 40) lines.push_back(setupLine("_UI_TabsSetHeaderHeight", var, {std::to_string(h)}));
  return lines;
}

std::vector<std::string> emitSplitPaneSetup(const DesignNode& node, const std::string& var) {
  std::vector<std::string> lines;
  const double r = real(node, "ratio", 0.5);
  // The half-way band, and a NaN, keep the library's own even split.
  if (r < 0.499 || r > 0.501) lines.push_back(setupLine("_UI_SplitSetRatio", var, {formatNumber(r)}));
  // Always written: the library's own minimum (40) is not the design's default
  // (60), so leaving the line out would turn a design's 0 and 0 into 40 and 40.
  const int64_t a = num(node, "minFirst", 60);
  const int64_t b = num(node, "minSecond", 60);
  lines.push_back(setupLine("_UI_SplitSetMinSizes", var, {std::to_string(a), std::to_string(b)}));
  const int64_t c = num(node, "collapseHandle", 0);
  if (c == 1 || c == 2) lines.push_back(setupLine("_UI_SplitSetCollapseHandle", var, {std::to_string(c)}));
  return lines;
}

std::vector<std::string> emitDataViewSetup(const DesignNode& node, const std::string& var) {
  std::vector<std::string> lines;
  const std::string weights = str(node, "colWeights");
  if (!weights.empty()) lines.push_back(setupLine("_UI_DataViewSetColumnWeights", var, {au3Quote(weights)}));
  const std::string align = str(node, "colAlign");
  if (!align.empty()) lines.push_back(setupLine("_UI_DataViewSetColumnAlign", var, {au3Quote(align)}));
  for (const auto& [index, text] : parseIndexedLines(str(node, "comboColumns")))
    lines.push_back(setupLine("_UI_DataViewSetColumnCombo", var, {std::to_string(index), au3Quote(text)}));
  static const struct {
    const char* key;
    const char* fn;
  } kSwitches[] = {
      {"multiSelect", "_UI_DataViewSetMultiSelect"},
      {"colResize", "_UI_DataViewEnableColumnResize"},
      {"sortable", "_UI_DataViewEnableSort"},
      {"zebra", "_UI_DataViewSetZebra"},
      {"checkable", "_UI_DataViewSetCheckable"},
      {"editable", "_UI_DataViewSetEditable"},
      {"reorderable", "_UI_DataViewSetReorderable"},
      {"deleteKey", "_UI_DataViewEnableDeleteKey"},
  };
  for (const auto& s : kSwitches)
    if (flag(node, s.key, false)) lines.push_back(setupLine(s.fn, var));
  return lines;
}

namespace {

std::size_t decimalDigits(std::size_t n) {
  std::size_t digits = 1;
  while (n >= 10) {
    n /= 10;
    ++digits;
  }
  return digits;
}

// True when one `_UI_TreeAdd` line per node stays within the outline's bound:
// at most kMaxTreeOutlineExpansion times the bytes the outline takes in the
// design file (counted low), and a text the importer can rebuild (two blanks
// per level) within the property's limit. Both depend only on the lines as
// they are placed, so a script imported and generated again decides alike.
bool fitsExplicitTreeLines(const std::vector<TreeLine>& lines, const std::vector<int64_t>& parents,
                           const std::string& var) {
  constexpr std::size_t kPropertyEntryBytes = 24;  // "nodes":{"t":"s","v":""}
  std::size_t limit = 4194304;
  if (const WidgetDef* def = WidgetCatalog::instance().find("Tree"))
    if (const PropSpec* nodesProp = def->findProp("nodes"); nodesProp && nodesProp->maxTextBytes > 0)
      limit = static_cast<std::size_t>(nodesProp->maxTextBytes);
  // In a child window "$hWin" becomes "$hWin_" + the window's name, which the
  // tree's variable carries too ("$" + name + "_" + at least one byte).
  const std::size_t window = std::max<std::size_t>(5, var.size() + 3);
  std::vector<std::size_t> depths(lines.size());
  std::size_t fileBytes = kPropertyEntryBytes;
  std::size_t rebuiltBytes = 0;
  std::size_t explicitBytes = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int64_t p = parents[i];
    depths[i] = p < 0 ? 0 : depths[static_cast<std::size_t>(p)] + 1;
    const std::size_t text = lines[i].text.size();
    fileBytes += 2 * depths[i] + text + (i > 0 ? 2 : 0);
    rebuiltBytes += 2 * depths[i] + text + (i > 0 ? 1 : 0);
    // Local <var>_n<i> = _UI_TreeAdd(<window>, <var>, <parent>, "<text>")\n
    const std::size_t parent = p < 0 ? 2 : var.size() + 2 + decimalDigits(static_cast<std::size_t>(p));
    explicitBytes += 6 + var.size() + 2 + decimalDigits(i) + 15 + window + 2 + var.size() + 2 + parent + 2 +
                     au3Quote(lines[i].text).size() + 2;
  }
  return rebuiltBytes <= limit && explicitBytes <= kMaxTreeOutlineExpansion * fileBytes;
}

}  // namespace

std::vector<std::string> emitTreeSetup(const DesignNode& node, const std::string& var) {
  std::vector<std::string> lines;
  const std::vector<TreeLine> outline = parseScriptTreeText(str(node, "nodes"));
  const std::vector<int64_t> parents = treeLineParents(outline);
  if (!outline.empty() && fitsExplicitTreeLines(outline, parents, var)) {
    for (std::size_t i = 0; i < outline.size(); ++i) {
      const std::string parent = parents[i] < 0 ? "-1" : var + "_n" + std::to_string(parents[i]);
      lines.push_back("Local " + var + "_n" + std::to_string(i) + " = _UI_TreeAdd($hWin, " + var + ", " + parent +
                      ", " + au3Quote(outline[i].text) + ")");
    }
  } else if (!outline.empty()) {
    // The outline as the script carries it, CR bytes dropped like in every
    // literal; the helper reads its lines as the designer does. A line that
    // would not hang at its own depth is written where it hangs, as the
    // importer reads it back.
    std::string text;
    const std::vector<TreeLine> placed = placeTreeLines(outline);
    if (placed == outline) {
      text = str(node, "nodes");
      text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    } else {
      text = formatTreeText(placed);
    }
    lines.push_back(std::string(kTreeOutlineHelper) + "($hWin, " + var + ", " + au3Quote(text) + ")");
  }
  if (flag(node, "multiSelect", false)) lines.push_back(setupLine("_UI_TreeSetMultiSelect", var));
  if (flag(node, "zebra", false)) lines.push_back(setupLine("_UI_TreeSetZebra", var));
  if (flag(node, "reorderable", false)) lines.push_back(setupLine("_UI_TreeSetReorderable", var));
  return lines;
}

}  // namespace kiv::designer
