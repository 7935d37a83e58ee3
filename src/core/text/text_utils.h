#pragma once
// Small text utilities shared across the library: item lists, web addresses,
// locale-independent numbers and UTF-16 conversions.
//
// Wide strings hold UTF-16 code units, one per wchar_t, on every platform: a
// 32-bit wchar_t simply carries a 16-bit unit, so offsets and lengths agree
// between the Windows build and native builds.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mui {

// Item list split at "|": NULL or empty gives no items; empty pieces between
// separators are kept; a separator at the very end adds no empty item.
std::vector<std::wstring> split_items(const wchar_t* text);

// Split at every separator, keeping every piece: an empty text gives one empty
// item, and a text ending with the separator gives a last, empty item.
std::vector<std::wstring> split_on_char(std::wstring_view text, wchar_t separator);

// A web address the library accepts: "about:blank", or "http://" / "https://"
// (any letter case) followed by a non-empty host, no controls, spaces, double
// quotes or backslashes, at most 32,768 units.
bool is_valid_url_text(const wchar_t* text, std::size_t length);

// An address a link may hand to the shell: a valid web address other than
// "about:" ones, or "mailto:" with at least one more character and no
// controls, spaces, U+007F, double quotes or backslashes anywhere.
bool is_openable_link_address(std::wstring_view address);

// The whole text as one finite number in the "C" notation (decimal point ".",
// optional sign, optional exponent), whatever the user's locale. Leading white
// space is accepted, trailing text is not; out-of-range values are refused.
bool parse_double_c_locale(std::wstring_view text, double* out);

// Conversions between UTF-16 strings and wide strings, unit for unit (a code
// point above U+FFFF in a 32-bit wchar_t becomes a surrogate pair).
std::wstring wide_from_utf16(std::u16string_view text);
std::u16string utf16_from_wide(std::wstring_view text);

}  // namespace mui
