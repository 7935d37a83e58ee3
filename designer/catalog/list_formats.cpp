/*
 * Converts between list texts and vectors of items, works out which outline line hangs under
 * which, and groups property specs by section. The parsers collect what the forEach templates of
 * the header visit, so the rules for line ends and skipped lines live there alone. The formatters
 * join without escaping, so a text or cell holding a separator reads back differently.
 */
#include "designer/catalog/list_formats.h"

#include <algorithm>

namespace kiv::designer {

std::vector<std::string> splitPipe(const std::string& text) {
  std::vector<std::string> items;
  std::string current;
  for (char c : text) {
    if (c == '|') {
      items.push_back(std::move(current));
      current.clear();
    } else if (c != '\r') {
      current += c;
    }
  }
  // The last piece is added even when empty, so "a|b|" gives three items and an empty text gives
  // one.
  items.push_back(std::move(current));
  return items;
}

std::size_t tabPageCount(const std::string& titles) {
  std::size_t count = 0;
  for (char c : titles) count += c == '|';
  // A closing "|" ends the last tab instead of starting another: "a|b|" counts 2, "a||b" counts 3.
  return titles.empty() || titles.back() == '|' ? count : count + 1;
}

std::vector<std::string> splitColumnTitles(const std::string& text) {
  std::vector<std::string> titles;
  // Without this an empty text would give one empty title instead of none.
  if (text.empty()) return titles;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find_first_of("|\t", start);
    titles.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return titles;
    // After a closing separator start equals the text's size, which substr accepts, so "A|" gives
    // "A" and an empty title.
    start = end + 1;
  }
}

std::vector<TreeLine> parseTreeText(const std::string& text) {
  std::vector<TreeLine> out;
  forEachTreeLine(text, [&out](int32_t depth, std::string_view line) {
    out.push_back(TreeLine{depth, std::string(line)});
    return true;
  });
  return out;
}

std::string formatTreeText(const std::vector<TreeLine>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    if (lines[i].depth > 0) out.append(static_cast<size_t>(lines[i].depth) * 2, ' ');
    out += lines[i].text;
  }
  return out;
}

std::vector<TreeLine> parseScriptTreeText(const std::string& text) {
  // parseTreeText drops only one CR at a line's end, so a text with any CR is first copied without
  // them.
  if (text.find('\r') == std::string::npos) return parseTreeText(text);
  std::string withoutCr;
  withoutCr.reserve(text.size());
  for (char c : text)
    if (c != '\r') withoutCr += c;
  return parseTreeText(withoutCr);
}

std::vector<int64_t> treeLineParents(const std::vector<TreeLine>& lines) {
  std::vector<int64_t> parents;
  parents.reserve(lines.size());
  // The open lines, deepest last: only real entries are kept, so a deeply
  // indented line costs no memory for the levels it skips.
  std::vector<std::size_t> open;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int32_t d = lines[i].depth;
    while (!open.empty() && lines[open.back()].depth >= d) open.pop_back();
    int64_t parent = -1;
    if (d > 0 && !open.empty() && lines[open.back()].depth == d - 1) parent = static_cast<int64_t>(open.back());
    parents.push_back(parent);
    open.push_back(i);
  }
  return parents;
}

std::vector<TreeLine> placeTreeLines(const std::vector<TreeLine>& lines) {
  // A parent's index is always lower than its child's, so the parent's placed depth is known when
  // the child needs it. Depths 0, 2, 1 become 0, 0, 1.
  const std::vector<int64_t> parents = treeLineParents(lines);
  std::vector<TreeLine> placed;
  placed.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i)
    placed.push_back({parents[i] < 0 ? 0 : placed[static_cast<std::size_t>(parents[i])].depth + 1, lines[i].text});
  return placed;
}

std::vector<std::vector<std::string>> parseTsvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  forEachTsvRow(text, [&rows](std::string_view line) {
    std::vector<std::string> cells;
    cells.reserve(tsvCellCount(line));
    size_t pos = 0;
    while (true) {
      size_t tab = line.find('\t', pos);
      cells.emplace_back(line.substr(pos, tab == std::string_view::npos ? std::string_view::npos : tab - pos));
      if (tab == std::string_view::npos) break;
      pos = tab + 1;
    }
    rows.push_back(std::move(cells));
    return true;
  });
  return rows;
}

std::size_t tsvCellCount(std::string_view row) {
  return static_cast<std::size_t>(std::count(row.begin(), row.end(), '\t')) + 1;
}

std::string formatTsvRows(const std::vector<std::vector<std::string>>& rows) {
  std::string out;
  for (size_t r = 0; r < rows.size(); ++r) {
    if (r > 0) out += '\n';
    for (size_t c = 0; c < rows[r].size(); ++c) {
      if (c > 0) out += '\t';
      out += rows[r][c];
    }
  }
  return out;
}

std::vector<PropSection> groupPropSpecsBySection(const std::vector<PropSpec>& propSpecs) {
  std::vector<PropSection> sections;
  for (const PropSpec& propSpec : propSpecs) {
    const std::string name = propSpec.group.empty() ? std::string("外观") : propSpec.group;
    PropSection* target = nullptr;
    for (PropSection& s : sections) {
      if (s.name == name) {
        target = &s;
        break;
      }
    }
    if (!target) {
      sections.push_back(PropSection{name, {}});
      // Taken after push_back, which may move the sections; no such pointer is kept from one spec
      // to the next.
      target = &sections.back();
    }
    target->propSpecs.push_back(propSpec);
  }
  return sections;
}

}  // namespace kiv::designer
