#pragma once
// Pure geometry of the canvas's mouse gestures: the hit tests of the
// selection handles, the window handles and the simulated title bar, the
// live rectangle of a handle resize, the movement thresholds and the grid
// snap the gesture handlers apply. Works on plain integers; never touches an
// element or a document.

#include <array>
#include <cstdint>

#include "designer/document/geometry/editing_geometry.h"

namespace kiv::designer {

// A point within this many pixels of a handle's centre (on both axes) hits it.
inline constexpr int32_t kHandleHitRadius = 8;
// A handle resize never makes an element narrower or lower than this.
inline constexpr int32_t kMinResizeExtent = 16;
// Movements up to these distances (on both axes) still count as a click.
inline constexpr int32_t kDragThreshold = 2;
inline constexpr int32_t kMarqueeThreshold = 3;
inline constexpr int32_t kPaletteDragThreshold = 4;
// The design grid: the canvas draws it and snaps live drags to it, and the
// gesture handlers snap the positions and sizes they store to it.
inline constexpr int32_t kHandlerGridStep = 8;
// The simulated title bar at a scale of 1: its height and its caption buttons.
inline constexpr int32_t kTitleBarHeight = 36;
inline constexpr int32_t kTitleButtonWidth = 48;
// Smallest design window a window-handle drag can produce.
inline constexpr int32_t kMinWindowWidth = 200;
inline constexpr int32_t kMinWindowHeight = 120;

// How much of the title strip, left of the caption buttons, a pan keeps
// inside the canvas's area: the span over which a handle takes a press.
inline constexpr int32_t kPanGripWidth = 2 * kHandleHitRadius;

// The area a design window is panned in, in design units of the canvas's
// container, and the room kept free above the design (for the surface tabs)
// and on the other sides.
struct PanArea {
  int32_t width = 0;
  int32_t height = 0;
  int32_t topInset = 0;
  int32_t sideInset = 0;
};

struct HandleCentre {
  int64_t x = 0;
  int64_t y = 0;
};
// The centres of the eight selection handles of a rectangle: 0 top-left,
// 1 top, 2 top-right, 3 left, 4 right, 5 bottom-left, 6 bottom, 7 bottom-right.
std::array<HandleCentre, 8> handleCentres(const Rect& r);
// The first of the eight selection handles under the point, or -1.
int handleAt(const Rect& r, int32_t px, int32_t py);
// The design window's handles: 0 bottom-right corner, 1 right edge, 2 bottom
// edge; -1 for none.
int windowHandleAt(const Rect& r, int32_t px, int32_t py);
// How many of `buttonCount` caption buttons `buttonWidth` wide a title bar
// `width` wide shows: the ones that do not fit wholly are left out, as the
// runtime's title bar leaves them out.
int shownCaptionButtons(int buttonCount, int32_t width, int64_t buttonWidth);
// The simulated title bar of a window laid out at `scale`, without the
// caption buttons it shows (of `buttonCount`) at its right end.
bool inTitleStrip(const Rect& r, float scale, int buttonCount, int32_t px, int32_t py);
// Clamps a requested position (x, y) of a design window `w` x `h` (at its
// zoom) in the area. A design smaller than the free area stays wholly inside
// it; a larger one moves only as far as its far edge meets the area's edge.
// Either way its title strip (`stripHeight` high, with `captionWidth` of
// caption buttons at its right end) stays where a press reaches it: its
// whole height inside the area, and at least kPanGripWidth of it left of the
// buttons inside too. Where the area is too small for all of that, the
// strip keeps to the area's top left corner.
void clampPan(int32_t& x, int32_t& y, int32_t w, int32_t h, const PanArea& area, int32_t stripHeight,
              int32_t captionWidth);
// Cursor kinds: 0 default, 1 size NW-SE, 2 size NE-SW, 3 size W-E, 4 size N-S.
int handleCursor(int handle);
int windowHandleCursor(int handle);
// The rectangle a handle drag from `start` gives with the pointer at (px, py).
Rect resizeByHandle(const Rect& start, int handle, int32_t px, int32_t py);
// Whether a movement of (dx, dy) leaves the click tolerance `limit`.
bool beyondThreshold(int32_t dx, int32_t dy, int32_t limit);
// A position snapped to the nearest multiple of the handler grid (halves up);
// negative values snap towards the nearest multiple as well.
int32_t snapPositionToGrid(int32_t v);
// A width or height snapped like a position, but never below one grid step
// when the gesture gave a positive size: 0 means "fill the container" in a
// free layout, so a small size must not become it.
int32_t snapSizeToGrid(int32_t v);

}  // namespace kiv::designer
