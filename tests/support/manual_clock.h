#pragma once
// A clock for the library's interface time that moves only when the test
// advances it. Installed for its lifetime in place of the system's tick count,
// it starts where the installed clock stands, so that times the runtime took
// before stay in the past; the test then steps fades, repeats, slides and
// timers by the milliseconds it chooses, however the process is scheduled.
// The system's WM_TIMER still wakes the animation tick, which then reads this
// clock; `tick` runs the tick at once after each step.
#include <atomic>
#include <cstdint>

#include "src/core/base/ui_clock.h"
#include "src/core/window/timers.h"
#include "src/core/window/window.h"

namespace test_support {

class ManualClock final : public mui::UiClock {
 public:
  ManualClock() : now_(mui::ui_time_ms()), previous_(mui::installed_ui_clock()) { mui::set_ui_clock(this); }
  ~ManualClock() override { mui::set_ui_clock(previous_); }
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;

  std::uint64_t now_ms() const override { return now_.load(); }
  void advance(std::uint64_t ms) { now_ += ms; }

  // Advances the clock by `ms` in steps of `step_ms` (the last one shorter),
  // running the window's animation tick after each step as its system timer
  // would; `after_step` (when given) runs after each tick.
  template <class AfterStep>
  void tick(mui::Window& window, std::uint64_t ms, AfterStep after_step, std::uint64_t step_ms = 16) {
    for (std::uint64_t done = 0; done < ms;) {
      const std::uint64_t step = ms - done < step_ms ? ms - done : step_ms;
      advance(step);
      done += step;
      mui::on_animation_tick(window);
      after_step();
    }
  }
  void tick(mui::Window& window, std::uint64_t ms, std::uint64_t step_ms = 16) {
    tick(window, ms, [] {}, step_ms);
  }

 private:
  std::atomic<std::uint64_t> now_;
  const mui::UiClock* previous_;
};

}  // namespace test_support
