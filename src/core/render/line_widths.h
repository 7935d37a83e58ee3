#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mui {

// mui::LineWidths: widths of one-line texts as the sum of their characters'
// advances, each character measured once (on its own, through the given
// measure) until clear(). The combo box keeps its widest item with it, and a
// text area estimates the lines it has not laid out yet. Between two letters of the Latin, Greek and Cyrillic scripts the
// font may kern: each such pair is measured once too and its difference from
// the two advances added. A text whose width is not such a sum (see
// sums_advances) is measured whole.
class LineWidths {
 public:
  // True when every character of the text is one UTF-16 unit of a script
  // that sets one glyph per character from left to right, with no joining,
  // combining, reordering or control character (tabs and line breaks
  // included), and the text is short enough for the sum to stay exact.
  static bool sums_advances(std::wstring_view text);

  // `measure` lays out one line of text and answers its width.
  float width(std::wstring_view text, const std::function<float(const std::wstring&)>& measure);
  // The font or the scale changed: every advance is measured again.
  void clear();

 private:
  static constexpr std::size_t kDenseRange = 0x250;  // Latin scripts, looked up in an array
  static constexpr wchar_t kKernedBelow = 0x530;     // pairs of characters below this are kerned
  float advance(wchar_t c, const std::function<float(const std::wstring&)>& measure);

  std::vector<float> dense_;                         // -1 for a character not measured yet
  std::unordered_map<wchar_t, float> sparse_;
  std::unordered_map<uint32_t, float> kerning_;      // first << 16 | second -> pair width less both advances
};

}  // namespace mui
