// Theme exports: switch a window between following the system, light and dark,
// set its accent, and read or set any single colour by its token name.
#include <cstddef>
#include <string_view>

#include "src/api/export.h"
#include "src/api/frame.h"
#include "src/core/base/last_error.h"
#include "src/core/theme/system_theme.h"
#include "src/core/theme/theme.h"
#include "src/core/window/system_theme_win32.h"
#include "src/core/window/window.h"

namespace {

// No token is longer than this; a longer name is not read to its end.
constexpr std::size_t kLongestTokenScan = 32;

// The slot a script's token name names, or -1 (NULL or not a token).
int token_slot(const wchar_t* name) {
  if (name == nullptr) return -1;
  std::size_t length = 0;
  while (length <= kLongestTokenScan && name[length] != L'\0') ++length;
  if (length > kLongestTokenScan) return -1;
  return mui::find_theme_token(std::wstring_view(name, length));
}

}  // namespace

KIV_EXPORT(int, 0, _UI_ThemeSetMode, (HWND window, int mode), (window, mode)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  if (mode < mui::kThemeModeSystem || mode > mui::kThemeModeDark) {
    mui::set_last_error(mui::LastErrorCode::OutOfRange);
    return 0;
  }
  target->assign_theme(mui::theme_for_mode(mode, mui::system_theme_source()), mode);
  mui::set_last_error(mui::LastErrorCode::Success);
  return 1;
}

KIV_EXPORT(int, 0, _UI_ThemeGetMode, (HWND window), (window)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  return target->theme_mode;
}

KIV_EXPORT(int, 0, _UI_ThemeSetAccent, (HWND window, unsigned int argb), (window, argb)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  mui::theme_set_accent(target->theme, argb);
  InvalidateRect(window, nullptr, FALSE);
  return 1;
}

KIV_EXPORT(int, 0, _UI_ThemeSetColor, (HWND window, const wchar_t* name, unsigned int argb), (window, name, argb)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  const int slot = token_slot(name);
  if (slot < 0) {
    mui::set_last_error(mui::LastErrorCode::InvalidArgument);
    return 0;
  }
  target->theme.color(static_cast<mui::ThemeColor>(slot)) = argb;
  // Only the border follows a single colour; the caption is decided when a whole theme is assigned.
  target->border_color_applied = mui::set_window_border_color(window, target->theme.window_border) ? 1 : 0;
  InvalidateRect(window, nullptr, FALSE);
  mui::set_last_error(mui::LastErrorCode::Success);
  return 1;
}

KIV_EXPORT(int, 0, _UI_ThemeGetColor, (HWND window, const wchar_t* name, unsigned int* out), (window, name, out)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  const int slot = name != nullptr && out != nullptr ? token_slot(name) : -1;
  if (slot < 0) {
    mui::set_last_error(mui::LastErrorCode::InvalidArgument);
    return 0;
  }
  *out = target->theme.color(static_cast<mui::ThemeColor>(slot));
  return 1;
}
