/*
 * Draws a check box with its label and moves it through two or three states. The state is the main
 * value, and set_state derives the checked flag of the base class from it, so changes should go
 * through that method. A toggle picks the next state, stores it and then reports it.
 */
#include "src/widgets/checkbox.h"

#include <algorithm>

#include "src/core/element/tween.h"
#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/widgets/widget_drawing.h"

namespace mui {

Checkbox::Checkbox(std::wstring label, bool is_checked)
    : BinaryToggleBase(is_checked, true), state(is_checked ? kCheckboxChecked : kCheckboxUnchecked) {
  text = std::move(label);
}

std::wstring_view Checkbox::type_name() const { return L"Checkbox"; }

void Checkbox::set_state(int new_state) {
  // Out-of-range input goes to the nearest state: 5 becomes indeterminate, -1 unchecked.
  state = std::clamp(new_state, kCheckboxUnchecked, kCheckboxIndeterminate);
  checked = state == kCheckboxChecked;
}

bool Checkbox::toggle() {
  int next = kCheckboxChecked;
  if (three_state) {
    next = (state + 1) % 3;
  } else if (state == kCheckboxChecked) {
    next = kCheckboxUnchecked;
  }
  // Stored before it is reported, so whoever handles the report finds the new state in place.
  set_state(next);
  return report_toggle(state);
}

void Checkbox::paint(RenderContext& ctx, const Theme& theme) {
  const float s = ctx.scale();
  const Rect& r = bounds;
  const int e = scaled(16.0f, s);
  const int bx = r.x;
  const int by = r.y + (r.h - e) / 2;
  const Rect box{bx, by, e, e};

  const float hp = hover_progress;
  uint32_t fill = lerp_color(theme.panel_bg, theme.hover_bg, hp);
  uint32_t edge = lerp_color(theme.border_strong, theme.accent, hp * 0.6f);
  // Checked and indeterminate boxes share the accent colour for fill and edge; the mark alone
  // tells them apart.
  if (state != kCheckboxUnchecked) fill = edge = lerp_color(theme.accent, theme.accent_hover, hp);
  ctx.fill_rounded_rect(box, fill, 3.0f);
  ctx.stroke_rounded_rect(box, edge, 1.2f, 3.0f);

  if (state == kCheckboxChecked) {
    // In a box of 16 the mark runs from (4, 8) through (7, 11) to (13, 5).
    const int m = e / 4;
    const int o = e / 2;
    const float x1 = static_cast<float>(bx + m), y1 = static_cast<float>(by + o);
    const float x2 = static_cast<float>(bx + o - 1), y2 = static_cast<float>(by + e - m - 1);
    const float x3 = static_cast<float>(bx + e - m + 1), y3 = static_cast<float>(by + m + 1);
    ctx.draw_line(x1, y1, x2, y2, theme.text_inverted, 1.5f);
    ctx.draw_line(x2, y2, x3, y3, theme.text_inverted, 1.5f);
  } else if (state == kCheckboxIndeterminate) {
    // The dash is inset by at least 3 pixels at either end, so it stays short of the edges in a
    // small box.
    const int m = std::max(e / 4, 3);
    const float y = static_cast<float>(by + e / 2);
    ctx.draw_line(static_cast<float>(bx + m), y, static_cast<float>(bx + e - m), y, theme.text_inverted, 2.0f);
  }

  const int shift = e + scaled(8.0f, s);
  const Rect label{r.x + shift, r.y, r.w - shift, r.h};
  ctx.draw_text(text, label, theme.text_primary, theme.font_size, theme.font_family, kAlignLeading, kAlignCentre,
                false, false);
}

}  // namespace mui
