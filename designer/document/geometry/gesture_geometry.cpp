/*
 * Translates pointer positions into handle hits, cursor codes, resized rectangles, pan limits and
 * grid positions. The handle index links the parts: handleCentres sets the order, handleAt returns
 * an index, and handleCursor and resizeByHandle interpret it, so a change of order must reach all
 * of them. Window handles have a shorter numbering of their own. Nothing is stored between calls;
 * a resize is worked out from the starting rectangle, not from the previous step.
 */
#include "designer/document/geometry/gesture_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kiv::designer {
namespace {

// Applied to each axis, so the hit area is a square that includes its border.
bool near(int64_t a, int64_t b) { return std::llabs(a - b) <= kHandleHitRadius; }

}  // namespace

std::array<HandleCentre, 8> handleCentres(const Rect& r) {
  const int64_t x = r.x, y = r.y, right = x + r.w, bottom = y + r.h;
  const int64_t cx = x + r.w / 2, cy = y + r.h / 2;
  // Row by row from the top left, without the middle: 0 to 2 on top, 3 left, 4 right, 5 to 7 at
  // the bottom.
  return {HandleCentre{x, y},     HandleCentre{cx, y},     HandleCentre{right, y},  HandleCentre{x, cy},
          HandleCentre{right, cy}, HandleCentre{x, bottom}, HandleCentre{cx, bottom}, HandleCentre{right, bottom}};
}

int handleAt(const Rect& r, int32_t px, int32_t py) {
  const std::array<HandleCentre, 8> centres = handleCentres(r);
  for (int i = 0; i < 8; ++i) {
    // On a small rectangle the hit areas overlap, and the lowest index wins.
    if (near(px, centres[i].x) && near(py, centres[i].y)) return i;
  }
  return -1;
}

// Only the right and bottom sides have handles: 0 the corner, 1 the right middle, 2 the bottom
// middle. The corner is tested first and so wins an overlap.
int windowHandleAt(const Rect& r, int32_t px, int32_t py) {
  const int64_t right = int64_t{r.x} + r.w, bottom = int64_t{r.y} + r.h;
  if (near(px, right) && near(py, bottom)) return 0;
  if (near(px, right) && near(py, int64_t{r.y} + r.h / 2)) return 1;
  if (near(px, int64_t{r.x} + r.w / 2) && near(py, bottom)) return 2;
  return -1;
}

int shownCaptionButtons(int buttonCount, int32_t width, int64_t buttonWidth) {
  // Also guards the division, since a small scale can cut the button width to 0.
  if (buttonCount <= 0 || width <= 0 || buttonWidth <= 0) return 0;
  return static_cast<int>(std::min<int64_t>(buttonCount, width / buttonWidth));
}

bool inTitleStrip(const Rect& r, float scale, int buttonCount, int32_t px, int32_t py) {
  const int64_t height = static_cast<int64_t>(kTitleBarHeight * scale);
  const int64_t buttonWidth = static_cast<int64_t>(kTitleButtonWidth * scale);
  const int64_t buttons = shownCaptionButtons(buttonCount, r.w, buttonWidth) * buttonWidth;
  // The far edges are exclusive and the buttons are left out: x 10, width 200 and two buttons of
  // 40 end the strip at 130, so 129 hits and 130 does not.
  return r.y <= py && py < r.y + height && r.x <= px && px < int64_t{r.x} + r.w - buttons;
}

void clampPan(int32_t& x, int32_t& y, int32_t w, int32_t h, const PanArea& area, int32_t stripHeight,
              int32_t captionWidth) {
  const auto clamp = [](int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); };
  const int64_t side = area.sideInset, top = area.topInset;
  const int64_t right = std::max<int64_t>(side, int64_t{area.width} - side);
  // A design that fits stays between the insets; a larger one must cover them, so the limits swap.
  // With side 20, right 780 and w 1000, x ranges from -220 to 20.
  int64_t nx = w <= right - side ? clamp(x, side, right - w) : clamp(x, right - w, side);
  const int64_t bottom = std::max<int64_t>(top, int64_t{area.height} - side);
  int64_t ny = h <= bottom - top ? clamp(y, top, bottom - h) : clamp(y, bottom - h, top);

  // The title strip: beyond the area's edges no press reaches it, and it is
  // what pans the design back.
  nx = std::min<int64_t>(nx, int64_t{area.width} - kPanGripWidth);
  // Keeps kPanGripWidth pixels of the strip, left of the caption buttons, within the area. Applied
  // last, it wins over the limit at the right edge.
  nx = std::max<int64_t>(nx, int64_t{kPanGripWidth} + captionWidth - w);
  ny = std::min<int64_t>(ny, int64_t{area.height} - stripHeight);
  // Wins over the bottom limit, so the strip does not go above the area even when the area is
  // lower than the strip.
  ny = std::max<int64_t>(ny, 0);
  x = static_cast<int32_t>(nx);
  y = static_cast<int32_t>(ny);
}

int handleCursor(int handle) {
  // Opposite handles share a code, as 0 and 7 do; 0 means no handle.
  static constexpr int kCursors[8] = {1, 4, 2, 3, 3, 2, 4, 1};
  return handle >= 0 && handle < 8 ? kCursors[handle] : 0;
}

int windowHandleCursor(int handle) {
  // The same codes as handles 7, 4 and 6 above.
  static constexpr int kCursors[3] = {1, 3, 4};
  return handle >= 0 && handle < 3 ? kCursors[handle] : 0;
}

Rect resizeByHandle(const Rect& start, int handle, int32_t px, int32_t py) {
  const bool leftMoves = handle == 0 || handle == 3 || handle == 5;
  const bool rightMoves = handle == 2 || handle == 4 || handle == 7;
  const bool topMoves = handle == 0 || handle == 1 || handle == 2;
  const bool bottomMoves = handle == 5 || handle == 6 || handle == 7;
  int64_t left = leftMoves ? px : start.x;
  int64_t right = rightMoves ? px : int64_t{start.x} + start.w;
  int64_t top = topMoves ? py : start.y;
  int64_t bottom = bottomMoves ? py : int64_t{start.y} + start.h;
  // The dragged edge gives way and the opposite one stays, so pulling past it stops at the minimum
  // instead of flipping. If neither side edge is dragged, a start that is too narrow grows to the
  // right.
  if (right - left < kMinResizeExtent) {
    if (leftMoves) {
      left = right - kMinResizeExtent;
    } else {
      right = left + kMinResizeExtent;
    }
  }
  if (bottom - top < kMinResizeExtent) {
    if (topMoves) {
      top = bottom - kMinResizeExtent;
    } else {
      bottom = top + kMinResizeExtent;
    }
  }
  return Rect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
              static_cast<int32_t>(bottom - top)};
}

bool beyondThreshold(int32_t dx, int32_t dy, int32_t limit) {
  // Widened first, because the absolute value of the smallest 32-bit number does not fit in 32
  // bits.
  return std::llabs(int64_t{dx}) > limit || std::llabs(int64_t{dy}) > limit;
}

int32_t snapPositionToGrid(int32_t v) {
  const int64_t step = kHandlerGridStep;
  // Half a step turns the floor into rounding to the nearest line, with halves going up. With a
  // step of 8, for example, 4 gives 8, -4 gives 0 and -5 gives -8.
  const int64_t shifted = int64_t{v} + step / 2;
  // Floor division, so that negative values round like positive ones.
  const int64_t q = shifted >= 0 ? shifted / step : -((-shifted + step - 1) / step);
  const int64_t snapped = q * step;
  constexpr int64_t kLimit = 2147483647;
  // Rounding up near the top could leave the 32-bit range; the largest multiple that fits is used
  // instead.
  if (snapped > kLimit) return static_cast<int32_t>(kLimit - kLimit % step);
  return static_cast<int32_t>(snapped);
}

int32_t snapSizeToGrid(int32_t v) {
  const int32_t snapped = snapPositionToGrid(v);
  // A size of at least 1 does not round down to nothing; zero and negative values are simply
  // rounded.
  return v >= 1 && snapped < kHandlerGridStep ? kHandlerGridStep : snapped;
}

}  // namespace kiv::designer
