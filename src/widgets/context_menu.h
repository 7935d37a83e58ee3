#pragma once
// A pop-up list of items attached to an owner element: a right press on the
// owner (or on anything inside it without a menu of its own) opens it at the
// pointer; code can open it at any point. Choosing an item closes it and
// reports the item's index through the menu's value callback. It has no
// button: the element is a hidden child of the root, drawn only as an overlay.
//
// Other widgets build their own menus on it (the text editors' edit menu):
// attach_context_menu gives the owner a menu of their items, the caller sets
// the menu's on_value slot to receive (menu id, chosen index), and a right
// press on the owner, or show_context_menu, opens it.
#include <string>
#include <vector>

#include "src/widgets/item_popup.h"

namespace mui {

class ContextMenu : public ItemPopup {
 public:
  explicit ContextMenu(std::vector<std::wstring> items);

  std::wstring_view type_name() const override;
  void paint(RenderContext& ctx, const Theme& theme) override;
  void paint_overlay(RenderContext& ctx, const Theme& theme) override;
  Rect popup_rect() const override;
  Element* overlay_hit_test(int x, int y) override;
  void close_overlay() override;
  bool captures_keyboard() const override { return true; }
  // Anchors the list at a client point (physical pixels) and shows it.
  void show_at(int x, int y) override;
  bool focus_on_press(int x, int y) override;
  void on_mouse_up(int x, int y, MouseButton button) override;
  void on_mouse_move(int x, int y) override;
  void on_key_down(int key, int modifiers) override;

  // The list placed below and right of the anchor point, kept inside the client area.
  Rect list_rect() const;

  int anchor_x = 0;
  int anchor_y = 0;

 private:
  // Closes the list (off the stack) and reports the chosen item.
  void choose(int index);
};

// Gives `owner` a new context menu of `items`, a hidden child of the window's
// root: the owner's previous menu of this window, when still attached, is
// removed first. Null with code 9 (no id left), 10 (the old menu could not be
// removed; the new one is gone again) or the allocation's failure.
ContextMenu* attach_context_menu(Window& window, Element& owner, std::vector<std::wstring> items);

// Opens the menu through the overlay stack at a client point (physical
// pixels) and repaints. False with 8 when it has no items, or with the
// stack's code when the stack refuses it.
bool show_context_menu(ContextMenu& menu, int x, int y);

}  // namespace mui
