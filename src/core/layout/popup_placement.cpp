/*
 * Computes where a popup rectangle goes around an anchor, and offers two rectangle helpers. The
 * placement shrinks the bounds by the margin, cuts the wanted size to what remains, then settles x
 * and y separately, in 64 bits until the final saturation. The avoiding variant starts from that
 * result and moves it to the other side of the anchor only when it hits the rectangle to avoid. No
 * state is kept between calls.
 */
#include "src/core/layout/popup_placement.h"

#include <algorithm>
#include <cstdint>

#include "src/core/layout/units.h"

namespace mui {

namespace {

int64_t right_of(const Rect& r) { return int64_t{r.x} + r.w; }
int64_t bottom_of(const Rect& r) { return int64_t{r.y} + r.h; }

}  // namespace

PopupPlacement place_popup(const Rect& anchor, int width, int height, const Rect& bounds, int gap, int margin,
                           int align) {
  // Everything is computed in 64 bits: anchors and bounds near the int limits
  // must not wrap, and the results are saturated back at the end.
  const int64_t m = std::max(margin, 0);
  const int64_t g = std::max(gap, 0);
  const int64_t left = int64_t{bounds.x} + m;
  int64_t right = right_of(bounds) - m;
  // Margins wider than the bounds collapse the area onto its left or top edge instead of turning
  // it inside out; the available size below is then raised to 1.
  if (right < left) right = left;
  const int64_t top = int64_t{bounds.y} + m;
  int64_t bottom = bottom_of(bounds) - m;
  if (bottom < top) bottom = top;

  const int64_t avail_w = std::max<int64_t>(right - left, 1);
  const int64_t avail_h = std::max<int64_t>(bottom - top, 1);
  PopupPlacement p;
  int64_t w = std::max(width, 1);
  int64_t h = std::max(height, 1);
  if (w > avail_w) {
    w = avail_w;
    p.width_limited = true;
  }
  if (h > avail_h) {
    h = avail_h;
    p.height_limited = true;
  }

  int64_t x = anchor.x;
  // An anchor at x 100, 40 wide, with a popup 100 wide gives 100 + (40 - 100) / 2 = 70.
  if (align == PopupAlignCenter) x = int64_t{anchor.x} + (int64_t{anchor.w} - w) / 2;
  // The left limit is applied last, so it wins when the area has collapsed.
  x = std::max(std::min(x, right - w), left);

  int64_t y = bottom_of(anchor) + g;
  // With bottom 600, an anchor from 530 to 560, gap 4 and height 200, y is 564 and below is 36;
  // above is 526 for top 0, so the popup flips to y 326.
  const int64_t below = bottom - y;
  if (below < h) {
    const int64_t above = int64_t{anchor.y} - g - top;
    if (above >= h) {
      y = int64_t{anchor.y} - g - h;
      p.above = true;
    } else {
      p.height_limited = true;
      // A tie stays below. Either room can be negative for an anchor outside the bounds, hence the
      // minimum height of 1.
      if (above > below) {
        h = std::max<int64_t>(above, 1);
        y = int64_t{anchor.y} - g - h;
        p.above = true;
      } else {
        h = std::max<int64_t>(below, 1);
      }
    }
  }
  y = std::max(std::min(y, bottom - h), top);

  p.x = saturate_int(x);
  p.y = saturate_int(y);
  p.width = saturate_int(w);
  p.height = saturate_int(h);
  return p;
}

PopupPlacement place_popup_avoiding(const Rect& anchor, int width, int height, const Rect& bounds, int gap,
                                    int margin, int align, const Rect& avoid) {
  (void)align;  // always centred on the anchor
  PopupPlacement p = place_popup(anchor, width, height, bounds, gap, margin, PopupAlignCenter);
  const Rect placed{p.x, p.y, p.width, p.height};
  if (!rects_intersect(placed, avoid)) return p;
  const int64_t m = std::max(margin, 0);
  const int64_t g = std::max(gap, 0);
  const int64_t top = int64_t{bounds.y} + m;
  int64_t bottom = bottom_of(bounds) - m;
  if (bottom < top) bottom = top;
  if (p.above) {
    const int64_t y = bottom_of(anchor) + g;
    const Rect other{p.x, saturate_int(y), p.width, p.height};
    // The other side must take the height already settled, without a further cut; otherwise the
    // overlapping first placement is returned.
    if (y + p.height <= bottom && !rects_intersect(other, avoid)) {
      p.y = other.y;
      p.above = false;
    }
  } else {
    const int64_t y = int64_t{anchor.y} - p.height - g;
    const Rect other{p.x, saturate_int(y), p.width, p.height};
    if (y >= top && !rects_intersect(other, avoid)) {
      p.y = other.y;
      p.above = true;
    }
  }
  return p;
}

bool rects_intersect(const Rect& a, const Rect& b) {
  // The strict comparisons below mean that rectangles which merely share an edge do not intersect.
  if (a.w <= 0 || a.h <= 0 || b.w <= 0 || b.h <= 0) return false;
  return a.x < right_of(b) && b.x < right_of(a) && a.y < bottom_of(b) && b.y < bottom_of(a);
}

Rect union_rect(const Rect& a, const Rect& b) {
  const int64_t x = std::min(a.x, b.x);
  const int64_t y = std::min(a.y, b.y);
  const int64_t r = std::max(right_of(a), right_of(b));
  const int64_t btm = std::max(bottom_of(a), bottom_of(b));
  // x and y are minima of 32-bit values, so the casts lose nothing; the width and height can
  // exceed the range and are saturated. An empty input rectangle still stretches the union to its
  // position.
  return Rect{static_cast<int32_t>(x), static_cast<int32_t>(y), saturate_int(std::max<int64_t>(r - x, 0)),
              saturate_int(std::max<int64_t>(btm - y, 0))};
}

}  // namespace mui
