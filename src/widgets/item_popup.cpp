/*
 * Builds, measures, paints and steers a panel of item rows for the widgets derived from it.
 * Painting and hit testing split the list rectangle with the same row rules, so the row under the
 * pointer is the row drawn there. The highlighted index and the enabled flags are shared by
 * painting, key handling and item edits. An edit must end in settle_items, which drops the cached
 * widths along with the open state.
 */
#include "src/widgets/item_popup.h"

#include <algorithm>
#include <utility>

#include "src/core/icons/icon_glyphs.h"
#include "src/core/layout/item_rows.h"
#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/core/window/overlays.h"
#include "src/core/window/window.h"
#include "src/widgets/overlay_support.h"

namespace mui {

ItemPopup::ItemPopup(std::vector<std::wstring> item_texts) : items(std::move(item_texts)) {
  accepts_children = false;
  fit_enabled_flags(items.size());
}

int ItemPopup::wanted_list_width(RenderContext& ctx, const Theme& theme) {
  const float s = ctx.scale();
  const std::vector<int>& widths = item_widths_.get(items, theme, s, [&](std::size_t i) {
    return static_cast<int>(ctx.measure_text(theme.font_size, items[i], theme.font_family, false));
  });
  int widest = 0;
  for (int w : widths) widest = std::max(widest, w);
  // At scale 1.5 with a widest text of 100 pixels this is 72 + 100 + 0.5, cut to 172.
  const int want = static_cast<int>(48.0f * s + static_cast<float>(widest) + 0.5f);
  const int client_w = window != nullptr ? client_rect(window->handle).w : 0;
  // Without a window or a client width the limit is the wanted width itself, so nothing is cut.
  const int limit = std::max(1, client_w > 0 ? client_w - scaled(12, s) : want);
  return std::min(want, limit);
}

void ItemPopup::paint_list(RenderContext& ctx, const Theme& theme, const Rect& list, bool element_enabled) {
  const float s = ctx.scale();
  paint_popup_panel(ctx, theme, list, 6.0f);
  ctx.stroke_rounded_rect(list, theme.border_strong, 1.2f, 6.0f);
  const int count = static_cast<int>(items.size());
  const int inset = scaled(12, s);
  for (int i = 0; i < count; ++i) {
    const Rect row = item_row_rect(list, i, count, scaled(4, s));
    if (row.w <= 0 || row.h <= 0) continue;
    if (i == highlighted) ctx.fill_rounded_rect(row, theme.hover_bg, 4.0f);
    uint32_t ink = theme.text_primary;
    if (!element_enabled || !is_enabled(i)) {
      ink = theme.text_disabled;
    } else if (i == highlighted && theme.high_contrast) {
      ink = theme.text_inverted;
    }
    // The inset comes off both ends of the row, so the text gets the row width less twice the
    // inset.
    draw_icon_glyph(ctx, theme, Rect{row.x + inset, row.y, row.w - 2 * inset, row.h}, items[i], ink, kAlignLeading,
                    false);
  }
}

int ItemPopup::row_at(const Rect& list, int x, int y) const {
  return item_row_at(list, x, y, static_cast<int>(items.size()), scaled(4, window_scale()));
}

int ItemPopup::enabled_row_at(const Rect& list, int x, int y) const {
  const int i = row_at(list, x, y);
  // A miss is -1 on either branch.
  return is_enabled(i) ? i : -1;
}

bool ItemPopup::move_highlight(int key) {
  const int count = static_cast<int>(items.size());
  if (key == 0x26) {  // Up
    // From row 0 the search starts at -1, one step outside the list, and relies on the wrap flag
    // to continue at the far end.
    highlighted = next_enabled(highlighted < 0 ? count - 1 : highlighted - 1, -1, true);
    return true;
  }
  if (key == 0x28) {  // Down
    highlighted = next_enabled(highlighted < 0 ? 0 : highlighted + 1, 1, true);
    return true;
  }
  return false;
}

void ItemPopup::leave_stack() {
  if (window != nullptr) close_overlays_above(*window, this);
}

ItemEditContext ItemPopup::item_edit_context() {
  ItemEditContext ctx;
  ctx.widget = this;
  ctx.items = &items;
  ctx.enabled = this;
  return ctx;
}

void ItemPopup::settle_items(int) {
  // The popup already counts as closed when the overlays above it are taken down.
  open = false;
  highlighted = -1;
  item_widths_.clear();
  leave_stack();
  invalidate();
}

void ItemPopup::item_enabled_changed(int index, bool now_enabled, int) {
  // Only the highlight goes; the popup stays open.
  if (!now_enabled && index == highlighted) highlighted = -1;
  invalidate();
}

}  // namespace mui
