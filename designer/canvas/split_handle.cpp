/*
 * Draws a thin line through the middle of the strip with a grip on it, and takes hits on the grip
 * alone. Painting and hit testing both get the grip from split_divider_rect, so the clickable area
 * matches the drawn one as long as both use the same scale.
 */
#include "designer/canvas/split_handle.h"

#include <cmath>

#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/widgets/split_divider.h"

namespace mui {

std::wstring_view SplitHandle::type_name() const { return L"SplitHandle"; }

CursorKind SplitHandle::cursor_at(int, int) { return CursorKind::Hand; }

Element* SplitHandle::hit_test(int x, int y) {
  if (!visible || hidden_by_container || !enabled) return nullptr;
  return split_divider_rect(bounds, horizontal, window_scale()).contains(x, y) ? this : nullptr;
}

void SplitHandle::paint(RenderContext& ctx, const Theme& theme) {
  const float s = ctx.scale() > 0.0f ? ctx.scale() : 1.0f;
  // The line stays at least one pixel thick: a scale of 1.5 gives 2, while 0.4 rounds to 0 and
  // becomes 1.
  int t = static_cast<int>(std::lroundf(s));
  if (t < 2) t = 1;
  const Rect line = horizontal ? Rect{bounds.x, bounds.y + (bounds.h - t) / 2, bounds.w, t}
                               : Rect{bounds.x + (bounds.w - t) / 2, bounds.y, t, bounds.h};
  ctx.fill_rounded_rect(line, theme.border, 0.0f);
  paint_split_divider(ctx, theme, split_divider_rect(bounds, horizontal, s), horizontal, direction, hovered, pressed);
}

}  // namespace mui
