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

namespace mui {

// `family` when the system collection has it; for the system icon font, the
// library's carried icon font (kCarriedIconFamily, in its own collection);
// else the best covering installed family (remembered per process). Empty
// when the collection cannot be read.
std::wstring resolve_font_family(IDWriteFactory* factory, const std::wstring& family);

// Forgets the remembered choices (the factory they were made with is released).
void forget_font_family_choices();

}  // namespace mui
