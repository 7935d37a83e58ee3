#pragma once
// What every export shares at its boundary: the window and element lookups
// with their last-error codes, the common path of every element creator, texts
// coming in (bounded scans, copies) and going out (copy_out_string), and the
// closure that holds a script callback.
#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "src/core/base/frame_rules.h"
#include "src/core/base/last_error.h"
#include "src/core/base/text_limits.h"
#include "src/core/element/element.h"
#include "src/core/window/element_attach.h"
#include "src/core/window/window.h"

namespace mui {

// The window registered for the handle. Off the UI thread: the misuse report,
// code 3 and null. Not registered (NULL included): code 1. Found: code 0.
Window* find_window(HWND handle);

// find_window, then the element with the id (code 2 when missing).
Element* find_element(HWND handle, int id);

// find_window and find_element, then a run-time type check: code 5 and null
// when the element is not a T.
template <class T>
T* find_element_as(HWND handle, int id) {
  Element* element = find_element(handle, id);
  if (element == nullptr) return nullptr;
  T* typed = dynamic_cast<T*>(element);
  if (typed == nullptr) set_last_error(LastErrorCode::WrongType);
  return typed;
}

// Id 0: the root. Else the registered element (code 2) when it accepts
// children (code 5).
Element* resolve_parent(Window& window, int parent_id);

// Copies a text out to a script's buffer (capacity in UTF-16 units) and
// returns its full length. (NULL, 0) asks for the length; a bad buffer and
// capacity pair gives code 4 and 0; a cut copy is NUL-terminated and gives
// code 6.
int copy_out_string(std::wstring_view text, wchar_t* buffer, int capacity);

// Copies a script's text. NULL: code 4 when `required`, else the empty text.
// A text longer than `limit` units (read at most one unit past it): code 9.
// Answers false with the code set; `out` is then unchanged.
bool read_text_arg(const wchar_t* text, std::size_t limit, std::wstring& out, bool required = true);

// A script callback bound to a window: calling the closure calls the script's
// stdcall pointer with the window handle first, then the event's values.
template <class Result, class... Args>
class ScriptCallback {
 public:
  using Pointer = Result(__stdcall*)(HWND, Args...);
  ScriptCallback(Pointer pointer, HWND window) : pointer_(pointer), window_(window) {}
  Result operator()(Args... args) const { return pointer_(window_, args...); }

 private:
  Pointer pointer_;
  HWND window_;
};

}  // namespace mui
