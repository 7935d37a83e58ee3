#pragma once
// Font families as the text engine can use them. A family that is not
// installed (the system fonts of one Windows version are missing on another,
// and entirely under emulators) would draw nothing, so it is replaced by the
// installed family that covers the most of a probe of Latin letters, digits
// and common Chinese characters: a CJK family draws both, a Latin family would
// draw the Chinese user-interface texts as boxes where the engine does no
// per-character fallback.
#include <dwrite.h>

#include <string>
#include <string_view>

namespace mui {

// `family` when the system collection has it; for the system icon font, the
// library's carried icon font (kCarriedIconFamily, in its own collection);
// else the best covering installed family (remembered per process). Empty
// when the collection cannot be read.
std::wstring resolve_font_family(IDWriteFactory* factory, const std::wstring& family);

// Whether the text holds one of the symbols of the built-in texts that text
// faces often lack (section markers, the warning sign, the pickers' calendar
// and clock) and that the carried icon font also holds.
bool has_carried_symbols(std::wstring_view text);

// Where the carried icon font stands in for the system icon font (the system
// fonts are those of an emulator or an older Windows, whose text faces draw
// those symbols as boxes), draws the symbols of the layout's text from the
// carried font. The layout was made for `text`.
void draw_symbols_from_carried_font(IDWriteFactory* factory, IDWriteTextLayout* layout, std::wstring_view text);

// Forgets the remembered choices (the factory they were made with is released).
void forget_font_family_choices();

}  // namespace mui
