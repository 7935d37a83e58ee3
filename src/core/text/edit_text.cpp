/*
 * Holds stateless rules that work on UTF-16 units: classifying characters, cleaning newlines,
 * checking and converting numbers, comparing texts and moving line colours. Positions are unit
 * offsets, and the two boundary functions at the end rely on the grapheme code to keep clusters
 * whole. Line colours are the one argument changed in place; the caller supplies the edit's first
 * line, the change in line feeds and the new line count.
 */
#include "src/core/text/edit_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cwctype>

#include "src/core/text/grapheme.h"
#include "src/core/text/text_utils.h"

namespace mui {
namespace {

bool is_ascii_digit(wchar_t c) { return c >= L'0' && c <= L'9'; }

}  // namespace

bool is_cjk_code_point(char32_t cp) {
  return (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x3040 && cp <= 0x30FF) ||
         (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0x20000 && cp <= 0x2FA1F) ||
         (cp >= 0x30000 && cp <= 0x3347F);
}

// The tests run from special to general: white space, surrogate pairs, CJK, then letters and
// digits. CJK must come before the letter test, since iswalpha can accept ideographs too.
int word_class(std::wstring_view text, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= text.size()) return WordClassSpace;
  const auto unit = static_cast<uint32_t>(text[index]);
  if (std::iswspace(static_cast<wint_t>(unit))) return WordClassSpace;
  if (is_high_surrogate(unit) && static_cast<std::size_t>(index) + 1 < text.size() &&
      is_low_surrogate(static_cast<uint32_t>(text[index + 1]))) {
    // Joins the two halves: D840 DC00 gives 0x10000 + (0x40 << 10) + 0 = 0x20000, which is in a
    // CJK range.
    const char32_t cp = 0x10000 + ((unit - 0xD800) << 10) + (static_cast<uint32_t>(text[index + 1]) - 0xDC00);
    return is_cjk_code_point(cp) ? WordClassCjk : WordClassOther;
  }
  if (is_cjk_code_point(unit)) return WordClassCjk;
  // Lone surrogates are kept away from the wide-character tests and end up as WordClassOther.
  if ((unit < 0x80 && (std::iswalnum(static_cast<wint_t>(unit)) || unit == L'_')) ||
      (!is_high_surrogate(unit) && !is_low_surrogate(unit) &&
       (std::iswalpha(static_cast<wint_t>(unit)) || std::iswdigit(static_cast<wint_t>(unit))))) {
    return WordClassWord;
  }
  return WordClassOther;
}

std::wstring normalize_newlines(std::wstring_view text, bool multiline) {
  const wchar_t replacement = multiline ? L'\n' : L' ';
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c == L'\r') {
      // Swallows the LF of a CR LF pair, so "a\r\n\rb" yields two replacements and not three.
      if (i + 1 < text.size() && text[i + 1] == L'\n') ++i;
      out.push_back(replacement);
    } else if (c == L'\n') {
      out.push_back(replacement);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Looser than parse_number_text: "", "-" and "." pass here, so a number can be typed one character
// at a time.
bool number_line_syntax_ok(std::wstring_view line) {
  bool point = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const wchar_t c = line[i];
    if (is_ascii_digit(c)) continue;
    if ((c == L'+' || c == L'-') && i == 0) continue;
    if (c == L'.' && !point) {
      point = true;
      continue;
    }
    return false;
  }
  return true;
}

bool parse_number_text(std::wstring_view text, double* out) {
  std::size_t i = 0;
  if (!text.empty() && (text[0] == L'+' || text[0] == L'-')) i = 1;
  // Rejects an empty text or a lone sign, which also makes text[0] and text[i] valid below.
  if (i >= text.size()) return false;
  bool point = false;
  bool digit = false;
  for (std::size_t k = i; k < text.size(); ++k) {
    if (is_ascii_digit(text[k])) {
      digit = true;
    } else if (text[k] == L'.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (!digit) return false;
  // The conversion does not take a leading '+' or a bare '.'; spell the
  // number out in the form it reads.
  std::wstring canonical;
  canonical.reserve(text.size() + 2);
  if (text[0] == L'-') canonical.push_back(L'-');
  // Examples of the rewritten form: "+.5" becomes "0.5" and "-.5" becomes "-0.5".
  if (text[i] == L'.') canonical.push_back(L'0');
  canonical.append(text.substr(i));
  double value = 0.0;
  if (!parse_double_c_locale(canonical, &value) || !std::isfinite(value)) return false;
  // With a null out the function only tells whether the text is a number.
  if (out != nullptr) *out = value;
  return true;
}

std::wstring format_number(double value) {
  if (!std::isfinite(value)) return L"0";
  if (value == 0.0) return L"0";  // negative zero included
  char buffer[64];
  // Rounding to 15 digits hides binary noise: 0.1 + 0.2 comes out as 0.3. The longest result is
  // far below 64 characters.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  if (result.ec != std::errc()) return L"0";
  return std::wstring(buffer, result.ptr);
}

TextDifference text_difference(std::wstring_view before, std::wstring_view after) {
  const std::size_t shorter = std::min(before.size(), after.size());
  std::size_t prefix = 0;
  while (prefix < shorter && before[prefix] == after[prefix]) ++prefix;
  // The suffix may use only what the prefix left of the shorter text. For "aa" and "aaa" the
  // prefix is 2 and the suffix 0; without the limit both would claim the same two letters.
  std::size_t suffix = 0;
  while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) ++suffix;
  return TextDifference{static_cast<int>(prefix), static_cast<int>(suffix)};
}

void shift_line_colors(LineColors& colors, int first, int delta, int line_count) {
  if (delta != 0) {
    LineColors shifted;
    shifted.reserve(colors.size() + (delta > 0 ? static_cast<std::size_t>(delta) : 0));
    // Zero stands for no colour on line `first`, in which case the new lines get no entry.
    uint32_t first_color = 0;
    for (const auto& entry : colors) {
      if (entry.first == first) first_color = entry.second;
    }
    for (const auto& entry : colors) {
      if (entry.first <= first) {
        shifted.push_back(entry);
      } else if (delta > 0) {
        shifted.emplace_back(static_cast<int32_t>(int64_t{entry.first} + delta), entry.second);
      } else if (int64_t{entry.first} > int64_t{first} - delta) {
        shifted.emplace_back(static_cast<int32_t>(int64_t{entry.first} + delta), entry.second);
      }
    }
    if (delta > 0 && first_color != 0) {
      for (int k = 1; k <= delta; ++k) shifted.emplace_back(first + k, first_color);
    }
    colors = std::move(shifted);
  }
  // The entries for new lines were appended after those of the lines below, so the order has to be
  // restored. This and the range trim also run when delta is 0.
  std::sort(colors.begin(), colors.end());
  colors.erase(std::remove_if(colors.begin(), colors.end(),
                              [line_count](const auto& entry) { return entry.first < 0 || entry.first >= line_count; }),
               colors.end());
}

// Lone CRs are not counted, so "a\rb" gives 0 until its newlines are normalised.
int count_line_feeds(std::wstring_view text) {
  return static_cast<int>(std::count(text.begin(), text.end(), L'\n'));
}

int prev_grapheme_boundary(std::wstring_view text, int pos) {
  const int n = static_cast<int>(text.size());
  int at = std::min(pos, n);
  if (at <= 0) return 0;
  // The first step is taken unconditionally, so the result lies before the clamped position even
  // when that is itself a boundary.
  prev_code_point(text, at);
  while (at > 0 && !is_grapheme_boundary(text, at)) prev_code_point(text, at);
  return at;
}

int snap_back_to_boundary(std::wstring_view text, int pos) {
  const int at = std::min(pos, static_cast<int>(text.size()));
  if (at <= 0) return 0;
  return is_grapheme_boundary(text, at) ? at : prev_grapheme_boundary(text, at);
}

}  // namespace mui
