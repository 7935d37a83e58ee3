/*
 * Converts between calendar dates and a linear day count, and builds the picker's moves on that.
 * Day steps go through day_number, are clamped there and come back through date_from_day_number,
 * so month ends and leap days need no special case. Year steps change the fields directly and then
 * repair the day. Ranges passed in must have min no later than max.
 */
#include "src/widgets/model/calendar.h"

#include <algorithm>
#include <cstdio>

namespace mui {

namespace {

constexpr int kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr int kMonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool is_digit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Checks neither bounds nor characters; parse_date_text does both before calling.
int digits(std::wstring_view text, std::size_t from, std::size_t count) {
  int value = 0;
  for (std::size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - L'0');
  return value;
}

}  // namespace

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  if (month < 1 || month > 12) return 0;
  if (month == 2 && is_leap_year(year)) return 29;
  return kMonthLength[month - 1];
}

// Counts the leap days of the completed years, then the days within this one. For 2024-03-01:
// 738395 + 505 - 20 + 5 for 2023 full years, 59 for the months before March and 1 for 29 February
// give 738945.
int64_t day_number(int year, int month, int day) {
  const int64_t y = int64_t{year} - 1;
  int64_t n = 365 * y + y / 4 - y / 100 + y / 400;
  if (month >= 1 && month <= 12) n += kDaysBeforeMonth[month - 1];
  n += int64_t{day} - 1;
  if (month > 2 && is_leap_year(year)) n += 1;
  return n;
}

int first_weekday_of_month(int year, int month) {
  // Day 0 is a Monday, hence the + 1. The second modulo keeps the result in 0..6 even for a
  // negative day number.
  return static_cast<int>(((day_number(year, month, 1) + 1) % 7 + 7) % 7);
}

CalendarDate date_from_day_number(int64_t number) {
  number = std::clamp<int64_t>(number, 0, day_number(kLastYear, 12, 31));
  // The largest year whose 1 January is not after the day.
  int low = kFirstYear, high = kLastYear;
  while (low < high) {
    // Rounds up so that low = mid always advances; with low 4 and high 5, rounding down would pick
    // 4 forever.
    const int mid = low + (high - low + 1) / 2;
    if (day_number(mid, 1, 1) <= number) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  CalendarDate date{low, 1, 1};
  while (date.month < 12 && day_number(low, date.month + 1, 1) <= number) ++date.month;
  date.day = static_cast<int>(number - day_number(low, date.month, 1)) + 1;
  return date;
}

std::optional<CalendarDate> parse_date_text(std::wstring_view text) {
  if (text.size() != 10 || text[4] != L'-' || text[7] != L'-') return std::nullopt;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!is_digit(text[i])) return std::nullopt;
  }
  CalendarDate d{digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2)};
  // Year and month are repaired before the day, whose limit depends on both: 2023-02-31 becomes
  // 2023-02-28.
  if (d.year == 0) d.year = 1;
  d.month = std::clamp(d.month, 1, 12);
  d.day = std::clamp(d.day, 1, days_in_month(d.year, d.month));
  return d;
}

std::wstring format_date(const CalendarDate& date) {
  wchar_t buffer[32];
  std::swprintf(buffer, 32, L"%04d-%02d-%02d", date.year, date.month, date.day);
  return buffer;
}

int year_page_start(int year) { return (year - 1) / 12 * 12 + 1; }

CalendarDate clamp_date(const CalendarDate& date, const CalendarDate& min, const CalendarDate& max) {
  if (date.key() < min.key()) return min;
  if (date.key() > max.key()) return max;
  return date;
}

CalendarDate add_days(const CalendarDate& date, int64_t n, const CalendarDate& min, const CalendarDate& max) {
  const int64_t target = std::clamp(day_number(date) + n, day_number(min), day_number(max));
  return date_from_day_number(target);
}

YearViewMove move_year(const CalendarDate& date, int page_start, int delta, const CalendarDate& min,
                       const CalendarDate& max) {
  YearViewMove move;
  CalendarDate d = date;
  d.year = static_cast<int>(std::clamp<int64_t>(int64_t{d.year} + delta, min.year, max.year));
  // 2024-02-29 moved by one year becomes 2025-02-28.
  d.day = std::min(d.day, days_in_month(d.year, d.month));
  move.date = clamp_date(d, min, max);
  // Whole pages of twelve from the page shown, to the one that holds the year.
  const int64_t diff = int64_t{move.date.year} - page_start;
  // Division rounded down, also for negative differences: from page 2017 to year 2016 the
  // difference is -1, which gives one page back, 2005..2016.
  const int64_t pages = diff >= 0 ? diff / 12 : -((-diff + 11) / 12);
  const int64_t start = int64_t{page_start} + 12 * pages;
  move.page_start = static_cast<int>(std::clamp<int64_t>(start, year_page_start(min.year), year_page_start(max.year)));
  return move;
}

}  // namespace mui
