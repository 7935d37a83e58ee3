// Context-menu exports: pop-up item lists attached to an owner element, opened
// by a right press on the owner or at a given point.
#include <cmath>
#include <utility>

#include "src/api/export.h"
#include "src/api/frame.h"
#include "src/api/overlay_exports.h"
#include "src/api/item_exports.h"
#include "src/core/base/frame_rules.h"
#include "src/core/text/text_utils.h"
#include "src/core/window/overlays.h"
#include "src/widgets/context_menu.h"

namespace {

using kiv::api::ItemExports;
using kiv::api::OverlayExports;
using mui::ContextMenu;
using mui::LastErrorCode;

}  // namespace

// Attaches a pop-up menu to an owner element, shows it at a point, closes it and edits its items.
// The menu is an element with its own id, which creation returns and the later calls take; the
// owner's id is needed at creation alone. Closing and the open test go through OverlayExports and
// the item calls through ItemExports, so these exports add no checks of their own.
KIV_EXPORT(int, 0, _UI_ContextMenu, (HWND window, int owner_id, const wchar_t* items), (window, owner_id, items)) {
  mui::Window* target = mui::find_window(window);
  // The list is validated before the owner is looked up, and it is split just when both have
  // passed.
  if (target == nullptr || !mui::validate_item_list(items)) return 0;
  mui::Element* owner = target->find_element(owner_id);
  if (owner == nullptr) return 0;
  ContextMenu* menu = mui::attach_context_menu(*target, *owner, mui::split_items(items));
  // Attaching can yield no menu, which becomes 0, the same result as for a missing window or
  // owner.
  return menu != nullptr ? menu->id : 0;
}

KIV_EXPORT(int, 0, _UI_ContextMenuShowAt, (HWND window, int id, int x, int y), (window, id, x, y)) {
  ContextMenu* menu = mui::find_element_as<ContextMenu>(window, id);
  if (menu == nullptr) return 0;
  // A menu can be emptied after creation, for instance with _UI_ContextMenuClear, so this is
  // tested at each showing.
  if (menu->items.empty()) {
    mui::set_last_error(LastErrorCode::InvalidState);
    return 0;
  }
  // The limits apply to the logical values, before scaling, and both ends are allowed: x equal to
  // kMaxCoordinate passes, one more is refused.
  if (x < -mui::kMaxCoordinate || x > mui::kMaxCoordinate || y < -mui::kMaxCoordinate || y > mui::kMaxCoordinate) {
    mui::set_last_error(LastErrorCode::OutOfRange);
    return 0;
  }
  // Logical client coordinates, as every position a script gives.
  const float s = menu->window_scale();
  // The product is formed in double, which holds an int exactly where float may not. lround takes
  // halves away from zero: at a scale of 1.5, 15 gives 22.5 and becomes 23, and -15 becomes -23.
  const int px = static_cast<int>(std::lround(static_cast<double>(x) * s));
  const int py = static_cast<int>(std::lround(static_cast<double>(y) * s));
  // Success is recorded after the menu is really shown; on failure this function sets no error
  // code itself.
  if (!mui::show_context_menu(*menu, px, py)) return 0;
  mui::set_last_error(LastErrorCode::Success);
  return 1;
}

KIV_EXPORT(int, 0, _UI_ContextMenuClose, (HWND window, int id), (window, id)) {
  return OverlayExports<ContextMenu>::close(window, id);
}

KIV_EXPORT(int, 0, _UI_ContextMenuGetOpen, (HWND window, int id), (window, id)) {
  return OverlayExports<ContextMenu>::is_open(window, id);
}

// ---- item operations ----------------------------------------------------------------

KIV_EXPORT(int, -1, _UI_ContextMenuGetItemCount, (HWND window, int id), (window, id)) {
  return ItemExports<ContextMenu>::count(window, id);
}

KIV_EXPORT(int, 0, _UI_ContextMenuGetItemText, (HWND window, int id, int index, wchar_t* buffer, int capacity),
           (window, id, index, buffer, capacity)) {
  return ItemExports<ContextMenu>::text(window, id, index, buffer, capacity);
}

KIV_EXPORT(int, 0, _UI_ContextMenuSetItemText, (HWND window, int id, int index, const wchar_t* text),
           (window, id, index, text)) {
  return ItemExports<ContextMenu>::set_text(window, id, index, text);
}

// Adding gives no position; _UI_ContextMenuInsertItem is the call that takes one.
KIV_EXPORT(int, -1, _UI_ContextMenuAddItem, (HWND window, int id, const wchar_t* text), (window, id, text)) {
  return ItemExports<ContextMenu>::add(window, id, text);
}

KIV_EXPORT(int, 0, _UI_ContextMenuInsertItem, (HWND window, int id, int index, const wchar_t* text),
           (window, id, index, text)) {
  return ItemExports<ContextMenu>::insert(window, id, index, text);
}

KIV_EXPORT(int, 0, _UI_ContextMenuRemoveItem, (HWND window, int id, int index), (window, id, index)) {
  return ItemExports<ContextMenu>::remove(window, id, index);
}

KIV_EXPORT(int, 0, _UI_ContextMenuClear, (HWND window, int id), (window, id)) {
  return ItemExports<ContextMenu>::clear(window, id);
}

// The flag called match_case here fills the same argument of find_text that the combo and
// breadcrumb exports call case_sensitive.
KIV_EXPORT(int, -1, _UI_ContextMenuFindItem,
           (HWND window, int id, const wchar_t* text, int start, int match_case), (window, id, text, start, match_case)) {
  return ItemExports<ContextMenu>::find_text(window, id, text, start, match_case);
}

KIV_EXPORT(int, 0, _UI_ContextMenuSetItemEnabled, (HWND window, int id, int index, int enabled),
           (window, id, index, enabled)) {
  return ItemExports<ContextMenu>::set_enabled(window, id, index, enabled);
}

KIV_EXPORT(int, 0, _UI_ContextMenuGetItemEnabled, (HWND window, int id, int index), (window, id, index)) {
  return ItemExports<ContextMenu>::enabled(window, id, index);
}
