#include "src/widgets/menu.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "src/core/icons/icon_glyphs.h"
#include "src/core/layout/item_rows.h"
#include "src/core/layout/popup_placement.h"
#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/core/window/overlays.h"
#include "src/core/window/window.h"
#include "src/widgets/overlay_support.h"

namespace mui {

Menu::Menu(std::wstring label_text, std::vector<std::wstring> item_texts)
    : label(std::move(label_text)), items(std::move(item_texts)) {
  accepts_children = false;
  fit_enabled_flags(items.size());
}

std::wstring_view Menu::type_name() const { return L"Menu"; }

// ---- geometry ------------------------------------------------------------------

Rect Menu::dropdown_rect() const {
  const float s = window_scale();
  const int height = scaled(8, s) + static_cast<int>(items.size()) * scaled(38, s);
  const int width = std::max(bounds.w, list_width > 0 ? list_width : scaled(180, s));
  const Rect area = window != nullptr ? client_rect(window->handle) : Rect{};
  const PopupPlacement p = place_popup(bounds, width, height, area, scaled(4, s), scaled(6, s), PopupAlignStart);
  return Rect{p.x, p.y, p.width, p.height};
}

Rect Menu::popup_rect() const { return open ? union_rect(bounds, dropdown_rect()) : Rect{}; }

Element* Menu::overlay_hit_test(int x, int y) {
  return bounds.contains(x, y) || dropdown_rect().contains(x, y) ? this : nullptr;
}

int Menu::enabled_item_at(int x, int y) const {
  const int i = item_row_at(dropdown_rect(), x, y, static_cast<int>(items.size()), scaled(4, window_scale()));
  return is_enabled(i) ? i : -1;
}

// ---- painting --------------------------------------------------------------------

void Menu::paint(RenderContext& ctx, const Theme& theme) {
  const float s = ctx.scale();
  const std::vector<int>& widths = item_widths_.get(items, theme, s, [&](std::size_t i) {
    return static_cast<int>(ctx.measure_text(theme.font_size, items[i], theme.font_family, false));
  });
  int widest = 0;
  for (int w : widths) widest = std::max(widest, w);
  int want = static_cast<int>(48.0f * s + static_cast<float>(widest) + 0.5f);
  const int client_w = window != nullptr ? client_rect(window->handle).w : 0;
  const int limit = std::max(1, client_w > 0 ? client_w - scaled(12, s) : want);
  want = std::min(want, limit);
  list_width = std::max(bounds.w, want);

  ctx.fill_rounded_rect(bounds, open ? theme.hover_bg : theme.panel_bg, 6.0f);
  ctx.stroke_rounded_rect(bounds, open ? theme.accent : theme.border_strong, 1.2f, 6.0f);
  const float s1 = s > 0.0f ? s : 1.0f;
  const int pad = std::max(1, static_cast<int>(std::lround(6.0f * s1)));
  const int glyph_w = std::min(std::max(1, static_cast<int>(std::lround(18.0f * s1))), std::max(0, bounds.w - pad));
  const Rect glyph{bounds.x + bounds.w - glyph_w - pad, bounds.y, glyph_w, bounds.h};
  const int label_x = bounds.x + scaled(12, s);
  ctx.draw_text(label, Rect{label_x, bounds.y, std::max(0, glyph.x - label_x), bounds.h}, theme.text_primary,
                theme.font_size, theme.font_family, kAlignLeading, kAlignCentre, false, false);
  ctx.draw_text(L"\u25BC", glyph, theme.accent, std::max(theme.font_size - 1.0f, 8.0f), theme.font_family,
                kAlignCentre, kAlignCentre, false, false);
}

void Menu::paint_overlay(RenderContext& ctx, const Theme& theme) {
  if (!open) return;
  const float s = ctx.scale();
  const Rect list = dropdown_rect();
  paint_popup_panel(ctx, theme, list, 6.0f);
  ctx.stroke_rounded_rect(list, theme.border_strong, 1.2f, 6.0f);
  const int count = static_cast<int>(items.size());
  const int inset = scaled(12, s);
  for (int i = 0; i < count; ++i) {
    const Rect row = item_row_rect(list, i, count, scaled(4, s));
    if (row.w <= 0 || row.h <= 0) continue;
    const bool item_enabled = enabled && is_enabled(i);
    if (i == highlighted) ctx.fill_rounded_rect(row, theme.hover_bg, 4.0f);
    uint32_t ink = theme.text_primary;
    if (!item_enabled) {
      ink = theme.text_disabled;
    } else if (i == highlighted && theme.high_contrast) {
      ink = theme.text_inverted;
    }
    draw_icon_glyph(ctx, theme, Rect{row.x + inset, row.y, row.w - 2 * inset, row.h}, items[i], ink, kAlignLeading,
                    false);
  }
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
  if (window != nullptr) close_overlays_above(*window, this);
  if (index >= 0 && on_value) fire_int_callback(index);
}

// ---- input -----------------------------------------------------------------------

void Menu::on_mouse_up(int x, int y, MouseButton button) {
  if (button != MouseButton::Left) {
    pressed = false;
    return;
  }
  const auto alive = weak_lifetime();
  if (open) {
    const int i = item_row_at(dropdown_rect(), x, y, static_cast<int>(items.size()), scaled(4, window_scale()));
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
  const int under = enabled_item_at(x, y);
  if (under == highlighted) return;
  highlighted = under;
  invalidate();
}

void Menu::on_key_down(int key, int) {
  if (!enabled) return;
  const int count = static_cast<int>(items.size());
  if (!open) {
    if (key == 0x0D || key == 0x20 || key == 0x28) {
      open_list();
      invalidate();
    }
    return;
  }
  switch (key) {
    case 0x0D:  // Enter
    case 0x20:  // Space
      invalidate();
      choose(highlighted);
      return;
    case 0x1B:  // Escape
      open = false;
      highlighted = -1;
      if (window != nullptr) close_overlays_above(*window, this);
      break;
    case 0x26:  // Up
      highlighted = next_enabled(highlighted < 0 ? count - 1 : highlighted - 1, -1, true);
      break;
    case 0x28:  // Down
      highlighted = next_enabled(highlighted < 0 ? 0 : highlighted + 1, 1, true);
      break;
    default:
      return;
  }
  invalidate();
}

// ---- item lists ------------------------------------------------------------------------

ItemEditContext Menu::item_edit_context() {
  ItemEditContext ctx;
  ctx.widget = this;
  ctx.items = &items;
  ctx.enabled = this;
  return ctx;
}

void Menu::settle_items(int) {
  open = false;
  highlighted = -1;
  item_widths_.clear();
  if (window != nullptr) close_overlays_above(*window, this);
  invalidate();
}

void Menu::item_enabled_changed(int index, bool now_enabled, int) {
  if (!now_enabled && index == highlighted) highlighted = -1;
  invalidate();
}

}  // namespace mui
