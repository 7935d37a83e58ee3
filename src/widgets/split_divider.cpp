/*
 * Computes the box of a divider's collapse grip and paints it, keeping no state between calls. The
 * rectangle comes from split_divider_rect, and the same rectangle is expected back in
 * paint_split_divider. Positions are physical pixels, so lengths are multiplied by the scale and
 * rounded here, while corner radii and stroke widths are passed on as plain constants.
 */
#include "src/widgets/split_divider.h"

#include <algorithm>
#include <cmath>

#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"

namespace mui {
namespace {

// A rounded length; values below 2 become 1.
int rounded_length(float value) {
  const int n = static_cast<int>(std::lround(value));
  return n < 2 ? 1 : n;
}

uint32_t channel(uint32_t argb, int shift) { return (argb >> shift) & 0xFF; }

// hover_bg composited on panel_bg: the opaque colour a hovered grip is filled with.
uint32_t composite(uint32_t under, uint32_t over) {
  const uint32_t alpha = channel(over, 24);
  uint32_t result = 0xFF000000;
  for (int shift : {16, 8, 0}) {
    // Adding 127 before the division rounds to the nearest value: 100 under 200 at alpha 51 gives
    // (20400 + 10200 + 127) / 255 = 120.
    const uint32_t mixed = (channel(under, shift) * (255 - alpha) + channel(over, shift) * alpha + 127) / 255;
    result |= mixed << shift;
  }
  return result;
}

}  // namespace

Rect split_divider_rect(const Rect& divider, bool horizontal, float scale) {
  const int along = rounded_length(28.0f * scale);
  const int across = rounded_length(14.0f * scale);
  // At scale 1.5 the grip wants 42 by 21; on an upright divider 6 wide and 300 high it becomes 6
  // by 42, starting 129 below the top.
  const int w = std::min(horizontal ? along : across, divider.w);
  const int h = std::min(horizontal ? across : along, divider.h);
  return Rect{divider.x + (divider.w - w) / 2, divider.y + (divider.h - h) / 2, w, h};
}

void paint_split_divider(RenderContext& ctx, const Theme& theme, const Rect& grip, bool horizontal, int direction,
                         bool hovered, bool pressed) {
  uint32_t fill = theme.panel_bg;
  uint32_t outline = theme.border_strong;
  uint32_t chevron = theme.text_secondary;
  // Pressed is tested first, so it wins when the grip is hovered as well.
  if (pressed) {
    fill = theme.accent_pressed;
    outline = theme.accent;
    chevron = theme.text_inverted;
  } else if (hovered) {
    fill = composite(theme.panel_bg, theme.hover_bg);
    outline = theme.accent;
    chevron = theme.accent;
  }
  ctx.fill_rounded_rect(grip, fill, 3.0f);
  ctx.stroke_rounded_rect(grip, outline, 1.0f, 3.0f);

  const float s = ctx.scale() > 0.0f ? ctx.scale() : 1.0f;
  int arm = static_cast<int>(std::lround(3.0f * s));
  // The floors keep the chevron visible at small scales: scale 1 gives arm 3 and apex 2, scale 0.5
  // gives 2 and 1.
  if (arm < 3) arm = 2;
  int apex = static_cast<int>(std::lround(2.0f * s));
  if (apex < 2) apex = 1;
  const float cx = grip.x + grip.w / 2.0f;
  const float cy = grip.y + grip.h / 2.0f;
  const float o = static_cast<float>(arm);
  const float m = static_cast<float>(apex);
  const float d = direction < 0 ? -1.0f : 1.0f;
  if (horizontal) {
    // Up (d < 0) or down: the apex sits m past the centre towards the direction.
    ctx.draw_line(cx - o, cy - d * o, cx, cy + d * m, chevron, 1.35f);
    ctx.draw_line(cx, cy + d * m, cx + o, cy - d * o, chevron, 1.35f);
  } else {
    ctx.draw_line(cx - d * o, cy - o, cx + d * m, cy, chevron, 1.35f);
    ctx.draw_line(cx + d * m, cy, cx - d * o, cy + o, chevron, 1.35f);
  }
}

}  // namespace mui
