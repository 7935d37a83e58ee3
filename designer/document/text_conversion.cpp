/*
 * Converts between UTF-8 and UTF-16, splitting and joining surrogate pairs for scalars from
 * 0x10000 up. Decoding relies on decodeUtf8 to reject malformed bytes, while toUtf8 checks the
 * pairing itself before appendUtf8 encodes each scalar. One bad sequence discards the whole
 * conversion, so no partial text gets out.
 */
#include "designer/document/text_conversion.h"

#include <cstdint>

#include "designer/document/text_scan.h"

namespace kiv::designer {

bool utf8ToWide(std::string_view text, std::wstring& result) {
  result.clear();
  if (text.empty()) return false;
  std::wstring out;
  // A sequence of one to three bytes gives one unit and one of four bytes gives two, so the byte
  // count is enough room.
  out.reserve(text.size());
  uint32_t scalar;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = decodeUtf8(text, pos, scalar);
    if (length == 0) return false;
    if (scalar >= 0x10000) {
      // U+1F600 leaves 0xF600 here: the upper ten bits, 0x3D, give 0xD83D and the lower ten,
      // 0x200, give 0xDE00.
      scalar -= 0x10000;
      out.push_back(static_cast<wchar_t>(0xD800 + (scalar >> 10)));
      out.push_back(static_cast<wchar_t>(0xDC00 + (scalar & 0x3FF)));
    } else {
      out.push_back(static_cast<wchar_t>(scalar));
    }
    pos += length;
  }
  result = std::move(out);
  return true;
}

// Does not check the scalar. U+20AC takes the three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string& out, uint32_t scalar) {
  if (scalar < 0x80) {
    out.push_back(static_cast<char>(scalar));
  } else if (scalar < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (scalar >> 6)));
    out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
  } else if (scalar < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (scalar >> 12)));
    out.push_back(static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (scalar >> 18)));
    out.push_back(static_cast<char>(0x80 | ((scalar >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
  }
}

std::wstring fromUtf8(std::string_view text) {
  std::wstring result;
  // The result alone cannot tell an invalid text from an empty one; utf8ToWide fails for both.
  if (!utf8ToWide(text, result)) result.clear();
  return result;
}

std::string toUtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (std::size_t i = 0; i < text.size(); ++i) {
    uint32_t unit = static_cast<uint32_t>(text[i]) & 0xFFFFu;
    uint32_t scalar = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 >= text.size()) return {};
      const uint32_t low = static_cast<uint32_t>(text[i + 1]) & 0xFFFFu;
      if (low < 0xDC00 || low > 0xDFFF) return {};
      // 0xD83D followed by 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; the extra increment
      // then skips the low half.
      scalar = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      ++i;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return {};
    }
    appendUtf8(out, scalar);
  }
  return out;
}

}  // namespace kiv::designer
