#pragma once
// Icons named by short English words (home, search, trash), drawn as single
// code points of the system icon font; item texts that carry a glyph in front
// of their label; and the two locale questions the date picker asks.
#include <cstdint>
#include <string>
#include <string_view>

#include "src/core/element/rect.h"

namespace mui {

class RenderContext;
struct Theme;

inline constexpr wchar_t kIconFontFamily[] = L"Segoe MDL2 Assets";

// The glyph for an icon name (ASCII letters compared without case, the whole
// name, no trimming), or the name itself when it is empty, already starts
// with a private-use glyph, or is not an icon name.
std::wstring icon_glyph(std::wstring_view name);

// Draws an item text: plain text when it holds no TAB, otherwise the glyph
// before the first TAB in a fixed box followed by the label after it (centred
// as one group when `align_h` is centre).
void draw_icon_glyph(RenderContext& ctx, const Theme& theme, const Rect& rect, std::wstring_view text, uint32_t argb,
                     int align_h, bool bold);

// The date picker's month header for a locale name (empty = the user's
// default locale): the locale's year-month format, else "%d年%d月" for a
// Chinese locale and "%04d-%02d" for any other.
std::wstring format_year_month(const std::wstring& locale_name, int year, int month);

// 0 Sunday .. 6 Saturday; 0 when the locale cannot say.
int first_day_of_week(const std::wstring& locale_name);

}  // namespace mui
