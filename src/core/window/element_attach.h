#pragma once
// Attaching an element that a creator has made to its window, and taking it
// off again when the creator fails: the common last step of every element
// creator, whether an export or a widget that makes its own parts (the
// context menu's popup).
#include "src/core/element/element.h"
#include "src/core/window/window.h"

namespace mui {

// -1,000,000 <= x, y <= 1,000,000 and 0 <= w, h <= 1,000,000; code 7 when not
// (nothing set when they are).
bool validate_bounds(int x, int y, int w, int h);

// The last step of every creator. The element is already a child of its parent
// (Element::add_child). Stores the requested bounds and registers the element;
// returns its id, or 0 after removing and destroying it (code 4 no window or
// element, 7 bounds, 9 registration refused or out of memory, 10 other).
int add_element(Window* window, Element* element, int x, int y, int w, int h);

// Removes the element and its subtree from the window's id map (ids cleared to
// 0, owner cleared) and erases it from its parent's child list, which destroys
// it at once. For creators that fail after appending their element.
void detach_element(Window* window, Element* element);

}  // namespace mui
