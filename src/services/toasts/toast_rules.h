#pragma once
// The platform-free rules of system toasts: which application ids and texts
// are accepted, and the toast document built from a title and a body.
#include <cstddef>
#include <string>
#include <string_view>

namespace mui {

inline constexpr std::size_t kToastTextLimit = 4096;  // UTF-16 units
inline constexpr std::size_t kAppIdLimit = 128;
inline constexpr std::size_t kDisplayNameLimit = 128;

// At most 4,096 units (counted up to 4,097); TAB, LF, CR or a unit not below
// U+0020 other than U+FFFE and U+FFFF; surrogates only as whole pairs. NULL is
// not acceptable.
bool validate_toast_text(const wchar_t* text);
// 1 to 128 units of A-Z, a-z, 0-9, '.', '_' and '-'.
bool is_valid_app_id(const wchar_t* app_id);
// 1 to 128 units.
bool is_valid_display_name(const wchar_t* name);

// Appends the text with '"', '&', '\'', '<' and '>' replaced by their entities;
// every other unit unchanged.
void append_xml_escaped(std::wstring& out, std::wstring_view text);
// The toast document: a generic binding with one text element for a non-empty
// title and one for a non-empty body; duration 1 long, else short.
std::wstring build_toast_xml(std::wstring_view title, std::wstring_view body, int duration);

}  // namespace mui
