/*
 * Draws a two-state button with the look helpers of the push button, so both share colours and
 * radius; the checked state, hover progress and press state it reads are kept outside this class.
 */
#include "src/widgets/toggle_button.h"

#include "src/core/element/tween.h"
#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/widgets/button.h"
#include "src/widgets/widget_drawing.h"

namespace mui {

ToggleButton::ToggleButton(std::wstring label, bool is_checked) : BinaryToggleBase(is_checked, false) {
  text = std::move(label);
  press_scale = true;
}

std::wstring_view ToggleButton::type_name() const { return L"ToggleButton"; }

void ToggleButton::paint(RenderContext& ctx, const Theme& theme) {
  // Checked looks like a primary button, unchecked like a default one.
  const int32_t variant = checked ? kButtonPrimary : kButtonDefault;
  const ButtonLook look =
      finish_button_look(button_variant_look(variant, theme, hover_progress, pressed), *this, theme);
  paint_button_face(ctx, *this, look, button_radius(*this, ctx.scale(), theme));
  // Only the family can be set on the element; an empty one falls back to the theme, and the size
  // is the theme's.
  const std::wstring& family = font_family.empty() ? theme.font_family : font_family;
  draw_cached_text(ctx, *this, text, bounds, look.label, theme.font_size, family, kAlignCentre, kAlignCentre, false,
                   false);
}

}  // namespace mui
