/*
 * Draws bold, one-line text centred vertically in the bounds, with the element's own colour and
 * font size, when set, taking the place of the theme colour and the level's size.
 */
#include "src/widgets/heading.h"

#include <algorithm>

#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"

namespace mui {

Heading::Heading(std::wstring label, int32_t heading_level) : level(heading_level) {
  text = std::move(label);
  accepts_children = false;
}

std::wstring_view Heading::type_name() const { return L"Heading"; }

float Heading::level_size(int32_t level) {
  constexpr float kSizes[] = {28.0f, 22.0f, 18.0f, 16.0f, 14.0f, 13.0f};
  // Clamped before indexing, so level 0 gives 28 and level 9 gives 13.
  return kSizes[std::clamp(level, kHeadingLevelFirst, kHeadingLevelLast) - 1];
}

void Heading::paint(RenderContext& ctx, const Theme& theme) {
  const uint32_t colour = foreground != 0 ? foreground : theme.text_primary;
  const float size = font_size > 0.0f ? font_size : level_size(level);
  ctx.draw_text(text, bounds, colour, size, theme.font_family, kAlignLeading, kAlignCentre, true, false);
}

}  // namespace mui
