// Snapping, arrow steps, pages and pointer positions of the slider.
#include <gtest/gtest.h>

#include <climits>

#include "src/widgets/model/slider_values.h"

namespace {

using mui::SliderScale;

TEST(SliderValues, SnapKeepsValuesOnTheGridWithinTheRange) {
  struct Case {
    SliderScale scale;
    // Wider than the result, so that a value beyond INT_MAX arrives whole and is cut to the
    // maximum instead of wrapping to a negative number.
    int64_t in;
    int32_t want;
  };
  // The grid starts at min, not at zero: from -7 in steps of 5 it runs -7, -2, 3, so 0 lands on
  // -2. The maximum is reachable even when it is off the grid, as 10 is with step 3.
  const Case cases[] = {
      {{0, 10, 3}, -5, 0},
      {{0, 10, 3}, 4, 3},
      {{0, 10, 3}, 8, 9},
      {{0, 10, 3}, 10, 10},
      {{0, 10, 3}, 99, 10},
      {{0, 10, 3}, 10 - 1, 9},
      {{0, 10, 2}, 1, 0},  // half-way goes down
      {{0, 10, 4}, 9, 8},  // up would be 12, cut to max 10: 9 is half-way, so down
      {{0, 10, 4}, 10, 10},
      {{5, 5, 1}, 100, 5},
      {{-7, 7, 5}, 0, -2},
      {{0, 100, 0}, 37, 37},  // a step below 1 acts as 1
      {{INT_MIN, INT_MAX, 1}, 0, 0},
      {{INT_MIN, INT_MAX, 1000000000}, 1, -147483648},
      {{INT_MIN, INT_MAX, 7}, int64_t{INT_MAX} + 5, INT_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scale.min << ".." << c.scale.max << " step " << c.scale.step << " in "
                                    << c.in);
    EXPECT_EQ(mui::slider_snap(c.scale, c.in), c.want);
  }
}

TEST(SliderValues, ArrowStepsWalkTheGridAndLandBelowAnOffGridMaximum) {
  struct Case {
    SliderScale scale;
    int32_t value;
    bool up;
    int32_t want;
  };
  // An off-grid maximum is one more stop: 10 steps down to 9, not 7, and 9 steps up to 10, not 12.
  // At either end the value stays put, also at INT_MAX and INT_MIN, where a 32-bit sum would
  // overflow.
  const Case cases[] = {
      {{0, 10, 3}, 10, false, 9},
      {{0, 10, 3}, 9, true, 10},
      {{0, 10, 3}, 0, false, 0},
      {{0, 10, 3}, 10, true, 10},
      {{0, 9, 3}, 9, false, 6},  // max on the grid: one whole step down
      {{0, 10, 20}, 10, false, 0},
      {{5, 5, 1}, 5, true, 5},
      {{INT_MIN, INT_MAX, 1}, INT_MAX, true, INT_MAX},
      {{INT_MIN, INT_MAX, 1}, INT_MIN, false, INT_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scale.min << ".." << c.scale.max << " step " << c.scale.step << " from "
                                    << c.value << (c.up ? " up" : " down"));
    EXPECT_EQ(mui::slider_step_value(c.scale, c.value, c.up), c.want);
  }
}

TEST(SliderValues, PageIsATenthOfTheRangeInWholeSteps) {
  struct Case {
    SliderScale scale;
    int64_t want;
  };
  // The tenth is rounded up to whole steps and is at least one step: a tenth of 10 with step 3
  // becomes 4 steps, 12. The full span of 4294967295 does not fit in 32 bits and rounds up to
  // 429496730.
  const Case cases[] = {
      {{0, 100, 1}, 10}, {{0, 100, 3}, 12}, {{0, 5, 1}, 1}, {{0, 0, 1}, 1}, {{INT_MIN, INT_MAX, 1}, 429496730},
  };
  for (const Case& c : cases) EXPECT_EQ(mui::slider_page_size(c.scale), c.want) << c.scale.max << " " << c.scale.step;
}

TEST(SliderValues, KeysGiveTheirTargets) {
  const SliderScale scale{0, 100, 3};
  struct Case {
    int key;
    int64_t want;
  };
  // From 30 the arrows move one step of 3 and the page keys one page of 12, giving 42 and 18. The
  // last key goes to 100 itself, though the grid ends at 99.
  const Case cases[] = {{0x25, 27}, {0x28, 27}, {0x27, 33}, {0x26, 33}, {0x21, 42}, {0x22, 18}, {0x24, 0}, {0x23, 100}};
  for (const Case& c : cases) {
    // Starts outside the range, so a call that returns true without writing its target fails the
    // comparison.
    int64_t target = -1;
    ASSERT_TRUE(mui::slider_key_target(scale, 30, c.key, &target)) << c.key;
    EXPECT_EQ(target, c.want) << c.key;
  }
  int64_t target = 0;
  EXPECT_FALSE(mui::slider_key_target(scale, 30, 'A', &target));
}

TEST(SliderValues, PointerPositionMapsOntoTheSnappedRange) {
  struct Case {
    SliderScale scale;
    int x;
    bool ok;
    int32_t want;
  };
  // The track starts at 100 and is 200 wide, so x 150 is a quarter of the way: 25. At x 110 on
  // 0..10 the exact value is 0.5 and becomes 1, whereas slider_snap sends a half-way value down. A
  // range of a single value is refused.
  const Case cases[] = {
      {{0, 100, 1}, 100, true, 0}, {{0, 100, 1}, 300, true, 100}, {{0, 100, 1}, 150, true, 25},
      {{0, 100, 1}, 50, true, 0},  {{0, 100, 1}, 900, true, 100}, {{0, 100, 10}, 211, true, 60},
      {{0, 10, 1}, 110, true, 1},  {{5, 5, 1}, 150, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    int32_t value = -1;
    EXPECT_EQ(mui::slider_value_at(c.scale, c.x, 100, 200, &value), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.want);
    }
  }
  int32_t value = 0;
  EXPECT_FALSE(mui::slider_value_at({0, 10, 1}, 5, 0, 0, &value)) << "a track without width";
}

}  // namespace
