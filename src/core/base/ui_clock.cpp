/*
 * Interface time goes through one atomic pointer: the installed clock answers, or steady_clock
 * while it is null.
 */
#include "src/core/base/ui_clock.h"

#include <atomic>
#include <chrono>

namespace mui {
namespace {

constinit std::atomic<const UiClock*> installed_clock{nullptr};

}  // namespace

std::uint64_t ui_time_ms() {
  if (const UiClock* clock = installed_clock.load(std::memory_order_acquire)) return clock->now_ms();
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

const UiClock* installed_ui_clock() { return installed_clock.load(std::memory_order_acquire); }

// Release pairs with the acquire loads: a thread that sees the pointer also sees the clock's
// earlier initialisation.
void set_ui_clock(const UiClock* clock) { installed_clock.store(clock, std::memory_order_release); }

}  // namespace mui
