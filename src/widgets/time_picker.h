#pragma once
// A time-of-day field showing "hh:mm" with a clock symbol, and its popup: the
// time as a title, a grid of the 24 hours and a grid of the minutes the minute
// step allows. Cells and the arrow and page keys change the time at once and
// report it as hour x 100 + minute; the popup stays open until Enter, Space,
// Escape or an outside press.
#include <string>

#include "src/widgets/model/clock_time.h"
#include "src/widgets/picker_field.h"

namespace mui {

class TimePicker : public PickerField {
 public:
  explicit TimePicker(int step);

  std::wstring_view type_name() const override;
  void paint(RenderContext& ctx, const Theme& theme) override;
  void paint_overlay(RenderContext& ctx, const Theme& theme) override;
  void on_mouse_up(int x, int y, MouseButton button) override;
  void on_mouse_move(int x, int y) override;
  void on_key_down(int key, int modifiers) override;

  Rect popup_area() const override;
  void clear_hover() override;
  bool has_hover() const override { return hovered_hour != -1 || hovered_minute != -1; }

  // Parses and stores a time, its minute snapped to the step; false for a
  // text that is not a time. No callback.
  bool set_time_text(std::wstring_view text);
  // Stores a step of 1..60 and snaps the minute to it; false for another step.
  bool set_minute_step(int step);

  ClockTime time;
  int minute_step = 1;
  int hovered_hour = -1;
  int hovered_minute = -1;  // index of the minute cell

 private:
  Rect hour_cell(const Rect& popup, int hour) const;
  Rect minute_cell(const Rect& popup, int index) const;
  int hour_at(const Rect& popup, int x, int y) const;
  int minute_at(const Rect& popup, int x, int y) const;
  void rewrite_text() { text = format_time(time); }
  // Rewrites the text and reports the time; false when the element did not
  // survive its callback.
  bool report_change();
};

}  // namespace mui
