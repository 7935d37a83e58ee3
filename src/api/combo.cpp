// Combo boxes: a box showing the chosen item and a drop-down list of all items.
#include "src/api/export.h"
#include "src/api/frame.h"
#include "src/api/item_exports.h"
#include "src/core/window/overlays.h"
#include "src/widgets/combo_box.h"

namespace {

using kiv::api::ItemExports;
using Combo = ItemExports<mui::ComboBox>;

}  // namespace

// Creates a combo box, changes its selection and items, and opens or closes its drop-down list.
// Whether the list is open is held in two places, the open flag of the box and the overlays of its
// window: opening registers the overlay before it sets the flag, and the open test wants both to
// agree. The item calls forward to the ItemExports template.
KIV_EXPORT(int, 0, _UI_Combo,
           (HWND window, int parent_id, const wchar_t* items, int selected, int x, int y, int w, int h),
           (window, parent_id, items, selected, x, y, w, h)) {
  return kiv::api::create_list_widget(window, parent_id, items, [&](mui::Window& target, mui::Element& parent,
                                                                    std::vector<std::wstring> choices) {
    auto* combo = parent.add_child<mui::ComboBox>(std::move(choices), selected);
    // Set before add_element places the box. With w = 0 and h = 0 the width is marked automatic
    // and 0 is passed on, while the height becomes kDefaultComboHeight.
    combo->auto_width = w < 1;
    return mui::add_element(&target, combo, x, y, w, h < 1 ? mui::kDefaultComboHeight : h);
  });
}

KIV_EXPORT(int, 0, _UI_ComboSetSelected, (HWND window, int id, int index), (window, id, index)) {
  auto* combo = mui::find_element_as<mui::ComboBox>(window, id);
  if (combo == nullptr) return 0;
  // The helper gets the item count to judge the index and calls back with the index to store; the
  // lambda therefore uses its own argument i and not the outer index.
  return kiv::api::set_selected_item(*combo, combo->items.size(), index, [&](int i) {
    combo->selected_index = i;
    combo->invalidate_self();
  });
}

KIV_EXPORT(int, -1, _UI_ComboGetSelected, (HWND window, int id), (window, id)) {
  auto* combo = mui::find_element_as<mui::ComboBox>(window, id);
  // A missing box gives -1; a box without a selection holds a negative index too, as the test in
  // _UI_ComboOpen shows.
  return combo != nullptr ? combo->selected_index : -1;
}

KIV_EXPORT(int, 0, _UI_ComboOpen, (HWND window, int id), (window, id)) {
  auto* combo = mui::find_element_as<mui::ComboBox>(window, id);
  if (combo == nullptr) return 0;
  // Refused when disabled, without items or not in a window. The later steps rely on this: the
  // window is dereferenced and highlight 0 needs a first item.
  if (!combo->enabled || combo->items.empty() || combo->window == nullptr) {
    mui::set_last_error(mui::LastErrorCode::InvalidState);
    return 0;
  }
  mui::Window& owner = *combo->window;
  // The overlay comes first: if it cannot be opened, the box is not marked open and its highlight
  // stays as it was.
  if (!mui::open_overlay(owner, combo, nullptr)) return 0;
  combo->open = true;
  combo->list_opened();
  // The highlight starts on the selection: selected 3 highlights 3, and no selection, -1,
  // highlights the first item.
  combo->highlighted = combo->selected_index >= 0 ? combo->selected_index : 0;
  owner.invalidate();
  mui::set_last_error(mui::LastErrorCode::Success);
  return 1;
}

KIV_EXPORT(int, 0, _UI_ComboClose, (HWND window, int id), (window, id)) {
  auto* combo = mui::find_element_as<mui::ComboBox>(window, id);
  if (combo == nullptr) return 0;
  mui::Window* owner = combo->window;
  // If this list is the last overlay of the window, it is closed by opening a null overlay in its
  // place; otherwise the box closes itself. The empty test must come before back(), which needs at
  // least one entry.
  if (owner != nullptr && !owner->overlays.empty() && owner->overlays.back() == combo) {
    if (!mui::open_overlay(*owner, nullptr, nullptr)) return 0;
  } else {
    combo->close_overlay();
  }
  // A close handler may have removed the window.
  if (mui::Window* still = mui::find_window(window)) still->invalidate();
  // Reached also when the list was not open, so closing twice is not an error in itself.
  mui::set_last_error(mui::LastErrorCode::Success);
  return 1;
}

KIV_EXPORT(int, 0, _UI_ComboGetOpen, (HWND window, int id), (window, id)) {
  auto* combo = mui::find_element_as<mui::ComboBox>(window, id);
  // The order matters: the window pointer is tested before it is dereferenced for the overlay
  // check. A flag left set without a matching overlay answers 0.
  return combo != nullptr && combo->open && combo->window != nullptr && mui::is_overlay_open(*combo->window, combo)
             ? 1
             : 0;
}

// ---- item operations ----------------------------------------------------------------

KIV_EXPORT(int, -1, _UI_ComboGetItemCount, (HWND window, int id), (window, id)) { return Combo::count(window, id); }
KIV_EXPORT(int, 0, _UI_ComboGetItemText, (HWND window, int id, int index, wchar_t* buffer, int capacity),
           (window, id, index, buffer, capacity)) { return Combo::text(window, id, index, buffer, capacity); }
KIV_EXPORT(int, 0, _UI_ComboSetItemText, (HWND window, int id, int index, const wchar_t* text),
           (window, id, index, text)) { return Combo::set_text(window, id, index, text); }
KIV_EXPORT(int, -1, _UI_ComboAddItem, (HWND window, int id, const wchar_t* text), (window, id, text)) {
  return Combo::add(window, id, text);
}
KIV_EXPORT(int, 0, _UI_ComboInsertItem, (HWND window, int id, int index, const wchar_t* text),
           (window, id, index, text)) { return Combo::insert(window, id, index, text); }
KIV_EXPORT(int, 0, _UI_ComboRemoveItem, (HWND window, int id, int index), (window, id, index)) {
  return Combo::remove(window, id, index);
}
KIV_EXPORT(int, 0, _UI_ComboClear, (HWND window, int id), (window, id)) { return Combo::clear(window, id); }
// start and case_sensitive are passed on as plain ints; how they are read is up to the shared
// search.
KIV_EXPORT(int, -1, _UI_ComboFindItem, (HWND window, int id, const wchar_t* text, int start, int case_sensitive),
           (window, id, text, start, case_sensitive)) { return Combo::find_text(window, id, text, start, case_sensitive); }
KIV_EXPORT(int, 0, _UI_ComboSetItemEnabled, (HWND window, int id, int index, int enabled),
           (window, id, index, enabled)) { return Combo::set_enabled(window, id, index, enabled); }
KIV_EXPORT(int, 0, _UI_ComboGetItemEnabled, (HWND window, int id, int index), (window, id, index)) {
  return Combo::enabled(window, id, index);
}
