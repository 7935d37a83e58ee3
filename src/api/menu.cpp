// Menu exports: drop-down menu buttons for a menu bar, with the shared item
// operations.
#include <string>
#include <utility>

#include "src/api/export.h"
#include "src/api/frame.h"
#include "src/api/overlay_exports.h"
#include "src/api/item_exports.h"
#include "src/core/text/text_utils.h"
#include "src/core/window/overlays.h"
#include "src/widgets/menu.h"

namespace {

using kiv::api::ItemExports;
using kiv::api::OverlayExports;
using mui::LastErrorCode;
using mui::Menu;

// One below the largest size_t, so adding 1 to it still does not wrap to 0. The label setter
// passes it as its limit, while the creator uses kElementTextLimit.
constexpr std::size_t kUnlimited = static_cast<std::size_t>(-1) - 1;

}  // namespace

// The label and the item list are checked before the parent is resolved, so a call with a bad list
// and a bad parent reports the list. The menu is built only once all checks have passed.
KIV_EXPORT(int, 0, _UI_Menu,
           (HWND window, int parent_id, const wchar_t* label, const wchar_t* items, int x, int y, int w, int h),
           (window, parent_id, label, items, x, y, w, h)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  std::wstring label_text;
  if (!mui::read_text_arg(label, mui::kElementTextLimit, label_text) || !mui::validate_item_list(items)) return 0;
  mui::Element* parent = mui::resolve_parent(*target, parent_id);
  if (parent == nullptr) return 0;
  // label_text is moved into the menu and must not be read after this line. split_items may run
  // here because validate_item_list has already accepted the list.
  Menu* menu = parent->add_child<Menu>(std::move(label_text), mui::split_items(items));
  return mui::add_element(target, menu, x, y, w, h);
}

KIV_EXPORT(int, 0, _UI_MenuSetLabel, (HWND window, int id, const wchar_t* text), (window, id, text)) {
  Menu* menu = mui::find_element_as<Menu>(window, id);
  // The text is read straight into the menu's own label, without a temporary. The null test must
  // stay first, since the right-hand side dereferences the menu.
  if (menu == nullptr || !mui::read_text_arg(text, kUnlimited, menu->label)) return 0;
  menu->invalidate_self();
  return 1;
}

KIV_EXPORT(int, 0, _UI_MenuGetLabel, (HWND window, int id, wchar_t* buffer, int capacity),
           (window, id, buffer, capacity)) {
  Menu* menu = mui::find_element_as<Menu>(window, id);
  if (menu == nullptr) return 0;
  return mui::copy_out_string(menu->label, buffer, capacity);
}

KIV_EXPORT(int, 0, _UI_MenuOpen, (HWND window, int id), (window, id)) {
  Menu* menu = mui::find_element_as<Menu>(window, id);
  if (menu == nullptr) return 0;
  // A disabled menu, or one without items, has nothing to open and is refused before open_list()
  // runs. A script can therefore get InvalidState after removing the last item.
  if (!menu->enabled || menu->items.empty()) {
    mui::set_last_error(LastErrorCode::InvalidState);
    return 0;
  }
  // No code is set on this path, so whatever open_list() recorded stands.
  if (!menu->open_list()) return 0;
  menu->invalidate();
  mui::set_last_error(LastErrorCode::Success);
  return 1;
}

// Closing and the open query go through the shared overlay operations. Only opening is written out
// here, because it depends on the menu's own enabled flag and items.
KIV_EXPORT(int, 0, _UI_MenuClose, (HWND window, int id), (window, id)) {
  return OverlayExports<Menu>::close(window, id);
}

KIV_EXPORT(int, 0, _UI_MenuGetOpen, (HWND window, int id), (window, id)) {
  return OverlayExports<Menu>::is_open(window, id);
}

// ---- item operations ----------------------------------------------------------------

KIV_EXPORT(int, -1, _UI_MenuGetItemCount, (HWND window, int id), (window, id)) {
  // A menu that is not found gives -1, so 0 can mean an empty menu.
  return ItemExports<Menu>::count(window, id);
}

KIV_EXPORT(int, 0, _UI_MenuGetItemText, (HWND window, int id, int index, wchar_t* buffer, int capacity),
           (window, id, index, buffer, capacity)) {
  return ItemExports<Menu>::text(window, id, index, buffer, capacity);
}

KIV_EXPORT(int, 0, _UI_MenuSetItemText, (HWND window, int id, int index, const wchar_t* text),
           (window, id, index, text)) {
  return ItemExports<Menu>::set_text(window, id, index, text);
}

KIV_EXPORT(int, -1, _UI_MenuAddItem, (HWND window, int id, const wchar_t* text), (window, id, text)) {
  // Failure is -1 here, whereas insert, remove and clear answer 1 or 0.
  return ItemExports<Menu>::add(window, id, text);
}

KIV_EXPORT(int, 0, _UI_MenuInsertItem, (HWND window, int id, int index, const wchar_t* text),
           (window, id, index, text)) {
  return ItemExports<Menu>::insert(window, id, index, text);
}

KIV_EXPORT(int, 0, _UI_MenuRemoveItem, (HWND window, int id, int index), (window, id, index)) {
  return ItemExports<Menu>::remove(window, id, index);
}

KIV_EXPORT(int, 0, _UI_MenuClear, (HWND window, int id), (window, id)) { return ItemExports<Menu>::clear(window, id); }

KIV_EXPORT(int, -1, _UI_MenuFindItem, (HWND window, int id, const wchar_t* text, int start, int case_sensitive),
           (window, id, text, start, case_sensitive)) {
  // Any nonzero `case_sensitive` asks for an exact-case search. A missing menu gives -1, because 0
  // is a valid index.
  return ItemExports<Menu>::find_text(window, id, text, start, case_sensitive);
}

KIV_EXPORT(int, 0, _UI_MenuSetItemEnabled, (HWND window, int id, int index, int enabled),
           (window, id, index, enabled)) {
  // `enabled` is reduced to a truth value, so 2 enables the item just as 1 does.
  return ItemExports<Menu>::set_enabled(window, id, index, enabled);
}

KIV_EXPORT(int, 0, _UI_MenuGetItemEnabled, (HWND window, int id, int index), (window, id, index)) {
  // A missing menu answers 0, not -1, so only the last-error code separates it from a 0 returned
  // by item_enabled.
  return ItemExports<Menu>::enabled(window, id, index);
}
