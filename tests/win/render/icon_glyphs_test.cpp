// Icon names, month headers and week starts.
#include <gtest/gtest.h>

#include "src/core/icons/icon_glyphs.h"

namespace {

// Runs plain lookups against literal expected values, with no window or device set up. An icon
// name has to match whole but in either letter case: "HOME" gives U+E80F, while "home " with its
// trailing space, an empty text or a glyph already looked up comes back unchanged.
TEST(IconGlyphs, NamesBecomeGlyphsAndEverythingElseStays) {
  struct Case {
    const wchar_t* name;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {L"home", L"\uE80F"},          {L"Home", L"\uE80F"},       {L"HOME", L"\uE80F"},
      {L"home ", L"home "},          {L" home", L" home"},       {L"", L""},
      {L"\uE8BB", L"\uE8BB"},        {L"\uE8BBxyz", L"\uE8BBxyz"}, {L"nosuchicon", L"nosuchicon"},
      {L"trash", L"\uE74D"},         {L"delete", L"\uE74D"},     {L"favorite", L"\uE734"},
      {L"ZoomOut", L"\uE71F"},       {L"account", L"\uE77B"},    {L"\u00C9dit", L"\u00C9dit"},
  };
  // Prints the first UTF-16 unit as a number, 0 for the empty name.
  for (const Case& c : cases) EXPECT_EQ(mui::icon_glyph(c.name), c.expected) << static_cast<int>(c.name[0]);
}

TEST(IconGlyphs, MonthHeaderFallsBackByLanguageWhenTheLocaleIsUnknown) {
  // The language part alone picks the fallback: zh leaves month 3 unpadded, xx pads it to 03.
  EXPECT_EQ(mui::format_year_month(L"zh-Nowhere-Invalid", 2024, 3), L"2024\u5E74" L"3\u6708");
  EXPECT_EQ(mui::format_year_month(L"xx-Nowhere-Invalid", 2024, 3), L"2024-03");
  // A locale the system knows formats with its own year-month pattern.
  EXPECT_EQ(mui::format_year_month(L"en-US", 2024, 3), L"March 2024");
}

TEST(IconGlyphs, WeekStartsFollowTheLocale) {
  struct Case {
    const wchar_t* locale;
    int first;
  };
  // Days count from Sunday as 0, so Monday is 1; an unknown locale gets 0.
  for (const Case& c : {Case{L"en-US", 0}, Case{L"de-DE", 1}, Case{L"xx-Nowhere-Invalid", 0}}) {
    EXPECT_EQ(mui::first_day_of_week(c.locale), c.first) << static_cast<int>(c.locale[0]);
  }
}

}  // namespace
