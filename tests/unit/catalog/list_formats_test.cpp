/*
 * Pins down how list-like property text is split, parsed and written back, comparing whole results
 * so that empty pieces, line ends and indentation count. The tree and TSV tests also feed
 * formatter output back into the parser, which shows where a round trip is exact and where a row
 * gets lost. The tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "designer/catalog/list_formats.h"
#include "designer/document/text_conversion.h"
#include "src/core/text/text_utils.h"

namespace kiv::designer {
namespace {

using Items = std::vector<std::string>;
using Rows = std::vector<std::vector<std::string>>;

// With n bars there are n + 1 items: "a|b|" has two bars and three items, and an empty text still
// gives one empty item. CR is dropped, while LF and blanks stay part of the item.
TEST(ListFormats, SplitPipe) {
  const struct {
    std::string text;
    Items items;
  } cases[] = {
      {"", {""}},
      {"|", {"", ""}},
      {"a|b|", {"a", "b", ""}},
      {"a\r\nb|c", {"a\nb", "c"}},
      {" a | b ", {" a ", " b "}},
      {"选项一|选项二|选项三", {"选项一", "选项二", "选项三"}},
  };
  for (const auto& c : cases) EXPECT_EQ(splitPipe(c.text), c.items) << c.text;
}

// The designer counts a Tabs control's tabs as the library splits its
// titles: no tab of an empty text, none after a final "|", empty titles
// elsewhere kept. Checked against the library's own split.
TEST(ListFormats, TabPageCountIsTheLibrarysItemCount) {
  const struct {
    std::string titles;
    std::size_t tabs;
  } cases[] = {
      {"", 0},     {"|", 1},     {"||", 2},      {"A", 1},           {"A|B|", 2},
      {"A|B||", 3}, {"|A", 2},    {"A||B", 3},    {"A\r|B\r", 2},      {"选项一|选项二|", 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tabPageCount(c.titles), c.tabs) << c.titles;
    EXPECT_EQ(mui::split_items(fromUtf8(c.titles).c_str()).size(), c.tabs) << c.titles;
  }
}

using Lines = std::vector<TreeLine>;

// The cases fit a width of one per space and two per tab, halved and rounded down: three spaces
// give depth 1, a tab and two spaces give 4 / 2 = 2. Lines of blanks alone vanish, but blanks
// after the text stay.
TEST(ListFormats, ParseTreeText) {
  const struct {
    std::string text;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"\n\n\n", {}},
      {"   a", {{1, "a"}}},
      {" \ta", {{1, "a"}}},
      {"\t\ta", {{2, "a"}}},
      {"a  \t", {{0, "a  \t"}}},
      {"  first\nsecond", {{1, "first"}, {0, "second"}}},
      {"a\r\n  b\r\n", {{0, "a"}, {1, "b"}}},
      {"a\n  \t \n b c", {{0, "a"}, {0, "b c"}}},
      {"    x\n\t  y", {{2, "x"}, {2, "y"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(parseTreeText(c.text), c.lines) << c.text;
}

TEST(ListFormats, FormatTreeTextRoundTrips) {
  const Lines lines = {{0, "a"}, {1, "b"}, {2, "c"}, {0, "d e"}};
  EXPECT_EQ(formatTreeText(lines), "a\n  b\n    c\nd e");
  EXPECT_EQ(parseTreeText(formatTreeText(lines)), lines);
  EXPECT_EQ(formatTreeText({}), "");
  // A negative depth is written without indent, so this line would read back with depth 0.
  EXPECT_EQ(formatTreeText({{-3, "x"}}), "x");
}

TEST(ListFormats, TsvRows) {
  EXPECT_EQ(parseTsvRows(""), Rows{});
  EXPECT_EQ(parseTsvRows("a\tb\n\nc\n"), (Rows{{"a", "b"}, {"c"}}));
  EXPECT_EQ(parseTsvRows("\t"), (Rows{{"", ""}}));
  EXPECT_EQ(parseTsvRows("\r"), Rows{});
  // CR goes only at the end of a line; the one before the tab stays in its cell.
  EXPECT_EQ(parseTsvRows("a\r\tb\r\n"), (Rows{{"a\r", "b"}}));
  EXPECT_EQ(formatTsvRows({{"a", "b"}, {"c"}}), "a\tb\nc");
  EXPECT_EQ(formatTsvRows({{"a"}, {}, {"b"}}), "a\n\nb");
  // A row of one empty cell is written as an empty line, which the parser skips, so three rows
  // come back as two.
  EXPECT_EQ(parseTsvRows(formatTsvRows({{"x"}, {""}, {"y"}})), (Rows{{"x"}, {"y"}}));
}

TEST(ListFormats, GroupPropSpecsBySection) {
  std::vector<PropSpec> propSpecs(4);
  const char* groups[] = {"", "行为", "外观", "行为"};
  for (int i = 0; i < 4; ++i) {
    propSpecs[i].key = "k" + std::to_string(i);
    propSpecs[i].group = groups[i];
  }
  auto sections = groupPropSpecsBySection(propSpecs);
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0].name, "外观");
  EXPECT_EQ(sections[1].name, "行为");
  ASSERT_EQ(sections[0].propSpecs.size(), 2u);
  // k0 has an empty group and joins the section of k2; inside a section the input order holds.
  EXPECT_EQ(sections[0].propSpecs[0].key, "k0");
  EXPECT_EQ(sections[0].propSpecs[1].key, "k2");
  ASSERT_EQ(sections[1].propSpecs.size(), 2u);
  EXPECT_EQ(sections[1].propSpecs[0].key, "k1");
  EXPECT_EQ(sections[1].propSpecs[1].key, "k3");
  EXPECT_TRUE(groupPropSpecsBySection({}).empty());
}

}  // namespace
}  // namespace kiv::designer
