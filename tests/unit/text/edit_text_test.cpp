#include "src/core/text/edit_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace mui {
namespace {

TEST(EditText, NormalizeNewlines) {
  const struct {
    const wchar_t* text;
    const wchar_t* multiline;
    const wchar_t* single;
  } cases[] = {
      {L"", L"", L""},
      {L"a\r\nb\rc", L"a\nb\nc", L"a b c"},
      {L"\n\n", L"\n\n", L"  "},
      {L"\r\r\n\n", L"\n\n\n", L"   "},
      {L"x\r", L"x\n", L"x "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(normalize_newlines(c.text, true), c.multiline);
    EXPECT_EQ(normalize_newlines(c.text, false), c.single);
  }
}

TEST(EditText, WordClasses) {
  // Supplementary characters spelled as surrogate pairs (wide strings hold
  // UTF-16 units on every platform).
  const std::wstring text = L"a_9 ,\u4E2D\xD840\xDC00\xD83D\xDE00";
  const int expected[] = {1, 1, 1, 0, 2, 3, 3, 3, 2, 2};
  for (int i = 0; i < static_cast<int>(text.size()); ++i) {
    // The low half of a pair is classed on its own; motion never stops there.
    if (i == 7 || i == 9) continue;
    EXPECT_EQ(word_class(text, i), expected[i]) << i;
  }
  EXPECT_EQ(word_class(text, -1), WordClassSpace);
  EXPECT_EQ(word_class(text, static_cast<int>(text.size())), WordClassSpace);
}

TEST(EditText, CjkRangesIncludeTheirBounds) {
  for (char32_t cp : {0x4E00u, 0x9FFFu, 0x3400u, 0x3040u, 0x30FFu, 0xAC00u, 0xD7A3u, 0xF900u, 0x20000u, 0x2FA1Fu,
                      0x30000u, 0x3347Fu}) {
    EXPECT_TRUE(is_cjk_code_point(cp)) << std::hex << static_cast<uint32_t>(cp);
  }
  for (char32_t cp : {0x4DFFu, 0xA000u, 0x3000u, 0xD7A4u, 0x1F600u, 0x2FA20u, 0x33480u, 0x41u}) {
    EXPECT_FALSE(is_cjk_code_point(cp)) << std::hex << static_cast<uint32_t>(cp);
  }
}

TEST(EditText, NumberLineSyntax) {
  for (const wchar_t* ok : {L"", L"-", L"+1.5", L"-1.", L".5", L"123"}) EXPECT_TRUE(number_line_syntax_ok(ok)) << ok;
  for (const wchar_t* bad : {L"1-", L"1.2.3", L"--1", L"1e5", L" 1", L"a"}) {
    EXPECT_FALSE(number_line_syntax_ok(bad)) << bad;
  }
}

TEST(EditText, ParseNumberText) {
  const struct {
    const wchar_t* text;
    bool ok;
    double value;
  } cases[] = {
      {L"5.", true, 5.0},   {L".5", true, 0.5},  {L"+5", true, 5.0},   {L"-0.25", true, -0.25},
      {L"-.5", true, -0.5}, {L"007", true, 7.0}, {L"", false, 0},       {L"-", false, 0},
      {L".", false, 0},     {L"1e5", false, 0},  {L" 5", false, 0},     {L"5 ", false, 0},
      {L"1.2.3", false, 0}, {L"+-1", false, 0},  {L"0x10", false, 0},
  };
  for (const auto& c : cases) {
    double value = -99.0;
    EXPECT_EQ(parse_number_text(c.text, &value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
  }
  // A number too large for a double overflows and is refused.
  EXPECT_FALSE(parse_number_text(L"1" + std::wstring(400, L'0'), nullptr));
}

TEST(EditText, FormatNumber) {
  const struct {
    double value;
    const wchar_t* text;
  } cases[] = {
      {100000, L"100000"},
      {0.1, L"0.1"},
      {1.0 / 3.0, L"0.333333333333333"},
      {1e15, L"1e+15"},
      {0.00001, L"1e-05"},
      {2.5e-7, L"2.5e-07"},
      {-0.0, L"0"},
      {0.0001, L"0.0001"},
      {123456789012345.0, L"123456789012345"},
      {-12.5, L"-12.5"},
      {1e100, L"1e+100"},
      {10.0, L"10"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_number(c.value), c.text) << c.value;
}

TEST(EditText, TextDifferenceNeverOverlaps) {
  const struct {
    const wchar_t* before;
    const wchar_t* after;
    int prefix;
    int suffix;
  } cases[] = {
      {L"abc", L"abc", 3, 0},
      {L"a\nb", L"a\n\nb", 2, 1},
      {L"aaa", L"aa", 2, 0},
      {L"", L"x", 0, 0},
      {L"xay", L"xby", 1, 1},
  };
  for (const auto& c : cases) {
    const TextDifference d = text_difference(c.before, c.after);
    EXPECT_EQ(d.prefix, c.prefix) << c.before << " -> " << c.after;
    EXPECT_EQ(d.suffix, c.suffix) << c.before << " -> " << c.after;
  }
}

TEST(EditText, ShiftLineColors) {
  const struct {
    LineColors before;
    int first;
    int delta;
    int lines;
    LineColors after;
  } cases[] = {
      // A line break typed in red line 1 makes lines 1 and 2 red; line 3 moves to 4.
      {{{1, 0xFFFF0000}, {3, 0xFF00FF00}}, 1, 1, 5, {{1, 0xFFFF0000}, {2, 0xFFFF0000}, {4, 0xFF00FF00}}},
      // Joining lines 1 and 2 drops line 2's colour and moves the rest up.
      {{{1, 0xFFFF0000}, {2, 0xFF0000FF}, {4, 0xFF00FF00}}, 1, -1, 4, {{1, 0xFFFF0000}, {3, 0xFF00FF00}}},
      // An uncoloured first line gives the new lines no colour.
      {{{0, 0xFF000001}, {2, 0xFF000002}}, 1, 2, 5, {{0, 0xFF000001}, {4, 0xFF000002}}},
      // No change in line count: only entries past the end go.
      {{{0, 1}, {5, 2}}, 0, 0, 3, {{0, 1}}},
  };
  for (const auto& c : cases) {
    LineColors colors = c.before;
    shift_line_colors(colors, c.first, c.delta, c.lines);
    EXPECT_EQ(colors, c.after);
  }
}

}  // namespace
}  // namespace mui
