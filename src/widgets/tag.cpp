/*
 * Draws a pill-shaped label with an optional close mark and handles the click on either. One test,
 * in_close_mark, decides both the hover colour and whether a release closes the tag, so the two
 * agree on the area. Closing only hides the element and lays the window out again; the object
 * remains.
 */
#include "src/widgets/tag.h"

#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/core/window/window.h"
#include "src/widgets/widget_drawing.h"

namespace mui {
namespace {

constexpr float kCloseWidth = 18.0f;
constexpr wchar_t kCloseMark[] = L"\x00D7";

uint32_t variant_colour(int32_t variant, const Theme& t) {
  switch (variant) {
    case 1: return t.accent;
    case 2: return t.success;
    case 3: return t.warning;
    case 4: return t.danger;
    default: return t.text_secondary;
  }
}

}  // namespace

Tag::Tag(std::wstring text_label, int32_t colour_variant, bool can_close)
    : label(std::move(text_label)), variant(colour_variant), closable(can_close) {
  accepts_children = false;
}

std::wstring_view Tag::type_name() const { return L"Tag"; }

bool Tag::in_close_mark(int x, int y) const {
  return closable && bounds.contains(x, y) &&
         int64_t{x} >= int64_t{bounds.x} + bounds.w - scaled(kCloseWidth, window_scale());
}

void Tag::paint(RenderContext& ctx, const Theme& theme) {
  const float s = ctx.scale();
  const Rect& r = bounds;
  const uint32_t colour = variant_colour(variant, theme);
  // Half the physical height makes round ends; dividing by the scale is needed because the context
  // multiplies radii: 24 pixels at scale 1.5 pass as 8.
  const float radius = static_cast<float>(r.h) / 2.0f / s;
  ctx.fill_rounded_rect(r, theme.elevated_bg, radius);
  ctx.stroke_rounded_rect(r, colour, 1.0f, radius);
  const int p = scaled(10.0f, s);
  const int close = closable ? scaled(kCloseWidth, s) : 0;
  // The label gives up the padding on both sides and the mark's width: 80 - 20 - 18 = 42 at scale
  // 1.
  ctx.draw_text(label, Rect{r.x + p, r.y, r.w - 2 * p - close, r.h}, colour, theme.font_size - 1.0f,
                theme.font_family, kAlignLeading, kAlignCentre, false, false);
  if (!closable) return;
  ctx.draw_text(kCloseMark, Rect{r.x + r.w - close, r.y, close, r.h}, close_hover ? theme.danger : colour,
                theme.font_size, theme.font_family, kAlignCentre, kAlignCentre, false, false);
}

void Tag::on_mouse_move(int x, int y) {
  if (!closable) return;
  const bool over = in_close_mark(x, y);
  if (over == close_hover) return;
  close_hover = over;
  invalidate_self();
}

void Tag::on_mouse_leave() {
  Element::on_mouse_leave();
  close_hover = false;
}

void Tag::on_mouse_up(int x, int y, MouseButton button) {
  if (pressed && button == MouseButton::Left && bounds.contains(x, y)) {
    // The hit is worked out before the callback, which could change the tag's bounds or closable
    // flag.
    const bool close = in_close_mark(x, y);
    // The callback runs while the tag is still shown, for the body and the mark alike.
    if (!fire_callback()) return;
    if (close) {
      visible = false;
      if (window != nullptr) {
        window->relayout();
        window->invalidate();
      }
    }
  }
  pressed = false;
}

}  // namespace mui
