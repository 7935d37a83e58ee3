#pragma once
// Dates of the proleptic Gregorian calendar for the date picker: leap years,
// month lengths, day numbers counted from 0001-01-01, weekdays, the strict
// "yyyy-mm-dd" text with its repair of out-of-range fields, and the moves the
// picker's keys make.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mui {

inline constexpr int kFirstYear = 1;
inline constexpr int kLastYear = 9999;

struct CalendarDate {
  int year = 1;
  int month = 1;
  int day = 1;

  // year x 10000 + month x 100 + day: dates compare by it, and the value
  // callback reports it.
  int key() const { return year * 10000 + month * 100 + day; }
  // Months compare as year x 12 + month.
  int month_key() const { return year * 12 + month; }
  friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

bool is_leap_year(int year);
// 28..31 for months 1..12; 0 for any other month.
int days_in_month(int year, int month);
// Days since 0001-01-01 (which is 0).
int64_t day_number(int year, int month, int day);
inline int64_t day_number(const CalendarDate& d) { return day_number(d.year, d.month, d.day); }
// 0 Sunday .. 6 Saturday.
int first_weekday_of_month(int year, int month);
// The date of a day number within years 1..9999 (numbers outside are clamped).
CalendarDate date_from_day_number(int64_t number);

// Exactly ten characters DDDD-DD-DD (ASCII digits, '-' at 4 and 7); anything
// else is refused. Fields out of range are repaired, never refused: year 0
// becomes 1, month 0 becomes 1 and above 12 becomes 12, day 0 becomes 1 and
// above the month's length becomes the month's length.
std::optional<CalendarDate> parse_date_text(std::wstring_view text);
// "%04d-%02d-%02d".
std::wstring format_date(const CalendarDate& date);

// First year of the twelve-year page that holds the year: 1, 13, 25 ...
int year_page_start(int year);

// The date clamped into [min, max].
CalendarDate clamp_date(const CalendarDate& date, const CalendarDate& min, const CalendarDate& max);
// The date moved by n days, clamped into [min, max].
CalendarDate add_days(const CalendarDate& date, int64_t n, const CalendarDate& min, const CalendarDate& max);

// What a key of the year view leaves: the selected date and the first year of
// the page shown.
struct YearViewMove {
  CalendarDate date;
  int page_start = 1;
};
// Moves the selected year by `delta` within the range's years; the day is cut
// to the new month's length and the date clamped into [min, max], so that the
// stored date stays a real date of the range. The page moves by whole pages
// until it holds the year, kept between the pages of the range's years.
YearViewMove move_year(const CalendarDate& date, int page_start, int delta, const CalendarDate& min,
                       const CalendarDate& max);

}  // namespace mui
