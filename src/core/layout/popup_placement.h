#pragma once

#include "src/core/element/rect.h"

namespace mui {

// Where a popup goes next to its anchor, physical pixels.
struct PopupPlacement {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool above = false;           // placed above the anchor
  bool width_limited = false;   // the desired width did not fit
  bool height_limited = false;  // the desired height did not fit
};

enum PopupAlign : int { PopupAlignStart = 0, PopupAlignCenter = 1 };

// Places a popup of the desired size below the anchor, `gap` pixels away,
// inside `bounds` less `margin` on every side. It flips above when there is
// no room below but room above; when neither side has room it takes the side
// with more room and is cut to it. Horizontally it starts at the anchor's left
// edge (or centres on the anchor) and is kept inside the bounds.
PopupPlacement place_popup(const Rect& anchor, int width, int height, const Rect& bounds, int gap, int margin,
                           int align);

// As place_popup, centred; when the result overlaps `avoid` the other side of
// the anchor is tried and taken if it fits and stays clear of `avoid`.
PopupPlacement place_popup_avoiding(const Rect& anchor, int width, int height, const Rect& bounds, int gap,
                                    int margin, int align, const Rect& avoid);

// Both rectangles have positive size and overlap.
bool rects_intersect(const Rect& a, const Rect& b);
// Smallest rectangle holding both (sizes never negative).
Rect union_rect(const Rect& a, const Rect& b);

}  // namespace mui
