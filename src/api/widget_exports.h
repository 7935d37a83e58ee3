#pragma once
// Helpers the data-widget families share on top of the typed element access:
// the creator's common tail and failing with a code.
#include <windows.h>

#include <utility>

#include "src/api/element_access.h"

namespace mui {

// Resolves the parent (codes 2, 5), makes a T as its child from `args` and
// adds it with the requested bounds (7, 9); the new id or 0.
template <class T, class... Args>
int add_widget(Window& window, int parent_id, int x, int y, int w, int h, Args&&... args) {
  const ElementPlace place = find_place(window, parent_id);
  return place ? place.add<T>(x, y, w, h, std::forward<Args>(args)...) : 0;
}

// Sets the code and gives the export's failure value.
template <class Result>
Result fail_with(LastErrorCode code, Result failure) {
  set_last_error(code);
  return failure;
}

}  // namespace mui
