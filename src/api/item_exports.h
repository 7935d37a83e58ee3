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

#include "src/api/frame.h"
#include "src/core/element/item_list.h"

namespace kiv::api {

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
