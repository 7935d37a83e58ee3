#pragma once
// Helpers the widget families share on top of the export frame: the creator's
// common tail, failing with a code, and repainting an element's rectangle.
#include <windows.h>

#include <utility>

#include "src/api/frame.h"

namespace mui {

// Resolves the parent (codes 2, 5), makes a T as its child from `args` and
// adds it with the requested bounds (7, 9); the new id or 0.
template <class T, class... Args>
int add_widget(Window& window, int parent_id, int x, int y, int w, int h, Args&&... args) {
  Element* parent = resolve_parent(window, parent_id);
  if (parent == nullptr) return 0;
  T* element = parent->add_child<T>(std::forward<Args>(args)...);
  return add_element(&window, element, x, y, w, h);
}

// Sets the code and gives the export's failure value.
template <class Result>
Result fail_with(LastErrorCode code, Result failure) {
  set_last_error(code);
  return failure;
}

// Repaints the element's laid-out rectangle.
inline void repaint_rect(Element& element) {
  if (element.window != nullptr) element.window->invalidate_rect(element.bounds);
}

}  // namespace mui
