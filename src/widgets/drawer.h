#pragma once
// A panel that slides in from one edge of the window over a dimming scrim,
// with a bold title, a separator and whatever elements the script places in
// it (it is a container). It lives in the overlay layer and slides with the
// window's 16 ms animation tick; an outside press slides it out and reports
// 0 through the value callback.
#include <string>

#include "src/core/element/element.h"

namespace mui {

enum DrawerSide : int { DrawerLeft = 0, DrawerRight = 1, DrawerTop = 2, DrawerBottom = 3 };
inline constexpr int kDrawerMaxSize = 32768;

class Drawer : public Element {
 public:
  Drawer(std::wstring title, int side, int size);

  std::wstring_view type_name() const override;
  void layout(float scale) override;
  void paint(RenderContext& ctx, const Theme& theme) override;
  void paint_overlay(RenderContext& ctx, const Theme& theme) override;
  Rect popup_rect() const override;
  Rect overlay_rect() const override;
  Element* overlay_hit_test(int x, int y) override;
  void close_overlay() override;
  void dismiss_overlay() override;
  bool consumes_outside_click() const override { return true; }
  bool tick_animation() override;

  // Where the panel is at the current slide progress, physical pixels; empty
  // without a window. Never covers the title bar once fully in.
  Rect panel_rect() const;
  // Starts sliding in through the overlay stack; false with the stack's code
  // when it refuses the drawer (nothing changes then).
  bool open();
  // Starts sliding out (the drawer stays on the stack until the slide ends).
  // False with the stack's code when the stack refuses; true when there was
  // nothing to do.
  bool begin_close();
  // Side or size changed: placed and laid out again when shown, repainted.
  void settings_changed();

  int side = DrawerLeft;
  int size = 300;  // logical width (left, right) or height (top, bottom)
  std::wstring title;
  bool shown = false;    // on screen: opening, open or closing
  bool opening = false;  // the state it moves toward: in (true) or out
  Tween progress;        // 0 hidden .. 1 fully in

 private:
  void animate_to(float target, float full_duration_ms);
  void set_children_visible(bool shown_now);
  // Measures the children with the window's measurer and arranges them in the panel.
  void arrange();
};

}  // namespace mui
