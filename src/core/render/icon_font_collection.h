#pragma once
// The library's own icon font, carried inside the binary and loaded into a
// private font collection of the text engine (never installed for the system).
// Icon glyphs are drawn from it wherever the system icon font is missing:
// under emulators and on Windows versions that predate that font.
#include <dwrite.h>

#include <string>

namespace mui {

// The family name of the carried font.
inline constexpr wchar_t kCarriedIconFamily[] = L"KIV Icons";

// Whether `family` names the system icon font (either of its two names), for
// which the carried font stands in.
bool is_system_icon_family(const std::wstring& family);

// The private collection that holds the carried font, made once per text
// factory; one reference for the caller, null when it cannot be made.
IDWriteFontCollection* carried_icon_collection(IDWriteFactory* factory);

// Releases the collection and unregisters its loaders from the factory it was
// made with. Called before that factory is released.
void release_carried_icon_collection();

}  // namespace mui
