/*
 * Draws a calendar popup of days or years and turns mouse and key input into a selected date.
 * geometry() works out the layout afresh for each call, and painting and hit tests share it, so a
 * click lands on the cell that was drawn. The selected date and the month in view are separate:
 * the arrows and a year picked by mouse move the view, while a day click or the keys change the
 * date. The text is rewritten before the value callback runs, because the element may not survive
 * that callback. clamp_view keeps the view inside the range, and clamp_date does so for dates.
 */
#include "src/widgets/date_picker.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "src/core/icons/icon_glyphs.h"
#include "src/core/render/render_context.h"
#include "src/core/text/builtin_strings.h"
#include "src/core/theme/theme.h"
#include "src/core/window/overlays.h"
#include "src/core/window/window.h"
#include "src/widgets/paint_units.h"

namespace mui {

namespace {

constexpr int kMonthView = 0;
constexpr int kYearView = 1;
constexpr wchar_t kCalendarSymbol[] = L"\U0001F4C5";
constexpr wchar_t kPreviousGlyph[] = L"\uE76B";
constexpr wchar_t kNextGlyph[] = L"\uE76C";

CalendarDate local_today() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return CalendarDate{now.wYear, now.wMonth, now.wDay};
}

std::wstring number_text(int n) {
  // Sixteen characters hold any 32-bit int: at most ten digits, a sign and the terminator.
  wchar_t buffer[16];
  std::swprintf(buffer, 16, L"%d", n);
  return buffer;
}

// Short weekday name from the locale (0 Sunday .. 6 Saturday), else a fixed one.
std::wstring weekday_name(const LocaleRecord& locale, int weekday) {
  // Windows numbers its day names from Monday as 1 to Sunday as 7, so Sunday's constant comes
  // first to match index 0. The weekday must be 0 to 6, as it indexes the tables unchecked.
  static const LCTYPE kNames[7] = {LOCALE_SSHORTESTDAYNAME7, LOCALE_SSHORTESTDAYNAME1, LOCALE_SSHORTESTDAYNAME2,
                                   LOCALE_SSHORTESTDAYNAME3, LOCALE_SSHORTESTDAYNAME4, LOCALE_SSHORTESTDAYNAME5,
                                   LOCALE_SSHORTESTDAYNAME6};
  static const wchar_t* const kChinese[7] = {L"\u65E5", L"\u4E00", L"\u4E8C", L"\u4E09",
                                             L"\u56DB", L"\u4E94", L"\u516D"};
  static const wchar_t* const kEnglish[7] = {L"Su", L"Mo", L"Tu", L"We", L"Th", L"Fr", L"Sa"};
  wchar_t buffer[32];
  const wchar_t* name = locale.locale_name.empty() ? LOCALE_NAME_USER_DEFAULT : locale.locale_name.c_str();
  // The fixed names are used only when Windows returns no name for the locale.
  if (GetLocaleInfoEx(name, kNames[weekday], buffer, 32) > 0) return buffer;
  return is_chinese_locale(locale) ? kChinese[weekday] : kEnglish[weekday];
}

}  // namespace

// The calendar's parts, physical pixels.
struct DatePicker::Geometry {
  Rect popup;
  Rect previous;
  Rect next;
  Rect header;
  Rect title;
  int32_t weekday_top = 0;
  int32_t weekday_h = 0;
  int32_t left = 0;  // day grid
  int32_t top = 0;
  int32_t cw = 0;
  int32_t ch = 0;
  int32_t year_left = 0;
  int32_t year_top = 0;
  int32_t year_w = 0;
  int32_t year_h = 0;
  // The insets shrink the drawn highlight of a year only; the whole cell still takes the mouse.
  int32_t year_inset_x = 0;
  int32_t year_inset_y = 0;
};

DatePicker::DatePicker() : today(local_today()) {
  // min and max already hold their defaults from the class here, so today is clamped against the
  // whole calendar.
  date = clamp_date(today, min, max);
  view_year = date.year;
  view_month = date.month;
  rewrite_text();
}

std::wstring_view DatePicker::type_name() const { return L"DatePicker"; }

DatePicker::Geometry DatePicker::geometry() const {
  const float s = popup_scale();
  Geometry g;
  // The size is in logical units; the rectangle returned and the parts derived from it are
  // physical pixels.
  const Rect r = place_below(252.0f, 268.0f);
  g.popup = r;
  const int32_t header_h = scaled(38.0f, s);
  g.header = Rect{r.x, r.y, r.w, header_h};
  g.previous = Rect{r.x + scaled(6.0f, s), r.y, scaled(32.0f, s), header_h};
  g.next = Rect{r.x + r.w - scaled(38.0f, s), r.y, scaled(32.0f, s), header_h};
  g.title = Rect{r.x + scaled(40.0f, s), r.y, r.w - scaled(80.0f, s), header_h};
  // Seven equal columns between side margins of 6: a popup 252 wide at scale 1 gives (252 - 12) /
  // 7 = 34, and the remainder stays free on the right.
  g.cw = (r.w - scaled(12.0f, s)) / 7;
  g.ch = scaled(34.0f, s);
  g.left = r.x + scaled(6.0f, s);
  g.weekday_top = r.y + header_h;
  g.weekday_h = scaled(26.0f, s);
  g.top = g.weekday_top + g.weekday_h;
  g.year_left = r.x + scaled(8.0f, s);
  g.year_top = r.y + header_h + scaled(6.0f, s);
  g.year_w = (r.w - scaled(16.0f, s)) / 4;
  // Three rows share the height left below the header: for a popup 268 high at scale 1, (268 - 8 -
  // 44) / 3 = 72.
  g.year_h = (r.y + r.h - scaled(8.0f, s) - g.year_top) / 3;
  g.year_inset_x = scaled(8.0f, s);
  g.year_inset_y = scaled(6.0f, s);
  return g;
}

Rect DatePicker::popup_area() const { return geometry().popup; }

void DatePicker::clear_hover() {
  hovered_day = -1;
  hovered_year = -1;
}

void DatePicker::prepare_open() {
  // The popup opens on the month of the selected date, whatever month or view was shown when it
  // last closed. year_page is not set here, as it is worked out when the title is clicked.
  view_year = date.year;
  view_month = date.month;
  view_mode = kMonthView;
  clear_hover();
}

int DatePicker::week_start() const { return first_day_of_week(window != nullptr ? window->locale.locale_name : L""); }

void DatePicker::rewrite_text() { text = format_date(date); }

void DatePicker::set_date(const CalendarDate& d) {
  date = clamp_date(d, min, max);
  view_year = date.year;
  view_month = date.month;
  rewrite_text();
  invalidate();
}

bool DatePicker::set_date_text(std::wstring_view value) {
  const auto parsed = parse_date_text(value);
  if (!parsed) return false;
  set_date(*parsed);
  return true;
}

void DatePicker::set_range(const CalendarDate& lower, const CalendarDate& upper) {
  min = lower;
  max = upper;
  // Stores the same date again, now clamped by the new limits, which therefore have to be set
  // first.
  set_date(date);
}

void DatePicker::clamp_view() {
  // Months are compared as one number, so this key must be built the same way as month_key().
  const int key = view_year * 12 + view_month;
  if (key < min.month_key()) {
    view_year = min.year;
    view_month = min.month;
  } else if (key > max.month_key()) {
    view_year = max.year;
    view_month = max.month;
  }
}

void DatePicker::shift_view_month(int n) {
  // Counts months from zero so that the year can be split off: January 2024 less one gives 24287,
  // which is year 2023 and remainder 11, so December.
  const int64_t index = int64_t{view_year} * 12 + (view_month - 1) + n;
  // Division truncates towards zero, so a negative index is shifted by 11 to round down and keep
  // the month in 1 to 12.
  view_year = static_cast<int>(index >= 0 ? index / 12 : (index - 11) / 12);
  view_month = static_cast<int>(index - int64_t{view_year} * 12) + 1;
  clamp_view();
  invalidate();
}

bool DatePicker::commit_date() {
  date = clamp_date(date, min, max);
  view_year = date.year;
  view_month = date.month;
  rewrite_text();
  // Date, view and text are all up to date before the callback can read them. On false the element
  // is gone, and neither this method nor its caller may touch a member.
  if (!fire_int_callback(date.key())) return false;
  invalidate();
  return true;
}

int DatePicker::day_at(const Geometry& g, int x, int y) const {
  // Positions above or left of the grid are refused first, as the division below would round them
  // into the first row or column. The right edge is computed in 64 bits.
  if (g.cw <= 0 || g.ch <= 0 || y < g.top || x < g.left || int64_t{x} >= int64_t{g.left} + 7LL * g.cw) return -1;
  // The number of empty cells before day 1: a month starting on Wednesday (3) in a week starting
  // on Monday (1) gives 2, so cell 2 is day 1. The added 7 keeps the result from going negative.
  const int offset = (first_weekday_of_month(view_year, view_month) - week_start() + 7) % 7;
  const int cell = (y - g.top) / g.ch * 7 + (x - g.left) / g.cw;
  const int day = cell - offset + 1;
  // Empty cells before the month give a day below 1, and those after it, or below the grid, give
  // one beyond its length.
  if (day < 1 || day > days_in_month(view_year, view_month)) return -1;
  return in_range(CalendarDate{view_year, view_month, day}) ? day : -1;
}

// The year of the year-view cell under the point when it is in the range, else -1.
int DatePicker::year_at(const Geometry& g, int x, int y) const {
  if (g.year_w <= 0 || g.year_h <= 0 || x < g.year_left || y < g.year_top) return -1;
  const int column = (x - g.year_left) / g.year_w;
  const int row = (y - g.year_top) / g.year_h;
  if (column > 3 || row > 2) return -1;
  // Cells run by rows of four: on a page starting at 2016, row 1 and column 2 give 2022.
  const int year = year_page + row * 4 + column;
  return year >= min.year && year <= max.year ? year : -1;
}

void DatePicker::on_mouse_move(int x, int y) {
  if (!open) return;
  const Geometry g = geometry();
  // The view not shown gets -1, so a mark from the other view cannot linger.
  const int day = view_mode == kMonthView ? day_at(g, x, y) : -1;
  const int year = view_mode == kYearView ? year_at(g, x, y) : -1;
  if (day != hovered_day || year != hovered_year) {
    hovered_day = day;
    hovered_year = year;
    invalidate();
  }
}

void DatePicker::on_mouse_up(int x, int y, MouseButton button) {
  if (handle_release_outside_popup(x, y, button)) return;
  const Geometry g = geometry();
  if (view_mode == kYearView) {
    if (g.previous.contains(x, y)) {
      // Pages move by twelve years and stop at the pages holding the first and last year of the
      // range.
      year_page = std::max(year_page_start(min.year), year_page - 12);
    } else if (g.next.contains(x, y)) {
      year_page = std::min(year_page + 12, year_page_start(max.year));
    } else if (const int year = year_at(g, x, y); year != -1) {
      view_year = year;
      // The month kept from before may lie outside the range in the chosen year: with a range from
      // May 2020, picking 2020 while March is shown moves the view to May. The selected date does
      // not change here.
      clamp_view();
      view_mode = kMonthView;
      hovered_year = -1;
    }
    end_release();
    return;
  }
  if (g.previous.contains(x, y)) {
    shift_view_month(-1);
  } else if (g.next.contains(x, y)) {
    shift_view_month(1);
  } else if (g.title.contains(x, y)) {
    view_mode = kYearView;
    // Opens on the page that holds the year in view, not the selected year.
    year_page = year_page_start(view_year);
    hovered_day = -1;
  } else if (const int day = day_at(g, x, y); day != -1) {
    // Needs no clamping, since day_at returns only days inside the range.
    date = CalendarDate{view_year, view_month, day};
    rewrite_text();
    close_popup();
    // The popup is closed before the callback, which may destroy the element; on false end_release
    // must not run.
    if (!fire_int_callback(date.key())) return;
  }
  end_release();
}

void DatePicker::on_key_down(int key, int) {
  if (!enabled) return;
  if (!open) {
    if (key == VK_RETURN || key == VK_SPACE) open_popup();
    return;
  }
  if (view_mode == kYearView) {
    int delta = 0;
    switch (key) {
      case VK_PRIOR:
        delta = -12;
        break;
      case VK_NEXT:
        delta = 12;
        break;
      case VK_LEFT:
        delta = -1;
        break;
      case VK_RIGHT:
        delta = 1;
        break;
      case VK_UP:
        delta = -4;
        break;
      case VK_DOWN:
        delta = 4;
        break;
      case VK_RETURN:
      case VK_SPACE:
        // The keys of this view move the date and not the month in view, so the view is brought to
        // the date's year before the days are shown.
        view_year = date.year;
        clamp_view();
        view_mode = kMonthView;
        invalidate();
        return;
      case VK_ESCAPE:
        close_popup();
        return;
      default:
        return;
    }
    // The day is cut to the new month and the date kept in the range, so the
    // stored date and its text stay a real date of the range; no callback.
    const YearViewMove move = move_year(date, year_page, delta, min, max);
    date = move.date;
    year_page = move.page_start;
    rewrite_text();
    invalidate();
    return;
  }
  switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
      // Steps from the month shown, which the mouse arrows may have moved away from the date. The
      // shifted month is already held in the range when the date takes it over.
      shift_view_month(key == VK_PRIOR ? -1 : 1);
      date.year = view_year;
      date.month = view_month;
      // Cuts the day to the new month, so 31 March becomes 30 April. commit_date then clamps the
      // day if the range starts or ends within that month.
      date.day = std::min(date.day, days_in_month(date.year, date.month));
      break;
    case VK_END:
      date = clamp_date({date.year, date.month, days_in_month(date.year, date.month)}, min, max);
      break;
    case VK_HOME:
      date = clamp_date({date.year, date.month, 1}, min, max);
      break;
    case VK_LEFT:
      date = add_days(date, -1, min, max);
      break;
    case VK_RIGHT:
      date = add_days(date, 1, min, max);
      break;
    case VK_UP:
      date = add_days(date, -7, min, max);
      break;
    case VK_DOWN:
      date = add_days(date, 7, min, max);
      break;
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_SPACE:
      // Each step in this view has already been stored and reported, so these three keys just
      // close the popup, and Escape does not bring back an earlier date.
      close_popup();
      return;
    default:
      return;
  }
  // The result can be ignored because nothing touches the element afterwards.
  commit_date();
}

void DatePicker::paint(RenderContext& ctx, const Theme& theme) { paint_text_field(ctx, theme, kCalendarSymbol); }

void DatePicker::paint_overlay(RenderContext& ctx, const Theme& theme) {
  if (!open) return;
  const Geometry g = geometry();
  const float F = theme.font_size;
  const std::wstring& family = theme.font_family;
  paint_popup_frame(ctx, theme, g.popup);

  const bool month_view = view_mode == kMonthView;
  const int view_key = view_year * 12 + view_month;
  // An arrow is greyed when no month or year of the range lies beyond it; the limits themselves
  // are kept in on_mouse_up and clamp_view.
  const bool previous_off = month_view ? view_key <= min.month_key() : year_page <= min.year;
  const bool next_off = month_view ? view_key >= max.month_key() : year_page + 11 >= max.year;
  ctx.draw_text(kPreviousGlyph, g.previous, previous_off ? theme.text_disabled : theme.text_primary, F + 2.0f,
                kIconFontFamily, kAlignCentre, kAlignCentre, false, false);
  ctx.draw_text(kNextGlyph, g.next, next_off ? theme.text_disabled : theme.text_primary, F + 2.0f, kIconFontFamily,
                kAlignCentre, kAlignCentre, false, false);

  std::wstring title;
  if (month_view) {
    title = format_year_month(window != nullptr ? window->locale.locale_name : L"", view_year, view_month);
  } else {
    wchar_t buffer[32];
    std::swprintf(buffer, 32, L"%d - %d", year_page, year_page + 11);
    title = buffer;
  }
  ctx.draw_text(title, g.header, theme.text_primary, F + 1.0f, family, kAlignCentre, kAlignCentre, true, false);

  if (month_view) {
    // Stands in for the window's locale when there is no window; it must outlive the reference
    // below.
    const LocaleRecord no_locale;
    const LocaleRecord& locale = window != nullptr ? window->locale : no_locale;
    const int start = week_start();
    for (int i = 0; i < 7; ++i) {
      // With a week starting on Monday (1), the columns show weekdays 1 to 6 and then 0.
      ctx.draw_text(weekday_name(locale, (i + start) % 7), Rect{g.left + i * g.cw, g.weekday_top, g.cw, g.weekday_h},
                    theme.text_secondary, F - 1.0f, family, kAlignCentre, kAlignCentre, false, false);
    }
    // Must stay the same as the offset in day_at, or clicks would pick a different day from the
    // one drawn.
    const int offset = (first_weekday_of_month(view_year, view_month) - start + 7) % 7;
    const int length = days_in_month(view_year, view_month);
    // Cell sizes are physical pixels while the circle's radius is wanted in logical units. Half
    // the shorter side keeps the circle inside its cell.
    const float radius = logical_of(ctx, static_cast<float>(std::min(g.cw, g.ch) / 2));
    for (int day = 1; day <= length; ++day) {
      const int cell = offset + day - 1;
      // With two empty cells in front, day 8 is cell 9, which is column 2 of row 1.
      const Rect r{g.left + (cell % 7) * g.cw, g.top + (cell / 7) * g.ch, g.cw, g.ch};
      const CalendarDate d{view_year, view_month, day};
      const bool usable = in_range(d);
      const float cx = r.x + r.w / 2.0f, cy = r.y + r.h / 2.0f;
      uint32_t color = !usable ? theme.text_disabled : d == today ? theme.accent : theme.text_primary;
      // The selected day's circle wins over the hover and today colours; outside the range it
      // keeps the circle but gets disabled text.
      if (d == date) {
        ctx.fill_circle(cx, cy, radius, theme.accent);
        color = usable ? theme.text_inverted : theme.text_disabled;
      } else if (usable && day == hovered_day) {
        ctx.fill_circle(cx, cy, radius, theme.hover_bg);
      }
      ctx.draw_text(number_text(day), r, color, F, family, kAlignCentre, kAlignCentre, false, false);
    }
    return;
  }

  for (int i = 0; i < 12; ++i) {
    const int year = year_page + i;
    const Rect cell{g.year_left + (i % 4) * g.year_w, g.year_top + (i / 4) * g.year_h, g.year_w, g.year_h};
    const Rect inner{cell.x + g.year_inset_x, cell.y + g.year_inset_y, cell.w - 2 * g.year_inset_x,
                     cell.h - 2 * g.year_inset_y};
    const bool usable = year >= min.year && year <= max.year;
    uint32_t color = !usable ? theme.text_disabled : year == today.year ? theme.accent : theme.text_primary;
    // Unlike a day, a year outside the range gets no highlight even when it is the selected one.
    if (usable && year == date.year) {
      ctx.fill_rounded_rect(inner, theme.accent, 6.0f);
      color = theme.text_inverted;
    } else if (usable && year == hovered_year) {
      ctx.fill_rounded_rect(inner, theme.hover_bg, 6.0f);
    }
    ctx.draw_text(number_text(year), cell, color, F, family, kAlignCentre, kAlignCentre, false, false);
  }
}

}  // namespace mui
