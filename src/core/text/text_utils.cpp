/*
 * Stateless helpers that split lists, check addresses, read numbers and convert between string
 * types. The two address checks build on each other: the link check first tries the web address
 * rules, then takes out "about:" and adds "mailto:". Prefixes are compared through one ASCII-only
 * helper, so the user's locale has no influence on any result.
 */
#include "src/core/text/text_utils.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>

#include "src/core/base/text_limits.h"

namespace mui {
namespace {

constexpr std::size_t kMaxUrlLength = kWebAddressLimit;

wchar_t ascii_lower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + (L'a' - L'A')) : c; }

// Case-insensitive for ASCII letters only.
bool starts_with_ascii_nocase(const wchar_t* text, std::size_t length, std::wstring_view prefix) {
  if (length < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    // Only the text is lowered, so the prefix must be passed in lower case.
    if (ascii_lower(text[i]) != prefix[i]) return false;
  }
  return true;
}

// True when the host part, from `start` up to the first "/", "?" or "#", is not empty.
bool has_host(const wchar_t* text, std::size_t length, std::size_t start) {
  return start < length && text[start] != L'/' && text[start] != L'?' && text[start] != L'#';
}

bool is_c_space(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

}  // namespace

std::vector<std::wstring> split_items(const wchar_t* text) {
  std::vector<std::wstring> items;
  if (text == nullptr || *text == L'\0') return items;
  const wchar_t* start = text;
  for (const wchar_t* p = text;; ++p) {
    if (*p == L'|' || *p == L'\0') {
      // A separator at the very end adds nothing after it.
      if (*p == L'\0' && p == start && p != text) break;
      // "a||b|" gives "a", an empty item and "b"; "|" alone gives one empty item.
      items.emplace_back(start, p);
      if (*p == L'\0') break;
      start = p + 1;
    }
  }
  return items;
}

std::vector<std::wstring> split_on_char(std::wstring_view text, wchar_t separator) {
  std::vector<std::wstring> items;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    if (at == std::wstring_view::npos) {
      items.emplace_back(text.substr(start));
      return items;
    }
    items.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
}

bool is_valid_url_text(const wchar_t* text, std::size_t length) {
  if (text == nullptr || length == 0 || length > kMaxUrlLength) return false;
  for (std::size_t i = 0; i < length; ++i) {
    // wchar_t may be signed; the unsigned cast turns a negative unit into a large value, so it is
    // not taken for a control character.
    const auto c = static_cast<std::uint32_t>(text[i]);
    if (c <= 0x20 || c == '"' || c == '\\' || c == 0x7F) return false;
  }
  // The exact length keeps out longer forms such as "about:blank#x", which then fail both prefix
  // tests below.
  if (length == 11 && starts_with_ascii_nocase(text, length, L"about:blank")) return true;
  if (length >= 8 && starts_with_ascii_nocase(text, length, L"https://")) {
    return length >= 9 && has_host(text, length, 8);
  }
  return length >= 8 && starts_with_ascii_nocase(text, length, L"http://") && has_host(text, length, 7);
}

bool is_openable_link_address(std::wstring_view address) {
  const wchar_t* text = address.data();
  const std::size_t length = address.size();
  if (is_valid_url_text(text, length) && !starts_with_ascii_nocase(text, length, L"about:")) return true;
  // The length test comes first, so an empty view, even one with a null data pointer, is refused
  // before any unit is read.
  if (length <= 7 || !starts_with_ascii_nocase(text, length, L"mailto:")) return false;
  for (const wchar_t unit : address) {
    const auto c = static_cast<std::uint32_t>(unit);
    if (c <= 0x20 || c == 0x7F || c == '"' || c == '\\') return false;
  }
  return true;
}

bool parse_double_c_locale(std::wstring_view text, double* out) {
  if (text.empty() || out == nullptr) return false;
  std::size_t i = 0;
  while (i < text.size() && is_c_space(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
    negative = text[i] == L'-';
    ++i;
  }
  // The number itself is ASCII; anything else cannot be part of it.
  std::string digits;
  digits.reserve(text.size() - i);
  for (; i < text.size(); ++i) {
    const auto c = static_cast<std::uint32_t>(text[i]);
    if (c == 0 || c >= 0x80) return false;
    digits.push_back(static_cast<char>(c));
  }
  // The sign was consumed above and from_chars takes a minus of its own, so without this test
  // "+-5" would be read as -5.
  if (digits.empty() || digits[0] == '-' || digits[0] == '+') return false;
  double value = 0.0;
  const char* end = digits.data() + digits.size();
  const auto [ptr, ec] = std::from_chars(digits.data(), end, value, std::chars_format::general);
  // from_chars stops at the first character it cannot use, so "1.5x" fails on ptr. It also accepts
  // "inf" and "nan", which the finite test refuses. The output is written only after all three
  // tests pass.
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return false;
  *out = negative ? -value : value;
  return true;
}

std::wstring wide_from_utf16(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

std::u16string utf16_from_wide(std::wstring_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (wchar_t unit : text) {
    const auto c = static_cast<std::uint32_t>(unit);
    // Lone surrogates fall in this range too and are copied unchanged.
    if (c <= 0xFFFF) {
      out.push_back(static_cast<char16_t>(c));
    } else if (c <= 0x10FFFF) {
      // A 32-bit wchar_t that carries a whole code point.
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      // U+1F600 less 0x10000 is 0xF600: the high half is 0xD800 + 0x3D = 0xD83D, the low half
      // 0xDC00 + 0x200 = 0xDE00.
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      // Values beyond Unicode, including negative ones after the cast, become one replacement
      // character.
      out.push_back(u'\uFFFD');
    }
  }
  return out;
}

}  // namespace mui
