#pragma once
// The designer's only conversions between UTF-8 (documents, language packs,
// generated scripts) and UTF-16 (every text handed to the library and every
// path handed to the file layer). Both are strict: a text that is not valid
// in its encoding converts to the empty text rather than to something else.

#include <cstdint>
#include <string>
#include <string_view>

namespace kiv::designer {

// Strict UTF-8 to UTF-16 conversion; false (result empty) for an empty text
// and for any byte sequence that is not valid UTF-8.
bool utf8ToWide(std::string_view text, std::wstring& result);
// UTF-8 to UTF-16 units; empty for an empty or invalid text.
std::wstring fromUtf8(std::string_view text);
// UTF-16 units to UTF-8; empty for an empty text or one with an unpaired surrogate.
std::string toUtf8(std::wstring_view text);
// Appends the scalar value (at most 0x10FFFF, no surrogate) in UTF-8.
void appendUtf8(std::string& out, uint32_t scalar);

}  // namespace kiv::designer
