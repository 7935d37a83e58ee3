/*
 * Turns a completed click or a key press into a flipped flag and its callbacks. Both handlers go
 * through the virtual toggle, whose false result means the element is gone, so they return without
 * repainting.
 */
#include "src/widgets/binary_toggle.h"

#include <windows.h>

namespace mui {

BinaryToggleBase::BinaryToggleBase(bool is_checked, bool fires_click) : checked(is_checked), click_on_toggle(fires_click) {
  accepts_children = false;
  // Every toggle kind (check box, switch, toggle button) blends its hover look.
  paints_hover = true;
}

bool BinaryToggleBase::can_focus() const { return enabled; }

void BinaryToggleBase::on_mouse_down(int, int, MouseButton button) {
  if (enabled && button == MouseButton::Left) pressed = true;
}

void BinaryToggleBase::on_mouse_up(int x, int y, MouseButton button) {
  const bool toggles = enabled && pressed && button == MouseButton::Left && bounds.contains(x, y);
  // Cleared before toggle, since the element may not survive it; a release outside the bounds ends
  // the press too.
  pressed = false;
  if (toggles && !toggle()) return;
  invalidate_self();
}

void BinaryToggleBase::on_key_down(int key, int) {
  if (!enabled || (key != VK_RETURN && key != VK_SPACE)) return;
  if (toggle()) invalidate_self();
}

bool BinaryToggleBase::toggle() {
  // Flipped before the callbacks, so they find the new state.
  checked = !checked;
  return report_toggle(checked ? 1 : 0);
}

bool BinaryToggleBase::report_toggle(int value) {
  if (click_on_toggle && !fire_callback()) return false;
  return fire_int_callback(value);
}

}  // namespace mui
