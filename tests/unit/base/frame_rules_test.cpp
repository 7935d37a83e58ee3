/*
 * Pins the edge values of small argument rules: the range of a rectangle, the capped length of a
 * string, the plan for copying a text out, and a counter that stops at its maximum. The tests call
 * the functions directly with literal inputs and share no state, so they run in any order.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "src/core/base/frame_rules.h"

namespace {

using mui::LastErrorCode;

TEST(BoundsInRange, EdgesOfEveryArgument) {
  struct Case {
    int x, y, w, h;
    bool ok;
  };
  // Positions run from -1000000 to 1000000 and sizes from 0 to 1000000, ends included. Each
  // failing row breaks one argument alone, so a dropped check shows in its own row.
  const Case cases[] = {
      {0, 0, 0, 0, true},
      {-1000000, -1000000, 1000000, 1000000, true},
      {1000000, 1000000, 0, 0, true},
      {1000001, 0, 10, 10, false},
      {-1000001, 0, 10, 10, false},
      {0, 1000001, 10, 10, false},
      {0, -1000001, 10, 10, false},
      {0, 0, -1, 10, false},
      {0, 0, 10, -1, false},
      {0, 0, 1000001, 10, false},
      {0, 0, 10, 1000001, false},
      {INT32_MIN, 0, 0, 0, false},
      {0, 0, INT32_MAX, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mui::bounds_in_range(c.x, c.y, c.w, c.h), c.ok) << c.x << "," << c.y << "," << c.w << "," << c.h;
  }
}

TEST(BoundedLength, StopsOneUnitPastTheLimit) {
  const std::u16string at_limit(32768, u'a');
  // Far past the limit, yet 32769 is expected: limit + 1 means "too long" whatever the real
  // length, while 32768 still counts as fitting.
  const std::u16string over_limit(40000, u'a');
  EXPECT_EQ(mui::bounded_length(u"", 32768), 0u);
  EXPECT_EQ(mui::bounded_length(at_limit.c_str(), 32768), 32768u);
  EXPECT_EQ(mui::bounded_length(over_limit.c_str(), 32768), 32769u);
  // Nothing past limit + 1 is read: the text below has no terminator after unit 3.
  const char16_t unterminated[3] = {u'a', u'b', u'c'};
  EXPECT_EQ(mui::bounded_length(unterminated, 2), 3u);
}

TEST(CopyOut, DecisionTable) {
  struct Case {
    std::size_t length;
    bool buffer;
    int capacity;
    int result;
    LastErrorCode code;
    std::size_t copy;
    bool nul;
  };
  // 2147483648, the first length that an int result cannot carry.
  const std::size_t too_long = static_cast<std::size_t>(INT32_MAX) + 1;
  // The result is the full length, not the count copied: 14 units into a capacity of 10 copy 9
  // plus the NUL and still return 14 with Truncated. Capacity 15 is the first that holds them all.
  const Case cases[] = {
      {14, false, 0, 14, LastErrorCode::Success, 0, false},         // length query
      {0, false, 0, 0, LastErrorCode::Success, 0, false},
      {14, false, 5, 0, LastErrorCode::InvalidArgument, 0, false},  // NULL with a capacity
      {14, false, -1, 0, LastErrorCode::InvalidArgument, 0, false},
      {14, true, 0, 0, LastErrorCode::InvalidArgument, 0, false},   // buffer without room
      {14, true, -5, 0, LastErrorCode::InvalidArgument, 0, false},
      {14, true, 1, 14, LastErrorCode::Truncated, 0, true},         // only the NUL fits
      {0, true, 1, 0, LastErrorCode::Success, 0, true},
      {14, true, 10, 14, LastErrorCode::Truncated, 9, true},
      {14, true, 14, 14, LastErrorCode::Truncated, 13, true},
      {14, true, 15, 14, LastErrorCode::Success, 14, true},
      {14, true, INT32_MAX, 14, LastErrorCode::Success, 14, true},
      {too_long, true, 8, 0, LastErrorCode::OutOfMemory, 0, true},  // unrepresentable length
      {too_long, true, 0, 0, LastErrorCode::OutOfMemory, 0, false},
      {too_long, false, 0, 0, LastErrorCode::OutOfMemory, 0, false},
  };
  for (const Case& c : cases) {
    const mui::CopyOutPlan plan = mui::plan_copy_out(c.length, c.buffer, c.capacity);
    SCOPED_TRACE(testing::Message() << "length " << c.length << " buffer " << c.buffer << " capacity " << c.capacity);
    EXPECT_EQ(plan.result, c.result);
    EXPECT_EQ(plan.code, c.code);
    EXPECT_EQ(plan.copy, c.copy);
    EXPECT_EQ(plan.write_nul, c.nul);
  }
}

TEST(SaturatingIncrement, StopsAtTheMaximum) {
  EXPECT_EQ(mui::saturating_increment(1), 2);
  EXPECT_EQ(mui::saturating_increment(INT32_MAX - 1), INT32_MAX);
  EXPECT_EQ(mui::saturating_increment(INT32_MAX), INT32_MAX);
}

}  // namespace
