#pragma once
// The item operations of every list widget's export family, written once. A
// family defines each export as one line that names its widget class:
//
//   KIV_EXPORT(int, 0, _UI_RadioSetItemText, (HWND window, int id, int index, const wchar_t* text),
//              (window, id, index, text)) { return ItemExports<mui::RadioGroup>::set_text(window, id, index, text); }
//
// Each function looks the element up as that class (codes 1, 2, 3, 5) and runs
// the shared operation of src/core/element/item_list.h on it, which checks
// the arguments, edits the lists and settles the widget.
#include <windows.h>

#include <string>
#include <vector>

#include "src/api/frame.h"
#include "src/core/element/item_list.h"
#include "src/core/text/text_utils.h"

namespace kiv::api {

// The common path of a list widget's creator: the window (codes 1, 3), the
// list text (4, 9), the parent (2, 5); then `make(window, parent, items)`
// builds the widget as a child of the parent from the split items and hands
// it to add_element, whose result it returns.
template <class Make>
int create_list_widget(HWND window, int parent_id, const wchar_t* list, Make&& make) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr || !mui::validate_item_list(list)) return 0;
  mui::Element* parent = mui::resolve_parent(*target, parent_id);
  if (parent == nullptr) return 0;
  return make(*target, *parent, mui::split_items(list));
}

// SetSelected of the select lists: an index outside the items 7, a disabled
// item 8; otherwise `select(index)` and 1. No callback fires.
template <class Select>
int set_selected_item(mui::ItemEnableModel& flags, std::size_t count, int index, Select&& select) {
  if (index < 0 || static_cast<std::size_t>(index) >= count) {
    mui::set_last_error(mui::LastErrorCode::OutOfRange);
    return 0;
  }
  flags.fit_enabled_flags(count);
  if (!flags.is_enabled(index)) {
    mui::set_last_error(mui::LastErrorCode::InvalidState);
    return 0;
  }
  select(index);
  return 1;
}

template <class Widget>
struct ItemExports {
  static mui::ItemListWidget* find(HWND window, int id) { return mui::find_element_as<Widget>(window, id); }

  static int count(HWND window, int id) {
    mui::ItemListWidget* widget = find(window, id);
    return widget != nullptr ? mui::item_count(*widget) : -1;
  }

  // A bad index still writes an empty string into a usable buffer.
  static int text(HWND window, int id, int index, wchar_t* buffer, int capacity) {
    mui::ItemListWidget* widget = find(window, id);
    if (widget == nullptr) return 0;
    if (const std::wstring* item = mui::item_text(*widget, index)) return mui::copy_out_string(*item, buffer, capacity);
    if (buffer != nullptr && capacity > 0) buffer[0] = L'\0';
    return 0;
  }

  static int set_text(HWND window, int id, int index, const wchar_t* text) {
    mui::ItemListWidget* widget = find(window, id);
    return widget != nullptr && mui::set_item_text(*widget, index, text) ? 1 : 0;
  }

  static int add(HWND window, int id, const wchar_t* text) {
    mui::ItemListWidget* widget = find(window, id);
    return widget != nullptr ? mui::add_item(*widget, text) : -1;
  }

  static int insert(HWND window, int id, int index, const wchar_t* text) {
    mui::ItemListWidget* widget = find(window, id);
    return widget != nullptr && mui::insert_item(*widget, index, text) ? 1 : 0;
  }

  static int remove(HWND window, int id, int index) {
    mui::ItemListWidget* widget = find(window, id);
    return widget != nullptr && mui::remove_item(*widget, index) ? 1 : 0;
  }

  static int pop(HWND window, int id) {
    mui::ItemListWidget* widget = find(window, id);
    return widget != nullptr && mui::pop_item(*widget) ? 1 : 0;
  }

  static int clear(HWND window, int id) {
    mui::ItemListWidget* widget = find(window, id);
    return widget != nullptr && mui::clear_items(*widget) ? 1 : 0;
  }

  static int find_text(HWND window, int id, const wchar_t* text, int start, int case_sensitive) {
    mui::ItemListWidget* widget = find(window, id);
    return widget != nullptr ? mui::find_item(*widget, text, start, case_sensitive != 0) : -1;
  }

  static int set_enabled(HWND window, int id, int index, int enabled) {
    mui::ItemListWidget* widget = find(window, id);
    return widget != nullptr && mui::set_item_enabled(*widget, index, enabled != 0) ? 1 : 0;
  }

  static int enabled(HWND window, int id, int index) {
    mui::ItemListWidget* widget = find(window, id);
    return widget != nullptr ? mui::item_enabled(*widget, index) : 0;
  }
};

}  // namespace kiv::api
