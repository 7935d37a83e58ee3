#pragma once
// Stepping over UTF-16 code points and finding extended grapheme cluster
// boundaries, so that editing, counting and truncation never split a
// user-perceived character.
//
// Positions are UTF-16 unit offsets into a wide string that holds one UTF-16
// unit per wchar_t (see text_utils.h). Characters of the Basic Multilingual
// Plane take their mark classes from the system (system_text.h).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mui {

// The two halves of a UTF-16 surrogate pair.
constexpr bool is_high_surrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool is_low_surrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The code point at index, moving index past it. A high surrogate followed by a
// low surrogate is one code point; a lone surrogate is returned as it is. At or
// past the end (or before the start): 0, index unchanged.
char32_t next_code_point(std::wstring_view text, int& index);

// The code point before index, moving index to its start; a low surrogate
// preceded by a high surrogate gives the pair. At 0 or past the end: 0, index
// unchanged.
char32_t prev_code_point(std::wstring_view text, int& index);

// True when a grapheme cluster boundary lies at index; 0, the end and
// positions outside the text are boundaries.
bool is_grapheme_boundary(std::wstring_view text, int index);

// The first boundary after index; the length at or past the end.
int next_grapheme_boundary(std::wstring_view text, int index);

// Every boundary in ascending order, from 0 to the length; {0} for an empty text.
std::vector<int> grapheme_boundaries(std::wstring_view text);

// The number of grapheme clusters (0 for an empty text).
int grapheme_count(std::wstring_view text);

// The first grapheme cluster (empty for an empty text).
std::wstring first_grapheme(std::wstring_view text);

// The length of the head of `text` that keeps at most `max_clusters` whole
// grapheme clusters and at most `max_units` UTF-16 units: what a one-line box
// can show of a text that may be far longer. It ends on a cluster boundary,
// except when the first cluster alone is longer than `max_units` (a base with
// thousands of marks); that one is cut between code points. Nothing past
// `max_units` (and the cluster it ends in) is read. Limits below 1 give 0.
int shown_prefix_length(std::wstring_view text, int max_clusters, int max_units);

}  // namespace mui
