/*
 * Holds the process-wide pointer to the text source and falls back to a constant built-in object
 * while the pointer is null.
 */
#include "src/core/text/system_text.h"

#include <atomic>

namespace mui {
namespace {

class StandInSystemText final : public SystemTextSource {
 public:
  std::wstring user_default_locale_name() const override { return {}; }
  std::uint16_t mark_classes(char16_t c) const override { return builtin_mark_classes(c); }
};

// Constant initialisation makes both objects usable from other static initialisers, whatever the
// order.
constinit const StandInSystemText stand_in;
constinit std::atomic<const SystemTextSource*> installed{nullptr};

}  // namespace

const SystemTextSource& system_text_source() {
  const SystemTextSource* source = installed.load(std::memory_order_acquire);
  return source ? *source : stand_in;
}

void set_system_text_source(const SystemTextSource* source) {
  installed.store(source, std::memory_order_release);
}

}  // namespace mui
