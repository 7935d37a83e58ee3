/*
 * Paints the track, knob and label of a toggle whose checked state and hover progress come from
 * BinaryToggleBase. The label uses whatever width the track leaves.
 */
#include "src/widgets/switch.h"

#include "src/core/element/tween.h"
#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/widgets/widget_drawing.h"

namespace mui {

Switch::Switch(std::wstring label, bool is_checked) : BinaryToggleBase(is_checked, true) { text = std::move(label); }

std::wstring_view Switch::type_name() const { return L"Switch"; }

void Switch::paint(RenderContext& ctx, const Theme& theme) {
  const float s = ctx.scale();
  const Rect& r = bounds;
  const int d = scaled(20.0f, s);
  const int t = scaled(36.0f, s);
  const Rect track{r.x, r.y + (r.h - d) / 2, t, d};
  // An unchecked track goes at most halfway to text_secondary on hover, whereas a checked one goes
  // all the way to accent_hover.
  const uint32_t colour = checked ? lerp_color(theme.accent, theme.accent_hover, hover_progress)
                                  : lerp_color(theme.border_strong, theme.text_secondary, hover_progress * 0.5f);
  // The radius is physical here; the context scales logical radii.
  ctx.fill_rounded_rect(track, colour, static_cast<float>(d / 2) / s);

  // The knob jumps between the two ends; only the colours follow the hover.
  const int half = d / 2;
  // At scale 1 the track is 36 by 20, so the knob's centre is 26 from the left when on and 10 when
  // off; its radius of 8 leaves a rim of 2.
  const float knob_x = static_cast<float>(checked ? r.x + t - half : r.x + half);
  const float knob_y = static_cast<float>(track.y + half);
  ctx.fill_circle(knob_x, knob_y, static_cast<float>(half - 2) / s, theme.text_inverted);

  if (text.empty()) return;
  const int shift = t + scaled(8.0f, s);
  const Rect label{r.x + shift, r.y, r.w - shift, r.h};
  ctx.draw_text(text, label, theme.text_primary, theme.font_size, theme.font_family, kAlignLeading, kAlignCentre,
                false, false);
}

}  // namespace mui
