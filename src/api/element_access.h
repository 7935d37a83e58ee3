#pragma once
// Typed access for the widget families' exports. Each helper looks an element
// of one class up through the frame (codes 1 and 3 for the window, 2 for the
// id, 5 for the class) and then reads, changes, copies out or creates in one
// line, so that an export states only what is its own.
#include <windows.h>

#include <string>
#include <utility>

#include "src/api/frame.h"

namespace mui {

// Sets the code and answers false: how a `change` below refuses.
inline bool refuse(LastErrorCode code) {
  set_last_error(code);
  return false;
}

// True for 0 <= value <= last, compared unsigned so that negatives fail too.
inline bool in_enum_range(int value, int last) { return static_cast<unsigned>(value) <= static_cast<unsigned>(last); }

// `read(T&)` of the element, or `failure` when the lookup or class check fails.
template <class T, class Result, class Read>
Result read_element_as(HWND window, int id, Result failure, Read&& read) {
  T* element = find_element_as<T>(window, id);
  return element != nullptr ? static_cast<Result>(read(*element)) : failure;
}

// Runs `change(T&)`, which answers false with the code set to refuse; 1 or 0.
template <class T, class Change>
int change_element_as(HWND window, int id, Change&& change) {
  T* element = find_element_as<T>(window, id);
  return element != nullptr && change(*element) ? 1 : 0;
}

// Copies a text field of the element out (copy_out_string); 0 on failure.
template <class T>
int copy_out_field(HWND window, int id, std::wstring T::*field, wchar_t* buffer, int capacity) {
  T* element = find_element_as<T>(window, id);
  return element != nullptr ? copy_out_string(element->*field, buffer, capacity) : 0;
}

// Stores a script's text (NULL 4, more than `limit` units 9) in a field of the
// element, then runs `after(T&)` (a repaint, say). The class is checked before
// the text.
template <class T, class After>
int set_text_field(HWND window, int id, const wchar_t* text, std::wstring T::*field, After&& after,
                   std::size_t limit = kElementTextLimit) {
  T* element = find_element_as<T>(window, id);
  if (element == nullptr) return 0;
  std::wstring copy;
  if (!read_text_arg(text, limit, copy)) return 0;
  element->*field = std::move(copy);
  after(*element);
  return 1;
}

// The last steps of a creator: a new T(args...) appended to the parent and
// registered through add_element (bounds 7, registration 9).
template <class T, class... Args>
int add_new_element(Window& window, Element& parent, int x, int y, int w, int h, Args&&... args) {
  return add_element(&window, parent.add_child<T>(std::forward<Args>(args)...), x, y, w, h);
}

// The common creator: the window, a required text (NULL 4, more than the
// element limit 9), then the parent; the element is a T made from the text
// and `args`.
template <class T, class... Args>
int create_with_text(HWND window, int parent_id, const wchar_t* text, int x, int y, int w, int h, Args&&... args) {
  Window* target = find_window(window);
  if (target == nullptr) return 0;
  std::wstring copy;
  if (!read_text_arg(text, kElementTextLimit, copy)) return 0;
  Element* parent = resolve_parent(*target, parent_id);
  if (parent == nullptr) return 0;
  return add_new_element<T>(*target, *parent, x, y, w, h, std::move(copy), std::forward<Args>(args)...);
}

// Repaints of a changed element: its rectangle only, or a new layout pass
// (pending, done before the next frame) and the whole window.
inline void repaint_rect(Element& element) { element.invalidate_self(); }
inline void request_repaint(Element& element) {
  if (element.window != nullptr) element.window->request_repaint();
}

}  // namespace mui
