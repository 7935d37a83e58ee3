/*
 * Shows a message with buttons over the whole client area and hands back the index of the one
 * chosen. paint_overlay works out the entire layout on each paint and stores button_rects,
 * body_view and body_content_height; the mouse handlers read these, so they act on what was last
 * drawn. Mouse release, Enter, Space and Escape all end in choose_button, which closes overlays,
 * runs the callback and then detaches the element. Replacing the buttons or a label drops the
 * stored rectangles until the next paint.
 */
#include "src/widgets/dialog.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/core/window/overlays.h"
#include "src/core/window/registry.h"
#include "src/core/window/window.h"
#include "src/widgets/overlay_support.h"

namespace mui {

namespace {

// Black at alpha 0x99, 153 of 255, so the window behind is dimmed by 60%.
constexpr uint32_t kScrimColor = 0x99000000;

}  // namespace

Dialog::Dialog(std::wstring title_text, std::wstring body_text, std::vector<std::wstring> button_texts,
               bool builtin_pair)
    : title(std::move(title_text)), body(std::move(body_text)), buttons(std::move(button_texts)) {
  accepts_children = false;
  enabled_flags.assign(buttons.size(), 1);
  // The last button is the default and starts with the focus; with no buttons this gives -1, which
  // stands for none.
  focused_button = default_button = button_count() - 1;
  // -1 makes Escape do nothing, because choose_button rejects it.
  cancel_button = builtin_pair ? 0 : -1;
}

std::wstring_view Dialog::type_name() const { return L"Dialog"; }

Rect Dialog::popup_rect() const {
  if (window == nullptr || !window->root) return Rect{};
  return window->root->bounds;
}

bool Dialog::focus_on_press(int, int) { return false; }

int Dialog::step_enabled(int from, int direction) const {
  // A negative `from` starts at the end the direction leads away from: the first button for +1,
  // the last for -1.
  if (from < 0) return next_enabled(direction > 0 ? 0 : button_count() - 1, direction, true);
  return next_enabled(from + direction, direction, true);
}

void Dialog::focus_button(int index) {
  if (index == focused_button) return;
  focused_button = index;
  invalidate();
}

// ---- painting ------------------------------------------------------------------

void Dialog::paint_overlay(RenderContext& ctx, const Theme& theme) {
  const float s = ctx.scale();
  const Rect area = popup_rect();
  const int x0 = area.x, y0 = area.y, W = area.w, H = area.h;
  ctx.fill_rounded_rect(area, kScrimColor, 0.0f);

  const bool compact = W < scaled(480, s) || H < scaled(340, s);
  const int pad = scaled(compact ? 14 : 22, s);
  const int margin2 = 2 * scaled(compact ? 10 : 20, s);
  const int panel_w = std::min(std::max(W - margin2, 0), scaled(420, s));
  const int inner_w = std::max(panel_w - 2 * pad, 1);
  const int title_h = scaled(compact ? 32 : 38, s);
  const int body_gap = scaled(10, s);
  const int btn_h = scaled(compact ? 34 : 38, s);
  const int btn_gap = std::max(1, scaled(8, s));

  int widest = scaled(76, s);
  for (const std::wstring& text : buttons) {
    widest = std::max(widest, static_cast<int>(ctx.measure_text(theme.font_size, text, theme.font_family, false) + 28.0f * s));
  }
  const int btn_w = std::min(widest, std::max(1, std::min(scaled(150, s), inner_w)));
  const int count = button_count();
  // The added gap makes up for the last button having none after it. With inner_w 376, btn_w 120
  // and a gap of 8, (376 + 8) / 128 gives 3 per row, and four buttons take (4 + 2) / 3 = 2 rows.
  const int per_row = std::max(1, (inner_w + btn_gap) / (btn_w + btn_gap));
  const int rows = (count + per_row - 1) / per_row;
  const int block_h = rows * btn_h + std::max(0, rows - 1) * btn_gap;

  // The body is measured in the family and size it is drawn with, so the
  // scroll range matches what is on screen.
  const float measured = body.empty() ? 0.0f : ctx.measure_wrapped_text(theme.font_size, static_cast<float>(inner_w),
                                                                         body, theme.font_family);
  body_content_height = std::max(1, static_cast<int>(measured + 0.5f));

  const int avail_h = std::max(0, H - margin2);
  const int chrome = block_h + 2 * pad + body_gap + title_h;
  // The body gets what the title, buttons and padding leave, and no more than its text needs. At
  // scale 1 in a wide window with H 600 and one row of buttons, 560 - 130 leaves up to 430; where
  // the chrome alone is too tall, the view shrinks to 0 and the panel is cut to avail_h.
  const int view_h = std::min(std::max(0, avail_h - chrome), body_content_height);
  const int panel_h = std::min(view_h + chrome, avail_h);
  const int panel_x = x0 + (W - panel_w) / 2;
  const int panel_y = y0 + (H - panel_h) / 2;
  paint_popup_panel(ctx, theme, Rect{panel_x, panel_y, panel_w, panel_h}, 12.0f);

  ctx.draw_text(title, Rect{panel_x + pad, panel_y + pad, inner_w, scaled(30, s)}, theme.text_primary,
                theme.font_size + 4.0f, theme.font_family, kAlignLeading, kAlignCentre, true, false);

  body_view = Rect{panel_x + pad, panel_y + pad + title_h, inner_w, view_h};
  // A resize or a shorter text can leave the old offset past the end.
  body_scroll = std::clamp(body_scroll, 0, std::max(0, body_content_height - view_h));
  if (view_h > 0) {
    ctx.push_clip(body_view);
    pop_clip_scope unclip(ctx);
    ctx.draw_text(body, Rect{body_view.x, body_view.y - body_scroll, inner_w, body_content_height}, theme.text_secondary,
                  theme.font_size, theme.font_family, kAlignLeading, kAlignTop, false, true);
  }
  if (body_content_height > view_h && view_h > 0) {
    const int bar_w = std::max(2, scaled(4, s));
    // The bar's share of the view equals the view's share of the text: 100 of 400 gives a bar of
    // 25, and a scroll of 150 out of 300 puts it 75 * 150 / 300 = 37 down. The products are
    // widened so that a long text cannot overflow them.
    const int bar_h = std::max(scaled(20, s), static_cast<int>(int64_t{view_h} * view_h / body_content_height));
    const int bar_y = body_view.y + static_cast<int>(int64_t{view_h - bar_h} * body_scroll / (body_content_height - view_h));
    ctx.fill_rounded_rect(Rect{body_view.x + inner_w - bar_w, bar_y, bar_w, bar_h}, theme.border_strong,
                          static_cast<float>(bar_w) / 2.0f / s);
  }

  button_rects.assign(buttons.size(), Rect{});
  const int rows_top = panel_y + panel_h - pad - block_h;
  int next = 0;
  for (int r = 0; r < rows; ++r) {
    const int n = std::min(per_row, count - next);
    int x = panel_x + panel_w - pad - n * btn_w - (n - 1) * btn_gap;
    const int y = rows_top + r * (btn_h + btn_gap);
    for (int k = 0; k < n; ++k, ++next, x += btn_w + btn_gap) {
      const Rect rect{x, y, btn_w, btn_h};
      button_rects[next] = rect;
      const bool enabled = is_enabled(next);
      const bool is_default = next == default_button;
      uint32_t fill = is_default ? theme.accent : theme.panel_bg;
      if (!enabled) {
        fill = theme.elevated_bg;
      } else if (next == hovered_button) {
        fill = is_default ? theme.accent_hover : theme.hover_bg;
      }
      ctx.fill_rounded_rect(rect, fill, 6.0f);
      if (!is_default) ctx.stroke_rounded_rect(rect, theme.border_strong, 1.2f, 6.0f);
      const uint32_t ink = !enabled ? theme.text_disabled : (is_default ? theme.text_inverted : theme.text_primary);
      ctx.draw_text(buttons[next], rect, ink, theme.font_size, theme.font_family, kAlignCentre, kAlignCentre, false,
                    false);
      if (next == focused_button) {
        const int inset = std::max(2, scaled(3, s));
        const Rect ring{rect.x + inset, rect.y + inset, std::max(0, rect.w - 2 * inset), std::max(0, rect.h - 2 * inset)};
        ctx.stroke_rounded_rect(ring, is_default ? theme.text_inverted : theme.accent, 1.5f, 4.0f);
      }
    }
  }
}

// ---- closing ---------------------------------------------------------------------

void Dialog::close_overlay() {
  // The id lookup confirms that the window still holds this very element before it is retired.
  if (window != nullptr && window->element_by_id(id) == this) window->retire_roots({this});
}

void Dialog::choose_button(int index) {
  if (index < 0 || index >= button_count() || !is_enabled(index) || window == nullptr) return;
  Window* owner = window;
  close_overlays_above(*owner, this);
  // The callback may destroy the dialog or its window, so the owner is kept in a local and the
  // lifetime token is taken beforehand. Afterwards the token is tested first, as no member may be
  // read once it has expired.
  const auto token = weak_lifetime();
  if (on_value && !fire_int_callback(index)) return;
  if (token.expired() || window != owner || !is_live_window(owner->handle)) return;
  // The callback may already have removed the dialog, which the lookup shows.
  if (owner->element_by_id(id) == this) owner->detach_element(this);
  owner->invalidate();
}

// ---- input -----------------------------------------------------------------------

void Dialog::on_mouse_move(int x, int y) {
  int under = -1;
  for (int i = 0; i < static_cast<int>(button_rects.size()); ++i) {
    if (is_enabled(i) && button_rects[i].contains(x, y)) {
      under = i;
      break;
    }
  }
  if (under == hovered_button) return;
  hovered_button = under;
  invalidate();
}

void Dialog::on_mouse_leave() {
  hovered = false;
  if (hovered_button < 0) return;
  hovered_button = -1;
  invalidate();
}

void Dialog::on_mouse_up(int x, int y, MouseButton button) {
  if (button == MouseButton::Left) {
    for (int i = 0; i < static_cast<int>(button_rects.size()); ++i) {
      if (is_enabled(i) && button_rects[i].contains(x, y)) {
        // Cleared before the choice, since the dialog may be gone when choose_button returns.
        pressed = false;
        choose_button(i);
        return;
      }
    }
  }
  pressed = false;
  invalidate();
}

void Dialog::on_mouse_wheel(int delta) {
  // Both heights come from the last paint; set_body zeroes the content height, so the wheel is
  // ignored until the new text has been measured.
  const int range = body_content_height - body_view.h;
  if (range <= 0) return;
  // A positive delta moves toward the top: offset 30 with delta 120 gives -90, held at 0.
  body_scroll = static_cast<int>(std::clamp<int64_t>(int64_t{body_scroll} - delta, 0, range));
  invalidate();
}

void Dialog::on_key_down(int key, int modifiers) {
  if (buttons.empty()) return;
  const bool shift = (modifiers & ModifierShift) != 0;
  switch (key) {
    case 0x09:  // Tab
      focus_button(step_enabled(focused_button, shift ? -1 : +1));
      break;
    case 0x25:  // Left
    case 0x26:  // Up
      focus_button(step_enabled(focused_button, -1));
      break;
    case 0x27:  // Right
    case 0x28:  // Down
      focus_button(step_enabled(focused_button, +1));
      break;
    case 0x24:  // Home
      focus_button(step_enabled(-1, +1));
      break;
    case 0x23:  // End
      focus_button(step_enabled(-1, -1));
      break;
    case 0x0D:  // Enter
      // Falls back to the default when the focused button cannot be chosen; if that is disabled
      // too, choose_button does nothing.
      choose_button(is_enabled(focused_button) ? focused_button : default_button);
      break;
    case 0x20:  // Space
      choose_button(focused_button);
      break;
    case 0x1B:  // Escape
      choose_button(cancel_button);
      break;
    default:
      break;
  }
}

// ---- changes made by the exports ----------------------------------------------------

void Dialog::replace_buttons(std::vector<std::wstring> texts) {
  // Allocated before the swaps, so running out of memory here leaves the dialog as it was.
  std::vector<uint8_t> flags(texts.size(), 1);
  buttons.swap(texts);
  enabled_flags.swap(flags);
  button_rects.clear();
  hovered_button = -1;
  cancel_button = -1;
  focused_button = default_button = button_count() - 1;
  invalidate();
}

void Dialog::replace_button_text(int index, std::wstring text) {
  buttons[index] = std::move(text);
  // Button width follows the widest label, so one new text can move the other buttons too; clicks
  // find nothing until the next paint.
  button_rects.clear();
  hovered_button = -1;
  invalidate();
}

void Dialog::set_button_enabled(int index, bool enabled) {
  fit_enabled_flags(buttons.size());
  enabled_flags[index] = enabled ? 1 : 0;
  if (enabled && focused_button < 0) {
    focused_button = index;
  } else if (!enabled && focused_button == index) {
    // The flag is already off, so the search cannot settle on this button again; it gives -1 when
    // none is left, and the next button enabled then takes the focus.
    focused_button = step_enabled(index, +1);
  }
  hovered_button = -1;
  invalidate();
}

void Dialog::set_body(std::wstring text) {
  body = std::move(text);
  body_scroll = 0;
  body_content_height = 0;
  invalidate();
}

}  // namespace mui
