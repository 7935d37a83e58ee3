/*
 * Splits its bounds into equal segments and draws the selected and hovered ones highlighted. The
 * paint records where each segment lies, and index_at answers from that record, so hit testing
 * follows what was last drawn. Selection, hover and input come from the base class.
 */
#include "src/widgets/segmented.h"

#include <utility>

#include "src/core/icons/icon_glyphs.h"
#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"

namespace mui {

Segmented::Segmented(std::vector<std::wstring> segments) : SingleSelectBase(std::move(segments)) {}

std::wstring_view Segmented::type_name() const { return L"Segmented"; }

bool Segmented::forget_item_geometry() {
  segment_lefts.clear();
  segment_widths.clear();
  // The bar's size does not depend on its items, so a repaint without a new layout is enough.
  // Until that paint, index_at finds nothing.
  return false;
}

int Segmented::index_at(int x, int) {
  for (std::size_t i = 0; i < segment_lefts.size() && i < segment_widths.size(); ++i) {
    if (x >= segment_lefts[i] && x < segment_lefts[i] + segment_widths[i]) return static_cast<int>(i);
  }
  return -1;
}

void Segmented::paint(RenderContext& ctx, const Theme& theme) {
  ctx.fill_rounded_rect(bounds, theme.border, 8.0f);
  const int count = item_count();
  segment_lefts.clear();
  segment_widths.clear();
  // The record is already cleared here, so an empty bar keeps no old segments.
  if (count <= 0) return;
  fit_enabled_flags(items.size());
  const float s = ctx.scale();
  const int sw = bounds.w / count;
  const int p = static_cast<int>(3.0f * s);
  segment_lefts.reserve(items.size());
  segment_widths.reserve(items.size());
  for (int i = 0; i < count; ++i) {
    const int left = bounds.x + i * sw;
    // The last segment takes the division's remainder: 100 across 3 gives 33, 33 and 34.
    const int width = i == count - 1 ? bounds.w - i * sw : sw;
    segment_lefts.push_back(left);
    segment_widths.push_back(width);
    const Rect segment{left, bounds.y, width, bounds.h};
    const Rect inset{left + p, bounds.y + p, width - 2 * p, bounds.h - 2 * p};
    if (i == selected_index) {
      ctx.fill_rounded_rect(inset, theme.accent, 6.0f);
    } else if (i == hovered_index) {
      ctx.fill_rounded_rect(inset, theme.hover_bg, 6.0f);
    }
    const bool active = enabled && is_enabled(i);
    const uint32_t color = !active ? theme.text_disabled : i == selected_index ? theme.text_inverted : theme.text_primary;
    draw_icon_glyph(ctx, theme, segment, items[static_cast<std::size_t>(i)], color, kAlignCentre, i == selected_index);
  }
}

}  // namespace mui
