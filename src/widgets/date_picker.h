#pragma once
// A date field showing "yyyy-mm-dd" with a calendar symbol, and its calendar
// popup: a month view (month title, arrows, weekday row, days) and a year view
// (twelve years, arrows to the neighbouring pages). The selectable dates are
// limited to a range. Choosing a day, by mouse or key, reports the date as
// yyyymmdd through the value callback.
#include <string>

#include "src/widgets/model/calendar.h"
#include "src/widgets/picker_field.h"

namespace mui {

class DatePicker : public PickerField {
 public:
  // Today is read from the local clock; the range is the whole calendar.
  DatePicker();

  std::wstring_view type_name() const override;
  void paint(RenderContext& ctx, const Theme& theme) override;
  void paint_overlay(RenderContext& ctx, const Theme& theme) override;
  void on_mouse_up(int x, int y, MouseButton button) override;
  void on_mouse_move(int x, int y) override;
  void on_key_down(int key, int modifiers) override;

  Rect popup_area() const override;
  void clear_hover() override;
  bool has_hover() const override { return hovered_day != -1 || hovered_year != -1; }
  void prepare_open() override;

  // Parses and stores a date (clamped to the range), shows its month and
  // rewrites the text; false for a text that is not a date. No callback.
  bool set_date_text(std::wstring_view text);
  // Stores the range, clamps the date into it, shows its month, rewrites the
  // text. No callback. The caller checks max >= min.
  void set_range(const CalendarDate& lower, const CalendarDate& upper);
  // The selected date clamped into the range, shown and written (no callback).
  void set_date(const CalendarDate& date);

  CalendarDate date;  // the selected date
  int view_year = 1;
  int view_month = 1;
  CalendarDate today;
  CalendarDate min{1, 1, 1};
  CalendarDate max{kLastYear, 12, 31};
  int view_mode = 0;  // 0 month view, 1 year view
  int year_page = 0;  // first year of the year view's page
  int hovered_day = -1;
  int hovered_year = -1;

 private:
  struct Geometry;
  Geometry geometry() const;
  void rewrite_text();
  void clamp_view();
  void shift_view_month(int n);
  // Clamps, shows, rewrites and reports the selected date; false when the
  // element did not survive its callback.
  bool commit_date();
  int day_at(const Geometry& g, int x, int y) const;
  int year_at(const Geometry& g, int x, int y) const;
  int week_start() const;
  bool in_range(const CalendarDate& d) const { return d.key() >= min.key() && d.key() <= max.key(); }
};

}  // namespace mui
