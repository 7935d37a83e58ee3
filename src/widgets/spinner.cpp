/*
 * Paints turning dots above an optional caption, and each paint asks for the animation to
 * continue.
 */
#include "src/widgets/spinner.h"

#include <algorithm>

#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/widgets/widget_drawing.h"

namespace mui {

Spinner::Spinner(std::wstring caption) {
  text = std::move(caption);
  accepts_children = false;
}

std::wstring_view Spinner::type_name() const { return L"Spinner"; }

void Spinner::paint(RenderContext& ctx, const Theme& theme) {
  const float s = ctx.scale();
  const Rect& r = bounds;
  int h = r.h;
  if (!text.empty()) {
    // The caption is drawn only where it leaves room for the ring.
    const int caption = std::max(1, static_cast<int>(theme.font_size * 1.6f * s));
    // With font size 14 at scale 1 the caption takes 22 pixels. In a lower element it is left out
    // and the ring uses the full height.
    if (caption + scaled(4.0f, s) < h) {
      ctx.draw_text(text, Rect{r.x, r.y + h - caption, r.w, caption}, theme.text_secondary, theme.font_size,
                    theme.font_family, kAlignCentre, kAlignCentre, false, false);
      h -= caption;
    }
  }
  // The radius is held between 1 and 16 scaled pixels: at scale 1, a 100 by 40 area gives 40 / 2 -
  // 6 = 14.
  const float ring = std::min(16.0f * s, std::max(1.0f, static_cast<float>(std::min(r.w, h)) / 2.0f - 6.0f * s));
  draw_turning_dots(ctx, r.x + r.w / 2, r.y + h / 2, ring, 3.0f, theme.accent);
  keep_element_animating(*this);
}

}  // namespace mui
