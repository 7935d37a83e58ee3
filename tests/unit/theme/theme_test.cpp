/*
 * Checks the theme's colour slots, the light, dark and high contrast palettes, and the rules that
 * pick between them. System settings come from a fake source, so each case states its own dark and
 * high contrast flags and nothing is read from the machine. Colours in a theme are ARGB, while
 * system colours arrive with red in the lowest byte, so several tests use values whose bytes all
 * differ to expose a swapped channel. Results of the selection functions are reduced to a light,
 * dark or high contrast kind before they are compared.
 */
#include "src/core/theme/theme.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace mui {
namespace {

// Stands in for the operating system: a test sets the public fields and passes the object to the
// selection functions. The build number is fixed at 0, a value for which ui_font_family_for_build
// gives the older font name.
class FakeSystemTheme final : public SystemThemeSource {
 public:
  bool dark = false;
  bool high_contrast = false;
  SystemColors system_colors;
  bool prefers_dark() const override { return dark; }
  bool high_contrast_on() const override { return high_contrast; }
  SystemColors colors() const override { return system_colors; }
  std::uint32_t build_number() const override { return 0; }
};

enum class Kind { Light, Dark, HighContrast };

// Looks at the high contrast flag first, because that theme's background comes from the system and
// could equal any colour. After that, a background other than the dark theme's counts as light.
Kind kind_of(const Theme& theme) {
  if (theme.high_contrast) return Kind::HighContrast;
  return theme.window_bg == make_dark_theme().window_bg ? Kind::Dark : Kind::Light;
}

TEST(Theme, SlotsTokensAndMembersAgree) {
  Theme theme;
  // Writes through the slot accessor and reads back through the named members below. Each slot
  // gets a different value, 0x100 plus its number, so two members swapped in the mapping cannot
  // cancel out.
  for (int slot = 0; slot < kThemeColorCount; ++slot) {
    theme.color(static_cast<ThemeColor>(slot)) = 0x100u + static_cast<std::uint32_t>(slot);
    EXPECT_EQ(find_theme_token(theme_token_name(slot)), slot) << slot;
  }
  // Each slot writes its own member; divider sits before window_border.
  const std::uint32_t members[kThemeColorCount] = {
      theme.window_bg,      theme.panel_bg,       theme.elevated_bg,   theme.hover_bg,       theme.pressed_bg,
      theme.selected_bg,    theme.zebra_bg,       theme.text_primary,  theme.text_secondary, theme.text_disabled,
      theme.text_inverted,  theme.border,         theme.border_strong, theme.divider,        theme.window_border,
      theme.accent,         theme.accent_hover,   theme.accent_pressed, theme.success,       theme.warning,
      theme.danger,         theme.info,           theme.titlebar_bg,   theme.titlebar_fg,    theme.titlebar_inactive_fg,
      theme.close_hover,
  };
  for (int slot = 0; slot < kThemeColorCount; ++slot) EXPECT_EQ(members[slot], 0x100u + slot) << slot;
  // close_hover is slot 25, so 26 is the first number past the end; both it and a negative slot
  // give an empty name instead of reading outside the table.
  EXPECT_EQ(theme_token_name(26), L"");
  EXPECT_EQ(theme_token_name(-1), L"");
}

// Matching respects case, spaces and length. The last row is eight units long with a null after
// "accent", so a lookup that stops at the null would wrongly find slot 15.
TEST(Theme, TokenLookupIsExact) {
  const struct {
    std::wstring name;
    int slot;
  } cases[] = {
      {L"window_bg", 0},   {L"divider", 13},   {L"window_border", 14}, {L"accent", 15},
      {L"close_hover", 25}, {L"Accent", -1},   {L"ACCENT", -1},        {L" accent", -1},
      {L"accent ", -1},    {L"", -1},          {L"accent_", -1},       {std::wstring(L"accent\0x", 8), -1},
  };
  for (const auto& c : cases) EXPECT_EQ(find_theme_token(c.name), c.slot) << c.name.size();
}

// Each colour channel is scaled by 0.9 for hover and 0.8 for pressed, rounding down, and alpha is
// kept. For 0xFF3871E0 the red byte 0x38 is 56: 50.4 becomes 50 (0x32) and 44.8 becomes 44 (0x2C).
TEST(Theme, AccentDerivesHoverAndPressedOnly) {
  const struct {
    std::uint32_t accent, hover, pressed;
  } cases[] = {
      {0xFF3871E0, 0xFF3265C9, 0xFF2C5AB3},
      {0x80FFFFFF, 0x80E5E5E5, 0x80CCCCCC},
      {0x000A0A0A, 0x00090909, 0x00080808},  // exact tenths: 10 x 0.9 is 9, not 8
      {0x12000000, 0x12000000, 0x12000000},
  };
  for (const auto& c : cases) {
    Theme theme = make_dark_theme();
    const Theme before = theme;
    theme_set_accent(theme, c.accent);
    EXPECT_EQ(theme.accent, c.accent);
    EXPECT_EQ(theme.accent_hover, c.hover) << std::hex << c.accent;
    EXPECT_EQ(theme.accent_pressed, c.pressed) << std::hex << c.accent;
    // A custom accent must leave the rest of the palette alone, so the other slots are compared
    // with a copy taken before the change.
    for (int slot = 0; slot < kThemeColorCount; ++slot) {
      const auto s = static_cast<ThemeColor>(slot);
      if (s != ThemeColor::Accent && s != ThemeColor::AccentHover && s != ThemeColor::AccentPressed) {
        EXPECT_EQ(theme.color(s), before.color(s)) << slot;
      }
    }
  }
  // The light palette's hover and pressed accents are exactly the derived ones.
  const Theme light = make_light_theme_accented();
  // Reapplying the light theme's own accent must change nothing, so choosing the default accent
  // again gives back the same look.
  Theme derived = light;
  theme_set_accent(derived, light.accent);
  EXPECT_EQ(derived.accent_hover, light.accent_hover);
  EXPECT_EQ(derived.accent_pressed, light.accent_pressed);
}

TEST(Theme, BuiltInThemesShareMetricsAndFont) {
  const Theme light = make_light_theme_accented();
  const Theme dark = make_dark_theme();
  for (const Theme* theme : {&light, &dark}) {
    EXPECT_EQ(theme->radius_small, 6.0f);
    EXPECT_EQ(theme->radius, 8.0f);
    EXPECT_EQ(theme->radius_large, 16.0f);
    EXPECT_EQ(theme->font_size, 14.0f);
    EXPECT_EQ(theme->font_family, ui_font_family());
    EXPECT_EQ(theme->high_contrast, 0);
  }
  EXPECT_EQ(light.window_bg, 0xFFF2F2F7u);
  EXPECT_EQ(dark.window_bg, 0xFF202020u);
  EXPECT_FALSE(theme_is_dark(light));
  EXPECT_TRUE(theme_is_dark(dark));
}

// System colours hold red in the low byte, so 0x00010203 must come out as 0xFF030201: bytes
// reversed and alpha made opaque. Each source colour is distinct, which shows which one a slot was
// taken from.
TEST(Theme, HighContrastTakesSystemColours) {
  SystemColors sys;
  sys.window = 0x00010203;
  sys.button_face = 0x00111213;
  sys.highlight = 0x00212223;
  sys.window_text = 0x00313233;
  sys.gray_text = 0x00414243;
  sys.highlight_text = 0x00515253;
  const Theme theme = make_high_contrast_theme(sys);
  const Theme light = make_light_theme_accented();
  const std::uint32_t window = 0xFF030201, face = 0xFF131211, highlight = 0xFF232221, text = 0xFF333231,
                      gray = 0xFF434241, inverted = 0xFF535251;
  // Listed in slot order. Zebra striping is fully transparent here, the four status colours are
  // borrowed from the light theme, and hover, selection and all accent slots share the highlight
  // colour.
  const std::uint32_t expected[kThemeColorCount] = {
      window,    window,        face,          highlight,     highlight, highlight,     0,
      text,      text,          gray,          inverted,      text,      text,          text,
      text,      highlight,     highlight,     highlight,     light.success, light.warning, light.danger,
      light.info, window,       text,          gray,          highlight,
  };
  for (int slot = 0; slot < kThemeColorCount; ++slot) {
    EXPECT_EQ(theme.color(static_cast<ThemeColor>(slot)), expected[slot]) << theme_token_name(slot).size() << " slot "
                                                                            << slot;
  }
  EXPECT_EQ(theme.high_contrast, 1);
  EXPECT_EQ(theme.font_family, light.font_family);
  EXPECT_EQ(theme.radius, light.radius);
}

// Mode 0 follows the system's dark preference, 1 is light and 2 is dark. The last three rows
// separate the two functions: with high contrast on, theme_for_mode still returns the light or
// dark theme, while refreshed_theme returns the high contrast one.
TEST(Theme, ModeSelection) {
  const struct {
    int mode;
    bool system_dark, high_contrast;
    Kind set_mode, refresh;
  } cases[] = {
      {0, false, false, Kind::Light, Kind::Light},
      {0, true, false, Kind::Dark, Kind::Dark},
      {1, true, false, Kind::Light, Kind::Light},
      {2, false, false, Kind::Dark, Kind::Dark},
      // Setting a mode ignores high contrast; a system refresh does not.
      {1, false, true, Kind::Light, Kind::HighContrast},
      {2, false, true, Kind::Dark, Kind::HighContrast},
      {0, true, true, Kind::Dark, Kind::HighContrast},
  };
  for (const auto& c : cases) {
    FakeSystemTheme sys;
    sys.dark = c.system_dark;
    sys.high_contrast = c.high_contrast;
    EXPECT_EQ(kind_of(theme_for_mode(c.mode, sys)), c.set_mode) << c.mode << c.system_dark << c.high_contrast;
    EXPECT_EQ(kind_of(refreshed_theme(c.mode, sys)), c.refresh) << c.mode << c.system_dark << c.high_contrast;
  }
}

// A force flag beats the system's dark preference, but high contrast beats both for the theme. The
// mode is worked out apart from that: 2 if the window would have been dark, otherwise 0, which
// keeps following the system. No row sets both force flags.
TEST(Theme, InitialThemeOfNewWindow) {
  const struct {
    bool force_dark, force_light, system_dark, high_contrast;
    Kind kind;
    int mode;
  } cases[] = {
      {false, false, false, false, Kind::Light, 0}, {false, false, true, false, Kind::Dark, 2},
      {true, false, false, false, Kind::Dark, 2},   {false, true, true, false, Kind::Light, 0},
      {false, false, true, true, Kind::HighContrast, 2}, {false, false, false, true, Kind::HighContrast, 0},
      {false, true, true, true, Kind::HighContrast, 0},
  };
  for (const auto& c : cases) {
    FakeSystemTheme sys;
    sys.dark = c.system_dark;
    sys.high_contrast = c.high_contrast;
    const InitialTheme result = initial_theme(c.force_dark, c.force_light, sys);
    EXPECT_EQ(kind_of(result.theme), c.kind) << c.force_dark << c.force_light << c.system_dark << c.high_contrast;
    EXPECT_EQ(result.mode, c.mode) << c.force_dark << c.force_light << c.system_dark << c.high_contrast;
  }
}

// The cut lies between 0x3FFFFF and 0x400000, so the red byte decides: 0x3F is dark even with
// green and blue at full. Toggling looks at this background and not at a stored mode, and returns
// the opposite theme with its matching explicit mode.
TEST(Theme, ToggleAndDarknessFollowWindowBackground) {
  const struct {
    std::uint32_t window_bg;
    bool dark;
  } cases[] = {{0xFF3FFFFF, true}, {0xFF400000, false}, {0x00000000, true}, {0xFFF2F2F7, false}};
  for (const auto& c : cases) {
    Theme theme = make_light_theme_accented();
    theme.window_bg = c.window_bg;
    EXPECT_EQ(theme_is_dark(theme), c.dark) << std::hex << c.window_bg;
    const InitialTheme toggled = toggled_theme(theme);
    EXPECT_EQ(kind_of(toggled.theme), c.dark ? Kind::Light : Kind::Dark);
    EXPECT_EQ(toggled.mode, c.dark ? kThemeModeLight : kThemeModeDark);
  }
}

// Border colours swap red and blue and drop alpha, so 0xFF112233 becomes 0x00332211. An alpha of
// zero gives 0xFFFFFFFE whatever the other bytes are, while an alpha of 1 still gives a colour.
TEST(Theme, SystemValueConversions) {
  const struct {
    std::uint32_t argb, attribute;
  } borders[] = {{0xFFA8A8A8, 0x00A8A8A8}, {0xFF112233, 0x00332211}, {0x01ABCDEF, 0x00EFCDAB},
                 {0x00FFFFFF, 0xFFFFFFFE}, {0x00000000, 0xFFFFFFFE}};
  for (const auto& c : borders) EXPECT_EQ(border_color_attribute_value(c.argb), c.attribute) << std::hex << c.argb;
  EXPECT_EQ(colorref_to_argb(0x00332211), 0xFF112233u);
  // The unused top byte of a system colour must not leak into the result; alpha comes out as 0xFF
  // either way.
  EXPECT_EQ(colorref_to_argb(0xFF332211), 0xFF112233u);

  EXPECT_EQ(ui_font_family_for_build(0), L"Segoe UI");
  EXPECT_EQ(ui_font_family_for_build(21999), L"Segoe UI");
  EXPECT_EQ(ui_font_family_for_build(22000), L"Segoe UI Variable");
}

}  // namespace
}  // namespace mui
