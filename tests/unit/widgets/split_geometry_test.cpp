// Pane sizes, minimum lengths, folding and dragging of the split pane.
#include <gtest/gtest.h>

#include "src/widgets/model/split_geometry.h"

namespace {

using mui::Rect;
using mui::SplitSettings;

TEST(SplitGeometry, PaneLengthsFollowRatioMinimaAndFolding) {
  struct Case {
    const char* what;
    SplitSettings s;
    Rect area;
    float scale;
    int first, divider, second;
  };
  // Trailing defaults let each row name only what it varies; both minima are 40 throughout.
  auto with = [](float ratio, int collapsed = 0, int handle = 0, int first_min = 40, int second_min = 40) {
    SplitSettings s;
    s.ratio = ratio;
    s.collapsed = collapsed;
    s.handle = handle;
    s.first_min = first_min;
    s.second_min = second_min;
    return s;
  };
  // The divider comes off first, then the ratio and the minima apply: 300 - 6 leaves 294, and 5%
  // of that is raised to 40. When both minima do not fit, the second pane keeps its own: 60 - 6
  // leaves 54, split into 14 and 40. A folded pane gets 0 whatever its minimum, and the divider
  // keeps its 6 even in an area of 4.
  const Case cases[] = {
      {"half", with(0.5f), {0, 0, 306, 100}, 1.0f, 150, 6, 150},
      {"the first minimum", with(0.05f), {0, 0, 300, 100}, 1.0f, 40, 6, 254},
      {"the second minimum", with(0.95f), {0, 0, 300, 100}, 1.0f, 254, 6, 40},
      {"too narrow for both minima", with(0.5f), {0, 0, 60, 100}, 1.0f, 14, 6, 40},
      {"narrower than the second minimum", with(0.5f), {0, 0, 30, 100}, 1.0f, 0, 6, 24},
      {"first folded", with(0.5f, 1), {0, 0, 300, 100}, 1.0f, 0, 6, 294},
      {"second folded", with(0.5f, 2), {0, 0, 300, 100}, 1.0f, 294, 6, 0},
      {"a handle thickens the divider", with(0.5f, 0, 1), {0, 0, 314, 100}, 1.0f, 150, 14, 150},
      {"scaled", with(0.5f), {0, 0, 609, 100}, 1.5f, 300, 9, 300},
      {"no room at all", with(0.5f), {0, 0, 4, 100}, 1.0f, 0, 6, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const mui::SplitGeometry g = mui::split_layout(c.area, c.s, c.scale);
    EXPECT_EQ(g.first.w, c.first);
    EXPECT_EQ(g.divider.w, c.divider);
    EXPECT_EQ(g.second.w, c.second);
    EXPECT_EQ(g.divider.x, c.area.x + c.first);
    EXPECT_EQ(g.second.x, c.area.x + c.first + c.divider);
    EXPECT_EQ(g.first.h, c.area.h);
  }
}

TEST(SplitGeometry, StackedPanesShareTheHeight) {
  SplitSettings s;
  s.vertical = true;
  s.ratio = 0.25f;
  s.handle = 2;
  // 414 less the divider of 14 leaves 400, a quarter of which is 100, and the pieces stack from y
  // 20. The handle is 28 long and centred at 10 + (200 - 28) / 2 = 96.
  const mui::SplitGeometry g = mui::split_layout({10, 20, 200, 414}, s, 1.0f);
  EXPECT_EQ(g.first, (Rect{10, 20, 200, 100}));
  EXPECT_EQ(g.divider, (Rect{10, 120, 200, 14}));
  EXPECT_EQ(g.second, (Rect{10, 134, 200, 300}));
  EXPECT_EQ(g.handle, (Rect{96, 120, 28, 14})) << "the long side runs along the divider";
}

TEST(SplitGeometry, HandleIsCentredAndFitsTheDivider) {
  // The handle is 28 by 14 times the scale, cut to the divider and centred: at scale 1.5 it starts
  // at (300 - 42) / 2 = 129, while a divider of 6 by 20 is filled entirely.
  EXPECT_EQ(mui::split_handle_rect({100, 0, 14, 300}, false, 1.0f), (Rect{100, 136, 14, 28}));
  EXPECT_EQ(mui::split_handle_rect({100, 0, 21, 300}, false, 1.5f), (Rect{100, 129, 21, 42}));
  EXPECT_EQ(mui::split_handle_rect({100, 0, 6, 20}, false, 1.0f), (Rect{100, 0, 6, 20}));
  EXPECT_EQ(mui::split_handle_rect({0, 0, 100, 100}, true, 0.05f), (Rect{49, 49, 1, 1})) << "below 2 becomes 1";
}

TEST(SplitGeometry, DraggedRatioIsThePointerShareOfTheLength) {
  SplitSettings s;
  struct Case {
    Rect area;
    int pointer;
    float want;
  };
  // The divider of 6 is left out of the length, so 150 in an area of 306 is 150 / 300. A pointer
  // outside the area is held to 0 or 1.
  const Case cases[] = {
      {{0, 0, 306, 100}, 150, 0.5f},
      {{100, 0, 306, 100}, 50, 0.0f},
      {{0, 0, 306, 100}, 1000, 1.0f},
      {{0, 0, 7, 100}, 1, 1.0f},  // a length below 2 counts as 1
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(mui::split_ratio_at(c.area, s, 1.0f, c.pointer), c.want) << c.pointer;
  s.vertical = true;
  // Measured from the top of the area: (150 - 100) / (206 - 6).
  EXPECT_FLOAT_EQ(mui::split_ratio_at({0, 100, 50, 206}, s, 1.0f, 150), 0.25f);
}

}  // namespace
