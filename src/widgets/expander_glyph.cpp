#include "src/widgets/expander_glyph.h"

#include <algorithm>

#include "src/core/render/render_context.h"

namespace mui {

namespace {
constexpr float kMinDevicePixels = 11.0f;
}  // namespace

void draw_expander_glyph(RenderContext& ctx, const Rect& rect, bool expanded, uint32_t argb, float size,
                         const std::wstring& family) {
  float points = std::max(size - 1.0f, 8.0f);
  // Under a transform that shrinks (a zoomed-out view) the glyph keeps at
  // least kMinDevicePixels, as far as its box holds it, so that the arrow
  // still reads as a triangle instead of a dot.
  const float shrink = ctx.transform_scale();
  if (shrink < 1.0f && ctx.scale() > 0.0f) {
    const float box_points = static_cast<float>(rect.h) / ctx.scale();
    points = std::max(points, std::min(kMinDevicePixels / (ctx.scale() * shrink), box_points));
  }
  ctx.draw_text(expanded ? L"\u25BC" : L"\u25B6", rect, argb, points, family, kAlignCentre, kAlignCentre, false,
                false);
}

}  // namespace mui
