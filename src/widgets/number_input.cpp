/*
 * Keeps an editable text and a double in step. Typed characters pass a filter into the base
 * editor, and on_text_changed takes over a number that parses and is in range; commit_text and
 * step_by go the other way and rewrite the text from the value through set_value. User callbacks
 * may destroy the element, so the functions that fire them report it, and after such a false no
 * member may be touched. A held spin button runs on spin_dir, press_time and last_repeat, which
 * on_mouse_down sets and tick_animation reads.
 */
#include "src/widgets/number_input.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

#include "src/core/base/ui_clock.h"
#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/core/window/timers.h"
#include "src/core/window/window.h"

namespace mui {

namespace {

constexpr int kSpinWidth = 22;  // logical pixels
constexpr wchar_t kSpinFont[] = L"Segoe MDL2 Assets";
constexpr wchar_t kChevronUp[] = L"\uE70E";
constexpr wchar_t kChevronDown[] = L"\uE70D";

// Character 8 is Backspace. Letters are refused, so an exponent such as the e in 1e5 cannot be
// typed.
bool typed_into_number(wchar_t ch) {
  return ch == 8 || ch == L'+' || ch == L'-' || ch == L'.' || (ch >= L'0' && ch <= L'9');
}

}  // namespace

NumberInput::NumberInput(double new_value, double min, double max, double new_step)
    : TextEditBase(L"", L"", false), min_value(min), max_value(max), step(new_step) {
  filter_mode = FilterNumber;
  set_value(new_value);
}

std::wstring_view NumberInput::type_name() const { return L"NumberInput"; }

int NumberInput::spin_width() const { return static_cast<int>(static_cast<float>(kSpinWidth) * window_scale()); }

bool NumberInput::in_spin_area(int x, int y) const {
  const int w = spin_width();
  // With x 100, width 200 and a 22 pixel spin area, the buttons cover x from 278 to 299. The
  // 64-bit sum avoids overflow at extreme positions.
  return bounds.contains(x, y) && int64_t{x} >= int64_t{bounds.x} + bounds.w - w;
}

// ---- value ---------------------------------------------------------------------------------

void NumberInput::set_value(double v) {
  // Has to come before the clamp, which would let NaN through.
  if (!std::isfinite(v)) v = 0.0;
  v = std::clamp(v, min_value, max_value);
  value = v;
  assign_text(format_number(v), false);
  caret = length();
  anchor = -1;
}

bool NumberInput::fire_value_callback(double v) {
  if (!on_number_change) return true;
  // Runs a copy, because the callback may destroy the element, and on_number_change with it,
  // during the call.
  auto call = on_number_change;
  const auto alive = weak_lifetime();
  const bool had_token = static_cast<bool>(lifetime);
  call(id, v);
  return had_token && lifetime_alive(alive);
}

bool NumberInput::commit_text(bool notify) {
  double v = value;
  double parsed = 0.0;
  // Text that does not parse, such as a lone "-", falls back to the current value. In a range of 0
  // to 100, typing 250 leaves the value at 25, from the second digit, and the commit then makes it
  // 100.
  if (parse_number_text(text, &parsed)) v = parsed;
  v = std::clamp(v, min_value, max_value);
  const std::wstring text_before = text;
  const double value_before = value;
  set_value(v);
  if (text != text_before && on_change) {
    committing_ = true;
    // On false the element is gone, so the flag is not reset.
    if (!fire_text_callback(text)) return false;
    committing_ = false;
  }
  if (notify && v != value_before && on_number_change && !fire_value_callback(v)) return false;
  repaint();
  return true;
}

bool NumberInput::step_by(bool from_press) {
  // Takes over typed text first, so the step starts from what the box shows.
  if (!commit_text(false)) return false;
  const double target = std::clamp(value + static_cast<double>(spin_dir) * step, min_value, max_value);
  // Compares as text, so a step too small to show counts as no change. With a maximum of 10 and a
  // step of 2, 9 goes to 10 and the next step ends here.
  if (format_number(target) == text) return false;
  // Repeats from a held button skip this, so one press begins one edit however many steps follow.
  if (from_press) begin_edit(EditKindOther);
  const double before = value;
  set_value(target);
  if (on_change && !fire_text_callback(text)) return false;
  if (target != before && on_number_change) return fire_value_callback(target);
  return true;
}

bool NumberInput::on_text_changed() {
  committing_ = false;
  double parsed = 0.0;
  // The last test keeps the callback quiet when only the spelling changes, as from 5 to 5.0.
  if (parse_number_text(text, &parsed) && parsed >= min_value && parsed <= max_value && parsed != value) {
    value = parsed;
    return fire_value_callback(parsed);
  }
  return true;
}

bool NumberInput::set_text_from_script(const std::wstring& new_text) {
  double parsed = 0.0;
  if (!parse_number_text(new_text, &parsed)) return false;
  set_value(parsed);
  modified = false;
  clear_undo();
  repaint();
  return true;
}

// ---- input -----------------------------------------------------------------------------------

void NumberInput::on_char(wchar_t ch) {
  if (typed_into_number(ch)) TextEditBase::on_char(ch);
}

void NumberInput::on_key_down(int key, int modifiers) {
  // After a false the base class must not be called, as the element may no longer exist; on_blur
  // follows the same rule.
  if (key == VK_RETURN && !commit_text(true)) return;
  TextEditBase::on_key_down(key, modifiers);
}

void NumberInput::on_blur() {
  if (commit_text(true)) TextEditBase::on_blur();
}

bool NumberInput::focus_on_press(int x, int y) { return !in_spin_area(x, y); }

void NumberInput::on_mouse_down(int x, int y, MouseButton button) {
  if (button != MouseButton::Left) return;
  if (!in_spin_area(x, y)) {
    TextEditBase::on_mouse_down(x, y, button);
    return;
  }
  spin_dir = y < bounds.y + bounds.h / 2 ? 1 : -1;
  // step_by answers false both for no change and for a destroyed element, so a separate lifetime
  // check has to tell them apart before any member is used.
  const auto alive = weak_lifetime();
  const bool stepped = step_by(true);
  if (!lifetime_alive(alive)) return;
  if (stepped) {
    press_time = last_repeat = ui_time_ms();
    if (window != nullptr) {
      window->pressed_ticks = true;
      update_animation_timer(*window);
    }
  } else {
    spin_dir = 0;
  }
  repaint();
}

bool NumberInput::tick_animation() {
  if (spin_dir == 0) return false;
  const uint64_t now = ui_time_ms();
  // For a press at 1000 the first repeat comes at 1400 at the earliest and the next 60 ms after
  // it. True keeps the ticks coming while waiting.
  if (now - press_time < kSpinFirstRepeatMs || now - last_repeat < kSpinRepeatMs) return true;
  const auto alive = weak_lifetime();
  const bool stepped = step_by(false);
  if (!lifetime_alive(alive)) return false;
  if (!stepped) {
    spin_dir = 0;
    return false;
  }
  // Counting from now and not from the due time means a late tick makes one step, with no catching
  // up.
  last_repeat = now;
  repaint();
  return true;
}

void NumberInput::on_mouse_up(int, int, MouseButton) {
  // Ends the repeat: the next tick sees 0 and answers false.
  spin_dir = 0;
  pressed = false;
}

// ---- painting ---------------------------------------------------------------------------------

void NumberInput::paint(RenderContext& ctx, const Theme& theme) {
  clamp_caret_and_anchor();
  const float s = ctx.scale();
  paint_box(ctx, theme, false);
  const int w = static_cast<int>(static_cast<float>(kSpinWidth) * s);
  Rect content = padded_content(s);
  // Narrows the text area so the text does not run under the spin buttons.
  content.w = std::max(0, content.w - w);
  paint_single_line(ctx, theme, content, false);

  const int right = bounds.x + bounds.w;
  const int middle = bounds.y + bounds.h / 2;
  // The half pixel puts the 1 pixel line on the centre of a pixel column, which keeps it sharp.
  const float edge = static_cast<float>(right - w) + 0.5f;
  ctx.draw_line(edge, static_cast<float>(bounds.y + 2), edge, static_cast<float>(bounds.y + bounds.h - 2), theme.border,
                1.0f);
  ctx.draw_line(static_cast<float>(right - w), static_cast<float>(middle) + 0.5f, static_cast<float>(right),
                static_cast<float>(middle) + 0.5f, theme.border, 1.0f);
  const float glyph_size = theme.font_size - 5.0f;
  ctx.draw_text(kChevronUp, Rect{right - w, bounds.y, w, bounds.h / 2}, theme.text_secondary, glyph_size, kSpinFont,
                kAlignCentre, kAlignCentre, false, false);
  // The lower button takes the odd pixel: a height of 31 splits into 15 and 16.
  ctx.draw_text(kChevronDown, Rect{right - w, middle, w, bounds.h - bounds.h / 2}, theme.text_secondary, glyph_size,
                kSpinFont, kAlignCentre, kAlignCentre, false, false);
}

}  // namespace mui
