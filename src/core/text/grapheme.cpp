/*
 * Decides cluster boundaries by decoding the code points on both sides of an offset and running
 * them through an ordered list of rules. Most rules need just those two; viramas, joined
 * pictographs and flags also scan backwards through the text. Everything else is built on that
 * test: the forward step moves by code points until it holds, and listing, counting and truncation
 * repeat the forward step. The only outside input is the system's mark classes for characters up
 * to U+FFFF.
 */
#include "src/core/text/grapheme.h"

#include <climits>
#include <cstdint>

#include "src/core/text/system_text.h"

namespace mui {
namespace {

constexpr char32_t kCarriageReturn = 0x000D;
constexpr char32_t kLineFeed = 0x000A;
constexpr char32_t kZeroWidthJoiner = 0x200D;

struct CodeRange {
  char32_t first;
  char32_t last;
};

// Both ends of a range are included. The scan is linear, so the tables need not be sorted.
template <std::size_t N>
bool in_ranges(char32_t c, const CodeRange (&ranges)[N]) {
  for (const CodeRange& range : ranges) {
    if (c >= range.first && c <= range.last) return true;
  }
  return false;
}

// Adds to the system's mark classes; the entries above U+FFFF can be recognised only here.
constexpr CodeRange kExtendRanges[] = {
    {0x1DC0, 0x1DFF},   {0x20D0, 0x20FF},   {0xFE00, 0xFE0F},   {0xFE20, 0xFE2F},
    {0x1F3FB, 0x1F3FF},  // skin tones
    {0xE0020, 0xE007F},  // tags
    {0xE0100, 0xE01EF},
};

constexpr CodeRange kSpacingMarkRanges[] = {
    {0x0903, 0x0903}, {0x093B, 0x093B}, {0x093E, 0x0940}, {0x0949, 0x094C}, {0x0982, 0x0983},
    {0x0A3E, 0x0A40}, {0x0ABE, 0x0AC0}, {0x0B3E, 0x0B40}, {0x0BBE, 0x0BC2}, {0x0C01, 0x0C03},
    {0x0D3E, 0x0D40}, {0x102B, 0x102C}, {0x17B6, 0x17C8},
};

// Prepended concatenation marks.
constexpr CodeRange kPrependRanges[] = {
    {0x0600, 0x0605}, {0x06DD, 0x06DD}, {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},
    {0x0D4E, 0x0D4E}, {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x111C2, 0x111C3}, {0x1193F, 0x11941},
    {0x11A3A, 0x11A3A},
};

constexpr char32_t kViramas[] = {
    0x094D, 0x09CD, 0x0A4D, 0x0ACD, 0x0B4D, 0x0BCD, 0x0C4D, 0x0CCD, 0x0D4D, 0x0DCA,
    0x1039, 0x1714, 0x1734, 0x17D2, 0x1A60, 0x1B44, 0xA806, 0xA8C4, 0xA953, 0xAAF6,
};

constexpr CodeRange kPictographicRanges[] = {
    {0x1F000, 0x1FAFF}, {0x2600, 0x27BF}, {0x00A9, 0x00A9}, {0x00AE, 0x00AE}, {0x203C, 0x203C},
    {0x2049, 0x2049},   {0x2122, 0x2122}, {0x2139, 0x2139}, {0x3030, 0x3030}, {0x303D, 0x303D},
    {0x3297, 0x3297},   {0x3299, 0x3299},
};

std::uint32_t unit_at(std::wstring_view text, int index) { return static_cast<std::uint32_t>(text[index]); }

// Positions are ints, so longer texts are treated as ending at INT_MAX.
int length_of(std::wstring_view text) {
  return text.size() > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(text.size());
}

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

// The system source takes a single UTF-16 unit, so supplementary characters report no class.
std::uint16_t bmp_mark_classes(char32_t c) {
  return c <= 0xFFFF ? system_text_source().mark_classes(static_cast<char16_t>(c)) : 0;
}

bool is_extend(char32_t c) {
  if (bmp_mark_classes(c) & (kMarkNonspacing | kMarkDiacritic | kMarkVowel)) return true;
  return in_ranges(c, kExtendRanges);
}

bool is_spacing_mark(char32_t c) { return in_ranges(c, kSpacingMarkRanges) || (bmp_mark_classes(c) & kMarkVowel); }

bool is_prepend(char32_t c) { return in_ranges(c, kPrependRanges); }

bool is_virama(char32_t c) {
  for (char32_t v : kViramas) {
    if (c == v) return true;
  }
  return false;
}

bool is_pictographic(char32_t c) { return in_ranges(c, kPictographicRanges); }

bool is_regional_indicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

enum class Hangul { None, L, V, T, LV, LVT };

Hangul hangul_class(char32_t c) {
  if ((c >= 0x1100 && c <= 0x115F) || (c >= 0xA960 && c <= 0xA97C)) return Hangul::L;
  if ((c >= 0x1160 && c <= 0x11A7) || (c >= 0xD7B0 && c <= 0xD7C6)) return Hangul::V;
  if ((c >= 0x11A8 && c <= 0x11FF) || (c >= 0xD7CB && c <= 0xD7FB)) return Hangul::T;
  // Syllables come in blocks of 28, the first of each without a final consonant: U+AC00 gives
  // remainder 0 and is LV, U+AC01 gives 1 and is LVT.
  if (c >= 0xAC00 && c <= 0xD7A3) return (c - 0xAC00) % 28 == 0 ? Hangul::LV : Hangul::LVT;
  return Hangul::None;
}

// Hangul syllable sequences that stay together.
bool hangul_joins(char32_t a, char32_t b) {
  // Works on neighbours alone; a syllable spelled L, V, T stays whole because L joins V and V
  // joins T.
  const Hangul ha = hangul_class(a);
  const Hangul hb = hangul_class(b);
  switch (ha) {
    case Hangul::L:
      return hb == Hangul::L || hb == Hangul::V || hb == Hangul::LV || hb == Hangul::LVT;
    case Hangul::LV:
    case Hangul::V:
      return hb == Hangul::V || hb == Hangul::T;
    case Hangul::LVT:
    case Hangul::T:
      return hb == Hangul::T;
    default:
      return false;
  }
}

// A virama, possibly followed by marks and one joiner, links the consonant at index.
bool follows_virama(std::wstring_view text, int index) {
  int at = index;
  char32_t c = prev_code_point(text, at);
  if (c == kZeroWidthJoiner && at > 0) c = prev_code_point(text, at);
  while (is_extend(c) && !is_virama(c) && at > 0) c = prev_code_point(text, at);
  return is_virama(c);
}

// A pictograph, possibly followed by marks, then a joiner, comes before index.
bool follows_joined_pictograph(std::wstring_view text, int index) {
  int at = index;
  // Needs the joiner directly before index and something before the joiner. In U+1F468 U+1F3FD
  // U+200D U+1F469 the loop then skips the skin tone and finds the first pictograph.
  if (prev_code_point(text, at) != kZeroWidthJoiner || at == 0) return false;
  char32_t c = prev_code_point(text, at);
  while (is_extend(c) && at > 0) c = prev_code_point(text, at);
  return is_pictographic(c);
}

// Length of the run of regional indicators that ends just before index.
int regional_indicators_before(std::wstring_view text, int index) {
  // Counts back to the start of the run, because which indicators pair up depends on where the run
  // begins.
  int count = 0;
  int at = index;
  while (at > 0 && is_regional_indicator(prev_code_point(text, at))) ++count;
  return count;
}

}  // namespace

// The unchanged index at the end of the text is how callers can tell that no step was made.
char32_t next_code_point(std::wstring_view text, int& index) {
  const int n = length_of(text);
  if (index < 0 || index >= n) return 0;
  const std::uint32_t unit = unit_at(text, index++);
  if (is_high_surrogate(unit) && index < n && is_low_surrogate(unit_at(text, index))) {
    const std::uint32_t low = unit_at(text, index++);
    // For D83D DE00 this is 0x3D * 0x400 + 0x200 + 0x10000 = U+1F600.
    return static_cast<char32_t>((unit - 0xD800) * 0x400 + (low - 0xDC00) + 0x10000);
  }
  return static_cast<char32_t>(unit);
}

char32_t prev_code_point(std::wstring_view text, int& index) {
  const int n = length_of(text);
  if (index <= 0 || index > n) return 0;
  const std::uint32_t unit = unit_at(text, --index);
  if (is_low_surrogate(unit) && index > 0 && is_high_surrogate(unit_at(text, index - 1))) {
    const std::uint32_t high = unit_at(text, --index);
    return static_cast<char32_t>((high - 0xD800) * 0x400 + (unit - 0xDC00) + 0x10000);
  }
  return static_cast<char32_t>(unit);
}

// The rules are tried in order and the first match decides. Those that scan backwards come late,
// so ordinary control, Hangul and mark cases are settled from the two neighbours.
bool is_grapheme_boundary(std::wstring_view text, int index) {
  const int n = length_of(text);
  if (index <= 0 || index >= n) return true;
  // Must precede decoding: from the middle of a pair, each side would read as a lone surrogate.
  if (is_high_surrogate(unit_at(text, index - 1)) && is_low_surrogate(unit_at(text, index))) return false;

  int at = index;
  const char32_t a = prev_code_point(text, at);
  at = index;
  const char32_t b = next_code_point(text, at);

  // CR LF must be caught before the control rule, which would split it.
  if (a == kCarriageReturn && b == kLineFeed) return false;
  // Comes before the mark and prepend rules, so a mark after a line feed starts its own cluster.
  if (is_control(a) || is_control(b)) return true;
  if (hangul_joins(a, b)) return false;
  if (is_extend(b) || b == kZeroWidthJoiner || is_spacing_mark(b)) return false;
  if (is_prepend(a)) return false;
  if (follows_virama(text, index)) return false;
  if (is_pictographic(b) && follows_joined_pictograph(text, index)) return false;
  if (is_regional_indicator(a) && is_regional_indicator(b)) {
    // b completes a flag when an odd number of indicators precede it.
    return regional_indicators_before(text, index) % 2 == 0;
  }
  return true;
}

int next_grapheme_boundary(std::wstring_view text, int index) {
  const int n = length_of(text);
  if (index >= n) return n;
  if (index < 0) index = 0;
  // One code point is taken before testing, so loops over this function advance while index is
  // below the length.
  next_code_point(text, index);
  while (index < n && !is_grapheme_boundary(text, index)) next_code_point(text, index);
  return index;
}

std::vector<int> grapheme_boundaries(std::wstring_view text) {
  const int n = length_of(text);
  std::vector<int> boundaries{0};
  for (int at = 0; at < n;) {
    at = next_grapheme_boundary(text, at);
    boundaries.push_back(at);
  }
  return boundaries;
}

int shown_prefix_length(std::wstring_view text, int max_clusters, int max_units) {
  const int n = length_of(text);
  if (max_clusters < 1 || max_units < 1 || n == 0) return 0;
  if (n <= max_clusters && n <= max_units) return n;  // every cluster is at least one unit
  // Boundaries are looked for in a window one unit longer than allowed; each
  // one found is checked against the whole text, whose next code point may
  // lie past the window and join the cluster.
  const int window = max_units < n ? max_units + 1 : n;
  const std::wstring_view head = text.substr(0, static_cast<std::size_t>(window));
  int kept = 0;
  for (int count = 0; count < max_clusters && kept < max_units; ++count) {
    const int next = next_grapheme_boundary(head, kept);
    // For "abe" plus U+0301 with max_units 3, the boundaries found are 1, 2 and 4. The last
    // exceeds the limit, so 2 is kept and the accented letter is dropped whole.
    if (next > max_units || !is_grapheme_boundary(text, next)) break;
    kept = next;
  }
  if (kept > 0) return kept;
  // The first cluster alone is longer than allowed: cut it between code points.
  int cut = 0;
  for (;;) {
    int step = cut;
    next_code_point(head, step);
    // Stops at the end of the window or before a code point that would pass the limit. With
    // max_units 1 and a surrogate pair first, the result is 0.
    if (step == cut || step > max_units) break;
    cut = step;
  }
  return cut;
}

int grapheme_count(std::wstring_view text) {
  const int n = length_of(text);
  int count = 0;
  // The count rises once per step, after the position has moved past a whole cluster.
  for (int at = 0; at < n; ++count) at = next_grapheme_boundary(text, at);
  return count;
}

std::wstring first_grapheme(std::wstring_view text) {
  // An empty text gives boundary 0 and therefore an empty string.
  return std::wstring(text.substr(0, static_cast<std::size_t>(next_grapheme_boundary(text, 0))));
}

}  // namespace mui
