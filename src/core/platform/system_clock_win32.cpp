/*
 * Hands set_ui_clock the address of a stateless object with static storage, so the pointer
 * outlives the install call.
 */
#include "src/core/platform/system_clock_win32.h"

#include <windows.h>

#include "src/core/base/ui_clock.h"

namespace mui {
namespace {

class TickCountClock final : public UiClock {
 public:
  std::uint64_t now_ms() const override { return GetTickCount64(); }
};

const TickCountClock tick_count_clock;

}  // namespace

void install_system_clock() { set_ui_clock(&tick_count_clock); }

}  // namespace mui
