/*
 * Keeps one selected index valid while items, flags and input change. Script edits and user
 * choices both end in set_selected, which settles the index and calls on_selection_changed;
 * select_by_user adds the value callback on top. Subclasses supply index_at for hit testing and
 * forget_item_geometry for edits. Input handlers stop as soon as select_by_user returns false.
 */
#include "src/widgets/single_select.h"

#include <algorithm>
#include <utility>

#include "src/core/window/window.h"
#include "src/widgets/list_keys.h"

namespace mui {

SingleSelectBase::SingleSelectBase(std::vector<std::wstring> initial_items) : items(std::move(initial_items)) {}

int SingleSelectBase::item_count() const { return static_cast<int>(items.size()); }
int SingleSelectBase::index_at(int, int) { return -1; }
void SingleSelectBase::on_selection_changed(int, int) {}

void SingleSelectBase::set_selected(int index) {
  const int n = item_count();
  fit_enabled_flags(static_cast<std::size_t>(std::max(n, 0)));
  const int old = selected_index;
  // With 4 items, index 9 is clamped to 3; if item 3 is disabled, the search goes on from item 0.
  selected_index = n <= 0 ? -1 : next_enabled(std::clamp(index, 0, n - 1), 1, true);
  if (hovered_index >= n || (hovered_index >= 0 && !is_enabled(hovered_index))) hovered_index = -1;
  if (selected_index != old) on_selection_changed(old, selected_index);
}

bool SingleSelectBase::select_by_user(int index) {
  // Refusing a choice returns true because the element is still alive; the result does not tell
  // whether anything was selected.
  if (index < 0 || index >= item_count() || !is_enabled(index)) return true;
  const int old = selected_index;
  set_selected(index);
  if (selected_index != old && on_value) return fire_int_callback(selected_index);
  return true;
}

bool SingleSelectBase::can_focus() const { return enabled; }

void SingleSelectBase::set_hover(int index) {
  if (index == hovered_index) return;
  hovered_index = index;
  if (window != nullptr) window->invalidate_rect(bounds);
}

void SingleSelectBase::on_mouse_leave() { set_hover(-1); }

void SingleSelectBase::on_mouse_down(int, int, MouseButton button) {
  if (enabled && button == MouseButton::Left) pressed = true;
}

void SingleSelectBase::on_mouse_up(int x, int y, MouseButton button) {
  if (enabled && pressed && button == MouseButton::Left && bounds.contains(x, y)) {
    // Cleared before the selection, because the callback may destroy the element.
    pressed = false;
    if (!select_by_user(index_at(x, y))) return;
  } else {
    pressed = false;
  }
  if (window != nullptr) window->invalidate_rect(bounds);
}

void SingleSelectBase::on_mouse_move(int x, int y) {
  int under = -1;
  if (bounds.contains(x, y)) {
    const int index = index_at(x, y);
    if (index >= 0 && index < item_count() && is_enabled(index)) under = index;
  }
  set_hover(under);
}

void SingleSelectBase::on_key_down(int key, int) {
  if (!enabled || item_count() <= 0) return;
  fit_enabled_flags(items.size());
  const int target = list_key_target(*this, key, selected_index);
  if (target < 0) return;
  if (select_by_user(target) && window != nullptr) window->invalidate_rect(bounds);
}

ItemEditContext SingleSelectBase::item_edit_context() {
  return ItemEditContext{this, &items, this, nullptr, selected_index, ItemSelectionRule::FirstEnabled};
}

void SingleSelectBase::settle_items(int selection) {
  // The selection is settled before the geometry is dropped, so an on_selection_changed override
  // still runs with the old geometry.
  set_selected(selection);
  // The index may now stand for a different item. No separate invalidation is needed, as the whole
  // window is redrawn below.
  hovered_index = -1;
  const bool relayout = forget_item_geometry();
  if (window == nullptr) return;
  if (relayout) {
    window->request_repaint();
  } else {
    window->invalidate();
  }
}

void SingleSelectBase::item_enabled_changed(int index, bool enabled_now, int selection) {
  set_selected(selection);
  if (!enabled_now && index == hovered_index) hovered_index = -1;
  invalidate();
}

}  // namespace mui
