#include "src/core/render/line_widths.h"

#include <algorithm>

namespace mui {

bool LineWidths::sums_advances(std::wstring_view text) {
  // Beyond this length a text is measured whole: a few long texts cost
  // little, and a long sum of rounded advances could drift.
  constexpr std::size_t kLongestSummed = 512;
  if (text.size() > kLongestSummed) return false;
  for (const wchar_t c : text) {
    const bool simple =
        (c >= 0x20 && c <= 0x7E) ||                    // ASCII without controls
        (c >= 0xA0 && c <= 0x24F && c != 0xAD) ||      // Latin-1, Latin Extended A and B, no soft hyphen
        (c >= 0x370 && c <= 0x3FF) ||                  // Greek
        (c >= 0x400 && c <= 0x482) ||                  // Cyrillic before its combining marks
        (c >= 0x48A && c <= 0x52F) ||                  // the rest of Cyrillic
        (c >= 0x2000 && c <= 0x200A) ||                // spaces of set widths
        (c >= 0x2010 && c <= 0x2027) ||                // dashes, quotes, bullets (not the separators after)
        (c >= 0x2030 && c <= 0x205E) ||                // more punctuation (not the invisible operators)
        (c >= 0x20A0 && c <= 0x20C0) ||                // currency signs
        (c >= 0x2100 && c <= 0x2BFF) ||                // symbols, arrows, mathematical operators, shapes
        (c >= 0x3000 && c <= 0x3029) ||                // CJK punctuation before its tone marks
        (c >= 0x3030 && c <= 0x303F) ||
        (c >= 0x3041 && c <= 0x3096) ||                // Hiragana
        (c >= 0x309B && c <= 0x30FF) ||                // Katakana, after the voicing marks
        (c >= 0x3400 && c <= 0x4DBF) ||                // CJK ideographs, extension A
        (c >= 0x4E00 && c <= 0x9FFF) ||                // CJK ideographs
        (c >= 0xAC00 && c <= 0xD7A3) ||                // Hangul syllables
        (c >= 0xE000 && c <= 0xF8FF) ||                // private use: icon fonts
        (c >= 0xFF01 && c <= 0xFF60) ||                // full-width forms
        (c >= 0xFFE0 && c <= 0xFFE6);
    if (!simple) return false;
  }
  return true;
}

float LineWidths::advance(wchar_t c, const std::function<float(const std::wstring&)>& measure) {
  if (dense_.empty()) dense_.assign(kDenseRange, -1.0f);
  if (static_cast<std::size_t>(c) < kDenseRange) {
    float& known = dense_[static_cast<std::size_t>(c)];
    if (known < 0.0f) known = std::max(0.0f, measure(std::wstring(1, c)));
    return known;
  }
  if (const auto it = sparse_.find(c); it != sparse_.end()) return it->second;
  const float measured = std::max(0.0f, measure(std::wstring(1, c)));
  sparse_.emplace(c, measured);
  return measured;
}

float LineWidths::width(std::wstring_view text, const std::function<float(const std::wstring&)>& measure) {
  if (text.empty()) return 0.0f;
  if (!sums_advances(text)) return measure(std::wstring(text));
  float sum = 0.0f;
  wchar_t previous = 0;
  for (const wchar_t c : text) {
    const float own = advance(c, measure);
    sum += own;
    if (previous != 0 && previous < kKernedBelow && c < kKernedBelow) {
      const uint32_t pair = uint32_t{previous} << 16 | c;
      const auto it = kerning_.find(pair);
      if (it != kerning_.end()) {
        sum += it->second;
      } else {
        const float kern = measure(std::wstring{previous, c}) - advance(previous, measure) - own;
        kerning_.emplace(pair, kern);
        sum += kern;
      }
    }
    previous = c;
  }
  return std::max(0.0f, sum);
}

void LineWidths::clear() {
  dense_.clear();
  sparse_.clear();
  kerning_.clear();
}

}  // namespace mui
