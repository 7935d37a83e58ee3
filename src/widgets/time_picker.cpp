/*
 * Turns a clock time into a field text and a popup of two grids, and turns releases and keys back
 * into a time. Painting and hit testing both take their rectangles from hour_cell and minute_cell,
 * so a cell is hit where it is drawn. Input from the user stores the time first and then goes
 * through report_change, whose callback may end the element's life; the two setters rewrite the
 * text without reporting. The grid marks the current minute by comparing it with multiples of the
 * step, so both setters snap it.
 */
#include "src/widgets/time_picker.h"

#include <windows.h>

#include <cstdio>

#include "src/core/render/render_context.h"
#include "src/core/text/builtin_strings.h"
#include "src/core/theme/theme.h"
#include "src/core/window/window.h"
#include "src/widgets/paint_units.h"

namespace mui {

namespace {

constexpr wchar_t kClockSymbol[] = L"\U0001F551";
constexpr int kHourColumns = 6;

std::wstring formatted(const wchar_t* format, int n) {
  wchar_t buffer[16];
  std::swprintf(buffer, 16, format, n);
  return buffer;
}

}  // namespace

TimePicker::TimePicker(int step) : minute_step(step) { rewrite_text(); }

std::wstring_view TimePicker::type_name() const { return L"TimePicker"; }

Rect TimePicker::popup_area() const {
  // The minute grid starts 196 logical pixels down and its rows are 30 high, so 210 leaves 14
  // below the last row: two rows give a height of 270.
  return place_below(280.0f, static_cast<float>(minute_rows(minute_step) * 30 + 210));
}

void TimePicker::clear_hover() {
  hovered_hour = -1;
  hovered_minute = -1;
}

bool TimePicker::set_time_text(std::wstring_view value) {
  const auto parsed = parse_time_text(value);
  if (!parsed) return false;
  time = ClockTime{parsed->hour, snap_minute(parsed->minute, minute_step)};
  rewrite_text();
  invalidate();
  return true;
}

bool TimePicker::set_minute_step(int step) {
  if (step < kMinMinuteStep || step > kMaxMinuteStep) return false;
  minute_step = step;
  time.minute = snap_minute(time.minute, step);
  rewrite_text();
  // The hovered index counted cells of the old grid and could stand for another minute in the new
  // one.
  hovered_minute = -1;
  invalidate();
  return true;
}

// Hours run row by row: hour 13 falls in column 1 of row 2, 114 logical pixels down. Four rows of
// 30 from 54 end at 174, where the minute caption begins.
Rect TimePicker::hour_cell(const Rect& r, int hour) const {
  const float s = popup_scale();
  const int32_t w = (r.w - scaled(20.0f, s)) / kHourColumns;
  const int32_t h = scaled(30.0f, s);
  return Rect{r.x + scaled(10.0f, s) + w * (hour % kHourColumns), r.y + scaled(54.0f, s) + h * (hour / kHourColumns), w,
              h};
}

Rect TimePicker::minute_cell(const Rect& r, int index) const {
  const float s = popup_scale();
  const int columns = minute_columns(minute_step);
  const int32_t w = (r.w - scaled(20.0f, s)) / columns;
  const int32_t h = scaled(30.0f, s);
  return Rect{r.x + scaled(10.0f, s) + w * (index % columns), r.y + scaled(196.0f, s) + h * (index / columns), w, h};
}

int TimePicker::hour_at(const Rect& r, int x, int y) const {
  for (int hour = 0; hour < 24; ++hour) {
    if (hour_cell(r, hour).contains(x, y)) return hour;
  }
  return -1;
}

int TimePicker::minute_at(const Rect& r, int x, int y) const {
  const int slots = minute_slot_count(minute_step);
  for (int i = 0; i < slots; ++i) {
    if (minute_cell(r, i).contains(x, y)) return i;
  }
  return -1;
}

bool TimePicker::report_change() {
  // The text is rewritten before the callback, so a handler that reads it sees the new time. After
  // a false result no member may be touched, so the callers do nothing more.
  rewrite_text();
  if (!fire_int_callback(time.key())) return false;
  invalidate();
  return true;
}

void TimePicker::on_mouse_move(int x, int y) {
  if (!open) return;
  const Rect r = popup_area();
  int hour = hour_at(r, x, y);
  // Minutes are searched only when no hour was hit, so at most one of the two hover fields is set.
  int minute = hour == -1 ? minute_at(r, x, y) : -1;
  if (hour != hovered_hour || minute != hovered_minute) {
    hovered_hour = hour;
    hovered_minute = minute;
    invalidate();
  }
}

void TimePicker::on_mouse_up(int x, int y, MouseButton button) {
  if (handle_release_outside_popup(x, y, button)) return;
  const Rect r = popup_area();
  if (const int hour = hour_at(r, x, y); hour != -1) {
    time.hour = hour;
    if (!report_change()) return;
  } else if (const int index = minute_at(r, x, y); index != -1) {
    time.minute = index * minute_step;
    if (!report_change()) return;
  }
  // Also reached by a release between the cells, which leaves the time alone.
  end_release();
}

void TimePicker::on_key_down(int key, int) {
  if (!enabled) return;
  if (!open) {
    if (key == VK_RETURN || key == VK_SPACE) open_popup();
    return;
  }
  switch (key) {
    case VK_LEFT:
      // Adding 23 instead of taking 1 away keeps the remainder from going negative: hour 0 goes to
      // 23.
      time.hour = (time.hour + 23) % 24;
      break;
    case VK_RIGHT:
      time.hour = (time.hour + 1) % 24;
      break;
    case VK_UP:
      time = step_time(time, minute_step, -1);
      break;
    case VK_DOWN:
      time = step_time(time, minute_step, 1);
      break;
    case VK_PRIOR:
      time = step_time(time, minute_step, -5);
      break;
    case VK_NEXT:
      time = step_time(time, minute_step, 5);
      break;
    case VK_RETURN:
    case VK_SPACE:
    case VK_ESCAPE:
      // Changes were stored and reported as they were made, so Escape takes nothing back.
      close_popup();
      return;
    default:
      return;
  }
  report_change();
}

void TimePicker::paint(RenderContext& ctx, const Theme& theme) { paint_text_field(ctx, theme, kClockSymbol); }

void TimePicker::paint_overlay(RenderContext& ctx, const Theme& theme) {
  if (!open) return;
  const float s = ctx.scale();
  const float F = theme.font_size;
  const std::wstring& family = theme.font_family;
  const Rect r = popup_area();
  paint_popup_frame(ctx, theme, r);
  ctx.draw_text(text, Rect{r.x, r.y, r.w, scaled(32.0f, s)}, theme.text_primary, F + 2.0f, family, kAlignCentre,
                kAlignCentre, true, false);

  const LocaleRecord no_locale;
  // Without a window the captions come from a default locale record.
  const LocaleRecord& locale = window != nullptr ? window->locale : no_locale;
  ctx.draw_text(get_builtin_string(locale, BuiltinString::Hour),
                Rect{r.x + scaled(10.0f, s), r.y + scaled(32.0f, s), r.w, scaled(22.0f, s)}, theme.text_secondary,
                F - 1.0f, family, kAlignLeading, kAlignCentre, false, false);
  ctx.draw_text(get_builtin_string(locale, BuiltinString::Minute),
                Rect{r.x + scaled(10.0f, s), r.y + scaled(174.0f, s), r.w, scaled(22.0f, s)}, theme.text_secondary,
                F - 1.0f, family, kAlignLeading, kAlignCentre, false, false);

  const int32_t inset = scaled(3.0f, s);
  auto paint_cell = [&](const Rect& cell, const std::wstring& label, bool current, bool hovered) {
    const Rect mark{cell.x + inset, cell.y + inset, cell.w - 2 * inset, cell.h - 2 * inset};
    uint32_t color = theme.text_primary;
    if (current) {
      ctx.fill_rounded_rect(mark, theme.accent, 4.0f);
      color = theme.text_inverted;
    } else if (hovered) {
      ctx.fill_rounded_rect(mark, theme.hover_bg, 4.0f);
    }
    ctx.draw_text(label, cell, color, F - 1.0f, family, kAlignCentre, kAlignCentre, false, false);
  };
  for (int hour = 0; hour < 24; ++hour) {
    paint_cell(hour_cell(r, hour), formatted(L"%d", hour), hour == time.hour, hour == hovered_hour);
  }
  const int slots = minute_slot_count(minute_step);
  for (int i = 0; i < slots; ++i) {
    const int minute = i * minute_step;
    // The hover field holds a cell index, the time a minute: with a step of 15, cell 2 is compared
    // as 30 with the time and as 2 with the hover.
    paint_cell(minute_cell(r, i), formatted(L"%02d", minute), minute == time.minute, i == hovered_minute);
  }
}

}  // namespace mui
