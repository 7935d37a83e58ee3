// Gregorian arithmetic, the date text and the moves of the date picker's keys.
#include <gtest/gtest.h>

#include <string>

#include "src/widgets/model/calendar.h"

namespace {

using mui::CalendarDate;

// Folds a refusal into the word "refused", so one string column can hold both outcomes. No
// formatted date can equal that word.
std::wstring text_of(const std::optional<CalendarDate>& d) { return d ? mui::format_date(*d) : L"refused"; }

// Day numbers count from 0 at 1 January of year 1. Month 13 has to give a length of 0.
TEST(Calendar, LeapYearsMonthLengthsAndDayNumbers) {
  EXPECT_TRUE(mui::is_leap_year(2024));
  EXPECT_FALSE(mui::is_leap_year(1900));
  EXPECT_TRUE(mui::is_leap_year(2000));
  EXPECT_FALSE(mui::is_leap_year(2023));
  EXPECT_EQ(mui::days_in_month(2024, 2), 29);
  EXPECT_EQ(mui::days_in_month(2100, 2), 28);
  EXPECT_EQ(mui::days_in_month(2023, 4), 30);
  EXPECT_EQ(mui::days_in_month(2023, 13), 0);

  struct Case {
    CalendarDate date;
    int64_t number;
  };
  // Year 4 is the first leap year, so its 1 March follows three common years, 31 days of January
  // and 29 of February: 1095 + 60 = 1155.
  const Case cases[] = {
      {{1, 1, 1}, 0},         {{1, 12, 31}, 364},     {{4, 3, 1}, 365 * 3 + 31 + 29},
      {{2000, 1, 1}, 730119}, {{2024, 1, 1}, 738885}, {{9999, 12, 31}, 3652058},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(mui::format_date(c.date));
    EXPECT_EQ(mui::day_number(c.date), c.number);
    EXPECT_EQ(mui::date_from_day_number(c.number), c.date);
  }
  // Every day of a leap century boundary goes there and back.
  for (int64_t n = mui::day_number(1999, 12, 1); n < mui::day_number(2001, 3, 1); ++n) {
    // ASSERT stops at the first day that fails. The range takes in 29 February 2000 and the ends
    // of two years.
    ASSERT_EQ(mui::day_number(mui::date_from_day_number(n)), n);
  }
}

// Weekdays run from 0 for Sunday. Day number 0 is a Monday, so the results must agree with (day
// number + 1) % 7: 738885 is a multiple of 7, which makes 1 January 2024 a 1.
TEST(Calendar, WeekdaysOfFirstDays) {
  EXPECT_EQ(mui::first_weekday_of_month(2024, 1), 1);   // Monday
  EXPECT_EQ(mui::first_weekday_of_month(2023, 10), 0);  // Sunday
  EXPECT_EQ(mui::first_weekday_of_month(1, 1), 1);
  EXPECT_EQ(mui::first_weekday_of_month(2000, 2), 2);
}

TEST(Calendar, DateTextIsStrictInShapeAndRepairsItsFields) {
  struct Case {
    const wchar_t* text;
    const wchar_t* want;
  };
  // Shape is judged first, then each field is pulled into range, the month before the day. In
  // 2024-13-45 the month becomes 12 and only then can 45 be cut to December's 31. The text
  // "+024-02-03" has the right length, so the digit check on each position has to refuse it, as it
  // does the non-ASCII digits in the last row.
  const Case cases[] = {
      {L"2024-02-30", L"2024-02-29"},
      {L"2023-02-29", L"2023-02-28"},
      {L"0000-00-00", L"0001-01-01"},
      {L"2024-13-45", L"2024-12-31"},
      {L"9999-12-31", L"9999-12-31"},
      {L"2024-06-00", L"2024-06-01"},
      {L"2024-2-3", L"refused"},
      {L"20240203", L"refused"},
      {L"2024/02/03", L"refused"},
      {L"2024-02-03 ", L"refused"},
      {L"", L"refused"},
      {L"2024-0a-03", L"refused"},
      {L"+024-02-03", L"refused"},
      {L"2024-02-\x0663\x0663", L"refused"},
  };
  for (const Case& c : cases) EXPECT_EQ(text_of(mui::parse_date_text(c.text)), c.want) << c.text;
}

TEST(Calendar, AddingDaysStaysWithinTheRange) {
  const CalendarDate lo{1, 1, 1}, hi{9999, 12, 31};
  struct Case {
    CalendarDate from;
    int64_t days;
    CalendarDate want;
  };
  const Case cases[] = {
      {{9999, 12, 30}, 7, {9999, 12, 31}}, {{1, 1, 1}, -1, {1, 1, 1}},         {{2024, 2, 28}, 1, {2024, 2, 29}},
      {{2024, 2, 29}, 1, {2024, 3, 1}},    {{2024, 1, 3}, -7, {2023, 12, 27}}, {{2023, 12, 31}, 1, {2024, 1, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mui::add_days(c.from, c.days, lo, hi), c.want) << mui::format_date(c.from) << " + " << c.days;
  }
  // The limits are the caller's, not just the calendar's ends: seven days before 3 May is 26
  // April, which is raised to the minimum of 1 May.
  EXPECT_EQ(mui::add_days({2024, 5, 3}, -7, {2024, 5, 1}, hi), (CalendarDate{2024, 5, 1}));
}

// A page holds twelve years. For 2024, 2023 / 12 gives 168 whole pages, and 168 * 12 + 1 = 2017.
// The last page starts at 9997 and has just three valid years.
TEST(Calendar, YearPagesStartAtOneThirteenTwentyFive) {
  EXPECT_EQ(mui::year_page_start(1), 1);
  EXPECT_EQ(mui::year_page_start(12), 1);
  EXPECT_EQ(mui::year_page_start(13), 13);
  EXPECT_EQ(mui::year_page_start(2024), 2017);
  EXPECT_EQ(mui::year_page_start(9999), 9997);
}

// A year-view key leaves a real date of the range, never the 29th of a
// February without it, nor a day before the minimum.
TEST(Calendar, YearMovesCutTheDayAndClampToTheRange) {
  const CalendarDate lo{1, 1, 1}, hi{9999, 12, 31};
  struct Case {
    const char* what;
    CalendarDate from;
    int page;
    int delta;
    CalendarDate min, max;
    CalendarDate want;
    int want_page;
  };
  // The day is cut to the new month's length before the range applies. A year out of range goes to
  // the nearest end: 3 - 12 = -9 becomes year 1. A landing inside the minimum's year can still be
  // too early, as 15 January 2024 is before 1 March, and then the whole date becomes the minimum.
  const Case cases[] = {
      {"leap day to a common year", {2024, 2, 29}, 2017, -1, lo, hi, {2023, 2, 28}, 2017},
      {"leap day four years on", {2024, 2, 29}, 2017, 4, lo, hi, {2028, 2, 29}, 2017},
      {"a page on", {2024, 5, 1}, 2017, 12, lo, hi, {2036, 5, 1}, 2029},
      {"to the page before", {2018, 5, 1}, 2017, -4, lo, hi, {2014, 5, 1}, 2005},
      {"below the first year", {3, 5, 1}, 1, -12, lo, hi, {1, 5, 1}, 1},
      {"past the last year", {9998, 5, 1}, 9997, 12, lo, hi, {9999, 5, 1}, 9997},
      {"into the minimum's year, before its day", {2025, 1, 15}, 2017, -1, {2024, 3, 1}, hi, {2024, 3, 1}, 2017},
      {"into the maximum's year, after its day", {2023, 12, 31}, 2017, 1, lo, {2024, 6, 30}, {2024, 6, 30}, 2017},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const mui::YearViewMove move = mui::move_year(c.from, c.page, c.delta, c.min, c.max);
    EXPECT_EQ(mui::format_date(move.date), mui::format_date(c.want));
    // The page follows the year reached, not the delta: 2018 - 4 = 2014 lies on the page that
    // starts at 2005.
    EXPECT_EQ(move.page_start, c.want_page);
  }
}

}  // namespace
