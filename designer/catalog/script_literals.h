#pragma once
// Small pure functions that turn design values into AutoIt source text and read
// a few value forms back. The code emitters, the script generator and importer,
// validation and the live preview all share them, so that a literal written in
// one place reads back identically in another.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kiv::designer {

struct DesignNode;

// Shortest decimal text that reads back as exactly v; plain or exponent
// notation, whichever is shorter (plain on a tie): 1, 0.5, 1e+05, 1e-04.
std::string formatNumber(double v);

// Copy without leading and trailing space, TAB, CR and LF (other white space stays).
std::string trim(const std::string& text);

// Lines of the form "index=value" or "index<TAB>value"; malformed lines, empty
// parts, non-digit indexes and indexes above 2147483647 are skipped.
std::vector<std::pair<int32_t, std::string>> parseIndexedLines(const std::string& text);

// True when the trimmed text is one number (decimal, 0x hexadecimal or 0-octal,
// optional sign) below 2^32; out is written only then.
bool parseUInt32(const std::string& text, uint32_t& out);

// "0x" and exactly eight upper-case hexadecimal digits.
std::string formatHex8(uint32_t v);

// AutoIt string literal of the text. Quotes are doubled; LF and TAB leave the
// literal and are joined back as @CRLF and @TAB, every other C0 control (NUL,
// VT, FF, ESC, ...) as ChrW(n) with n in decimal; CR is dropped. The result
// therefore never holds a line break or any other raw control character and
// always ends the literal it opens.
std::string au3Quote(std::string_view text);

// "$KIV_VAR_*" name of a variant index; anything outside 1..6 is the default.
std::string variantConst(int64_t i);

// The font family a node's fontFamily index 1..7 names; null for 0 (the
// theme's font) and for any other index. Generator, importer and preview share it.
inline constexpr int32_t kFontFamilyCount = 7;
const char* fontFamilyName(int32_t index);

// "$KIV_ALIGN_*" name of an alignment index; anything outside 1..3 is start.
std::string alignConst(int64_t i);

// The node's x, y, w and h in decimal, joined by ", ".
std::string rectArgs(const DesignNode& node);

}  // namespace kiv::designer
