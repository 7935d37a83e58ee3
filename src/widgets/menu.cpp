/*
 * Draws a button and operates the item list that drops from it. A left release and the keys both
 * open the list through the overlay stack, and both confirm through choose, which leaves the stack
 * before it reports an index. Painting measures the width that dropdown_rect uses afterwards, and
 * that one rectangle serves drawing, hit testing and row lookup, so they agree. The open flag
 * decides how each input is read.
 */
#include "src/widgets/menu.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "src/core/layout/popup_placement.h"
#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/core/window/overlays.h"
#include "src/core/window/window.h"
#include "src/widgets/overlay_support.h"

namespace mui {

Menu::Menu(std::wstring label_text, std::vector<std::wstring> item_texts)
    : ItemPopup(std::move(item_texts)), label(std::move(label_text)) {}

std::wstring_view Menu::type_name() const { return L"Menu"; }

// ---- geometry ------------------------------------------------------------------

Rect Menu::dropdown_rect() const {
  const float s = window_scale();
  const int height = scaled(8, s) + static_cast<int>(items.size()) * scaled(38, s);
  // The measured width comes from the last paint; until it is positive, 180 scaled units stand in.
  // The list is never requested narrower than the button.
  const int width = std::max(bounds.w, list_width > 0 ? list_width : scaled(180, s));
  const Rect area = window != nullptr ? client_rect(window->handle) : Rect{};
  const PopupPlacement p = place_popup(bounds, width, height, area, scaled(4, s), scaled(6, s), PopupAlignStart);
  return Rect{p.x, p.y, p.width, p.height};
}

Rect Menu::popup_rect() const { return open ? union_rect(bounds, dropdown_rect()) : Rect{}; }

Element* Menu::overlay_hit_test(int x, int y) {
  // The button counts as part of the overlay, so a release on it can reach this menu while the
  // list is open and close it.
  return bounds.contains(x, y) || dropdown_rect().contains(x, y) ? this : nullptr;
}

// ---- painting --------------------------------------------------------------------

void Menu::paint(RenderContext& ctx, const Theme& theme) {
  const float s = ctx.scale();
  list_width = std::max(bounds.w, wanted_list_width(ctx, theme));

  ctx.fill_rounded_rect(bounds, open ? theme.hover_bg : theme.panel_bg, 6.0f);
  ctx.stroke_rounded_rect(bounds, open ? theme.accent : theme.border_strong, 1.2f, 6.0f);
  const float s1 = s > 0.0f ? s : 1.0f;
  const int pad = std::max(1, static_cast<int>(std::lround(6.0f * s1)));
  // The glyph gives way on a narrow button: at scale 1 it is 18 wide with a pad of 6, but a button
  // 20 wide leaves it 14.
  const int glyph_w = std::min(std::max(1, static_cast<int>(std::lround(18.0f * s1))), std::max(0, bounds.w - pad));
  const Rect glyph{bounds.x + bounds.w - glyph_w - pad, bounds.y, glyph_w, bounds.h};
  const int label_x = bounds.x + scaled(12, s);
  ctx.draw_text(label, Rect{label_x, bounds.y, std::max(0, glyph.x - label_x), bounds.h}, theme.text_primary,
                theme.font_size, theme.font_family, kAlignLeading, kAlignCentre, false, false);
  ctx.draw_text(L"\u25BC", glyph, theme.accent, std::max(theme.font_size - 1.0f, 8.0f), theme.font_family,
                kAlignCentre, kAlignCentre, false, false);
}

void Menu::paint_overlay(RenderContext& ctx, const Theme& theme) {
  if (open) paint_list(ctx, theme, dropdown_rect(), enabled);
}

// ---- opening and choosing ------------------------------------------------------------

bool Menu::open_list() {
  if (window == nullptr || !open_overlay(*window, this, nullptr)) {
    open = false;
    highlighted = -1;
    return false;
  }
  open = true;
  highlighted = next_enabled(0, 1, false);
  return true;
}

void Menu::close_overlay() {
  open = false;
  highlighted = -1;
}

void Menu::choose(int index) {
  open = false;
  // The list is closed and off the stack before the callback runs. The callback may destroy this
  // menu, so no member may be touched after it.
  leave_stack();
  if (index >= 0 && on_value) fire_int_callback(index);
}

// ---- input -----------------------------------------------------------------------

void Menu::on_mouse_up(int x, int y, MouseButton button) {
  if (button != MouseButton::Left) {
    pressed = false;
    return;
  }
  // Taken before choose, because the check below must not read the menu itself once a callback has
  // removed it.
  const auto alive = weak_lifetime();
  if (open) {
    const int i = row_at(dropdown_rect(), x, y);
    // A disabled row keeps the list open; a negative row falls through to choose, which closes
    // without reporting.
    if (i >= 0 && !is_enabled(i)) {
      pressed = false;
      return;
    }
    invalidate();  // before the callback, which may remove the menu
    choose(i);
  } else if (bounds.contains(x, y) && window != nullptr) {
    open = open_overlay(*window, this, nullptr);
  }
  if (alive.expired()) return;
  pressed = false;
  invalidate();
}

void Menu::on_mouse_move(int x, int y) {
  if (!open) return;
  const int under = enabled_row_at(dropdown_rect(), x, y);
  if (under == highlighted) return;
  highlighted = under;
  invalidate();
}

void Menu::on_key_down(int key, int) {
  if (!enabled) return;
  if (!open) {
    if (key == 0x0D || key == 0x20 || key == 0x28) {
      open_list();
      invalidate();
    }
    return;
  }
  if (key == 0x0D || key == 0x20) {  // Enter, Space
    invalidate();
    // Returns straight afterwards, since the menu may be gone; a highlight of -1 just closes the
    // list.
    choose(highlighted);
    return;
  }
  if (key == 0x1B) {  // Escape
    open = false;
    highlighted = -1;
    leave_stack();
  } else if (!move_highlight(key)) {
    return;
  }
  invalidate();
}

}  // namespace mui
