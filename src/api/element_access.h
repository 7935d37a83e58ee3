#pragma once
// Typed access for the widget families' exports. Each helper looks an element
// of one class up through the frame (codes 1 and 3 for the window, 2 for the
// id, 5 for the class) and then reads, changes, copies out or creates in one
// line, so that an export states only what is its own.
#include <windows.h>

#include <array>
#include <cstddef>
#include <string>
#include <type_traits>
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

// Where a new element goes: its window and its resolved parent.
struct ElementPlace {
  Window* window = nullptr;
  Element* parent = nullptr;

  explicit operator bool() const { return parent != nullptr; }
  // The last steps of a creator: a new T(args...) appended to the parent and
  // registered through add_element (bounds 7, registration 9).
  template <class T, class... Args>
  int add(int x, int y, int w, int h, Args&&... args) const {
    return add_element(window, parent->add_child<T>(std::forward<Args>(args)...), x, y, w, h);
  }
};

// resolve_parent in a window already found (codes 2 and 5).
inline ElementPlace find_place(Window& window, int parent_id) {
  return ElementPlace{&window, resolve_parent(window, parent_id)};
}

// find_window, then resolve_parent (codes 1, 3, 2 and 5).
inline ElementPlace find_place(HWND window, int parent_id) {
  Window* target = find_window(window);
  return target != nullptr ? find_place(*target, parent_id) : ElementPlace{};
}

// The common creator: the window, then required texts in order (NULL 4, more
// than the element limit 9), then the parent; the element is a T made from
// the texts followed by `args`.
template <class T, std::size_t N, class... Args>
int create_with_texts(HWND window, int parent_id, const wchar_t* const (&texts)[N], int x, int y, int w, int h,
                      Args&&... args) {
  Window* target = find_window(window);
  if (target == nullptr) return 0;
  std::array<std::wstring, N> copies;
  for (std::size_t i = 0; i < N; ++i) {
    if (!read_text_arg(texts[i], kElementTextLimit, copies[i])) return 0;
  }
  const ElementPlace place = find_place(*target, parent_id);
  if (!place) return 0;
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return place.add<T>(x, y, w, h, std::move(copies[I])..., std::forward<Args>(args)...);
  }(std::make_index_sequence<N>{});
}

// A text that is not length-checked; NULL is the empty text.
inline std::wstring unchecked_text(const wchar_t* text) { return text != nullptr ? std::wstring(text) : std::wstring(); }

// A flag of the element as 1 or 0; 0 also on failure.
// T is always named: a flag of a base class must not widen the class check.
template <class T>
int get_flag(HWND window, int id, bool std::type_identity_t<T>::*flag) {
  T* element = find_element_as<T>(window, id);
  return element != nullptr && element->*flag ? 1 : 0;
}

// Sets a flag of the element to (value != 0) and repaints its rectangle.
template <class T>
int set_flag(HWND window, int id, bool std::type_identity_t<T>::*flag, int value) {
  T* element = find_element_as<T>(window, id);
  if (element == nullptr) return 0;
  element->*flag = value != 0;
  element->invalidate_self();
  return 1;
}

// Repaints of a changed element: its rectangle only, or a new layout pass
// (pending, done before the next frame) and the whole window.
inline void repaint_rect(Element& element) { element.invalidate_self(); }
inline void request_repaint(Element& element) {
  if (element.window != nullptr) element.window->request_repaint();
}

}  // namespace mui
