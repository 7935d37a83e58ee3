#pragma once
// What the date, time and colour pickers share: a field that opens a popup in
// the window's overlay layer, the popup's place below (or above) the field,
// being found under the pointer in the field or the popup, opening and closing
// through the overlay stack, and the look of the field and the popup frame.
#include <string_view>

#include "src/core/element/element.h"

namespace mui {

class PickerField : public Element {
 public:
  // While open: the union of the field and the popup; else empty.
  Rect popup_rect() const override;
  // The picker for a point in the field or in the popup (when it has a width).
  Element* overlay_hit_test(int x, int y) override;
  // The overlay stack closes the popup: open = false and no hovered cell.
  void close_overlay() override;
  bool can_focus() const override { return enabled; }
  // Forgets the hovered cells, repainting when there were any.
  void on_mouse_leave() override;

  // The popup rectangle for the field's current place (physical pixels).
  virtual Rect popup_area() const = 0;
  // Forgets the cells under the pointer.
  virtual void clear_hover() = 0;
  virtual bool has_hover() const = 0;
  // Resets what opening resets (the hovered cells by default).
  virtual void prepare_open() { clear_hover(); }

  // Opens the popup through the window's overlay stack; false (code set by
  // the stack) when it refused or there is no window. Repaints the window.
  bool open_popup();
  // Closes the popup from inside (a choice or a key): open = false, and the
  // overlays above it and the picker itself leave the stack. Repaints.
  void close_popup();

  // The part of a release every picker shares: any button but the left only
  // clears the press; while closed, a left release on the field opens the
  // popup, then the press is cleared and the window repainted. True when the
  // release was handled here, false for a left release while open.
  bool handle_release_outside_popup(int x, int y, MouseButton button);
  // The end of a release on the open popup: press cleared, window repainted.
  void end_release() {
    pressed = false;
    invalidate();
  }

  bool open = false;

 protected:
  // The window's DPI scale (1 without a window).
  float popup_scale() const { return window_scale(); }
  // A popup of the logical size placed below the field (above when there is
  // no room), left edges aligned, inside the client area.
  Rect place_below(float width, float height) const;
  // The date and time fields: rounded box, text and a symbol at the right.
  void paint_text_field(RenderContext& ctx, const Theme& theme, std::wstring_view symbol);
};

// The popup frame every picker draws first: the shared pop-up panel and an
// outline.
void paint_popup_frame(RenderContext& ctx, const Theme& theme, const Rect& r);

}  // namespace mui
