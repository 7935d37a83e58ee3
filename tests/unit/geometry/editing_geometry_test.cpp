/*
 * Checks the designer's geometry helpers as plain functions: they take rectangles and return
 * positions, sizes or guides, with no document involved. Tables and direct calls cover aligning,
 * distributing, size matching, grouping, snapping, variable names and bounds. Coordinates near the
 * 32-bit limits recur throughout, since an edge is a sum that may not fit the type of its parts.
 */
#include "designer/document/geometry/editing_geometry.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kiv::designer;

namespace {
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
}  // namespace

TEST(EditingGeometry, AlignModes) {
  struct Case {
    const char* what;
    std::vector<NodeRect> in;
    // 0, 1 and 2 align left, centre and right; 3, 4 and 5 top, centre and bottom; 6 and 7
    // distribute across and down. Other modes leave the positions alone.
    int mode;
    // Results keep the order of the input, even where distributing sorts by position. With four
    // widths of 10 between 0 and 50, 10 units are free for three gaps: 3, 3 and, with the
    // remainder, 4, so the outer two stay put. Over the full 32-bit range the span is 4294967295,
    // half of it rounds down, and the middle lands on -1.
    std::vector<NodePos> want;
  };
  // Id, x, y, width, height. Together they span x 10 to 60 and y 5 to 60, so aligning right moves
  // the first to 60 - 30 = 30, and aligning to the bottom moves the second to 60 - 10 = 50.
  const std::vector<NodeRect> pair{{1, 10, 20, 30, 40}, {2, 50, 5, 10, 10}};
  const Case cases[] = {
      {"one input never moves", {{1, 7, 8, 9, 9}}, 0, {{1, 7, 8}}},
      {"mode out of range", pair, 8, {{1, 10, 20}, {2, 50, 5}}},
      {"left", pair, 0, {{1, 10, 20}, {2, 10, 5}}},
      {"right", pair, 2, {{1, 30, 20}, {2, 50, 5}}},
      {"top", pair, 3, {{1, 10, 5}, {2, 50, 5}}},
      {"bottom", pair, 5, {{1, 10, 20}, {2, 50, 50}}},
      {"centre span 0..9 puts width 5 at 2", {{1, 0, 0, 9, 1}, {2, 4, 0, 5, 1}}, 1, {{1, 0, 0}, {2, 2, 0}}},
      {"vertical centre", {{1, 0, 0, 1, 9}, {2, 0, 4, 1, 5}}, 4, {{1, 0, 0}, {2, 0, 2}}},
      {"distribute needs three", pair, 6, {{1, 10, 20}, {2, 50, 5}}},
      {"distribute keeps input order",
       {{3, 100, 0, 10, 10}, {1, 0, 0, 10, 10}, {2, 57, 0, 10, 10}}, 6,
       {{3, 100, 0}, {1, 0, 0}, {2, 50, 0}}},
      {"remainder lands in the last gap",
       {{1, 0, 0, 10, 1}, {2, 11, 0, 10, 1}, {3, 30, 0, 10, 1}, {4, 40, 0, 10, 1}}, 6,
       {{1, 0, 0}, {2, 13, 0}, {3, 26, 0}, {4, 40, 0}}},
      {"vertical distribution", {{1, 0, 0, 1, 10}, {2, 0, 90, 1, 10}, {3, 0, 12, 1, 10}}, 7,
       {{1, 0, 0}, {2, 0, 90}, {3, 0, 45}}},
      {"extreme coordinates align right without wrapping",
       {{1, kMax - 10, 0, 10, 1}, {2, kMin, 0, 100, 1}}, 2, {{1, kMax - 10, 0}, {2, kMax - 100, 0}}},
      {"extreme coordinates centre without wrapping",
       {{1, kMax - 9, 0, 10, 1}, {2, kMax - 99, 0, 100, 1}}, 1, {{1, kMax - 54, 0}, {2, kMax - 99, 0}}},
      {"distribution over the whole range",
       {{1, kMin, 0, 0, 1}, {2, 0, 0, 0, 1}, {3, kMax, 0, 0, 1}}, 6, {{1, kMin, 0}, {2, -1, 0}, {3, kMax, 0}}},
  };
  for (const Case& c : cases) EXPECT_EQ(computeAlign(c.in, c.mode), c.want) << c.what;
}

TEST(EditingGeometry, MatchSizeAndGroup) {
  // Modes 0, 1 and 2 raise width, height or both to the largest in the selection, here 30 and 40,
  // even when the two come from different rectangles. Another mode changes nothing.
  const std::vector<NodeRect> two{{1, 0, 0, 10, 40}, {2, 0, 0, 30, 20}};
  EXPECT_EQ(computeMatchSize(two, 0), (std::vector<NodeSize>{{1, 30, 40}, {2, 30, 20}}));
  EXPECT_EQ(computeMatchSize(two, 1), (std::vector<NodeSize>{{1, 10, 40}, {2, 30, 40}}));
  EXPECT_EQ(computeMatchSize(two, 2), (std::vector<NodeSize>{{1, 30, 40}, {2, 30, 40}}));
  EXPECT_EQ(computeMatchSize(two, 3), (std::vector<NodeSize>{{1, 10, 40}, {2, 30, 20}}));
  EXPECT_EQ(computeMatchSize({{1, 0, 0, 10, 40}}, 2), (std::vector<NodeSize>{{1, 10, 40}}));

  const GroupLayout empty = computeGroupLayout({});
  EXPECT_EQ(empty.w, 0);
  EXPECT_TRUE(empty.members.empty());

  // The group adds 8 units on each side, giving 10 + 16 = 26. Its x would be 5 - 8 = -3 and is
  // held at 0, so the member sits at 5 inside the group, not at 8, and does not move on screen.
  const GroupLayout one = computeGroupLayout({{7, 5, 20, 10, 10}});
  EXPECT_EQ((std::vector<int32_t>{one.x, one.y, one.w, one.h}), (std::vector<int32_t>{0, 12, 26, 26}));
  EXPECT_EQ(one.members, (std::vector<NodePos>{{7, 5, 8}}));

  const GroupLayout two2 = computeGroupLayout({{1, 100, 100, 10, 10}, {2, 150, 130, 20, 20}});
  EXPECT_EQ((std::vector<int32_t>{two2.x, two2.y, two2.w, two2.h}), (std::vector<int32_t>{92, 92, 86, 66}));
  EXPECT_EQ(two2.members, (std::vector<NodePos>{{1, 8, 8}, {2, 58, 38}}));

  // The span does not fit 32 bits, so the width stops at the largest value.
  const GroupLayout huge = computeGroupLayout({{1, kMin, 0, 1, 1}, {2, kMax - 1, 0, 1, 1}});
  EXPECT_EQ(huge.x, 0);
  EXPECT_EQ(huge.w, kMax);
  EXPECT_EQ(huge.members[0].x, kMin);
}

TEST(EditingGeometry, SnapMoveRect) {
  struct Case {
    const char* what;
    int32_t x, y, w, h;
    std::vector<Rect> others;
    int32_t wantX, wantY;
    // Left, centre and right lines are compared, and likewise the horizontal ones; the nearest
    // within 6 units wins. In the tie all three are 2 off, and just the left guide is reported. In
    // the last row the right edge, wrapped, would be kMin + 19, 4 away from a line at kMin + 15,
    // and would snap wrongly.
    std::vector<int32_t> vGuides, hGuides;
  };
  const Case cases[] = {
      {"nothing to snap to", 3, 4, 10, 10, {}, 3, 4, {}, {}},
      {"six units snap", 106, 500, 10, 10, {{100, 0, 0, 0}}, 100, 500, {100}, {}},
      {"seven units do not", 107, 500, 10, 10, {{100, 0, 0, 0}}, 107, 500, {}, {}},
      {"left line wins a three-way tie", 102, 500, 30, 10, {{100, 0, 30, 1}}, 100, 500, {100}, {}},
      {"horizontal lines too", 500, 58, 10, 10, {{0, 40, 1, 20}}, 500, 60, {}, {60}},
      {"nearer candidate of a later rectangle wins", 10, 500, 0, 0, {{14, 0, 0, 0}, {11, 0, 0, 0}}, 11, 500, {11}, {}},
      {"a right edge past 32 bits does not wrap onto the far side", kMax - 20, 0, 40, 1000, {{kMin + 15, 5000, 0, 1}}, kMax - 20, 0, {}, {}},
  };
  for (const Case& c : cases) {
    const SnapGuides g = snapMoveRect(c.x, c.y, c.w, c.h, c.others);
    EXPECT_EQ(g.x, c.wantX) << c.what;
    EXPECT_EQ(g.y, c.wantY) << c.what;
    EXPECT_EQ(g.verticalGuides, c.vGuides) << c.what;
    EXPECT_EQ(g.horizontalGuides, c.hGuides) << c.what;
  }
}

TEST(EditingGeometry, SnapEqualSpacing) {
  // Left neighbour ends at 100, right one starts at 220, moving width 40: centred at 140, gap 40.
  const std::vector<Rect> row{{60, 0, 40, 20}, {220, 0, 30, 20}};
  // The centred position and the two that lie exactly 6 units from it; 133 and 147 below are one
  // unit too far.
  for (int32_t x : {134, 140, 146}) {
    const SpacingSnap s = snapEqualSpacing(x, 0, 40, 20, row);
    EXPECT_TRUE(s.foundX) << x;
    EXPECT_EQ(s.x, 140);
    EXPECT_EQ(s.gapX, 40);
    EXPECT_EQ(s.leftEdge, 100);
    EXPECT_EQ(s.rightEdge, 220);
    EXPECT_FALSE(s.foundY);
  }
  for (int32_t x : {133, 147}) EXPECT_FALSE(snapEqualSpacing(x, 0, 40, 20, row).foundX) << x;
  // Neighbours that do not overlap vertically are ignored.
  EXPECT_FALSE(snapEqualSpacing(140, 100, 40, 20, row).foundX);
  // Overlapping the right neighbour leaves it out.
  EXPECT_FALSE(snapEqualSpacing(101, 0, 130, 20, row).foundX);

  // The same on the other axis: 100 units lie between 50 and 150, the moving height of 20 leaves
  // two gaps of 40, and 86 is 4 short of 90.
  const std::vector<Rect> column{{0, 0, 20, 50}, {0, 150, 20, 10}};
  const SpacingSnap v = snapEqualSpacing(0, 86, 20, 20, column);
  EXPECT_TRUE(v.foundY);
  EXPECT_EQ(v.y, 90);
  EXPECT_EQ(v.gapY, 40);
  EXPECT_EQ(v.topEdge, 50);
  EXPECT_EQ(v.bottomEdge, 150);

  // A right edge past 32 bits must not wrap around into a left neighbour.
  const std::vector<Rect> far{{kMax - 5, 0, 10, 10}, {kMin + 30, 0, 10, 10}};
  // Wrapped, the first edge would be kMin + 4, leaving gaps of 8 around kMin + 12, just 2 units
  // from the tested x.
  EXPECT_FALSE(snapEqualSpacing(kMin + 10, 0, 10, 10, far).foundX);
}

TEST(EditingGeometry, NamesAndBounds) {
  const std::vector<std::string> others{"btnOk", "lbl"};
  struct Case {
    const char* name;
    int want;
  };
  // 0 accepts the name, 1 means that it is not an identifier, 2 that it is taken. An empty name is
  // accepted, and case counts, so BtnOk does not clash with btnOk.
  const Case names[] = {{"", 0}, {"9a", 1}, {"a-b", 1}, {"btnOk", 2}, {"BtnOk", 0}, {"_x1", 0}};
  for (const Case& c : names) EXPECT_EQ(checkVariableName(c.name, others), c.want) << c.name;

  struct Bounds {
    int32_t x, y, w, h, cw, ch;
    bool outside;
  };
  // Touching the edge is still inside. A container width or height of 0 or less turns the whole
  // check off, not just that axis: 500 wide in a container 10 wide passes when its height is -1.
  const Bounds bounds[] = {
      {0, 0, 10, 10, 10, 10, false}, {-1, 0, 5, 5, 10, 10, true},  {6, 0, 5, 5, 10, 10, true},
      {0, 6, 5, 5, 10, 10, true},    {50, 50, 5, 5, 0, 10, false},  {0, 0, 500, 5, 10, -1, false},
      {kMax, 0, kMax, 1, kMax, 10, true},  // x + w wraps negative in 32 bits
      {0, kMax, 1, kMax, 10, kMax, true},
  };
  for (const Bounds& b : bounds)
    EXPECT_EQ(rectOutsideBounds(b.x, b.y, b.w, b.h, b.cw, b.ch), b.outside) << b.x << "," << b.y;
}
