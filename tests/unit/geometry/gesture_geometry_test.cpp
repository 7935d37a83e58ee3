#include "designer/document/geometry/gesture_geometry.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kiv::designer;

TEST(GestureGeometry, HandleHitRadius) {
  // A 100 x 40 element at (10, 20): handle centres at x 10, 60, 110 and y 20, 40, 60.
  const Rect r{10, 20, 100, 40};
  struct Case {
    const char* what;
    int px, py;
    int want;
  };
  const Case cases[] = {
      {"top-left centre", 10, 20, 0},
      {"8 px left and above top-left hits", 2, 12, 0},
      {"9 px left of top-left misses", 1, 20, -1},
      {"9 px above top-left misses", 10, 11, -1},
      {"top middle", 60, 28, 1},
      {"top-right 8 px right", 118, 20, 2},
      {"top-right 9 px right", 119, 20, -1},
      {"left middle", 10, 40, 3},
      {"right middle", 110, 40, 4},
      {"bottom-left", 10, 60, 5},
      {"bottom middle 8 px below", 60, 68, 6},
      {"bottom middle 9 px below", 60, 69, -1},
      {"bottom-right", 110, 60, 7},
      {"inside away from handles", 35, 40, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(handleAt(r, c.px, c.py), c.want) << c.what;
  // Handles overlap on a small element: the lowest number wins.
  EXPECT_EQ(handleAt(Rect{0, 0, 10, 10}, 5, 5), 0);
  EXPECT_EQ(handleCursor(0), 1);
  EXPECT_EQ(handleCursor(7), 1);
  EXPECT_EQ(handleCursor(1), 4);
  EXPECT_EQ(handleCursor(2), 2);
  EXPECT_EQ(handleCursor(3), 3);
}

TEST(GestureGeometry, WindowHandlesAndTitleStrip) {
  const Rect r{0, 0, 480, 360};
  struct Case {
    int px, py;
    int want;
  };
  const Case cases[] = {{480, 360, 0}, {488, 352, 0}, {489, 360, -1}, {480, 180, 1},
                        {472, 188, 1}, {240, 360, 2}, {240, 369, -1}, {100, 100, -1}};
  for (const Case& c : cases) EXPECT_EQ(windowHandleAt(r, c.px, c.py), c.want) << c.px << "," << c.py;
  EXPECT_EQ(windowHandleCursor(0), 1);
  EXPECT_EQ(windowHandleCursor(1), 3);
  EXPECT_EQ(windowHandleCursor(2), 4);
  // The strip is 36 high at scale 1 and leaves the 48-px caption buttons
  // out: four, or as many as the window has; a window too narrow for them
  // all shows only those that fit wholly, and the strip reaches up to them.
  struct StripCase {
    int width;
    float scale;
    int buttons;
    int px, py;
    bool want;
  };
  const StripCase strips[] = {
      {480, 1.0f, 4, 0, 0, true},    {480, 1.0f, 4, 287, 35, true},  {480, 1.0f, 4, 288, 10, false},
      {480, 1.0f, 4, 10, 36, false}, {480, 1.5f, 4, 10, 53, true},   {480, 1.5f, 4, 10, 54, false},
      {480, 1.0f, 1, 431, 10, true}, {480, 1.0f, 1, 432, 10, false}, {480, 1.0f, 3, 335, 10, true},
      {480, 1.0f, 3, 336, 10, false}, {480, 1.5f, 2, 335, 10, true}, {480, 1.5f, 2, 336, 10, false},
      {192, 1.0f, 4, 0, 10, false},  {150, 1.0f, 4, 5, 10, true},    {150, 1.0f, 4, 6, 10, false},
      {120, 1.0f, 4, 23, 10, true},  {120, 1.0f, 4, 24, 10, false},  {225, 1.5f, 4, 8, 10, true},
      {225, 1.5f, 4, 9, 10, false}, {48, 1.0f, 4, 0, 10, false},    {40, 1.0f, 4, 39, 10, true},
      {40, 1.0f, 4, 40, 10, false},
  };
  for (const StripCase& c : strips) {
    EXPECT_EQ(inTitleStrip(Rect{0, 0, c.width, 360}, c.scale, c.buttons, c.px, c.py), c.want)
        << c.width << " wide at " << c.scale << ", " << c.buttons << " buttons, at " << c.px << "," << c.py;
  }
  // Those that fit wholly, of those the window has.
  struct ShownCase {
    int buttons;
    int width;
    int buttonWidth;
    int want;
  };
  for (const ShownCase& c : {ShownCase{4, 480, 48, 4}, ShownCase{4, 191, 48, 3}, ShownCase{2, 150, 48, 2},
                             ShownCase{4, 47, 48, 0}, ShownCase{4, 480, 0, 0}, ShownCase{4, -5, 48, 0},
                             ShownCase{0, 480, 48, 0}}) {
    EXPECT_EQ(shownCaptionButtons(c.buttons, c.width, c.buttonWidth), c.want) << c.buttons << " " << c.width;
  }
}

TEST(GestureGeometry, ResizeByHandleKeepsSixteenPixels) {
  const Rect start{100, 100, 50, 40};
  struct Case {
    const char* what;
    int handle, px, py;
    Rect want;
  };
  const Case cases[] = {
      {"bottom-right grows", 7, 170, 160, {100, 100, 70, 60}},
      {"top-left moves the origin", 0, 90, 80, {90, 80, 60, 60}},
      {"right edge only changes the width", 4, 130, 999, {100, 100, 30, 40}},
      {"bottom edge only changes the height", 6, 999, 120, {100, 100, 50, 20}},
      {"right edge dragged past the left keeps 16", 4, 50, 0, {100, 100, 16, 40}},
      {"left edge dragged past the right keeps 16", 3, 200, 0, {134, 100, 16, 40}},
      {"top edge dragged past the bottom keeps 16", 1, 0, 300, {100, 124, 50, 16}},
  };
  for (const Case& c : cases) {
    const Rect got = resizeByHandle(start, c.handle, c.px, c.py);
    EXPECT_EQ(got.x, c.want.x) << c.what;
    EXPECT_EQ(got.y, c.want.y) << c.what;
    EXPECT_EQ(got.w, c.want.w) << c.what;
    EXPECT_EQ(got.h, c.want.h) << c.what;
  }
}

TEST(GestureGeometry, ThresholdsSeparateClicksFromDrags) {
  struct Case {
    int dx, dy, limit;
    bool want;
  };
  const Case cases[] = {
      {2, 2, kDragThreshold, false},       {3, 0, kDragThreshold, true},   {0, -3, kDragThreshold, true},
      {3, 3, kMarqueeThreshold, false},    {-4, 0, kMarqueeThreshold, true}, {4, 4, kPaletteDragThreshold, false},
      {0, 5, kPaletteDragThreshold, true}, {std::numeric_limits<int32_t>::min(), 0, kDragThreshold, true},
  };
  for (const Case& c : cases) EXPECT_EQ(beyondThreshold(c.dx, c.dy, c.limit), c.want) << c.dx << "," << c.dy;
}

TEST(GestureGeometry, GridSnapOfPositionsAndSizes) {
  struct Case {
    int32_t in, position, size;
  };
  const Case cases[] = {
      {13, 16, 16}, {20, 24, 24}, {11, 8, 8}, {19, 16, 16}, {12, 16, 16}, {4, 8, 8},
      // A small positive size never becomes 0, which would mean "fill".
      {3, 0, 8}, {1, 0, 8}, {0, 0, 0}, {-3, 0, 0}, {-5, -8, -8},
      {std::numeric_limits<int32_t>::max(), 2147483640, 2147483640},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(snapPositionToGrid(c.in), c.position) << c.in;
    EXPECT_EQ(snapSizeToGrid(c.in), c.size) << c.in;
  }
}

TEST(GestureGeometry, PanKeepsTheTitleStripWithinReach) {
  // Areas in design units of the canvas's container; designs, title strips
  // (36 high) and caption buttons (48 wide each) at the zoom.
  struct Case {
    const char* what;
    PanArea area;
    int w, h, strip, caption;
    int x, y;
    int wantX, wantY;
  };
  const PanArea area{700, 560, 48, 0};
  const Case cases[] = {
      {"a small design stays below the tabs", area, 300, 200, 36, 192, -500, -500, 0, 48},
      {"a small design stays wholly inside", area, 300, 200, 36, 192, 1000, 1000, 400, 360},
      {"a small design moves freely inside", area, 300, 200, 36, 192, 120, 130, 120, 130},
      {"side insets are kept", PanArea{700, 560, 48, 10}, 300, 200, 36, 192, -500, 1000, 10, 350},
      // At 125 %: its far edges may meet the area's, but its top edge stays
      // at or below the area's top, where the strip is still pressed.
      {"a large design at 125 % keeps its strip", area, 1000, 800, 45, 240, -5000, -5000, -300, 0},
      {"a large design ends below the tabs", area, 1000, 800, 45, 240, 5000, 5000, 0, 48},
      {"a large design in between", area, 1000, 800, 45, 240, -120, 20, -120, 20},
      {"a large design at 50 %", area, 1000 / 2, 1200 / 2, 18, 96, -5000, -5000, 0, 0},
      // A narrow area: the strip left of the caption buttons keeps a
      // handle's width inside; the buttons alone are out of reach for a pan.
      {"a narrow area keeps the grip", PanArea{250, 560, 48, 0}, 1000, 400, 45, 240, -5000, 100, -744, 100},
      // Too small for everything: the strip keeps to the top left.
      {"a tiny area", PanArea{100, 30, 48, 0}, 300, 200, 36, 192, -5000, 5000, -92, 0},
      {"extreme requests do not overflow", area, 1000, 800, 45, 240, std::numeric_limits<int>::min(),
       std::numeric_limits<int>::max(), -300, 48},
  };
  for (const Case& c : cases) {
    int x = c.x, y = c.y;
    clampPan(x, y, c.w, c.h, c.area, c.strip, c.caption);
    EXPECT_EQ(x, c.wantX) << c.what;
    EXPECT_EQ(y, c.wantY) << c.what;
  }
}
