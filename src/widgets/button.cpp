/*
 * Draws push button faces and turns mouse and keyboard input into queued clicks. Painting picks
 * the variant's colours, then lays the disabled colours and the element's own overrides over them,
 * and the result goes to the face and to either the label or the loading dots. Input goes through
 * the pressed flag: a left press sets it, a release clears it and may queue a click, and the key
 * handler queues one directly. The loading flag shuts off both routes as well as focus.
 */
#include "src/widgets/button.h"

#include <windows.h>

#include <algorithm>

#include "src/core/element/tween.h"
#include "src/core/icons/icon_glyphs.h"
#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/core/window/timers.h"
#include "src/core/window/window.h"
#include "src/core/window/window_proc.h"
#include "src/widgets/widget_drawing.h"

namespace mui {
namespace {

constexpr uint32_t kTransparent = 0x00000000;

// A label made only of private-use code points is drawn in the icon font.
bool is_glyph_label(const std::wstring& label) {
  // The empty test is needed because all_of is true for an empty range, which would select the
  // icon font for a button without a label.
  return !label.empty() && std::all_of(label.begin(), label.end(), [](wchar_t c) { return c >= 0xE000 && c <= 0xF8FF; });
}

}  // namespace

// The initialisers follow the field order fill, border, has_border, label. Only the primary and
// default faces react to pressed; success, warning and danger keep one fill whatever the hover
// progress.
ButtonLook button_variant_look(int32_t variant, const Theme& t, float hover, bool pressed) {
  switch (variant) {
    case kButtonPrimary:
      return {pressed ? t.accent_pressed : lerp_color(t.accent, t.accent_hover, hover), 0, false, t.text_inverted};
    case kButtonSuccess: return {t.success, 0, false, t.text_inverted};
    case kButtonWarning: return {t.warning, 0, false, t.text_primary};
    case kButtonDanger: return {t.danger, 0, false, t.text_inverted};
    case kButtonGhost: return {lerp_color(kTransparent, t.hover_bg, hover), t.accent, true, t.accent};
    case kButtonText: return {lerp_color(kTransparent, t.hover_bg, hover), 0, false, t.accent};
    default:
      return {pressed ? t.pressed_bg : lerp_color(t.panel_bg, t.hover_bg, hover), t.border, true, t.text_primary};
  }
}

// The overrides come last, so a custom background or foreground also replaces the disabled
// colours. Zero means no override.
ButtonLook finish_button_look(ButtonLook look, const Element& e, const Theme& t) {
  if (!e.enabled) {
    look.fill = t.elevated_bg;
    look.label = t.text_disabled;
  }
  if (e.background != 0) look.fill = e.background;
  if (e.foreground != 0) look.label = e.foreground;
  return look;
}

float button_radius(const Element& e, float scale, const Theme& t) {
  // Bounds are divided by the scale to give a logical radius: a 48 x 48 circle at scale 1.5 gets
  // 48 / 3 = 16.
  return e.circle ? static_cast<float>(std::min(e.bounds.w, e.bounds.h)) / (2.0f * scale) : t.radius_large;
}

void paint_button_face(RenderContext& ctx, const Element& e, const ButtonLook& look, float radius) {
  // The top byte is the alpha, so a ghost or text face that is not hovered has nothing to fill.
  if ((look.fill >> 24) != 0) ctx.fill_rounded_rect(e.bounds, look.fill, radius);
  if (look.has_border) ctx.stroke_rounded_rect(e.bounds, look.border, 1.0f, radius);
}

Button::Button(std::wstring label, int32_t style) : variant(style) {
  text = std::move(label);
  press_scale = true;
  accepts_children = false;
  paints_hover = true;
}

std::wstring_view Button::type_name() const { return L"Button"; }

void Button::paint(RenderContext& ctx, const Theme& theme) {
  const float s = ctx.scale();
  const ButtonLook look =
      finish_button_look(button_variant_look(variant, theme, hover_progress, pressed), *this, theme);
  paint_button_face(ctx, *this, look, button_radius(*this, s, theme));

  if (loading) {
    // The ring is a quarter of the shorter side, at most 8 logical units: 6 for a 100 x 24 button
    // at scale 1.
    const float ring = std::min(std::min(bounds.w, bounds.h) * 0.25f, 8.0f * s);
    draw_turning_dots(ctx, bounds.x + bounds.w / 2, bounds.y + bounds.h / 2, ring, 2.0f, look.label);
    // Requested again by each paint while loading, so the dots keep turning; the return below
    // leaves the label out.
    keep_element_animating(*this);
    return;
  }
  Rect box = bounds;
  // The face is already painted, so a press moves the label alone, by one device pixel.
  if (pressed) box.y += 1;
  static const std::wstring icon_family(kIconFontFamily);
  const std::wstring* family = &theme.font_family;
  // An explicit font family wins over the icon font, even for a label made of glyphs.
  if (!font_family.empty()) {
    family = &font_family;
  } else if (is_glyph_label(text)) {
    family = &icon_family;
  }
  const float size = font_size > 0.0f ? font_size : theme.font_size;
  draw_cached_text(ctx, *this, text, box, look.label, size, *family, kAlignCentre, kAlignCentre, false, false);
}

bool Button::can_focus() const { return enabled && !loading; }

void Button::on_mouse_down(int, int, MouseButton button) {
  if (button != MouseButton::Left || loading) return;
  pressed = true;
  invalidate();
}

void Button::on_mouse_up(int x, int y, MouseButton button) {
  // The press is remembered and cleared before the tests, so letting go outside the bounds cancels
  // the click and leaves no pressed face behind.
  const bool was_pressed = pressed;
  pressed = false;
  if (was_pressed && button == MouseButton::Left && enabled && !loading && bounds.contains(x, y)) queue_click();
  invalidate();
}

void Button::on_key_down(int key, int) {
  if (enabled && !loading && (key == VK_RETURN || key == VK_SPACE)) queue_click();
}

void Button::queue_click() {
  if (!on_click || window == nullptr) return;
  // The callback is looked up again when the event runs: one removed in
  // between is not called.
  post_deferred(*window, this, [](Element* element) { element->fire_callback(); });
}

void Button::set_loading(bool on) {
  loading = on;
  if (on) {
    // Dropping the press here means that a release arriving later finds no press to complete. The
    // loading flag is already set, so can_focus is false by the time the focus is taken away.
    pressed = false;
    if (window != nullptr && window->focused == this) set_focus(*window, nullptr);
  }
  invalidate_self();
}

}  // namespace mui
