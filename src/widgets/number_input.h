#pragma once
// mui::NumberInput: a single-line editor of one floating-point value within a
// range. The text is parsed while the user types (a valid in-range number
// becomes the value at once) and rewritten from the value when editing ends
// (Enter, loss of focus), when a spin button steps, and when a script sets
// the value. The spin buttons at the right edge step once at the press, again
// after 400 ms and then every 60 ms while held.
#include <cstdint>

#include "src/widgets/text_edit_base.h"

namespace mui {

inline constexpr uint64_t kSpinFirstRepeatMs = 400;
inline constexpr uint64_t kSpinRepeatMs = 60;

class NumberInput : public TextEditBase {
 public:
  // The arguments are checked by the creator: finite, min <= max, step > 0.
  NumberInput(double value, double min, double max, double step);

  // ---- element operations --------------------------------------------------------
  std::wstring_view type_name() const override;
  void paint(RenderContext& ctx, const Theme& theme) override;
  bool focus_on_press(int x, int y) override;
  bool tick_animation() override;
  void on_mouse_down(int x, int y, MouseButton button) override;
  void on_mouse_up(int x, int y, MouseButton button) override;
  void on_key_down(int key, int modifiers) override;
  void on_char(wchar_t ch) override;
  void on_blur() override;
  bool on_text_changed() override;
  // _UI_SetText: the text must parse as a number; the value is set from it.
  bool set_text_from_script(const std::wstring& value) override;

  // ---- value -----------------------------------------------------------------------
  // Clamped into the range (a value that is not finite counts as 0), the text
  // rewritten, the caret at its end; records nothing and notifies nobody.
  void set_value(double v);
  // Ends an edit: the parsed text (or the value) clamped becomes the value and
  // the text is rewritten; fires the change callback when the text changed
  // and, with notify, the value callback when the value did. False when a
  // callback destroyed the element.
  bool commit_text(bool notify);
  // True while the change callback of commit_text runs: the text it is given
  // is the box's own rewrite (a number beyond the range becomes the bound),
  // not an edit of the user's. Any edit of the text clears it.
  bool committing() const { return committing_; }
  // One spin step in the direction of spin_dir; false when nothing changed
  // (at a bound) or the element is gone.
  bool step_by(bool from_press);
  bool fire_value_callback(double v);
  // The spin buttons: the rightmost 22 logical pixels, full height.
  bool in_spin_area(int x, int y) const;
  int spin_width() const;

  // ---- fields (the record, in order) -------------------------------------------------
  double min_value = 0.0;
  double max_value = 0.0;
  double step = 1.0;
  double value = 0.0;
  int32_t spin_dir = 0;
  uint64_t press_time = 0;
  uint64_t last_repeat = 0;

 private:
  bool committing_ = false;
};

}  // namespace mui
