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
