/*
 * Computes new positions and sizes for a selection of rectangles, and the snapped position of a
 * rectangle being dragged. Align and group start from the selection's bounding box, while
 * distribution is a second pass that overwrites one coordinate of the align result. Results for a
 * selection keep the input order, so entry i belongs to input i. The two snap functions treat the
 * axes independently and compare the dragged rectangle with the others passed in. A small check of
 * variable names sits beside them; nothing here keeps state between calls.
 */
#include "designer/document/geometry/editing_geometry.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <numeric>

#include "designer/document/validation/value_checks.h"

namespace kiv::designer {
namespace {

// Example: 2147483647 + 16 comes back as 2147483647 instead of wrapping to a negative coordinate.
int32_t saturate(int64_t v) {
  constexpr int64_t lo = std::numeric_limits<int32_t>::min();
  constexpr int64_t hi = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(v, lo, hi));
}

// 64 bits wide because a far edge can exceed 32 bits: x 2147483640 with w 100 ends at 2147483740.
struct Bounds {
  int64_t left, top, right, bottom;
};

// The list must not be empty, as the first rectangle seeds the bounds; both callers return early
// before that case.
Bounds boundsOf(const std::vector<NodeRect>& rects) {
  Bounds b{rects[0].x, rects[0].y, int64_t{rects[0].x} + rects[0].w, int64_t{rects[0].y} + rects[0].h};
  for (const NodeRect& r : rects) {
    b.left = std::min<int64_t>(b.left, r.x);
    b.top = std::min<int64_t>(b.top, r.y);
    b.right = std::max(b.right, int64_t{r.x} + r.w);
    b.bottom = std::max(b.bottom, int64_t{r.y} + r.h);
  }
  return b;
}

// Spreads the rectangles evenly along one axis; pos/len pick the axis.
void distribute(const std::vector<NodeRect>& rects, std::vector<NodePos>& out,
                int32_t NodeRect::*pos, int32_t NodeRect::*len, int32_t NodePos::*outPos) {
  const std::size_t count = rects.size();
  // With fewer than three there is nothing between the outer two to spread. This also keeps the
  // divisor count - 1 above zero.
  if (count < 3) return;
  // Indices are sorted rather than rectangles, so that out keeps its input order. The stable sort
  // leaves rectangles with equal positions in that order too.
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return rects[a].*pos < rects[b].*pos; });
  const NodeRect& first = rects[order.front()];
  const NodeRect& last = rects[order.back()];
  const int64_t start = first.*pos;
  // The far edge of the rectangle that starts last, which need not be the farthest edge of all.
  const int64_t end = int64_t{last.*pos} + last.*len;
  int64_t total = 0;
  for (const NodeRect& r : rects) total += r.*len;
  // Example: positions 0, 50, 200 with lengths 20, 30, 40 give (240 - 90 - 0) / 2 = 75, hence new
  // positions 0, 95, 200. The gap is negative when the lengths exceed the span; the rectangles
  // then overlap evenly.
  const int64_t gap = (end - total - start) / static_cast<int64_t>(count - 1);
  int64_t cursor = start;
  for (std::size_t index : order) {
    out[index].*outPos = saturate(cursor);
    cursor += int64_t{rects[index].*len} + gap;
  }
  // The outer two keep their places. The division drops a remainder, so the cursor can miss the
  // last one by a few pixels: 100 pixels over three gaps give 33 each and leave it 1 short.
  out[order.front()].*outPos = saturate(start);
  out[order.back()].*outPos = saturate(end - last.*len);
}

// Best snap of one axis: the moving lines against each rectangle's lines.
struct AxisSnap {
  // Starts one past the radius, so a distance of exactly kSnapRadius is still taken and an
  // untouched value tells the caller that nothing was near.
  int64_t best = kSnapRadius + 1;
  int64_t snapped = 0;
  int64_t guide = 0;
};

void snapAxis(AxisSnap& axis, int64_t origin, const int64_t (&lines)[3], const int64_t (&candidates)[3]) {
  for (int64_t line : lines) {
    for (int64_t candidate : candidates) {
      const int64_t distance = candidate > line ? candidate - line : line - candidate;
      // Strictly smaller, so on a tie the first pair found wins: near edge before centre before
      // far edge, and earlier rectangles before later ones.
      if (distance < axis.best) {
        axis.best = distance;
        axis.guide = candidate;
        // The whole rectangle shifts by the distance of the matching line: origin 103, far edge
        // 153 and candidate 150 give 100.
        axis.snapped = origin + (candidate - line);
      }
    }
  }
}

}  // namespace

std::vector<NodePos> computeAlign(const std::vector<NodeRect>& rects, int mode) {
  std::vector<NodePos> out;
  out.reserve(rects.size());
  // Starting from the current positions leaves the other axis untouched and makes a single
  // rectangle or an unknown mode return unchanged.
  for (const NodeRect& r : rects) out.push_back({r.uid, r.x, r.y});
  if (rects.size() < 2 || mode < 0 || mode > 7) return out;
  const Bounds b = boundsOf(rects);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const NodeRect& r = rects[i];
    switch (mode) {
      case 0: out[i].x = saturate(b.left); break;
      // Both halves are cut to whole pixels: bounds 0 to 100 and width 31 give 50 - 15 = 35.
      case 1: out[i].x = saturate((b.left + b.right) / 2 - r.w / 2); break;
      case 2: out[i].x = saturate(b.right - r.w); break;
      case 3: out[i].y = saturate(b.top); break;
      case 4: out[i].y = saturate((b.top + b.bottom) / 2 - r.h / 2); break;
      case 5: out[i].y = saturate(b.bottom - r.h); break;
      default: break;
    }
  }
  // These modes need all rectangles in sorted order, so they run after the per-rectangle switch,
  // which skips them.
  if (mode == 6) distribute(rects, out, &NodeRect::x, &NodeRect::w, &NodePos::x);
  if (mode == 7) distribute(rects, out, &NodeRect::y, &NodeRect::h, &NodePos::y);
  return out;
}

// Sizes only grow to the largest. The two maxima are independent, so mode 2 turns 100 x 20 and 40
// x 60 both into 100 x 60.
std::vector<NodeSize> computeMatchSize(const std::vector<NodeRect>& rects, int mode) {
  std::vector<NodeSize> out;
  out.reserve(rects.size());
  for (const NodeRect& r : rects) out.push_back({r.uid, r.w, r.h});
  if (rects.size() < 2) return out;
  int32_t maxW = 0;
  int32_t maxH = 0;
  for (const NodeRect& r : rects) {
    maxW = std::max(maxW, r.w);
    maxH = std::max(maxH, r.h);
  }
  for (NodeSize& s : out) {
    if (mode == 0 || mode == 2) s.w = maxW;
    if (mode == 1 || mode == 2) s.h = maxH;
  }
  return out;
}

GroupLayout computeGroupLayout(const std::vector<NodeRect>& rects) {
  GroupLayout group;
  if (rects.empty()) return group;
  const Bounds b = boundsOf(rects);
  // The margin is cut at the parent's origin: a left edge of 3 gives 0, not -5.
  const int64_t gx = std::max<int64_t>(b.left - 8, 0);
  const int64_t gy = std::max<int64_t>(b.top - 8, 0);
  group.x = saturate(gx);
  group.y = saturate(gy);
  // Both 8-pixel margins are added even if the origin was cut, in which case the far margin is
  // wider.
  group.w = saturate(b.right - b.left + 16);
  group.h = saturate(b.bottom - b.top + 16);
  group.members.reserve(rects.size());
  // Relative to the cut origin, so members keep their place on screen: 50 in a group at 42 becomes
  // 8, and 42 + 8 = 50.
  for (const NodeRect& r : rects) group.members.push_back({r.uid, saturate(r.x - gx), saturate(r.y - gy)});
  return group;
}

SnapGuides snapMoveRect(int32_t x, int32_t y, int32_t w, int32_t h, const std::vector<Rect>& others) {
  SnapGuides result{x, y, {}, {}};
  if (others.empty()) return result;
  const int64_t vLines[3] = {x, int64_t{x} + w / 2, int64_t{x} + w};
  const int64_t hLines[3] = {y, int64_t{y} + h / 2, int64_t{y} + h};
  AxisSnap vertical;
  AxisSnap horizontal;
  // The best match is carried across all rectangles, so the x and y guides may come from different
  // ones.
  for (const Rect& r : others) {
    const int64_t vCandidates[3] = {r.x, int64_t{r.x} + r.w / 2, int64_t{r.x} + r.w};
    const int64_t hCandidates[3] = {r.y, int64_t{r.y} + r.h / 2, int64_t{r.y} + r.h};
    snapAxis(vertical, x, vLines, vCandidates);
    snapAxis(horizontal, y, hLines, hCandidates);
  }
  if (vertical.best <= kSnapRadius) {
    result.x = saturate(vertical.snapped);
    result.verticalGuides.push_back(saturate(vertical.guide));
  }
  if (horizontal.best <= kSnapRadius) {
    result.y = saturate(horizontal.snapped);
    result.horizontalGuides.push_back(saturate(horizontal.guide));
  }
  return result;
}

SpacingSnap snapEqualSpacing(int32_t x, int32_t y, int32_t w, int32_t h, const std::vector<Rect>& others) {
  SpacingSnap result;
  const int64_t right = int64_t{x} + w;
  const int64_t bottom = int64_t{y} + h;

  const Rect* left = nullptr;
  const Rect* rightN = nullptr;
  const Rect* upper = nullptr;
  const Rect* lower = nullptr;
  for (const Rect& r : others) {
    const int64_t rRight = int64_t{r.x} + r.w;
    const int64_t rBottom = int64_t{r.y} + r.h;
    // A side neighbour must share some height with the moving rectangle; merely touching rows do
    // not count. Of those fully to one side, the one with the nearest edge is kept.
    if (r.y < bottom && y < rBottom) {
      if (rRight <= x && (!left || rRight > int64_t{left->x} + left->w)) left = &r;
      if (r.x >= right && (!rightN || r.x < rightN->x)) rightN = &r;
    }
    if (r.x < right && x < rRight) {
      if (rBottom <= y && (!upper || rBottom > int64_t{upper->y} + upper->h)) upper = &r;
      if (r.y >= bottom && (!lower || r.y < lower->y)) lower = &r;
    }
  }
  if (left && rightN) {
    const int64_t leftEdge = int64_t{left->x} + left->w;
    const int64_t space = int64_t{rightN->x} - leftEdge;
    // Without room for the rectangle there is no equal gap, and a negative one is never reported.
    if (space >= w) {
      // Example: edges 100 and 200 with w 41 give gap 29 and position 129; the odd pixel goes to
      // the right. Any x from 123 to 135 snaps there.
      const int64_t gap = (space - w) / 2;
      const int64_t centred = leftEdge + gap;
      if (std::llabs(x - centred) <= kSnapRadius) {
        result.foundX = true;
        result.x = saturate(centred);
        result.gapX = saturate(gap);
        result.leftEdge = saturate(leftEdge);
        result.rightEdge = rightN->x;
      }
    }
  }
  if (upper && lower) {
    const int64_t topEdge = int64_t{upper->y} + upper->h;
    const int64_t space = int64_t{lower->y} - topEdge;
    if (space >= h) {
      const int64_t gap = (space - h) / 2;
      const int64_t centred = topEdge + gap;
      if (std::llabs(y - centred) <= kSnapRadius) {
        result.foundY = true;
        result.y = saturate(centred);
        result.gapY = saturate(gap);
        result.topEdge = saturate(topEdge);
        result.bottomEdge = lower->y;
      }
    }
  }
  return result;
}

// An empty name is acceptable. The form is checked before uniqueness, so a malformed name gives 1
// even if another node has it. The list must leave out the node's own name, or it would count as
// taken.
int checkVariableName(const std::string& name, const std::vector<std::string>& otherNames) {
  if (name.empty()) return 0;
  if (!isValidIdentifier(name, false)) return 1;
  for (const std::string& other : otherNames)
    if (other == name) return 2;
  return 0;
}

bool rectOutsideBounds(int32_t x, int32_t y, int32_t w, int32_t h, int32_t containerW, int32_t containerH) {
  if (containerW <= 0 || containerH <= 0) return false;
  // Touching the far edge is still inside: in a width of 100, x 60 with w 40 fits and x 61 does
  // not.
  const bool inside = x >= 0 && y >= 0 && int64_t{x} + w <= containerW && int64_t{y} + h <= containerH;
  return !inside;
}

}  // namespace kiv::designer
