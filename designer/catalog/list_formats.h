#pragma once
// The three list formats that whole-list text properties use ("|"-separated
// items, an indented outline, tab-separated rows) and the grouping of property
// descriptions into inspector sections. All separators are ASCII, so the
// functions work on bytes and never split a multi-byte character.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "designer/catalog/widget_def.h"

namespace kiv::designer {

// One record of an indented outline: depth 0 is the top level.
struct TreeLine {
  int32_t depth = 0;
  std::string text;

  friend bool operator==(const TreeLine&, const TreeLine&) = default;
};

// One inspector section: its (untranslated) name and its propSpecs in input order.
struct PropSection {
  std::string name;
  std::vector<PropSpec> propSpecs;
};

// Items separated by "|"; CR bytes are dropped, nothing is trimmed, and the
// result has one item more than the text has "|" bytes.
std::vector<std::string> splitPipe(const std::string& text);
// How many tabs a Tabs control makes of its titles, counted as the library
// splits its item lists: an empty text makes none, a "|" at the very end adds
// none, and every other piece (empty ones between two "|" or before the first
// included) is a tab. Scripts rely on that rule, so the designer counts tabs
// by it wherever it counts them.
std::size_t tabPageCount(const std::string& titles);
// A data grid's column titles as the grid cuts them: at "|" and at TAB; an
// empty text has none.
std::vector<std::string> splitColumnTitles(const std::string& text);

// Outline lines: a TAB or two blanks make one level; blank lines are skipped.
std::vector<TreeLine> parseTreeText(const std::string& text);

// The records parseTreeText makes, each handed to visit(depth, text) in
// order without a copy; visit answers false to stop. For checks that read a
// long outline once.
template <class Visit>
void forEachTreeLine(std::string_view text, Visit&& visit) {
  std::size_t pos = 0;
  while (true) {
    const std::size_t lf = text.find('\n', pos);
    std::string_view line = text.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The indentation: a TAB is a level, and so are two blanks.
    int32_t depth = 0;
    bool pendingBlank = false;
    std::size_t i = 0;
    for (; i < line.size() && (line[i] == ' ' || line[i] == '\t'); ++i) {
      if (line[i] == '\t' || pendingBlank) {
        ++depth;
        pendingBlank = false;
      } else {
        pendingBlank = true;
      }
    }
    if (i < line.size() && !visit(depth, line.substr(i))) return;
    if (lf == std::string_view::npos) return;
    pos = lf + 1;
  }
}
std::string formatTreeText(const std::vector<TreeLine>& lines);

// The outline as a generated script carries it: a script literal holds no CR,
// so the lines are read from the text without its CR bytes.
std::vector<TreeLine> parseScriptTreeText(const std::string& text);

// The index of the line each line hangs under, -1 for the top level. A line at
// depth d hangs under the latest line still open at depth d-1 (the top level
// when there is none) and closes every deeper branch, so a later line never
// attaches to a node of an earlier branch.
std::vector<int64_t> treeLineParents(const std::vector<TreeLine>& lines);

// The outline with every line at the depth where it hangs (its parent's plus
// one), as one node per line of a script builds it.
std::vector<TreeLine> placeTreeLines(const std::vector<TreeLine>& lines);

// Rows separated by LF (a trailing CR dropped, empty lines skipped), cells by TAB.
std::vector<std::vector<std::string>> parseTsvRows(const std::string& text);
std::string formatTsvRows(const std::vector<std::vector<std::string>>& rows);

// Calls visit(row) with each row of the text as parseTsvRows reads it, in
// order (its line without a trailing CR, never empty), until visit returns
// false; a row that is only looked at costs no copy.
template <class Visit>
void forEachTsvRow(std::string_view text, Visit&& visit) {
  std::size_t pos = 0;
  while (pos <= text.size()) {
    const std::size_t lf = text.find('\n', pos);
    std::string_view line = text.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && !visit(line)) return;
    if (lf == std::string_view::npos) return;
    pos = lf + 1;
  }
}

// The cells of a row as parseTsvRows cuts it: one more than its TABs.
std::size_t tsvCellCount(std::string_view row);

// Sections in the order their group first occurs; an empty group counts as "外观".
std::vector<PropSection> groupPropSpecsBySection(const std::vector<PropSpec>& propSpecs);

}  // namespace kiv::designer
