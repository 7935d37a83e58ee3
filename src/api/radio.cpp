// Radio groups: a column or row of options, one of them chosen.
#include "src/api/export.h"
#include "src/api/frame.h"
#include "src/api/item_exports.h"
#include "src/widgets/radio_group.h"

namespace {

using kiv::api::ItemExports;
using Radio = ItemExports<mui::RadioGroup>;

}  // namespace

// Creates radio groups, changes the chosen option and the direction, and passes item operations
// on. For creation, create_list_widget hands the lambda the window, the parent and the list of
// options; the lambda builds the group, sets the selection and settles the height before
// add_element places it. The item exports forward their arguments unchanged to
// ItemExports<mui::RadioGroup>.
KIV_EXPORT(int, 0, _UI_Radio,
           (HWND window, int parent_id, const wchar_t* items, int selected, int x, int y, int w, int h, int horizontal),
           (window, parent_id, items, selected, x, y, w, h, horizontal)) {
  return kiv::api::create_list_widget(window, parent_id, items, [&](mui::Window& target, mui::Element& parent,
                                                                    std::vector<std::wstring> options) {
    auto* group = parent.add_child<mui::RadioGroup>(std::move(options), horizontal != 0);
    group->set_selected(selected);
    // Taken from the caller's h and not from the height worked out below. A column whose positive
    // h is too small is made taller but still counts as having a fixed height.
    group->auto_height = h <= 0;
    int height = h;
    if (group->horizontal) {
      // A horizontal group replaces only a height of 0 or below; a small positive one is kept,
      // unlike in a column.
      if (h <= 0) height = mui::kRadioRowHeight;
    } else {
      const int rows = group->auto_height_value();
      // For a column h acts as a minimum request. If the options need 90, h 0 and h 40 both become
      // 90, while h 120 stays 120.
      if (h <= 0 || h < rows) height = rows;
    }
    return mui::add_element(&target, group, x, y, w, height);
  });
}

KIV_EXPORT(int, 0, _UI_RadioSetSelected, (HWND window, int id, int index), (window, id, index)) {
  auto* group = mui::find_element_as<mui::RadioGroup>(window, id);
  if (group == nullptr) return 0;
  // The helper gets the item count along with the index, and the lambda stores the index it is
  // handed back and repaints the group. Creation calls set_selected directly, without this helper.
  return kiv::api::set_selected_item(*group, group->items.size(), index, [&](int i) {
    group->set_selected(i);
    group->invalidate_self();
  });
}

KIV_EXPORT(int, -1, _UI_RadioGetSelected, (HWND window, int id), (window, id)) {
  auto* group = mui::find_element_as<mui::RadioGroup>(window, id);
  // 0 is the first option, so a group that isn't found has to answer -1.
  return group != nullptr ? group->selected_index : -1;
}

KIV_EXPORT(int, 0, _UI_RadioSetHorizontal, (HWND window, int id, int horizontal), (window, id, horizontal)) {
  auto* group = mui::find_element_as<mui::RadioGroup>(window, id);
  if (group == nullptr) return 0;
  group->set_horizontal(horizontal != 0);
  // This asks the whole window to repaint, where a changed selection repaints only the group.
  if (group->window != nullptr) group->window->request_repaint();
  return 1;
}

KIV_EXPORT(int, 0, _UI_RadioGetHorizontal, (HWND window, int id), (window, id)) {
  auto* group = mui::find_element_as<mui::RadioGroup>(window, id);
  return group != nullptr && group->horizontal ? 1 : 0;
}

// ---- item operations ----------------------------------------------------------------

KIV_EXPORT(int, -1, _UI_RadioGetItemCount, (HWND window, int id), (window, id)) { return Radio::count(window, id); }
KIV_EXPORT(int, 0, _UI_RadioGetItemText, (HWND window, int id, int index, wchar_t* buffer, int capacity),
           (window, id, index, buffer, capacity)) { return Radio::text(window, id, index, buffer, capacity); }
KIV_EXPORT(int, 0, _UI_RadioSetItemText, (HWND window, int id, int index, const wchar_t* text),
           (window, id, index, text)) { return Radio::set_text(window, id, index, text); }
// Adding, like the other item operations, does no lookup, index check or repaint of its own. A
// change to those rules belongs in ItemExports, where it also reaches the segmented control.
KIV_EXPORT(int, -1, _UI_RadioAddItem, (HWND window, int id, const wchar_t* text), (window, id, text)) {
  return Radio::add(window, id, text);
}
KIV_EXPORT(int, 0, _UI_RadioInsertItem, (HWND window, int id, int index, const wchar_t* text),
           (window, id, index, text)) { return Radio::insert(window, id, index, text); }
KIV_EXPORT(int, 0, _UI_RadioRemoveItem, (HWND window, int id, int index), (window, id, index)) {
  return Radio::remove(window, id, index);
}
KIV_EXPORT(int, 0, _UI_RadioClear, (HWND window, int id), (window, id)) { return Radio::clear(window, id); }
KIV_EXPORT(int, -1, _UI_RadioFindItem, (HWND window, int id, const wchar_t* text, int start, int case_sensitive),
           (window, id, text, start, case_sensitive)) { return Radio::find_text(window, id, text, start, case_sensitive); }
KIV_EXPORT(int, 0, _UI_RadioSetItemEnabled, (HWND window, int id, int index, int enabled),
           (window, id, index, enabled)) { return Radio::set_enabled(window, id, index, enabled); }
// Reads the state of a single option, not that of the whole group.
KIV_EXPORT(int, 0, _UI_RadioGetItemEnabled, (HWND window, int id, int index), (window, id, index)) {
  return Radio::enabled(window, id, index);
}
