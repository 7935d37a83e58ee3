// Icon glyphs drawn where the system icon font is missing: the library's
// carried icon font stands in for it, so glyphs are drawn, not boxes.
#include <dwrite.h>

#include <string>
#include <utility>
#include <vector>

#include "src/core/icons/icon_glyphs.h"
#include "src/core/render/font_families.h"
#include "src/core/render/icon_font_collection.h"
#include "src/core/theme/theme.h"
#include "tests/win/render/render_support.h"

namespace {

using render_test::Canvas;
using render_test::Image;
using render_test::save_png;

// The carried font's regular face; one reference for the caller, null when missing.
IDWriteFont* carried_font(IDWriteFontCollection* collection) {
  UINT32 index = 0;
  BOOL exists = FALSE;
  IDWriteFontFamily* family = nullptr;
  IDWriteFont* font = nullptr;
  if (SUCCEEDED(collection->FindFamilyName(mui::kCarriedIconFamily, &index, &exists)) && exists &&
      SUCCEEDED(collection->GetFontFamily(index, &family))) {
    family->GetFirstMatchingFont(DWRITE_FONT_WEIGHT_NORMAL, DWRITE_FONT_STRETCH_NORMAL, DWRITE_FONT_STYLE_NORMAL,
                                 &font);
  }
  if (family != nullptr) family->Release();
  return font;
}

// Whether the carried font maps the code point to a glyph.
bool carried_font_has(IDWriteFontCollection* collection, UINT32 code_point) {
  IDWriteFont* font = carried_font(collection);
  BOOL has = FALSE;
  if (font != nullptr) {
    font->HasCharacter(code_point, &has);
    font->Release();
  }
  return has != FALSE;
}

// One of the font's informational strings (its name table's texts) in US English, "" where it has none.
std::wstring informational_string(IDWriteFont* font, DWRITE_INFORMATIONAL_STRING_ID id) {
  IDWriteLocalizedStrings* strings = nullptr;
  BOOL exists = FALSE;
  std::wstring text;
  if (SUCCEEDED(font->GetInformationalStrings(id, &strings, &exists)) && exists && strings != nullptr) {
    UINT32 index = 0;
    BOOL found = FALSE;
    if (FAILED(strings->FindLocaleName(L"en-us", &index, &found)) || !found) index = 0;
    UINT32 length = 0;
    if (SUCCEEDED(strings->GetStringLength(index, &length))) {
      text.resize(length + 1);
      if (SUCCEEDED(strings->GetString(index, text.data(), length + 1))) {
        text.resize(length);
      } else {
        text.clear();
      }
    }
  }
  if (strings != nullptr) strings->Release();
  return text;
}

bool system_has_family(const wchar_t* name) {
  IDWriteFontCollection* system = nullptr;
  if (FAILED(mui::dwrite_factory()->GetSystemFontCollection(&system, FALSE))) return false;
  UINT32 index = 0;
  BOOL exists = FALSE;
  system->FindFamilyName(name, &index, &exists);
  system->Release();
  return exists != FALSE;
}

TEST(IconFont, TheSystemIconFamilyIsKeptWhereInstalledAndReplacedByTheCarriedFontElsewhere) {
  ASSERT_TRUE(mui::ensure_d3d_device());
  IDWriteFactory* factory = mui::dwrite_factory();
  ASSERT_NE(factory, nullptr);
  for (const wchar_t* family : {L"Segoe MDL2 Assets", L"Segoe Fluent Icons"}) {
    EXPECT_TRUE(mui::is_system_icon_family(family));
    const std::wstring expected = system_has_family(family) ? std::wstring(family) : mui::kCarriedIconFamily;
    EXPECT_EQ(mui::resolve_font_family(factory, family), expected);
  }
  // A text family that is missing still falls back to an installed text family.
  EXPECT_FALSE(mui::is_system_icon_family(L"No Such Family 12345"));
  EXPECT_NE(mui::resolve_font_family(factory, L"No Such Family 12345"), mui::kCarriedIconFamily);
}

TEST(IconFont, EveryIconTheLibraryAndTheDesignerDrawHasAGlyphInTheCarriedFont) {
  ASSERT_TRUE(mui::ensure_d3d_device());
  IDWriteFontCollection* collection = mui::carried_icon_collection(mui::dwrite_factory());
  ASSERT_NE(collection, nullptr);
  std::vector<UINT32> code_points;
  // Every icon name scripts may use.
  for (const wchar_t* name :
       {L"home", L"settings", L"search", L"close", L"cancel", L"check", L"add", L"remove", L"delete", L"edit",
        L"menu", L"more", L"back", L"forward", L"up", L"down", L"left", L"right", L"refresh", L"sync", L"save",
        L"folder", L"file", L"download", L"upload", L"share", L"send", L"link", L"info", L"warning", L"error",
        L"help", L"star", L"heart", L"favorite", L"like", L"user", L"mail", L"calendar", L"clock", L"play",
        L"pause", L"stop", L"volume", L"lock", L"unlock", L"filter", L"comment", L"copy", L"paste", L"print",
        L"phone", L"camera", L"location", L"zoomin", L"zoomout"}) {
    const std::wstring glyph = mui::icon_glyph(name);
    ASSERT_EQ(glyph.size(), 1u) << "not an icon name: " << std::string(name, name + wcslen(name));
    code_points.push_back(glyph[0]);
  }
  // The widgets' own chevrons, and the designer palette's widget kinds.
  for (UINT32 cp : {0xE70DU, 0xE70EU, 0xE76BU, 0xE76CU, 0xE8BDU, 0xE790U, 0xEB9FU, 0xE8ECU, 0xEA21U, 0xE76FU,
                    0xE714U, 0xE774U, 0xE7C8U, 0xE7E8U, 0xE8EFU, 0xE7C3U, 0xE773U, 0xE915U, 0xE9E9U, 0xE71DU,
                    0xE917U, 0xE8A1U, 0xE8A9U, 0xE80AU, 0xF0E2U, 0xE8CBU, 0xE739U, 0xE737U, 0xE972U, 0xE8A0U,
                    0xE8FDU, 0xE9D0U, 0xEB05U, 0xEC48U, 0xE948U, 0xE81CU, 0xEC8AU, 0x25B8U, 0x25BEU, 0x26A0U,
                    0xE8E5U}) {
    code_points.push_back(cp);
  }
  for (UINT32 cp : code_points) EXPECT_TRUE(carried_font_has(collection, cp)) << std::hex << cp;
  // A private-use code point nothing draws has no glyph: the font is not a blanket of boxes.
  EXPECT_FALSE(carried_font_has(collection, 0xE001));
  collection->Release();
}

// The icon set's licence asks for its copyright notice and permission notice
// in every copy: the font carries both in its own name table, so they go
// wherever the font is embedded (the DLL and the designer).
TEST(IconFont, TheCarriedFontCarriesTheIconSetsCopyrightAndLicence) {
  ASSERT_TRUE(mui::ensure_d3d_device());
  IDWriteFontCollection* collection = mui::carried_icon_collection(mui::dwrite_factory());
  ASSERT_NE(collection, nullptr);
  IDWriteFont* font = carried_font(collection);
  collection->Release();
  ASSERT_NE(font, nullptr);
  const std::wstring copyright = informational_string(font, DWRITE_INFORMATIONAL_STRING_COPYRIGHT_NOTICE);
  const std::wstring licence = informational_string(font, DWRITE_INFORMATIONAL_STRING_LICENSE_DESCRIPTION);
  font->Release();
  EXPECT_EQ(copyright.rfind(L"Copyright (c) 2020 ", 0), 0u) << "copyright notice: " << copyright;
  for (const wchar_t* part : {L"MIT License", L"Copyright (c) 2020 ",
                              L"The above copyright notice and this permission notice shall be included",
                              L"THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND"}) {
    EXPECT_NE(licence.find(part), std::wstring::npos)
        << "the licence text lacks: " << std::string(part, part + wcslen(part));
  }
  // Not a pointer to a file that does not travel with the font.
  EXPECT_EQ(licence.find(L"see LICENSE"), std::wstring::npos);
}

// A point of a glyph drawn at 40 px in a 40 x 40 cell: inked, or left blank.
// A box (what a font draws for a glyph it lacks) inks the cell's border and
// leaves its middle empty; each glyph here is told apart from it by a point
// in its middle or by an empty point where a box would have its border.
struct GlyphPoint {
  int x;
  int y;
  bool inked;
};

struct GlyphCase {
  const wchar_t* name;
  wchar_t code_point;
  std::vector<GlyphPoint> points;
};

// Darkest and lightest luminance of the 3 x 3 pixels around (x, y).
void luminance_around(const Image& image, int x, int y, int* darkest, int* lightest) {
  *darkest = 255;
  *lightest = 0;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const uint32_t v = image.at(x + dx, y + dy);
      const int l = (render_test::channel(v, 16) + render_test::channel(v, 8) + render_test::channel(v, 0)) / 3;
      if (l < *darkest) *darkest = l;
      if (l > *lightest) *lightest = l;
    }
  }
}

TEST(IconFont, IconGlyphsDrawTheirShapesNotBoxes) {
  ASSERT_TRUE(mui::ensure_d3d_device());
  if (system_has_family(mui::kIconFontFamily)) {
    GTEST_SKIP() << "the system icon font is installed and draws its own shapes";
  }
  const std::vector<GlyphCase> cases = {
      {L"check", 0xE73E, {{16, 28, true}, {34, 8, true}, {12, 16, false}, {6, 34, false}, {34, 34, false}}},
      {L"chevron down", 0xE70D, {{20, 26, true}, {9, 16, true}, {20, 14, false}, {20, 34, false}, {4, 4, false}}},
      {L"chevron right", 0xE76C, {{26, 20, true}, {16, 9, true}, {14, 20, false}, {34, 20, false}, {4, 36, false}}},
      {L"close", 0xE8BB, {{20, 19, true}, {9, 8, true}, {20, 8, false}, {8, 20, false}, {20, 34, false}}},
      {L"search", 0xE721, {{7, 20, true}, {34, 34, true}, {16, 18, false}, {4, 4, false}, {4, 36, false}}},
      {L"palette grid", 0xF0E2, {{4, 10, true}, {10, 16, true}, {10, 10, false}, {20, 10, false}, {20, 30, false}}},
  };
  constexpr int kCell = 40;
  const int width = kCell * static_cast<int>(cases.size());
  struct Look {
    const wchar_t* name;
    uint32_t background;
    uint32_t ink;
    bool dark;
  };
  for (const Look& look : {Look{L"light", 0xFFFFFFFF, 0xFF000000, false}, Look{L"dark", 0xFF1E1E1E, 0xFFFFFFFF, true}}) {
    Canvas canvas(width, kCell);
    ASSERT_TRUE(canvas.ready());
    const Image image = canvas.draw(1.0f, [&](mui::RenderContext& ctx) {
      ctx.fill_rounded_rect({0, 0, width, kCell}, look.background, 0.0f);
      for (size_t i = 0; i < cases.size(); ++i) {
        ctx.draw_text(std::wstring(1, cases[i].code_point), {kCell * static_cast<int>(i), 0, kCell, kCell}, look.ink,
                      40.0f, mui::kIconFontFamily, mui::kAlignLeading, mui::kAlignCentre, false, false);
      }
    });
    save_png(image, std::wstring(L"icon_glyphs_") + look.name);
    ASSERT_FALSE(image.empty());
    for (size_t i = 0; i < cases.size(); ++i) {
      for (const GlyphPoint& p : cases[i].points) {
        int darkest = 0;
        int lightest = 0;
        luminance_around(image, kCell * static_cast<int>(i) + p.x, p.y, &darkest, &lightest);
        // Ink is far from the background; blank is the background untouched.
        const bool inked = look.dark ? lightest > 150 : darkest < 105;
        const bool blank = look.dark ? lightest < 45 : darkest > 235;
        if (p.inked) {
          EXPECT_TRUE(inked) << cases[i].name << " " << look.name << " at "
                             << p.x << "," << p.y;
        } else {
          EXPECT_TRUE(blank) << cases[i].name << " " << look.name << " at " << p.x << "," << p.y;
        }
      }
    }
  }
}

TEST(IconFont, SymbolsOfTheBuiltInTextsDrawInTheTextFaceOrFromTheCarriedFont) {
  ASSERT_TRUE(mui::ensure_d3d_device());
  const std::wstring family = mui::make_light_theme_accented().font_family;
  constexpr int kCell = 40;
  // What the text face draws for a code point no font has: a box or nothing.
  const wchar_t kUnassigned = 0x0378;
  const std::vector<std::pair<const wchar_t*, std::wstring>> symbols = {
      {L"collapsed section", L"\u25B8"}, {L"expanded section", L"\u25BE"}, {L"warning sign", L"\u26A0"},
      {L"pencil", L"\u270F"},            {L"star", L"\u2B50"},             {L"calendar", L"\U0001F4C5"},
      {L"clock", L"\U0001F551"},
  };
  const int width = kCell * static_cast<int>(symbols.size() + 1);
  Canvas canvas(width, kCell);
  ASSERT_TRUE(canvas.ready());
  const Image image = canvas.draw(1.0f, [&](mui::RenderContext& ctx) {
    for (size_t i = 0; i <= symbols.size(); ++i) {
      const std::wstring text = i < symbols.size() ? symbols[i].second : std::wstring(1, kUnassigned);
      ctx.draw_text(text, {kCell * static_cast<int>(i), 0, kCell, kCell}, 0xFF000000, 28.0f, family,
                    mui::kAlignLeading, mui::kAlignCentre, false, false);
    }
  });
  save_png(image, L"text_symbols");
  ASSERT_FALSE(image.empty());
  auto cell = [&](size_t i) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < kCell; ++y)
      for (int x = 0; x < kCell; ++x) pixels.push_back(image.at(kCell * static_cast<int>(i) + x, y));
    return pixels;
  };
  auto inked = [](const std::vector<uint32_t>& pixels) {
    int count = 0;
    for (uint32_t v : pixels) count += render_test::channel(v, 8) < 128 ? 1 : 0;
    return count;
  };
  const std::vector<uint32_t> missing = cell(symbols.size());
  for (size_t i = 0; i < symbols.size(); ++i) {
    const std::vector<uint32_t> drawn = cell(i);
    EXPECT_GT(inked(drawn), 15) << symbols[i].first;
    EXPECT_TRUE(drawn != missing) << symbols[i].first << " draws as a missing glyph";
    for (size_t j = 0; j < i; ++j) {
      EXPECT_TRUE(drawn != cell(j)) << symbols[i].first << " looks like " << symbols[j].first;
    }
  }
}

}  // namespace
