#pragma once
// The one clock the library's interface time comes from: script timers' due
// times, the animation tick and its tweens (hover, press, fade), continuous
// and scheduled repaints, the number input's spin repeat, the drawer's slide,
// the text area's idle scroll bars, notifications' expiry, media frame
// retries, and the phases of the progress sweep and the busy ring. The
// runtime installs the system's tick count (GetTickCount64) when it is wired;
// a test program installs a clock of its own that it advances, so that a
// fade or a repeat runs by the steps the test takes, not by how fast the
// process is scheduled. Work budgets (how long a handler or a layout pass
// ran) and network deadlines keep reading the system's time themselves.
#include <cstdint>

namespace mui {

class UiClock {
 public:
  virtual ~UiClock() = default;
  // Milliseconds since an arbitrary start; never goes back.
  virtual std::uint64_t now_ms() const = 0;
};

// The installed clock's time; before any is installed, a steady clock's.
std::uint64_t ui_time_ms();

// The installed clock, or nullptr while none is.
const UiClock* installed_ui_clock();
// Installs a clock (nullptr restores the stand-in). The clock must outlive
// its installation; it may be read from any thread.
void set_ui_clock(const UiClock* clock);

}  // namespace mui
