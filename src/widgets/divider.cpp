/*
 * Fills one rectangle centred across the element's bounds, shortened by the inset at both ends and
 * coloured by the element's own foreground or, when that is 0, the theme's border colour.
 */
#include "src/widgets/divider.h"

#include <algorithm>

#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/widgets/widget_drawing.h"

namespace mui {

Divider::Divider(bool is_vertical) : vertical(is_vertical) { accepts_children = false; }

std::wstring_view Divider::type_name() const { return L"Divider"; }

void Divider::paint(RenderContext& ctx, const Theme& theme) {
  const float s = ctx.scale();
  const Rect& r = bounds;
  const uint32_t colour = foreground != 0 ? foreground : theme.border;
  const float t = static_cast<float>(thickness) * s;
  const int64_t i = scaled(static_cast<float>(inset), s);
  Rect line;
  if (vertical) {
    // Truncated but at least 1 pixel, so a thin line survives a small scale: 1 at 0.5 gives 1, not
    // 0.
    const int lw = thickness <= 0 ? r.w : std::max(1, static_cast<int>(t));
    // An inset above half the length gives 0, and nothing is drawn.
    line = Rect{r.x + (r.w - lw) / 2, static_cast<int32_t>(r.y + i), lw, static_cast<int32_t>(std::max<int64_t>(r.h - 2 * i, 0))};
  } else {
    const int lh = thickness <= 0 ? r.h : std::max(1, static_cast<int>(t));
    line = Rect{static_cast<int32_t>(r.x + i), r.y + (r.h - lh) / 2, static_cast<int32_t>(std::max<int64_t>(r.w - 2 * i, 0)), lh};
  }
  if (line.w > 0 && line.h > 0) ctx.fill_rounded_rect(line, colour, 0.0f);
}

}  // namespace mui
