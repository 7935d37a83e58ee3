#pragma once
// A clock for the library's interface time that moves only when the test
// advances it. Installed for its lifetime in place of the system's tick count,
// it starts where the installed clock stands, so that times the runtime took
// before stay in the past; the test then steps fades, repeats, slides and
// timers by the milliseconds it chooses, however the process is scheduled.
// The system's WM_TIMER still wakes the animation tick, which then reads this
// clock; `tick` runs the tick at once after each step. When it ends, time goes
// on from where it stood (see ContinuedClock), never back.
#include <atomic>
#include <chrono>
#include <cstdint>

#include "src/core/base/ui_clock.h"
#include "src/core/window/timers.h"
#include "src/core/window/window.h"

namespace test_support {

// The interface time once a manual clock has ended: the clock it replaced,
// moved on by as far as the manual clock had run ahead of it. Restoring the
// replaced clock itself would send time back by every step the test took, to
// anything that outlives the manual clock (a due time, a fade's start).
class ContinuedClock final : public mui::UiClock {
 public:
  static ContinuedClock& instance() {
    static ContinuedClock clock;
    return clock;
  }

  // Takes over from a manual clock that had replaced `replaced` and that
  // time has reached `reached`. The lead only grows, so that time read from
  // this clock never goes back, however often it takes over.
  void take_over(const mui::UiClock* replaced, std::uint64_t reached) {
    if (replaced != this) base_.store(replaced);
    const std::uint64_t base = base_now();
    if (reached > base + ahead_.load()) ahead_.store(reached - base);
  }

  std::uint64_t now_ms() const override { return base_now() + ahead_.load(); }

 private:
  // The replaced clock's time; where none was installed, the library's
  // stand-in, a steady clock.
  std::uint64_t base_now() const {
    if (const mui::UiClock* base = base_.load()) return base->now_ms();
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
  }

  std::atomic<const mui::UiClock*> base_{nullptr};
  std::atomic<std::uint64_t> ahead_{0};
};

class ManualClock final : public mui::UiClock {
 public:
  ManualClock() : now_(mui::ui_time_ms()), previous_(mui::installed_ui_clock()), outer_(innermost_) {
    innermost_ = this;
    mui::set_ui_clock(this);
  }
  // Time goes on from where this clock stood: a manual clock this one
  // replaced is moved on to it, any other clock continues ahead by the lead.
  ~ManualClock() override {
    innermost_ = outer_;
    if (outer_ != nullptr && previous_ == outer_) {
      outer_->move_to(now_.load());
      mui::set_ui_clock(outer_);
      return;
    }
    ContinuedClock& continued = ContinuedClock::instance();
    continued.take_over(previous_, now_.load());
    mui::set_ui_clock(&continued);
  }
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;

  std::uint64_t now_ms() const override { return now_.load(); }
  void advance(std::uint64_t ms) { now_ += ms; }
  // Moves the clock on to `ms`, where it is behind it.
  void move_to(std::uint64_t ms) {
    std::uint64_t now = now_.load();
    while (now < ms && !now_.compare_exchange_weak(now, ms)) {
    }
  }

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
  // The manual clock in force when this one began, if any: test code makes
  // and ends manual clocks on one thread, innermost first.
  ManualClock* outer_;
  static inline ManualClock* innermost_ = nullptr;
};

}  // namespace test_support
