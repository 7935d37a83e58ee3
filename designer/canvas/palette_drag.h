#pragma once
// Widgets enter a design from the palette: PaletteButton is the element of
// one palette entry, PaletteDragState the one shared record of a press (and
// of the drag it may become), DragLayer the transparent element over the
// whole main window that paints the dragged widget's caption.

#include <cstdint>
#include <functional>
#include <string>

#include "designer/canvas/element_ref.h"
#include "src/core/element/element.h"
#include "src/core/element/rect.h"

namespace kiv::designer {

struct PaletteDragState {
  bool active = false;    // a palette button is pressed
  bool dragging = false;  // the press moved beyond the threshold
  std::string type;
  std::wstring caption;
  int pointerX = 0;  // window coordinates
  int pointerY = 0;
  ElementRef canvas;
  std::function<void()> invalidate;
  std::function<void(const std::string& type, uint64_t parentUid, int x, int y)> drop;
  uint64_t targetUid = 0;
  mui::Rect targetRect;  // unzoomed canvas coordinates
  bool valid = false;
  int dropX = 0;  // design units relative to the target's origin
  int dropY = 0;

  // Asks for a repaint: the installed callable, else the canvas's window.
  void requestRepaint();
  // Back to idle, with the canvas reference and the callables dropped.
  void reset();
};

class PaletteButton : public mui::Element {
 public:
  std::wstring_view type_name() const override;
  void paint(mui::RenderContext& ctx, const mui::Theme& theme) override;
  void on_mouse_down(int x, int y, mui::MouseButton button) override;
  void on_mouse_up(int x, int y, mui::MouseButton button) override;
  void on_mouse_move(int x, int y) override;

  std::string type;
  std::wstring caption;
  std::wstring icon;  // one glyph of the icon font, may be empty
  PaletteDragState* dragState = nullptr;
  bool known = false;  // the catalog knows the type
  std::function<void()> click;
  bool dragging = false;
  int pressX = 0;
  int pressY = 0;
};

class DragLayer : public mui::Element {
 public:
  std::wstring_view type_name() const override;
  void paint(mui::RenderContext& ctx, const mui::Theme& theme) override;
  // Never takes input, so it hides nothing under it.
  mui::Element* hit_test(int x, int y) override;

  PaletteDragState* dragState = nullptr;
};

}  // namespace kiv::designer
