/*
 * Scans text by fixed ASCII rules: case folding, strict UTF-8 decoding, line counting and number
 * parsing. The number parsers trim first and then demand that the whole remainder be a number,
 * reporting failure through their return value. parseInt32 narrows what parseInt64 accepts, so
 * both share one syntax.
 */
#include "designer/document/text_scan.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>

#include "designer/catalog/script_literals.h"

namespace kiv::designer {

std::string toLowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string asciiLower(std::string text) { return toLowerAscii(std::move(text)); }

// The caller must pass pos below text.size(), since the lead byte is read unchecked. On a 0
// return, scalar may already hold a partial value.
std::size_t decodeUtf8(std::string_view text, std::size_t pos, uint32_t& scalar) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length;
    uint32_t minimum;
    if (lead < 0x80) {
        scalar = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, scalar = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, scalar = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, scalar = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    // Subtracting from the size avoids an overflow in pos + length and keeps the loop below inside
    // the text.
    if (length > text.size() - pos) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto c = static_cast<unsigned char>(text[pos + k]);
        if ((c & 0xC0) != 0x80) return 0;
        scalar = (scalar << 6) | (c & 0x3F);
    }
    // The minimum catches overlong forms: C0 80 decodes to 0, which is below 0x80, so it is
    // refused.
    if (scalar < minimum || scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF)) return 0;
    return length;
}

bool startsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    // This check also keeps text[i] in range in the loop.
    if (text.size() < prefix.size()) return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (lower(text[i]) != lower(prefix[i])) return false;
    }
    return true;
}

bool parseInt64(const std::string& text, int64_t& result) {
    const std::string t = trim(text);
    if (t.empty()) return false;
    std::size_t i = 0;
    bool negative = false;
    if (t[0] == '+' || t[0] == '-') {
        negative = t[0] == '-';
        i = 1;
    }
    if (i == t.size()) return false;
    // Accumulate as a negative number so that the most negative value fits.
    int64_t value = 0;
    constexpr int64_t kMin = INT64_MIN;
    for (; i < t.size(); ++i) {
        char c = t[i];
        if (c < '0' || c > '9') return false;
        int digit = c - '0';
        // Tests for overflow before it can happen; division truncates towards zero. With value at
        // -922337203685477580, digit 8 passes and gives exactly INT64_MIN, while digit 9 makes the
        // bound -922337203685477579 and fails.
        if (value < (kMin + digit) / 10) return false;
        value = value * 10 - digit;
    }
    if (!negative) {
        // INT64_MIN has no positive counterpart, so negating it would overflow.
        if (value == kMin) return false;
        value = -value;
    }
    result = value;
    return true;
}

std::size_t countTextLines(std::string_view text) {
  const auto breaks = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  // "a\nb" counts 1 + 1 = 2 lines, "a\n" counts 1 + 0 = 1.
  return breaks + (text.empty() || text.back() == '\n' ? 0 : 1);
}

bool parseInt32(const std::string& text, int32_t& result) {
    int64_t value = 0;
    if (!parseInt64(text, value) || value < INT32_MIN || value > INT32_MAX) return false;
    result = static_cast<int32_t>(value);
    return true;
}

bool parseDouble(const std::string& text, double& result) {
    const std::string t = trim(text);
    if (t.empty()) return false;
    std::istringstream in(t);
    in.imbue(std::locale::classic());
    in >> result;
    if (in.fail()) return false;
    // Extraction stops at the first character that cannot continue the number, so "1.5x" leaves
    // the x to be seen here and is refused.
    if (!in.eof() && in.peek() != std::char_traits<char>::eof()) return false;
    return std::isfinite(result);
}

}  // namespace kiv::designer
