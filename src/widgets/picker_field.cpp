/*
 * Opens, closes, places and hit-tests a popup that belongs to a field, and draws the field's box.
 * The derived picker supplies the popup's rectangle and its hover state, while the open flag here
 * ties input, hit testing and painting together. Opening goes through the window's overlay stack
 * and may end the picker's life, so a weak lifetime is checked before members are used again.
 */
#include "src/widgets/picker_field.h"

#include "src/core/base/last_error.h"
#include "src/core/layout/popup_placement.h"
#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/core/window/overlays.h"
#include "src/core/window/window.h"
#include "src/widgets/overlay_support.h"
#include "src/widgets/paint_units.h"

namespace mui {

Rect PickerField::popup_rect() const { return open ? union_rect(bounds, popup_area()) : Rect{}; }

Element* PickerField::overlay_hit_test(int x, int y) {
  if (bounds.contains(x, y)) return this;
  const Rect r = popup_area();
  // A popup area without width takes no hits, which leaves only the field.
  return r.w > 0 && r.contains(x, y) ? this : nullptr;
}

void PickerField::close_overlay() {
  open = false;
  clear_hover();
}

void PickerField::on_mouse_leave() {
  Element::on_mouse_leave();
  if (has_hover()) {
    clear_hover();
    invalidate();
  }
}

bool PickerField::handle_release_outside_popup(int x, int y, MouseButton button) {
  if (button != MouseButton::Left) {
    pressed = false;
    return true;
  }
  // The press is still set here: the derived picker handles the release and finishes it with
  // end_release.
  if (open) return false;
  if (bounds.contains(x, y)) {
    const auto alive = weak_lifetime();
    open_popup();
    // The picker is gone, so the release counts as handled and end_release must not run.
    if (alive.expired()) return true;
  }
  end_release();
  return true;
}

bool PickerField::open_popup() {
  if (window == nullptr) {
    set_last_error(LastErrorCode::InvalidState);
    return false;
  }
  const auto alive = weak_lifetime();
  Window* owner = window;
  const bool opened = open_overlay(*owner, this, nullptr);
  if (alive.expired()) return false;
  // The flag is raised only after the stack has accepted, so a refusal does not mark the picker as
  // open.
  if (opened) {
    open = true;
    prepare_open();
  }
  owner->invalidate();
  return opened;
}

void PickerField::close_popup() {
  // Cleared before the stack is touched, so that code run by the closing already sees a closed
  // picker.
  open = false;
  if (window != nullptr) {
    close_overlays_above(*window, this);
    window->invalidate();
  }
}

Rect PickerField::place_below(float width, float height) const {
  const float s = popup_scale();
  const Rect client = window != nullptr ? client_rect(window->handle) : Rect{};
  const PopupPlacement p = place_popup(bounds, scaled(width, s), scaled(height, s), client, scaled(4.0f, s),
                                       scaled(6.0f, s), PopupAlignStart);
  return Rect{p.x, p.y, p.width, p.height};
}

void PickerField::paint_text_field(RenderContext& ctx, const Theme& theme, std::wstring_view symbol) {
  const float s = ctx.scale();
  const Rect& r = bounds;
  ctx.fill_rounded_rect(r, theme.panel_bg, 6.0f);
  ctx.stroke_rounded_rect(r, open ? theme.accent : theme.border_strong, 1.2f, 6.0f);
  const int32_t inset = scaled(12.0f, s);
  // At scale 1 a field 200 wide gives the text 200 - 20 - 24 = 156, from 12 to 168. The symbol box
  // then spans 174 to 194, so the two do not overlap.
  const Rect text_box{r.x + inset, r.y, r.w - scaled(20.0f, s) - 2 * inset, r.h};
  ctx.draw_text(text, text_box, theme.text_primary, theme.font_size, theme.font_family, kAlignLeading, kAlignCentre,
                false, false);
  const Rect symbol_box{r.x + r.w - scaled(26.0f, s), r.y, scaled(20.0f, s), r.h};
  ctx.draw_text(symbol, symbol_box, theme.text_secondary, theme.font_size, theme.font_family, kAlignCentre,
                kAlignCentre, false, false);
}

void paint_popup_frame(RenderContext& ctx, const Theme& theme, const Rect& r) {
  paint_popup_panel(ctx, theme, r, 8.0f);
  ctx.stroke_rounded_rect(r, theme.border_strong, 1.2f, 8.0f);
}

}  // namespace mui
