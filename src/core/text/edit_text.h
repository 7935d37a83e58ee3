#pragma once
// Pure text rules of the text editors, kept free of the platform so that they
// are tested natively: newline normalisation, the character classes that word
// motion stops at, the CJK ranges, the syntax and the display form of the
// number input's numbers, and the bookkeeping that keeps per-line colours on
// their lines while the text around them is edited.
//
// Texts are wide strings of UTF-16 units (see text_utils.h).
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mui {

// Ideographs, kana, Hangul syllables and the supplementary ideograph planes:
// each such character is a word of its own for word motion.
bool is_cjk_code_point(char32_t cp);

// Word-motion classes of the character starting at `index`.
enum WordClass : int {
  WordClassSpace = 0,  // white space, or outside the text
  WordClassWord = 1,   // letters, digits, underscore
  WordClassOther = 2,  // punctuation, symbols, other supplementary characters
  WordClassCjk = 3,
};
int word_class(std::wstring_view text, int index);

// CR LF, lone CR and lone LF each become one LF (multi-line) or one space.
std::wstring normalize_newlines(std::wstring_view text, bool multiline);

// Number syntax of one line of a number-filtered editor: digits, a '+' or '-'
// as the first unit only, and at most one '.'.
bool number_line_syntax_ok(std::wstring_view line);

// A plain decimal number: optional sign, then digits with at most one '.', at
// least one digit ("5.", ".5" and "+5" pass; "", "-", ".", "1e5" and " 5" do
// not); converted independently of the user's locale, finite, not overflowing.
bool parse_number_text(std::wstring_view text, double* out);

// At most 15 significant digits, trailing zeros and a trailing point removed;
// plain notation for decimal exponents -4..14, else exponent notation with at
// least two exponent digits (1e+15, 2.5e-07); negative zero is "0".
std::wstring format_number(double value);

// Per-line colours: (line, ARGB) pairs, sorted by line, one per line.
using LineColors = std::vector<std::pair<int32_t, uint32_t>>;

// Where two texts differ: the length of their common prefix and of their
// common suffix (the suffix never overlaps the prefix in either text).
struct TextDifference {
  int prefix = 0;
  int suffix = 0;
};
TextDifference text_difference(std::wstring_view before, std::wstring_view after);

// Moves line colours for an edit that starts on line `first` and changes the
// number of line feeds by `delta`: lines up to `first` keep their colour; with
// more lines, lines below move down and the new lines take the colour of
// line `first`; with fewer, the removed lines lose theirs and lines below move
// up. Entries outside 0..line_count - 1 are dropped; the result is sorted.
void shift_line_colors(LineColors& colors, int first, int delta, int line_count);

// Number of line feeds in a text.
int count_line_feeds(std::wstring_view text);

// The last grapheme boundary before min(pos, length), stepping back one code
// point at a time; 0 for pos 0 or an empty text.
int prev_grapheme_boundary(std::wstring_view text, int pos);
// min(pos, length) when that is a boundary, else the boundary before it.
int snap_back_to_boundary(std::wstring_view text, int pos);

}  // namespace mui
