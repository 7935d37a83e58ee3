#pragma once
// The item exports the timeline and the description list share, written once:
// each export of the two families is one line naming its widget class.
#include <windows.h>

#include <string>

#include "src/api/frame.h"
#include "src/api/widget_exports.h"
#include "src/widgets/text_pair_list.h"

namespace kiv::api {

template <class Widget>
struct PairListExports {
  // The creators' common part: the list text checked and split, the height
  // automatic when below 1, the element added. An automatic height is set
  // after the bounds check, so a long list whose height passes the bounds
  // limit still makes its element.
  template <class... Args>
  static int create(mui::Window& window, mui::Element& parent, const wchar_t* items, mui::PairSplit how, int x, int y,
                    int w, int h, Args&&... args) {
    const mui::LastErrorCode code = mui::TextPairs::check_list_text(items);
    if (code != mui::LastErrorCode::Success) return mui::fail_with(code, 0);
    const bool automatic = h < 1;
    Widget* widget =
        parent.add_child<Widget>(std::forward<Args>(args)..., mui::TextPairs::split(items, how), automatic);
    const int id = mui::add_element(&window, widget, x, y, w, automatic ? 0 : h);
    if (id != 0 && automatic) widget->requested.h = widget->content_height();
    return id;
  }

  static Widget* find(HWND window, int id) { return mui::find_element_as<Widget>(window, id); }

  // Answers the export's value for a change: Success refreshes the size.
  static bool finish(Widget& widget, mui::LastErrorCode code) {
    if (code != mui::LastErrorCode::Success) return mui::fail_with(code, false);
    widget.refresh_list_size();
    mui::set_last_error(mui::LastErrorCode::Success);
    return true;
  }

  static int count(HWND window, int id) {
    Widget* widget = find(window, id);
    return widget != nullptr ? static_cast<int>(widget->pairs.count()) : -1;
  }

  // Part 0 or 1 of pair `index`; a bad index still writes an empty string
  // into a usable buffer.
  static int text(HWND window, int id, int index, int part, wchar_t* buffer, int capacity) {
    Widget* widget = find(window, id);
    if (widget == nullptr) return 0;
    if (index < 0 || static_cast<std::size_t>(index) >= widget->pairs.count()) {
      if (buffer != nullptr && capacity > 0) buffer[0] = L'\0';
      return mui::fail_with(mui::LastErrorCode::OutOfRange, 0);
    }
    const auto& texts = part == 0 ? widget->pairs.first() : widget->pairs.second();
    return mui::copy_out_string(texts[static_cast<std::size_t>(index)], buffer, capacity);
  }

  static int set(HWND window, int id, int index, const wchar_t* a, const wchar_t* b) {
    Widget* widget = find(window, id);
    return widget != nullptr && finish(*widget, widget->pairs.set(index, a, b)) ? 1 : 0;
  }

  static int add(HWND window, int id, const wchar_t* a, const wchar_t* b) {
    Widget* widget = find(window, id);
    if (widget == nullptr) return -1;
    const int index = static_cast<int>(widget->pairs.count());
    return finish(*widget, widget->pairs.insert(index, a, b)) ? index : -1;
  }

  static int insert(HWND window, int id, int index, const wchar_t* a, const wchar_t* b) {
    Widget* widget = find(window, id);
    return widget != nullptr && finish(*widget, widget->pairs.insert(index, a, b)) ? 1 : 0;
  }

  static int remove(HWND window, int id, int index) {
    Widget* widget = find(window, id);
    return widget != nullptr && finish(*widget, widget->pairs.remove(index)) ? 1 : 0;
  }

  static int clear(HWND window, int id) {
    Widget* widget = find(window, id);
    if (widget == nullptr) return 0;
    widget->pairs.clear();
    return finish(*widget, mui::LastErrorCode::Success) ? 1 : 0;
  }

  static int find_text(HWND window, int id, const wchar_t* text, int start, int case_sensitive) {
    Widget* widget = find(window, id);
    if (widget == nullptr) return -1;
    mui::LastErrorCode code = mui::LastErrorCode::Success;
    const int index = widget->pairs.find(text, start, case_sensitive != 0, &code);
    mui::set_last_error(code);
    return index;
  }
};

}  // namespace kiv::api
