#pragma once
// What the export families of the text editors share: finding an editor of a
// given class behind the frame's lookups, the failure shorthand, texts of any
// length, and the checks and registration every editor creator makes.
#include <windows.h>

#include <cstddef>
#include <limits>
#include <string>
#include <utility>

#include "src/api/frame.h"
#include "src/widgets/text_edit_base.h"

namespace kiv::api {

// Records the code and answers the export's failure value.
template <class Result>
Result fail(mui::LastErrorCode code, Result failure) {
  mui::set_last_error(code);
  return failure;
}

// Records success and answers the value.
template <class Result>
Result succeed(Result value) {
  mui::set_last_error(mui::LastErrorCode::Success);
  return value;
}

// Looks the element up as a T (codes 1, 2, 3 or 5) and runs `body` on it.
template <class T, class Result, class Body>
Result on_element(HWND window, int id, Result failure, Body&& body) {
  T* element = mui::find_element_as<T>(window, id);
  if (element == nullptr) return failure;
  return body(*element);
}

// Any text editor.
template <class Result, class Body>
Result on_editor(HWND window, int id, Result failure, Body&& body) {
  return on_element<mui::TextEditBase>(window, id, failure, std::forward<Body>(body));
}

// A script's text without a length limit of its own; NULL is the empty text.
inline std::wstring any_text(const wchar_t* text) { return text != nullptr ? std::wstring(text) : std::wstring(); }

// The checks of every editor creator, in order: the window, the placeholder
// (NULL 4, over 32,768 units 9), the text (NULL 4, over 16,777,216 units 9),
// the parent; then `make(parent, placeholder, text)` appends the new element
// and the frame registers it with its bounds. The id, or 0.
template <class Make>
int create_editor(HWND window, int parent_id, const wchar_t* placeholder, const wchar_t* text, int x, int y, int w,
                  int h, Make&& make) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  std::wstring placeholder_copy;
  std::wstring text_copy;
  if (!mui::read_text_arg(placeholder, mui::kPlaceholderLimit, placeholder_copy) ||
      !mui::read_text_arg(text, mui::kEditorTextLimit, text_copy)) {
    return 0;
  }
  mui::Element* parent = mui::resolve_parent(*target, parent_id);
  if (parent == nullptr) return 0;
  mui::Element* element = make(*parent, placeholder_copy, text_copy);
  return mui::add_element(target, element, x, y, w, h);
}

}  // namespace kiv::api
