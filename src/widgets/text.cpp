/*
 * Paints a label in one pass: a rounded fill behind, then the text inside the padding. The
 * element's own colours and font win where set; a zero or empty one falls back to the theme.
 */
#include "src/widgets/text.h"

#include "src/core/element/tween.h"
#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/widgets/widget_drawing.h"

namespace mui {

Text::Text(std::wstring label) {
  text = std::move(label);
  accepts_children = false;
}

std::wstring_view Text::type_name() const { return L"Text"; }

void Text::paint(RenderContext& ctx, const Theme& theme) {
  const float s = ctx.scale();
  uint32_t fill = background;
  // Selection outranks hover, but a selected element without a selection colour still gets the
  // hover blend.
  if (selected && item_selected_color != 0) {
    fill = item_selected_color;
  } else if (item_hover_color != 0 && hover_progress > 0.0f) {
    fill = lerp_color(background, item_hover_color, hover_progress);
  }
  if (fill != 0) ctx.fill_rounded_rect(bounds, fill, theme.radius);

  uint32_t colour = foreground != 0 ? foreground : theme.text_primary;
  // Comes after the foreground choice so that disabled text ignores a custom colour too.
  if (!enabled) colour = theme.text_disabled;
  const float size = font_size > 0.0f ? font_size : theme.font_size;
  const std::wstring& family = font_family.empty() ? theme.font_family : font_family;
  const int left = scaled(static_cast<float>(padding[EdgeLeft]), s);
  const int top = scaled(static_cast<float>(padding[EdgeTop]), s);
  const int right = scaled(static_cast<float>(padding[EdgeRight]), s);
  const int bottom = scaled(static_cast<float>(padding[EdgeBottom]), s);
  // Bounds 100 wide with scaled side paddings of 8 leave 84 for text.
  const Rect box{bounds.x + left, bounds.y + top, bounds.w - left - right, bounds.h - top - bottom};
  draw_cached_text(ctx, *this, text, box, colour, size, family, kAlignLeading, kAlignCentre, false, wrap);
}

}  // namespace mui
