/*
 * Checks where a popup goes next to its anchor: below if it fits, otherwise above, and cut down on
 * the roomier side when neither fits. A second function builds on this and may change sides to
 * keep clear of a given region. The rectangle helpers are tested last, including the rule that
 * touching edges do not count as overlap.
 */
#include <gtest/gtest.h>

#include <limits>

#include "src/core/layout/popup_placement.h"

namespace {

using mui::PopupPlacement;
using mui::Rect;

constexpr int kMax = std::numeric_limits<int>::max();

// The last three fields tell whether the popup sits above the anchor and whether its width or
// height had to be cut to fit.
struct Expect {
  int x, y, w, h;
  bool above, width_limited, height_limited;
};

// EXPECT checks let one wrong placement report all its differing fields, and the name identifies
// the row, since the reported line is in this helper.
void expect_placement(const PopupPlacement& p, const Expect& e, const char* name) {
  EXPECT_EQ(p.x, e.x) << name;
  EXPECT_EQ(p.y, e.y) << name;
  EXPECT_EQ(p.width, e.w) << name;
  EXPECT_EQ(p.height, e.h) << name;
  EXPECT_EQ(p.above, e.above) << name;
  EXPECT_EQ(p.width_limited, e.width_limited) << name;
  EXPECT_EQ(p.height_limited, e.height_limited) << name;
}

// The flip row, traced: below would start at 400 + 20 + 4 = 424 and leave 76 of the 100 pixels
// needed, so the popup goes to 400 - 4 - 100 = 296. In the last row the anchor's bottom edge is
// already at kMax, so adding the gap in int would overflow.
TEST(PopupPlacement, PlacesBelowFlipsAboveAndCutsToTheRoomyThatIsLeft) {
  const Rect client{0, 0, 500, 500};
  struct Case {
    const char* name;
    Rect anchor;
    int w, h;
    Rect bounds;
    int gap, margin, align;
    Expect want;
  };
  const Case cases[] = {
      {"below, left aligned", {10, 10, 50, 20}, 100, 50, client, 4, 0, 0, {10, 34, 100, 50, false, false, false}},
      {"centred on the anchor", {100, 10, 50, 20}, 100, 50, client, 4, 0, 1, {75, 34, 100, 50, false, false, false}},
      {"pushed in from the right edge", {450, 10, 40, 20}, 100, 50, client, 0, 8, 0, {392, 30, 100, 50, false, false, false}},
      {"pushed in from the left edge", {0, 10, 20, 20}, 100, 50, client, 0, 8, 1, {8, 30, 100, 50, false, false, false}},
      {"flips above without room below", {10, 400, 50, 20}, 100, 100, client, 4, 0, 0, {10, 296, 100, 100, true, false, false}},
      {"neither side fits, more room below", {0, 230, 50, 20}, 60, 400, client, 0, 0, 0, {0, 250, 60, 250, false, false, true}},
      {"neither side fits, more room above", {0, 260, 50, 20}, 60, 400, client, 0, 0, 0, {0, 0, 60, 260, true, false, true}},
      {"equal room stays below", {0, 240, 50, 20}, 60, 400, client, 0, 0, 0, {0, 260, 60, 240, false, false, true}},
      {"wider than the bounds", {0, 0, 10, 10}, 600, 20, client, 0, 10, 0, {10, 10, 480, 20, false, true, false}},
      {"negative gap and margin count as 0", {10, 10, 50, 20}, 30, 30, client, -5, -5, 0, {10, 30, 30, 30, false, false, false}},
      {"empty size asks for one pixel", {10, 10, 50, 20}, 0, -3, client, 0, 0, 0, {10, 30, 1, 1, false, false, false}},
      {"empty bounds give one pixel", {10, 10, 5, 5}, 40, 40, {0, 0, 0, 0}, 0, 0, 0, {0, 0, 1, 1, true, true, true}},
      {"anchor at the int limit does not wrap", {kMax - 10, kMax - 10, 10, 10}, 20, 20, {kMax - 100, kMax - 100, 100, 100}, 2, 0, 0,
       {kMax - 20, kMax - 32, 20, 20, true, false, false}},
  };
  for (const Case& c : cases) {
    expect_placement(mui::place_popup(c.anchor, c.w, c.h, c.bounds, c.gap, c.margin, c.align), c.want, c.name);
  }
}

TEST(PopupPlacement, AvoidingTriesTheOtherSideOnlyWhenItIsClear) {
  const Rect client{0, 0, 500, 500};
  // In these rows the popup is centred, at x = 100 + 25 - 30 = 95. Below the anchor it covers y
  // 226 to 256 and above it 164 to 194. The region from 222 to 322 blocks only the lower place,
  // while the one from 100 to 400 blocks both and so changes nothing.
  const Rect anchor{100, 200, 50, 20};
  struct Case {
    const char* name;
    Rect avoid;
    Expect want;
  };
  const Case cases[] = {
      {"nothing to avoid", {0, 0, 0, 0}, {95, 226, 60, 30, false, false, false}},
      {"region below: goes above", {0, 222, 500, 100}, {95, 164, 60, 30, true, false, false}},
      {"region on both sides: stays below", {0, 100, 500, 300}, {95, 226, 60, 30, false, false, false}},
      {"region elsewhere: stays below", {400, 0, 100, 500}, {95, 226, 60, 30, false, false, false}},
  };
  for (const Case& c : cases) {
    expect_placement(mui::place_popup_avoiding(anchor, 60, 30, client, 6, 4, 0, c.avoid), c.want, c.name);
  }
  // Placed above at first (no room below): the region above cannot send it
  // below, where it still does not fit.
  expect_placement(mui::place_popup_avoiding(Rect{100, 440, 50, 20}, 60, 40, client, 6, 4, 0, Rect{0, 380, 500, 50}),
                   {95, 394, 60, 40, true, false, false}, "no room below to flip back to");
}

TEST(PopupPlacement, RectangleHelpers) {
  struct Case {
    Rect a, b;
    bool intersect;
    Rect joined;
  };
  const Case cases[] = {
      {{0, 0, 10, 10}, {5, 5, 10, 10}, true, {0, 0, 15, 15}},
      {{0, 0, 10, 10}, {10, 0, 10, 10}, false, {0, 0, 20, 10}},  // touching edges do not meet
      {{0, 0, 0, 10}, {0, 0, 10, 10}, false, {0, 0, 10, 10}},   // empty never meets
      {{-5, -5, 2, 2}, {3, 3, 2, 2}, false, {-5, -5, 10, 10}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mui::rects_intersect(c.a, c.b), c.intersect);
    // Overlap must not depend on the order of the arguments, so the swapped call has to agree.
    EXPECT_EQ(mui::rects_intersect(c.b, c.a), c.intersect);
    EXPECT_EQ(mui::union_rect(c.a, c.b), c.joined);
  }
}

}  // namespace
