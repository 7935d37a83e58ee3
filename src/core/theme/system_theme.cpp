/*
 * Keeps one atomic pointer to the process's theme source; readers get the object it points to, or
 * a constant default when it is null.
 */
#include "src/core/theme/system_theme.h"

#include <atomic>

namespace mui {
namespace {

// A light system without high contrast, its classic colours and no known version.
class StandInSystemTheme final : public SystemThemeSource {
 public:
  bool prefers_dark() const override { return false; }
  bool high_contrast_on() const override { return false; }
  SystemColors colors() const override { return SystemColors{}; }
  std::uint32_t build_number() const override { return 0; }
};

constinit const StandInSystemTheme stand_in;
constinit std::atomic<const SystemThemeSource*> installed{nullptr};

}  // namespace

const SystemThemeSource& system_theme_source() {
  // The acquire load pairs with the release store in the setter, so a thread that sees a new
  // source also sees it fully built.
  const SystemThemeSource* source = installed.load(std::memory_order_acquire);
  return source ? *source : stand_in;
}

void set_system_theme_source(const SystemThemeSource* source) {
  installed.store(source, std::memory_order_release);
}

}  // namespace mui
