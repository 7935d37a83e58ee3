#pragma once
// What the theme reads from the system: the light/dark application setting, the
// high-contrast state with its colours, and the system version (for the font).
// The Windows runtime installs its reader when it is wired; elsewhere, and until
// then, a stand-in answers as a light system without high contrast would.
#include <cstdint>

namespace mui {

// System colours as the system reports them (0x00BBGGRR).
struct SystemColors {
  std::uint32_t window = 0x00FFFFFF;          // COLOR_WINDOW
  std::uint32_t button_face = 0x00F0F0F0;     // COLOR_BTNFACE
  std::uint32_t highlight = 0x00D77800;       // COLOR_HIGHLIGHT
  std::uint32_t window_text = 0x00000000;     // COLOR_WINDOWTEXT
  std::uint32_t gray_text = 0x006D6D6D;       // COLOR_GRAYTEXT
  std::uint32_t highlight_text = 0x00FFFFFF;  // COLOR_HIGHLIGHTTEXT
};

class SystemThemeSource {
 public:
  virtual ~SystemThemeSource() = default;
  // True when the user's applications are set to dark; a missing setting
  // counts as light.
  virtual bool prefers_dark() const = 0;
  virtual bool high_contrast_on() const = 0;
  virtual SystemColors colors() const = 0;
  // The system's build number, 0 when it cannot be read.
  virtual std::uint32_t build_number() const = 0;
};

// The process's source: the installed one, else the stand-in.
const SystemThemeSource& system_theme_source();
// Installs a source (nullptr restores the stand-in). The source must outlive
// its use; it is not owned.
void set_system_theme_source(const SystemThemeSource* source);

}  // namespace mui
