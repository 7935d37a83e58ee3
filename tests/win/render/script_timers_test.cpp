// Script timers come due by the library's clock: a manual clock stands in for
// the system's, and the test runs the due timers after each step it takes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "src/core/window/timers.h"
#include "tests/support/manual_clock.h"
#include "tests/win/render/render_support.h"

namespace {

using render_test::TestWindow;

// A manual clock that ends hands the time on forward: whatever outlives it
// (the next test's due times, an inner clock's steps) never sees time go back.
TEST(ManualClock, TimeGoesOnForwardFromWhereAnEndedClockStood) {
  std::uint64_t reached = 0;
  {
    test_support::ManualClock clock;
    clock.advance(3'600'000);
    reached = clock.now_ms();
  }
  EXPECT_GE(mui::ui_time_ms(), reached);
  {
    // The next one starts there, and an inner one that ran further ahead
    // carries the outer one's time along when it ends.
    test_support::ManualClock outer;
    EXPECT_GE(outer.now_ms(), reached);
    {
      test_support::ManualClock inner;
      inner.advance(60'000);
      reached = inner.now_ms();
    }
    EXPECT_GE(mui::ui_time_ms(), reached);
    outer.advance(1);
    EXPECT_GE(mui::ui_time_ms(), reached);
    reached = mui::ui_time_ms();
  }
  EXPECT_GE(mui::ui_time_ms(), reached);
  // Time still runs with the system's clock under the lead.
  const std::uint64_t before = mui::ui_time_ms();
  ::Sleep(30);
  EXPECT_GT(mui::ui_time_ms(), before);
}

TEST(ScriptTimers, ComeDueByTheClockAndARepeatingOneRunsAgainItsIntervalAfterItRan) {
  test_support::ManualClock clock;
  TestWindow w;
  ASSERT_TRUE(w.window);
  std::vector<int> fired;
  const auto record = [&fired](HWND, int id) { fired.push_back(id); };
  const int every = mui::add_timer(*w, 100, true, record);
  const int once = mui::add_timer(*w, 250, false, record);
  const int floor = mui::add_timer(*w, 1, false, record);  // raised to 10 ms
  ASSERT_GT(every, 0);
  ASSERT_GT(once, 0);
  ASSERT_GT(floor, 0);
  const struct {
    uint64_t advance;
    std::vector<int> fired;
  } steps[] = {
      {9, {}},
      {1, {floor}},
      {89, {floor}},
      {1, {floor, every}},
      {100, {floor, every, every}},
      {50, {floor, every, every, once}},
      // Held off for a second: each due timer runs once, and the repeating
      // one is next due its interval after this run.
      {1000, {floor, every, every, once, every}},
      {99, {floor, every, every, once, every}},
      {1, {floor, every, every, once, every, every}},
  };
  uint64_t elapsed = 0;
  for (const auto& step : steps) {
    elapsed += step.advance;
    SCOPED_TRACE(elapsed);
    clock.advance(step.advance);
    mui::run_due_timers(*w);
    EXPECT_EQ(fired, step.fired);
  }
  EXPECT_EQ(w->timing.timers.size(), 1u) << "only the repeating timer is left";
}

}  // namespace
