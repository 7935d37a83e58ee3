#pragma once
// The three list formats that whole-list text properties use ("|"-separated
// items, an indented outline, tab-separated rows) and the grouping of property
// descriptions into inspector sections. All separators are ASCII, so the
// functions work on bytes and never split a multi-byte character.

#include <cstdint>
#include <string>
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

// Outline lines: a TAB or two blanks make one level; blank lines are skipped.
std::vector<TreeLine> parseTreeText(const std::string& text);
std::string formatTreeText(const std::vector<TreeLine>& lines);

// Rows separated by LF (a trailing CR dropped, empty lines skipped), cells by TAB.
std::vector<std::vector<std::string>> parseTsvRows(const std::string& text);
std::string formatTsvRows(const std::vector<std::vector<std::string>>& rows);

// Sections in the order their group first occurs; an empty group counts as "外观".
std::vector<PropSection> groupPropSpecsBySection(const std::vector<PropSpec>& propSpecs);

}  // namespace kiv::designer
