#pragma once
// Locale-independent scanning of UTF-8 byte strings. Only ASCII bytes are
// changed or matched; every byte of a multi-byte character passes unchanged.

#include <cstdint>
#include <string>
#include <string_view>

namespace kiv::designer {

// Copy with A-Z mapped to a-z.
std::string toLowerAscii(std::string text);
// The same as toLowerAscii.
std::string asciiLower(std::string text);
// The text begins with the prefix, compared after ASCII lower-casing; an empty
// prefix always matches.
bool startsWithIgnoreCase(std::string_view text, std::string_view prefix);
// The whole text, without surrounding space, TAB, CR and LF, is a decimal
// integer with an optional sign that fits; the result is written only then.
bool parseInt64(const std::string& text, int64_t& result);
// Decodes the strict UTF-8 sequence at text[pos] (no overlong forms, no
// surrogates, nothing above U+10FFFF): its length in bytes, with the scalar
// value in `scalar`, or 0 when the bytes there are not such a sequence.
std::size_t decodeUtf8(std::string_view text, std::size_t pos, uint32_t& scalar);
// The number of lines of a text as an editor shows them: each line break
// (LF, or CR LF) ends a line, and text after the last break is one more line.
// A text that ends with a line break has no empty line after it; an empty
// text has none.
std::size_t countTextLines(std::string_view text);
// parseInt64 limited to the 32-bit range.
bool parseInt32(const std::string& text, int32_t& result);
// The whole trimmed text is one finite number in the classic notation (point
// as separator, whatever the process locale). The result may be written even
// when false is returned.
bool parseDouble(const std::string& text, double& result);

}  // namespace kiv::designer
