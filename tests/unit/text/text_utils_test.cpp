/*
 * Pins down the text helpers with tables of inputs and exact results: the two splitters, the URL
 * and link checks, number parsing and the UTF-16 conversions. Most rows are edge cases such as
 * null, empty, embedded null, control characters and lengths on either side of a limit. The two
 * splitters and the two address checks look alike but differ on purpose in these tables, so
 * swapping one for the other changes results.
 */
#include "src/core/text/text_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace mui {
namespace {

using Items = std::vector<std::wstring>;

// Here "|" ends an item rather than separating two, so one trailing bar adds nothing: "a|b|" gives
// two items, while "a||" gives "a" and an empty one. Null and empty text both give no items.
TEST(TextUtils, SplitItems) {
  const struct {
    const wchar_t* text;
    Items items;
  } cases[] = {
      {nullptr, {}},
      {L"", {}},
      {L"a", {L"a"}},
      {L"a|b|", {L"a", L"b"}},
      {L"a||b", {L"a", L"", L"b"}},
      {L"|a", {L"", L"a"}},
      {L"|", {L""}},
      {L"a||", {L"a", L""}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_items(c.text), c.items) << (c.text ? c.text : L"(null)");
}

// In contrast to split_items, the separator stands between items: n separators give n + 1 items,
// so "a,b," ends with an empty one and empty text gives one empty item.
TEST(TextUtils, SplitOnChar) {
  const struct {
    const wchar_t* text;
    Items items;
  } cases[] = {
      {L"", {L""}},
      {L"a", {L"a"}},
      {L"a,b,", {L"a", L"b", L""}},
      {L",a", {L"", L"a"}},
      {L",,", {L"", L"", L""}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_on_char(c.text, L','), c.items) << c.text;
}

TEST(TextUtils, ValidUrlText) {
  const struct {
    std::wstring text;
    bool valid;
  } cases[] = {
      {L"HTTPS://A", true},
      {L"https://", false},
      {L"https:///path", false},
      {L"http://?q=1", false},
      {L"http://#x", false},
      {L"http://a", true},
      {L"http://", false},
      {L"ABOUT:BLANK", true},
      {L"about:blankx", false},
      {L"https://exa mple.com", false},
      {L"https://example.com/\"", false},
      {L"https://example.com\\x", false},
      {L"https://example.com/\x7F", false},
      {L"https://example.com/\t", false},
      {L"ftp://example.com", false},
      {L"", false},
      {L"https://\x4E2D\x6587.example/\x8DEF", true},
      {L"https://" + std::wstring(32760, L'a'), true},   // exactly 32,768 units
      {L"https://" + std::wstring(32761, L'a'), false},  // one unit over
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_valid_url_text(c.text.c_str(), c.text.size()), c.valid) << c.text.substr(0, 40);
  }
  // A null pointer is refused even though the length claims five units.
  EXPECT_FALSE(is_valid_url_text(nullptr, 5));
  // Only the given length counts: a valid prefix of a longer buffer.
  EXPECT_TRUE(is_valid_url_text(L"http://a b", 8));
}

// Narrower than is_valid_url_text in one way and wider in another: about:blank is refused, but
// mailto with at least one character after the colon is accepted. The last row passes its length
// of 10, since the string would otherwise end at the embedded null and read as the valid
// "mailto:a".
TEST(TextUtils, OpenableLinkAddresses) {
  const struct {
    std::wstring text;
    bool openable;
  } cases[] = {
      {L"https://a", true},
      {L"HTTP://example.com/x", true},
      {L"https://", false},
      {L"http://?q", false},
      {L"about:blank", false},
      {L"ABOUT:blank", false},
      {L"javascript:alert(1)", false},
      {L"file:///C:/Windows/notepad.exe", false},
      {L"https://a b", false},
      {L"mailto:", false},
      {L"mailto:x", true},
      {L"MAILTO:someone@example.com", true},
      {L"mailto:a b", false},
      {L"mailto:a\"b", false},
      {L"mailto:a\\b", false},
      {L"mailto:a\x7F", false},
      {L"mailto:a\nb", false},
      {std::wstring(L"mailto:a\0b", 10), false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_openable_link_address(c.text), c.openable) << c.text;
}

TEST(TextUtils, ParseDoubleCLocale) {
  const struct {
    const wchar_t* text;
    bool ok;
    double value;
  } cases[] = {
      {L"1.5", true, 1.5},    {L" 2", true, 2.0},     {L"\t-0.25", true, -0.25}, {L"+3e2", true, 300.0},
      {L".5", true, 0.5},     {L"1.", true, 1.0},     {L"1,5", false, 0},        {L"1.5x", false, 0},
      {L"2 ", false, 0},      {L"1e999", false, 0},   {L"-1e999", false, 0},     {L"nan", false, 0},
      {L"inf", false, 0},     {L"", false, 0},        {L" ", false, 0},          {L"+-1", false, 0},
      {L"--1", false, 0},     {L"-", false, 0},       {L"1e", false, 0},         {L"\x0661", false, 0},
  };
  for (const auto& c : cases) {
    // No row expects -7, so a parser that writes a partial result before failing is caught below.
    double value = -7.0;
    EXPECT_EQ(parse_double_c_locale(c.text, &value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    } else {
      EXPECT_EQ(value, -7.0) << c.text;  // untouched on failure
    }
  }
}

TEST(TextUtils, Utf16WideConversions) {
  const std::u16string text = u"a\u4E2D\U0001F600";
  EXPECT_EQ(utf16_from_wide(wide_from_utf16(text)), text);
  // One unit each for "a" and the Chinese character, two for the emoji's surrogate pair.
  EXPECT_EQ(wide_from_utf16(text).size(), 4u);
  if constexpr (sizeof(wchar_t) == 4) {
    // A whole code point in a 32-bit wchar_t becomes its surrogate pair.
    const std::wstring whole(1, static_cast<wchar_t>(0x1F600));
    EXPECT_EQ(utf16_from_wide(whole), u"\U0001F600");
  }
}

}  // namespace
}  // namespace mui
