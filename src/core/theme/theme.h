#pragma once
// A window's palette: 26 named ARGB colours, four metrics, the user-interface
// font family and a high-contrast flag, with the three built-in themes and the
// rules that pick one of them for a window's theme mode.
#include <cstdint>
#include <string>
#include <string_view>

#include "src/core/theme/system_theme.h"

namespace mui {

inline constexpr int kThemeColorCount = 26;

// Colour slots, in the order of the theme record (`divider` before
// `window_border`).
enum class ThemeColor : int {
  WindowBg = 0,
  PanelBg,
  ElevatedBg,
  HoverBg,
  PressedBg,
  SelectedBg,
  ZebraBg,
  TextPrimary,
  TextSecondary,
  TextDisabled,
  TextInverted,
  Border,
  BorderStrong,
  Divider,
  WindowBorder,
  Accent,
  AccentHover,
  AccentPressed,
  Success,
  Warning,
  Danger,
  Info,
  TitlebarBg,
  TitlebarFg,
  TitlebarInactiveFg,
  CloseHover,
};

struct Theme {
  // Colours, 0xAARRGGBB, in slot order.
  std::uint32_t window_bg = 0;
  std::uint32_t panel_bg = 0;
  std::uint32_t elevated_bg = 0;
  std::uint32_t hover_bg = 0;
  std::uint32_t pressed_bg = 0;
  std::uint32_t selected_bg = 0;
  std::uint32_t zebra_bg = 0;
  std::uint32_t text_primary = 0;
  std::uint32_t text_secondary = 0;
  std::uint32_t text_disabled = 0;
  std::uint32_t text_inverted = 0;
  std::uint32_t border = 0;
  std::uint32_t border_strong = 0;
  std::uint32_t divider = 0;
  std::uint32_t window_border = 0;
  std::uint32_t accent = 0;
  std::uint32_t accent_hover = 0;
  std::uint32_t accent_pressed = 0;
  std::uint32_t success = 0;
  std::uint32_t warning = 0;
  std::uint32_t danger = 0;
  std::uint32_t info = 0;
  std::uint32_t titlebar_bg = 0;
  std::uint32_t titlebar_fg = 0;
  std::uint32_t titlebar_inactive_fg = 0;
  std::uint32_t close_hover = 0;

  // Metrics in device-independent pixels.
  float radius_small = 6.0f;
  float radius = 8.0f;         // corner radius of controls and the focus ring
  float radius_large = 16.0f;  // corner radius of buttons
  float font_size = 14.0f;     // base font size

  std::wstring font_family;
  std::uint8_t high_contrast = 0;

  // The colour in a slot; the slot must be one of the 26.
  std::uint32_t& color(ThemeColor slot);
  std::uint32_t color(ThemeColor slot) const;
};

// The light theme (the one a new window starts with), with the accent colours
// 0xFF3871E0 / 0xFF3265C9 / 0xFF2C5AB3 and the user-interface font family.
Theme make_light_theme_accented();
Theme make_dark_theme();
// The light theme with the system colours of high-contrast mode laid over it.
Theme make_high_contrast_theme(const SystemColors& colors);

// Assigns colours, metrics, font family and high-contrast flag.
void theme_copy_assign(Theme& to, const Theme& from);
void theme_copy_assign(Theme& to, Theme&& from);

// The slot of a token name ("window_bg", "accent" ...): exact and case
// sensitive, no trimming. -1 when the name is not a token. The name holds
// UTF-16 units (one per wchar_t on every platform).
int find_theme_token(std::wstring_view name);
// The token name of a slot 0..25; empty for any other slot.
std::wstring_view theme_token_name(int slot);

// `accent` = colour; `accent_hover` and `accent_pressed` its red, green and
// blue scaled by 0.9 and 0.8 (truncated), alpha kept. Nothing else changes.
void theme_set_accent(Theme& theme, std::uint32_t argb);

// A theme counts as dark when the red channel of `window_bg` is below 64; the
// system caption follows that.
bool theme_is_dark(const Theme& theme);

// Theme mode of a window: 0 follows the system, 1 light, 2 dark.
inline constexpr int kThemeModeSystem = 0;
inline constexpr int kThemeModeLight = 1;
inline constexpr int kThemeModeDark = 2;

// The theme a mode selects when a script sets it: 0 dark when the system
// prefers dark applications, else light; 1 light; 2 dark (any other mode:
// light). High contrast is not consulted.
Theme theme_for_mode(int mode, const SystemThemeSource& system);

// The theme a system settings change selects: the high-contrast theme while
// high-contrast mode is on, whatever the mode; otherwise as theme_for_mode.
Theme refreshed_theme(int mode, const SystemThemeSource& system);

struct InitialTheme {
  Theme theme;
  int mode = kThemeModeSystem;
};

// The theme and mode of a newly created window. dark = force_dark, or neither
// force flag and the system prefers dark. High-contrast mode gives the
// high-contrast theme (mode 2 when dark, else 0); otherwise dark gives the dark
// theme and mode 2, else the light theme and mode 0.
InitialTheme initial_theme(bool force_dark, bool force_light, const SystemThemeSource& system);

// The title bar's theme toggle: a dark theme switches to light (mode 1), any
// other to dark (mode 2).
InitialTheme toggled_theme(const Theme& current);

// The window manager's border-colour attribute value for an ARGB colour: the
// colour as 0x00BBGGRR, or 0xFFFFFFFE (no border colour) when alpha is 0.
std::uint32_t border_color_attribute_value(std::uint32_t argb);

// A system colour 0x00BBGGRR as opaque ARGB.
std::uint32_t colorref_to_argb(std::uint32_t colorref);

// "Segoe UI Variable" from build 22000 on, else "Segoe UI".
std::wstring ui_font_family_for_build(std::uint32_t build_number);
// The user-interface font family of this process, decided once from the
// system version.
const std::wstring& ui_font_family();

}  // namespace mui
