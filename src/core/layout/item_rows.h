#pragma once
// The rows of a drop-down list of items (menus and context menus): the list's
// inner height, inside a padding, shared evenly among the items, and the item
// under a point. Physical pixels.
#include "src/core/element/rect.h"

namespace mui {

// Row `index` of `count` rows in `list` inside `padding`; an empty rectangle
// for an index outside 0..count-1 or a list without inner height.
Rect item_row_rect(const Rect& list, int index, int count, int padding);

// The row under (x, y), or -1: outside the list's width, above or below its
// inner height, or no rows.
int item_row_at(const Rect& list, int x, int y, int count, int padding);

}  // namespace mui
