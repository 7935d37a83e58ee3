/*
 * Checks the splitting of UTF-16 text into grapheme clusters, from the bottom up: surrogate
 * halves, stepping by code point, cluster boundaries, and the prefix cut to a cluster and a unit
 * limit. Positions and lengths are counted in UTF-16 units, so a supplementary character takes
 * two. Most tests are tables run through the functions; the last one swaps the shared
 * SystemTextSource to show which marks depend on it.
 */
#include "src/core/text/grapheme.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "src/core/text/system_text.h"
#include "src/core/text/text_utils.h"

namespace mui {
namespace {

// Test texts are written as UTF-16 so that they hold the same units whatever
// the width of wchar_t.
std::wstring W(std::u16string_view text) { return wide_from_utf16(text); }

TEST(Grapheme, SurrogateHalvesAtTheirEdges) {
  // The values sit on both sides of each range edge. 0x1D800 has the low 16 bits of a high
  // surrogate, so a test that cut the value to 16 bits would wrongly accept it.
  const struct {
    std::uint32_t unit;
    bool high;
    bool low;
  } cases[] = {{0xD7FF, false, false}, {0xD800, true, false},  {0xDBFF, true, false},
               {0xDC00, false, true},  {0xDFFF, false, true},  {0xE000, false, false},
               {0x0041, false, false}, {0x1D800, false, false}, {0xFFFFFFFF, false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(is_high_surrogate(c.unit), c.high) << std::hex << c.unit;
    EXPECT_EQ(is_low_surrogate(c.unit), c.low) << std::hex << c.unit;
  }
}

TEST(Grapheme, CodePointStepping) {
  // Six units: a at 0, the pair D83D DC68 at 1 and 2, the lone D800 at 3, b at 4, the lone DC00 at
  // 5. The literal is split before b because b is a hex digit and would be read as part of the
  // \xD800 escape.
  const std::wstring text = W(u"a\U0001F468\xD800" u"b\xDC00");
  // Forward: a, the pair, a lone high surrogate, b, a lone low surrogate.
  const struct {
    // Starting at 2, inside the pair, reads the low half by itself. At 6, the end, and at -1 there
    // is nothing to read: the result is 0 and the position stays put.
    int from;
    char32_t cp;
    int to;
  } forward[] = {{0, U'a', 1}, {1, 0x1F468, 3}, {2, 0xDC68, 3}, {3, 0xD800, 4},
                 {4, U'b', 5}, {5, 0xDC00, 6}, {6, 0, 6},       {-1, 0, -1}};
  for (const auto& c : forward) {
    int at = c.from;
    EXPECT_EQ(next_code_point(text, at), c.cp) << c.from;
    EXPECT_EQ(at, c.to) << c.from;
  }
  // Stepping back reads what ends at the position: from 3 the whole pair, from 2 only its high
  // half D83D. Position 0 and positions outside the text give 0 and do not move.
  const struct {
    int from;
    char32_t cp;
    int to;
  } backward[] = {{6, 0xDC00, 5}, {4, 0xD800, 3}, {3, 0x1F468, 1}, {2, 0xD83D, 1},
                  {1, U'a', 0},   {0, 0, 0},      {7, 0, 7},       {-1, 0, -1}};
  for (const auto& c : backward) {
    int at = c.from;
    EXPECT_EQ(prev_code_point(text, at), c.cp) << c.from;
    EXPECT_EQ(at, c.to) << c.from;
  }
}

TEST(Grapheme, ClusterBoundaries) {
  const struct {
    const char* what;
    std::u16string text;
    // Holds 0 and the text's length as well as the inner boundaries, in rising order; an empty
    // text has the single entry 0.
    std::vector<int> boundaries;
  } cases[] = {
      {"empty", u"", {0}},
      {"letters", u"ab", {0, 1, 2}},
      {"CJK", u"中文", {0, 1, 2}},
      {"combining acute", u"e\u0301", {0, 2}},
      {"two combining marks then letter", u"a\u0301\u0323b", {0, 3, 4}},
      {"mark after a control", u"\n\u0301", {0, 1, 2}},
      {"CR LF", u"\r\n", {0, 2}},
      {"LF CR", u"\n\r", {0, 1, 2}},
      {"CR then letter", u"\ra", {0, 1, 2}},
      {"flag then a third indicator", u"\U0001F1E8\U0001F1F3\U0001F1FA", {0, 4, 6}},
      {"two flags", u"\U0001F1E8\U0001F1F3\U0001F1FA\U0001F1F8", {0, 4, 8}},
      {"man ZWJ woman", u"\U0001F468\u200D\U0001F469", {0, 5}},
      {"skin tone, ZWJ, pictograph", u"\U0001F468\U0001F3FB\u200D\U0001F469", {0, 7}},
      {"ZWJ after a letter", u"a\u200D\U0001F469", {0, 2, 4}},
      {"keycap", u"1\uFE0F\u20E3", {0, 3}},
      {"virama conjunct", u"\u0915\u094D\u0937", {0, 3}},
      {"two consonants", u"\u0915\u0916", {0, 1, 2}},
      {"vowel sign (spacing mark)", u"\u0915\u093F", {0, 2}},
      {"Hangul L V T", u"\u1100\u1161\u11A8", {0, 3}},
      {"Hangul LV T", u"\uAC00\u11A8", {0, 2}},
      {"Hangul LVT V", u"\uAC01\u1161", {0, 1, 2}},
      {"prepend mark", u"\u0600\u0661", {0, 2}},
      {"lone high surrogate then letter", u"\xD800" u"a", {0, 1, 2}},
      {"lone low surrogate then mark", u"\xDC00\u0301", {0, 2}},
      {"supplementary letter", u"\U00020000x", {0, 2, 3}},
  };
  for (const auto& c : cases) {
    const std::wstring text = W(c.text);
    EXPECT_EQ(grapheme_boundaries(text), c.boundaries) << c.what;
    // Each cluster lies between two neighbouring boundaries, so there is one fewer: {0, 4, 6}
    // means two clusters, and {0} means none.
    EXPECT_EQ(grapheme_count(text), static_cast<int>(c.boundaries.size()) - 1) << c.what;
    EXPECT_EQ(first_grapheme(text), text.substr(0, c.boundaries.size() > 1 ? c.boundaries[1] : 0)) << c.what;
    // Every position is asked on its own, the end included. With two flags, 4 is a boundary but 2
    // and 6 are not, though all three lie between regional indicators: the answer depends on how
    // many indicators come before.
    for (int at = 0; at <= static_cast<int>(text.size()); ++at) {
      bool listed = false;
      for (int b : c.boundaries) listed = listed || b == at;
      EXPECT_EQ(is_grapheme_boundary(text, at), listed) << c.what << " at " << at;
    }
  }
}

TEST(Grapheme, NextBoundaryFromAnyPosition) {
  // Units: e and its accent at 0 and 1, the flag at 2 to 5, x at 6, length 7. From 4, between the
  // flag's two indicators, the next boundary is still 6, so the search must take account of the
  // text before the start. Positions below 0 act like 0, and those past the end give the length.
  const std::wstring text = W(u"e\u0301\U0001F1E8\U0001F1F3x");
  const struct {
    int from, next;
  } cases[] = {{-3, 2}, {0, 2}, {1, 2}, {2, 6}, {3, 6}, {4, 6}, {6, 7}, {7, 7}, {99, 7}};
  for (const auto& c : cases) EXPECT_EQ(next_grapheme_boundary(text, c.from), c.next) << c.from;
}

// The head a one-line box shows of a text that may be far longer: whole
// clusters, within both limits, and never a surrogate pair cut in two.
TEST(Grapheme, ShownPrefixKeepsWholeClustersWithinBothLimits) {
  const std::u16string thumb = u"\U0001F44D\U0001F3FD";  // thumbs up with a skin tone: one cluster of 4 units
  const struct {
    const char* what;
    std::u16string text;
    int max_clusters;
    int max_units;
    // In "a" + thumb + "b" the thumb covers units 1 to 4 and ends at 5, so a limit of 4 units
    // leaves just the "a", length 1. Only a first cluster that exceeds the limit by itself is cut:
    // thumb with two more tones is 8 units, and a limit of 5 falls inside the third pair, giving
    // 4.
    int length;
  } cases[] = {
      {"empty", u"", 5, 5, 0},
      {"shorter than both limits", u"abc", 5, 5, 3},
      {"no clusters allowed", u"abc", 0, 10, 0},
      {"no units allowed", u"abc", 10, 0, 0},
      {"cut by the cluster count", u"abcdef", 3, 100, 3},
      {"cut by the unit count", u"abcdef", 100, 4, 4},
      {"a mark stays with its letter", u"ae\u0301b", 2, 100, 3},
      {"a mark past the unit limit takes its letter away", u"ae\u0301b", 100, 2, 1},
      {"four-unit cluster counted once", u"a" + thumb + u"b", 2, 100, 5},
      {"cluster ending past the unit limit is left out", u"a" + thumb + u"b", 100, 4, 1},
      {"limit inside the cluster's first pair", u"a" + thumb + u"b", 100, 2, 1},
      // The window ends on the skin tone's high surrogate: only the whole text
      // shows that the cluster goes on.
      {"limit inside the cluster's second pair", u"a" + thumb + u"b", 100, 3, 1},
      {"one cluster longer than the unit limit is cut between code points",
       u"e\uFE0F\uFE0F\uFE0F\uFE0F\uFE0F\uFE0F", 10, 4, 4},
      {"a long first cluster keeps its surrogate pairs whole", thumb + u"\U0001F3FD\U0001F3FD", 10, 5, 4},
      {"the largest limits", u"abcdef", INT_MAX, INT_MAX, 6},
      {"the largest unit limit cut by clusters", u"abcdef", 2, INT_MAX, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shown_prefix_length(W(c.text), c.max_clusters, c.max_units), c.length) << c.what;
  }
  // One unit per cluster here, so the cluster limit of 300 is reached long before the 4800 units.
  const std::wstring hostile(100000, L'x');
  EXPECT_EQ(shown_prefix_length(hostile, 300, 4800), 300) << "a hundred thousand units";
}

// Characters of the Basic Multilingual Plane take their mark classes from the system.
TEST(Grapheme, BmpMarksComeFromTheSystem) {
  class MarksX final : public SystemTextSource {
   public:
    std::wstring user_default_locale_name() const override { return {}; }
    // Only x is a mark in this system; even U+0301 gets no class.
    std::uint16_t mark_classes(char16_t c) const override { return c == u'x' ? kMarkDiacritic : 0; }
  } fake;
  const SystemTextSource* previous = &system_text_source();
  set_system_text_source(&fake);
  EXPECT_EQ(grapheme_count(W(u"ax")), 1);
  // The accent counts as a letter of its own now, which shows that its class is asked from the
  // source and not fixed in the code.
  EXPECT_EQ(grapheme_count(W(u"e\u0301")), 2);
  EXPECT_EQ(grapheme_count(W(u"e\u20D0")), 1);  // fixed Extend range, not a system class
  // The fake is a local object, so leaving it installed would leave later tests a dangling
  // pointer. The checks above are EXPECTs, which carry on after a failure; an ASSERT would return
  // before this line.
  set_system_text_source(previous);
}

}  // namespace
}  // namespace mui
