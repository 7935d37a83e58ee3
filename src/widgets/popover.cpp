/*
 * Runs a trigger button whose text panel lives in the window's overlay stack. Painting the overlay
 * wraps the text and stores the resulting height, and panel_rect places the panel from it for
 * painting, hit testing and releases alike. Mouse and keys change the state through toggle and
 * report it afterwards. When the stack closes the popover, close_overlay only drops the flag,
 * while dismiss_overlay also repaints and reports.
 */
#include "src/widgets/popover.h"

#include <algorithm>
#include <utility>

#include "src/core/layout/popup_placement.h"
#include "src/core/render/render_context.h"
#include "src/core/text/line_wrap.h"
#include "src/core/theme/theme.h"
#include "src/core/window/overlays.h"
#include "src/core/window/window.h"
#include "src/widgets/overlay_support.h"

namespace mui {

Popover::Popover(std::wstring label_text, std::wstring content_text)
    : label(std::move(label_text)), content(std::move(content_text)) {
  accepts_children = false;
}

std::wstring_view Popover::type_name() const { return L"Popover"; }

Rect Popover::panel_rect() const {
  const float s = window_scale();
  const Rect area = window != nullptr ? client_rect(window->handle) : Rect{};
  // Until an overlay paint has measured the text, a logical height of 80 stands in.
  const int height = content_height > 0 ? content_height : scaled(80, s);
  // The 8 equals the arrow's depth in paint_overlay, so the two have to change together.
  const PopupPlacement p = place_popup(bounds, scaled(260, s), height, area, scaled(8, s) + scaled(4, s),
                                       scaled(6, s), PopupAlignCenter);
  return Rect{p.x, p.y, p.width, p.height};
}

Rect Popover::popup_rect() const { return open ? union_rect(bounds, panel_rect()) : Rect{}; }

Element* Popover::overlay_hit_test(int x, int y) {
  return bounds.contains(x, y) || panel_rect().contains(x, y) ? this : nullptr;
}

void Popover::close_overlay() { open = false; }

void Popover::dismiss_overlay() {
  if (!open) return;
  open = false;
  invalidate();
  // Reporting comes last because the callback may destroy the element.
  report(false);
}

void Popover::set_content(std::wstring text) {
  content = std::move(text);
  content_height = 0;
  cached_content_.clear();
  // paint_overlay does not ask for a width of -1, so this forces a fresh wrap whatever the new
  // text is.
  cached_width_ = -1;
  invalidate();
}

const std::vector<std::wstring>& Popover::wrap_lines(RenderContext& ctx, const Theme& theme, int width) {
  // The physical font size in sixteenths of a pixel, rounded, so that it compares as an integer:
  // 14 at scale 1.25 gives 17.5 * 16 = 280. A change of DPI scale therefore also invalidates the
  // lines.
  const int font_key = static_cast<int>(theme.font_size * ctx.scale() * 16.0f + 0.5f);
  if (width == cached_width_ && font_key == cached_font_key_ && content == cached_content_ &&
      theme.font_family == cached_family_ && !lines_.empty()) {
    return lines_;
  }
  lines_ = wrap_at_clusters(content, width, [&](const std::wstring& line) {
    return ctx.measure_text(theme.font_size, line, theme.font_family, false);
  });
  cached_content_ = content;
  cached_family_ = theme.font_family;
  cached_width_ = width;
  cached_font_key_ = font_key;
  return lines_;
}

// ---- painting ------------------------------------------------------------------

void Popover::paint(RenderContext& ctx, const Theme& theme) {
  ctx.fill_rounded_rect(bounds, open ? theme.accent : theme.panel_bg, theme.radius);
  ctx.stroke_rounded_rect(bounds, open ? theme.accent : theme.border, 1.0f, theme.radius);
  ctx.draw_text(label, bounds, open ? theme.text_inverted : theme.text_primary, theme.font_size, theme.font_family,
                kAlignCentre, kAlignCentre, false, false);
}

void Popover::paint_overlay(RenderContext& ctx, const Theme& theme) {
  if (!open) return;
  const float s = ctx.scale();
  const int pad = scaled(14, s);
  const int line_h = scaled(22, s);
  const std::vector<std::wstring>& lines = wrap_lines(ctx, theme, scaled(260, s) - 2 * pad);
  // Three lines at scale 1 give 28 + 66 = 94. This has to be stored before panel_rect is called,
  // since the panel's height and its side of the trigger follow from it.
  content_height = 2 * pad + static_cast<int>(lines.size()) * line_h;
  const Rect panel = panel_rect();

  const int b = scaled(8, s);
  int tip_x = bounds.x + bounds.w / 2;
  // The arrow aims at the trigger's centre but stays two half-widths inside the panel, clear of
  // the rounded corners. At scale 1 a panel from 100 to 360 limits it to 116 to 344, so a trigger
  // centred at 90 gets its arrow at 116.
  tip_x = std::max(tip_x, panel.x + 2 * b);
  tip_x = std::min(tip_x, panel.x + panel.w - 2 * b);
  const bool above = panel.y < bounds.y;
  // The arrow grows from the edge facing the trigger: the bottom edge pointing down when the panel
  // is above, otherwise the top edge pointing up.
  const int base = above ? panel.y + panel.h : panel.y;
  const int tip = above ? base + b : base - b;

  paint_popup_panel(ctx, theme, panel, 8.0f);
  ctx.stroke_rounded_rect(panel, theme.border_strong, 1.0f, 8.0f);
  const float arrow[] = {static_cast<float>(tip_x - b), static_cast<float>(base), static_cast<float>(tip_x + b),
                         static_cast<float>(base),      static_cast<float>(tip_x), static_cast<float>(tip)};
  ctx.fill_polygon(arrow, 3, theme.panel_bg);

  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Rect cell{panel.x + pad, panel.y + pad + static_cast<int>(i) * line_h, panel.w - 2 * pad, line_h};
    ctx.draw_text(lines[i], cell, theme.text_primary, theme.font_size, theme.font_family, kAlignLeading, kAlignCentre,
                  false, false);
  }
}

// ---- input -----------------------------------------------------------------------

bool Popover::toggle() {
  if (window == nullptr) return false;
  if (open) {
    // Cleared first, so that anything run while the stack unwinds sees the popover as closed.
    open = false;
    close_overlays_above(*window, this);
    return true;
  }
  // A refusal leaves the popover closed and returns false, so the callers report nothing.
  if (!open_overlay(*window, this, nullptr)) return false;
  open = true;
  return true;
}

void Popover::report(bool is_open) {
  if (on_value) fire_int_callback(is_open ? 1 : 0);
}

void Popover::on_mouse_up(int x, int y, MouseButton button) {
  if (button != MouseButton::Left) {
    pressed = false;
    return;
  }
  bool toggled = false;
  if (open) {
    // While open, a release on the trigger or outside the panel closes it; one inside the panel
    // leaves it open.
    if (bounds.contains(x, y) || !panel_rect().contains(x, y)) toggled = toggle();
  } else if (bounds.contains(x, y)) {
    toggled = toggle();
  }
  pressed = false;
  invalidate();
  // The press and the repaint are settled before this, since the callback may destroy the element.
  if (toggled) report(open);
}

void Popover::on_key_down(int key, int) {
  if (!enabled) return;
  bool toggled = false;
  // Enter and Space toggle either way. Escape only closes, so it does nothing on a closed popover.
  if (key == 0x0D || key == 0x20) {
    toggled = toggle();
  } else if (key == 0x1B && open) {
    toggled = toggle();
  }
  if (!toggled) return;
  invalidate();
  report(open);
}

}  // namespace mui
