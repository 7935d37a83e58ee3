#include "designer/catalog/emit_support.h"
#include "designer/catalog/emitters.h"
#include "designer/catalog/list_formats.h"
#include "designer/catalog/script_literals.h"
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

std::vector<std::string> emitTreeSetup(const DesignNode& node, const std::string& var) {
  std::vector<std::string> lines;
  // The latest node at each depth still open, deepest last. A line at depth d
  // hangs under the open node at depth d-1 (the top level when there is none)
  // and closes every deeper branch, so a later line never attaches to a node of
  // an earlier branch. Only real entries are kept, so a deeply indented line
  // costs no memory for the levels it skips.
  std::vector<std::pair<int32_t, std::string>> open;
  size_t n = 0;
  for (const TreeLine& line : parseTreeText(str(node, "nodes"))) {
    const int32_t d = line.depth;
    while (!open.empty() && open.back().first >= d) open.pop_back();
    std::string parent = "-1";
    if (d > 0 && !open.empty() && open.back().first == d - 1) parent = open.back().second;
    const std::string name = var + "_n" + std::to_string(n++);
    lines.push_back("Local " + name + " = _UI_TreeAdd($hWin, " + var + ", " + parent + ", " + au3Quote(line.text) +
                    ")");
    open.emplace_back(d, name);
  }
  if (flag(node, "multiSelect", false)) lines.push_back(setupLine("_UI_TreeSetMultiSelect", var));
  if (flag(node, "zebra", false)) lines.push_back(setupLine("_UI_TreeSetZebra", var));
  if (flag(node, "reorderable", false)) lines.push_back(setupLine("_UI_TreeSetReorderable", var));
  return lines;
}

}  // namespace kiv::designer
