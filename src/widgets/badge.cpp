/*
 * Paints a count or a dot in fixed colours. The dot flag picks the branch in paint and, through
 * set_dot, the size of each dimension marked automatic.
 */
#include "src/widgets/badge.h"

#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/widgets/widget_drawing.h"

namespace mui {
namespace {

// The badge's red and white are fixed: they do not follow the theme.
constexpr uint32_t kBadgeRed = 0xFFE11D48;
constexpr uint32_t kBadgeText = 0xFFFFFFFF;
constexpr float kDotRadius = 5.0f;

}  // namespace

Badge::Badge(std::wstring value_text, bool is_dot, bool width_follows, bool height_follows)
    : value(std::move(value_text)), dot(is_dot), auto_width(width_follows), auto_height(height_follows) {
  accepts_children = false;
}

std::wstring_view Badge::type_name() const { return L"Badge"; }

void Badge::set_dot(bool on) {
  // Updates the fields only: no layout or repaint is started from here.
  dot = on;
  if (auto_width) requested.w = default_width(dot);
  if (auto_height) requested.h = default_height(dot);
}

void Badge::paint(RenderContext& ctx, const Theme& theme) {
  const float s = ctx.scale();
  const Rect& r = bounds;
  if (dot) {
    // The centre lies one radius from the left edge, so the dot sits at the left of the bounds,
    // centred vertically.
    ctx.fill_circle(static_cast<float>(r.x + scaled(kDotRadius, s)), static_cast<float>(r.y + r.h / 2), kDotRadius,
                    kBadgeRed);
    return;
  }
  // Half the height gives round ends. Dividing by the scale makes it logical: 30 pixels at 1.5
  // give 10.
  ctx.fill_rounded_rect(r, kBadgeRed, static_cast<float>(r.h) / 2.0f / s);
  ctx.draw_text(value, r, kBadgeText, theme.font_size - 2.0f, theme.font_family, kAlignCentre, kAlignCentre, true,
                false);
}

}  // namespace mui
