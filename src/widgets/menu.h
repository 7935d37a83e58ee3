#pragma once
// A drop-down menu button for a menu bar: a bordered button with a label and
// a "▼" that opens a list of items below (or above) itself in the window's
// overlay layer. Choosing an item closes the list and reports the item's
// index through the value callback. Items follow the shared item lists (an
// item may carry an icon glyph before a TAB).
#include <string>
#include <vector>

#include "src/widgets/item_popup.h"

namespace mui {

class Menu : public ItemPopup {
 public:
  Menu(std::wstring label, std::vector<std::wstring> items);

  std::wstring_view type_name() const override;
  void paint(RenderContext& ctx, const Theme& theme) override;
  void paint_overlay(RenderContext& ctx, const Theme& theme) override;
  Rect popup_rect() const override;
  Element* overlay_hit_test(int x, int y) override;
  void close_overlay() override;
  bool captures_keyboard() const override { return true; }
  bool can_focus() const override { return enabled; }
  void on_mouse_up(int x, int y, MouseButton button) override;
  void on_mouse_move(int x, int y) override;
  void on_key_down(int key, int modifiers) override;

  // The drop-down placed below (or above) the button, physical pixels.
  Rect dropdown_rect() const;
  // Opens the list through the overlay stack with the first enabled item
  // highlighted; false with the stack's code when it refuses.
  bool open_list();

  std::wstring label;

 private:
  // Closes the list (off the stack, the highlight kept) and reports the
  // choice unless it is -1.
  void choose(int index);
};

}  // namespace mui
