/*
 * Finishes or undoes the attachment of a new element. Bounds are checked first, then stored, then
 * the element is registered; each failure after the null check goes through detach_element, so the
 * caller must not use its pointer after a 0 result.
 */
#include "src/core/window/element_attach.h"

#include <new>
#include <vector>

#include "src/core/base/frame_rules.h"
#include "src/core/base/last_error.h"

namespace mui {

bool validate_bounds(int x, int y, int w, int h) {
  if (bounds_in_range(x, y, w, h)) return true;
  set_last_error(LastErrorCode::OutOfRange);
  return false;
}

int add_element(Window* window, Element* element, int x, int y, int w, int h) {
  if (window == nullptr || element == nullptr) {
    set_last_error(LastErrorCode::InvalidArgument);
    return 0;
  }
  if (!validate_bounds(x, y, w, h)) {
    detach_element(window, element);
    return 0;
  }
  element->requested = Rect{x, y, w, h};
  int id = 0;
  try {
    id = window->register_element(element);
  } catch (const std::bad_alloc&) {
    detach_element(window, element);
    // Set after the detach, so this code is the last one recorded.
    set_last_error(LastErrorCode::OutOfMemory);
    return 0;
  } catch (...) {
    detach_element(window, element);
    set_last_error(LastErrorCode::Failed);
    return 0;
  }
  if (id == 0) {
    detach_element(window, element);
    set_last_error(LastErrorCode::OutOfMemory);
    return 0;
  }
  window->request_repaint();
  return id;
}

void detach_element(Window* window, Element* element) {
  if (element == nullptr) return;
  std::vector<Element*> pending{element};
  while (!pending.empty()) {
    Element* current = pending.back();
    pending.pop_back();
    if (window != nullptr && current->id != 0) {
      // The entry is erased only if it still points to this element; an id mapped to another one
      // stays.
      const auto mapped = window->id_map.find(current->id);
      if (mapped != window->id_map.end() && mapped->second == current) window->id_map.erase(mapped);
    }
    current->id = 0;
    current->window = nullptr;
    for (const auto& child : current->children) pending.push_back(child.get());
  }
  // The walk above must be finished by now: parents own their children, so releasing the root
  // destroys the subtree and its pointers dangle.
  if (element->parent != nullptr) element->parent->release_child(element);  // destroys it
}

}  // namespace mui
