/*
 * Checks the conversion of int32_t lengths between logical and physical units, and the limits put
 * on a size. Multiplying and dividing by the scale follow the same rules: halves round away from
 * zero, a zero or NaN scale counts as 1.0, and a result outside the int32_t range stops at its
 * nearest end. The tables pin each rule with small numbers, and the streamed text names the row
 * that failed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "src/core/layout/units.h"

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::nanf("");

TEST(Units, ToPhysicalRoundsHalfAwayFromZeroAndSaturates) {
  struct Case {
    int32_t value;
    float scale;
    int32_t expected;
  } cases[] = {
      {7, 1.5f, 11},           // 10.5 rounds up
      {-7, 1.5f, -11},         // -10.5 rounds away from zero
      {5, 1.5f, 8},            // 7.5
      {3, 1.25f, 4},           // 3.75
      {1, 1.25f, 1},           // 1.25
      {7, 0.0f, 7},            // bad scales act as 1.0
      {7, -2.0f, 7},
      {7, kInf, 7},
      {7, kNaN, 7},
      {kMax, 2.0f, kMax},      // saturates
      {kMin, 2.0f, kMin},
      {2000000000, 1.5f, kMax},
      {-2000000000, 1.5f, kMin},
      {0, 3.0f, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mui::to_physical(c.value, c.scale), c.expected) << c.value << " x " << c.scale;
  }
}

TEST(Units, ToLogicalDividesWithTheSameRules) {
  struct Case {
    int32_t value;
    float scale;
    int32_t expected;
  } cases[] = {
      {15, 2.0f, 8},     // 7.5 rounds up
      {-15, 2.0f, -8},
      {11, 1.5f, 7},     // 7.33
      {7, 0.0f, 7},
      {7, kNaN, 7},
      {kMax, 0.5f, kMax},
      {kMin, 0.5f, kMin},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mui::to_logical(c.value, c.scale), c.expected) << c.value << " / " << c.scale;
  }
}

TEST(Units, SaturateIntClampsToInt32) {
  // The int64_t widening comes before the addition; kMax + 1 in int32_t would be signed overflow,
  // which is undefined.
  EXPECT_EQ(mui::saturate_int(int64_t{kMax} + 1), kMax);
  EXPECT_EQ(mui::saturate_int(int64_t{kMin} - 1), kMin);
  EXPECT_EQ(mui::saturate_int(-5), -5);
}

// The value is already physical, while the minimum and maximum are logical and get scaled first: a
// maximum of 100 at scale 2 cuts 500 to 200.
TEST(Units, ClampSizeAppliesMinimumThenMaximum) {
  struct Case {
    const char* what;
    int32_t value;
    float scale;
    int32_t min, max;
    int32_t expected;
  } cases[] = {
      {"negative floors at 0", -10, 1.0f, 0, 0, 0},
      {"raised to minimum", 10, 1.0f, 40, 0, 40},
      {"minimum is scaled", 10, 1.5f, 40, 0, 60},
      {"negative minimum ignored", 10, 1.0f, -40, 0, 10},
      {"lowered to maximum", 500, 2.0f, 0, 100, 200},
      {"maximum below minimum acts as minimum", 500, 1.0f, 50, 20, 50},
      {"no maximum when 0", 500, 1.0f, 0, 0, 500},
      {"within limits unchanged", 70, 1.0f, 50, 100, 70},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mui::clamp_size(c.value, c.scale, c.min, c.max), c.expected) << c.what;
  }
}

}  // namespace
