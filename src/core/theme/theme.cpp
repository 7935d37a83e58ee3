/*
 * Builds complete theme records from one slot table and chooses among them by mode and system
 * state. The table ties each slot index to its token name, its field and its two default colours,
 * so palette building, slot access and token lookup all depend on its order. The high-contrast
 * theme starts as the light palette and is then overwritten in part. Every built theme takes its
 * font from a value fixed at first use, so a system theme source has to be installed before the
 * first theme is made.
 */
#include "src/core/theme/theme.h"

#include <array>
#include <unordered_map>
#include <utility>

namespace mui {
namespace {

// One row per slot. The member pointer lets loops and index lookups reach a named field without
// relying on the layout of Theme; the row's position must equal the ThemeColor value.
struct SlotInfo {
  std::wstring_view token;
  std::uint32_t Theme::*member;
  std::uint32_t light;
  std::uint32_t dark;
};

// Slot order of the theme record, with the light and dark palettes.
constexpr std::array<SlotInfo, kThemeColorCount> kSlots = {{
    {L"window_bg", &Theme::window_bg, 0xFFF2F2F7, 0xFF202020},
    {L"panel_bg", &Theme::panel_bg, 0xFFFFFFFF, 0xFF2B2B2B},
    {L"elevated_bg", &Theme::elevated_bg, 0xFFFAFAFA, 0xFF323232},
    {L"hover_bg", &Theme::hover_bg, 0x14000000, 0x1FFFFFFF},
    {L"pressed_bg", &Theme::pressed_bg, 0x28000000, 0x33FFFFFF},
    {L"selected_bg", &Theme::selected_bg, 0x293871E0, 0x333871E0},
    {L"zebra_bg", &Theme::zebra_bg, 0x0A000000, 0x0FFFFFFF},
    {L"text_primary", &Theme::text_primary, 0xFF1F1F1F, 0xFFFFFFFF},
    {L"text_secondary", &Theme::text_secondary, 0xFF606060, 0xFFCCCCCC},
    {L"text_disabled", &Theme::text_disabled, 0xFFB0B0B0, 0xFF707070},
    {L"text_inverted", &Theme::text_inverted, 0xFFFFFFFF, 0xFF1F1F1F},
    {L"border", &Theme::border, 0xFFCCCCCC, 0xFF3A3A3A},
    {L"border_strong", &Theme::border_strong, 0xFFA0A0A0, 0xFF555555},
    {L"divider", &Theme::divider, 0x1A000000, 0x33FFFFFF},
    {L"window_border", &Theme::window_border, 0xFFA8A8A8, 0xFF6B6B6B},
    {L"accent", &Theme::accent, 0xFF3871E0, 0xFF3871E0},
    {L"accent_hover", &Theme::accent_hover, 0xFF3265C9, 0xFF4B7FE3},
    {L"accent_pressed", &Theme::accent_pressed, 0xFF2C5AB3, 0xFF3265C9},
    {L"success", &Theme::success, 0xFF107C10, 0xFF6CCB5F},
    {L"warning", &Theme::warning, 0xFFFFB900, 0xFFFCE100},
    {L"danger", &Theme::danger, 0xFFD13438, 0xFFFF99A4},
    {L"info", &Theme::info, 0xFF0078D4, 0xFF60CDFF},
    {L"titlebar_bg", &Theme::titlebar_bg, 0xFFFFFFFF, 0xFF202020},
    {L"titlebar_fg", &Theme::titlebar_fg, 0xFF1F1F1F, 0xFFFFFFFF},
    {L"titlebar_inactive_fg", &Theme::titlebar_inactive_fg, 0xFF888888, 0xFF888888},
    {L"close_hover", &Theme::close_hover, 0xFFD13438, 0xFFD13438},
}};

Theme make_palette(bool dark) {
  Theme theme;
  for (const SlotInfo& slot : kSlots) theme.*slot.member = dark ? slot.dark : slot.light;
  theme.font_family = ui_font_family();
  return theme;
}

// Integer arithmetic truncates each channel: 0xFF3871E0 at 9 tenths has red 56 * 9 / 10 = 50,
// green 101 and blue 201, giving 0xFF3265C9. With at most 10 tenths no channel can spill into its
// neighbour.
std::uint32_t scale_rgb(std::uint32_t argb, std::uint32_t tenths) {
  std::uint32_t out = argb & 0xFF000000u;
  for (int shift : {16, 8, 0}) {
    const std::uint32_t channel = (argb >> shift) & 0xFFu;
    out |= (channel * tenths / 10) << shift;
  }
  return out;
}

}  // namespace

// The slot indexes the table unchecked, so a value cast from an outside integer must be
// range-checked first.
std::uint32_t& Theme::color(ThemeColor slot) { return this->*kSlots[static_cast<int>(slot)].member; }

std::uint32_t Theme::color(ThemeColor slot) const {
  return this->*kSlots[static_cast<int>(slot)].member;
}

Theme make_light_theme_accented() { return make_palette(false); }

Theme make_dark_theme() { return make_palette(true); }

Theme make_high_contrast_theme(const SystemColors& colors) {
  // Slots not assigned below, namely success, warning, danger and info, keep their light values,
  // as do the metrics and the font.
  Theme theme = make_palette(false);
  theme.high_contrast = 1;
  const std::uint32_t window = colorref_to_argb(colors.window);
  const std::uint32_t highlight = colorref_to_argb(colors.highlight);
  const std::uint32_t window_text = colorref_to_argb(colors.window_text);
  const std::uint32_t gray_text = colorref_to_argb(colors.gray_text);
  theme.window_bg = theme.panel_bg = theme.titlebar_bg = window;
  theme.elevated_bg = colorref_to_argb(colors.button_face);
  theme.hover_bg = theme.pressed_bg = theme.selected_bg = highlight;
  theme.accent = theme.accent_hover = theme.accent_pressed = theme.close_hover = highlight;
  // Alpha 0 makes the alternate row tint fully transparent.
  theme.zebra_bg = 0;
  theme.text_primary = theme.text_secondary = window_text;
  theme.border = theme.border_strong = theme.divider = theme.window_border = window_text;
  theme.titlebar_fg = window_text;
  theme.text_disabled = theme.titlebar_inactive_fg = gray_text;
  theme.text_inverted = colorref_to_argb(colors.highlight_text);
  return theme;
}

void theme_copy_assign(Theme& to, const Theme& from) {
  if (&to != &from) to = from;
}

void theme_copy_assign(Theme& to, Theme&& from) {
  // Moving a string onto itself may leave it with unspecified content, so self-assignment is
  // skipped to keep the font family.
  if (&to != &from) to = std::move(from);
}

int find_theme_token(std::wstring_view name) {
  // Built once per process; function-local statics are initialised thread-safely.
  static const std::unordered_map<std::wstring_view, int> table = [] {
    std::unordered_map<std::wstring_view, int> map;
    // The keys are views of string literals in the table, which live as long as the process, so
    // the map needs no copies.
    for (int slot = 0; slot < kThemeColorCount; ++slot) map.emplace(kSlots[slot].token, slot);
    return map;
  }();
  const auto found = table.find(name);
  return found == table.end() ? -1 : found->second;
}

std::wstring_view theme_token_name(int slot) {
  if (slot < 0 || slot >= kThemeColorCount) return {};
  return kSlots[slot].token;
}

void theme_set_accent(Theme& theme, std::uint32_t argb) {
  theme.accent = argb;
  theme.accent_hover = scale_rgb(argb, 9);
  theme.accent_pressed = scale_rgb(argb, 8);
}

// The light palette has red 0xF2 = 242 and the dark one 0x20 = 32. A high-contrast theme is judged
// by the system's window colour in the same way.
bool theme_is_dark(const Theme& theme) { return ((theme.window_bg >> 16) & 0xFFu) < 64; }

Theme theme_for_mode(int mode, const SystemThemeSource& system) {
  const bool dark = mode == kThemeModeDark || (mode == kThemeModeSystem && system.prefers_dark());
  return dark ? make_dark_theme() : make_light_theme_accented();
}

Theme refreshed_theme(int mode, const SystemThemeSource& system) {
  // High contrast is tested first because the mode must not override it; the caller's mode is left
  // alone and applies again once high contrast is off.
  if (system.high_contrast_on()) return make_high_contrast_theme(system.colors());
  return theme_for_mode(mode, system);
}

InitialTheme initial_theme(bool force_dark, bool force_light, const SystemThemeSource& system) {
  // When both flags are set, force_dark wins.
  const bool dark = force_dark || (!force_light && system.prefers_dark());
  InitialTheme result;
  if (system.high_contrast_on()) {
    result.theme = make_high_contrast_theme(system.colors());
    // The mode remembers the dark choice although the palette shown is the system's: passed to
    // refreshed_theme after high contrast ends, mode 2 gives the dark theme.
    result.mode = dark ? kThemeModeDark : kThemeModeSystem;
  } else if (dark) {
    result.theme = make_dark_theme();
    result.mode = kThemeModeDark;
  } else {
    result.theme = make_light_theme_accented();
    result.mode = kThemeModeSystem;
  }
  return result;
}

InitialTheme toggled_theme(const Theme& current) {
  InitialTheme result;
  // The decision rests on the current background, not on a stored mode, so a window following the
  // system also flips to the opposite of what it shows.
  if (theme_is_dark(current)) {
    result.theme = make_light_theme_accented();
    result.mode = kThemeModeLight;
  } else {
    result.theme = make_dark_theme();
    result.mode = kThemeModeDark;
  }
  return result;
}

std::uint32_t border_color_attribute_value(std::uint32_t argb) {
  // Only alpha 0 means no border; any other alpha is dropped and the colour used as opaque.
  // 0xFF3871E0 becomes 0x00E07138.
  if ((argb >> 24) == 0) return 0xFFFFFFFEu;
  return ((argb & 0xFFu) << 16) | (argb & 0xFF00u) | ((argb >> 16) & 0xFFu);
}

std::uint32_t colorref_to_argb(std::uint32_t colorref) {
  // Swaps red and blue and sets full alpha: 0x00D77800 becomes 0xFF0078D7.
  return 0xFF000000u | ((colorref & 0xFFu) << 16) | (colorref & 0xFF00u) | ((colorref >> 16) & 0xFFu);
}

std::wstring ui_font_family_for_build(std::uint32_t build_number) {
  return build_number >= 22000 ? L"Segoe UI Variable" : L"Segoe UI";
}

const std::wstring& ui_font_family() {
  static const std::wstring family = ui_font_family_for_build(system_theme_source().build_number());
  return family;
}

}  // namespace mui
