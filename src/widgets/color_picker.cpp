/*
 * Shows the current colour as a swatch with its hex text and offers a palette grid in a popup. The
 * popup's size, painting and hit test all derive from the same palette and cell geometry, so a
 * change to one measure must be carried through to the others. A release on a cell stores the
 * colour, closes the popup and then fires the callback, while the keyboard merely opens and closes
 * the popup.
 */
#include "src/widgets/color_picker.h"

#include <windows.h>

#include <cstdio>

#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/widgets/paint_units.h"

namespace mui {

namespace {
constexpr int kColumns = 8;
}

const std::vector<uint32_t>& builtin_palette() {
  static const std::vector<uint32_t> palette = {
      0xFFFFFFFF, 0xFFE0E0E0, 0xFFBDBDBD, 0xFF9E9E9E, 0xFF757575, 0xFF424242, 0xFF212121, 0xFF000000,
      0xFFFFCDD2, 0xFFF8BBD0, 0xFFE1BEE7, 0xFFC5CAE9, 0xFFBBDEFB, 0xFFB2EBF2, 0xFFC8E6C9, 0xFFFFF9C4,
      0xFFEF9A9A, 0xFFF48FB1, 0xFFCE93D8, 0xFF9FA8DA, 0xFF90CAF9, 0xFF80DEEA, 0xFFA5D6A7, 0xFFFFF59D,
      0xFFE57373, 0xFFF06292, 0xFFBA68C8, 0xFF7986CB, 0xFF64B5F6, 0xFF4DD0E1, 0xFF81C784, 0xFFFFF176,
      0xFFF44336, 0xFFE91E63, 0xFF9C27B0, 0xFF3F51B5, 0xFF2196F3, 0xFF00BCD4, 0xFF4CAF50, 0xFFFFEB3B,
  };
  return palette;
}

ColorPicker::ColorPicker(uint32_t argb) : palette(builtin_palette()) { set_color(argb); }

std::wstring_view ColorPicker::type_name() const { return L"ColorPicker"; }

void ColorPicker::set_color(uint32_t argb) {
  color = argb;
  wchar_t buffer[16];
  // The text leaves out the alpha: 0xFF2196F3 becomes #2196F3. That is 7 characters and a
  // terminator, which fit the buffer.
  std::swprintf(buffer, 16, L"#%02X%02X%02X", (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
  text = buffer;
  invalidate();
}

Rect ColorPicker::popup_area() const {
  // Rounds up, so a partly filled last row counts: 40 entries need 5 rows and 41 need 6. The width
  // is 8 cells of 26 plus 10 at either side, and the height follows the same rule, 150 for 5 rows.
  const int rows = (static_cast<int>(palette.size()) + kColumns - 1) / kColumns;
  return place_below(228.0f, static_cast<float>(rows * 26 + 20));
}

Rect ColorPicker::cell(const Rect& r, int index) const {
  const float s = popup_scale();
  const int32_t c = scaled(26.0f, s);
  // Fills row by row: at scale 1 index 10 is column 2 of row 1, at offset (62, 36).
  return Rect{r.x + scaled(10.0f, s) + c * (index % kColumns), r.y + scaled(10.0f, s) + c * (index / kColumns), c, c};
}

int ColorPicker::cell_at(const Rect& r, int x, int y) const {
  for (int i = 0; i < static_cast<int>(palette.size()); ++i) {
    if (cell(r, i).contains(x, y)) return i;
  }
  // The margin around the grid and the empty places of a short last row belong to no cell.
  return -1;
}

void ColorPicker::on_mouse_move(int x, int y) {
  if (!open) return;
  const int index = cell_at(popup_area(), x, y);
  if (index != hovered) {
    hovered = index;
    invalidate();
  }
}

void ColorPicker::on_mouse_up(int x, int y, MouseButton button) {
  // Comes first, so the cell test below is reached only for releases this helper has not dealt
  // with.
  if (handle_release_outside_popup(x, y, button)) return;
  if (const int index = cell_at(popup_area(), x, y); index != -1) {
    set_color(palette[static_cast<size_t>(index)]);
    close_popup();
    // The callback runs last, with the colour stored and the popup closed. When it returns false,
    // the handler leaves without touching this object again. The cast passes the ARGB bits as a
    // signed number, so opaque colours arrive negative.
    if (!fire_int_callback(static_cast<int>(color))) return;
  }
  end_release();
}

void ColorPicker::on_key_down(int key, int) {
  if (!enabled) return;
  if (key == VK_RETURN || key == VK_SPACE) {
    // Forgets the cell under the pointer, so a popup opened by key starts without a highlight.
    hovered = -1;
    if (open) {
      close_popup();
    } else {
      open_popup();
    }
    invalidate();
  } else if (key == VK_ESCAPE && open) {
    hovered = -1;
    close_popup();
  }
}

void ColorPicker::paint(RenderContext& ctx, const Theme& theme) {
  const float s = ctx.scale();
  const Rect& r = bounds;
  ctx.fill_rounded_rect(r, theme.panel_bg, 6.0f);
  ctx.stroke_rounded_rect(r, open ? theme.accent : theme.border_strong, 1.2f, 6.0f);
  const int32_t q = scaled(18.0f, s);
  const Rect swatch{r.x + scaled(10.0f, s), r.y + (r.h - q) / 2, q, q};
  ctx.fill_rounded_rect(swatch, color, 3.0f);
  ctx.stroke_rounded_rect(swatch, theme.border, 1.0f, 3.0f);
  const int32_t left = swatch.x + q + scaled(8.0f, s);
  const Rect text_box{left, r.y, r.x + r.w - scaled(12.0f, s) - left, r.h};
  ctx.draw_text(text, text_box, theme.text_primary, theme.font_size, theme.font_family, kAlignLeading, kAlignCentre,
                false, false);
}

void ColorPicker::paint_overlay(RenderContext& ctx, const Theme& theme) {
  if (!open) return;
  const float s = ctx.scale();
  const Rect r = popup_area();
  paint_popup_frame(ctx, theme, r);
  const int32_t inset = scaled(2.0f, s);
  for (int i = 0; i < static_cast<int>(palette.size()); ++i) {
    const uint32_t entry = palette[static_cast<size_t>(i)];
    const Rect c = cell(r, i);
    // Painted before the swatch, which is inset by 2 logical units, so the highlight shows as a
    // thin rim around it. The current colour has its accent outline instead.
    if (i == hovered && entry != color) ctx.fill_rounded_rect(c, theme.hover_bg, 4.0f);
    const Rect swatch{c.x + inset, c.y + inset, c.w - 2 * inset, c.h - 2 * inset};
    ctx.fill_rounded_rect(swatch, entry, 3.0f);
    // Compares all four channels, so a current colour that differs from an entry in alpha alone is
    // not marked.
    if (entry == color) {
      ctx.stroke_rounded_rect(swatch, theme.accent, 2.0f, 3.0f);
    } else {
      ctx.stroke_rounded_rect(swatch, theme.border, 0.8f, 3.0f);
    }
  }
}

}  // namespace mui
