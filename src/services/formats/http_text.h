#pragma once
// The platform-neutral text rules of HTTP responses: the charset parameter of
// a content type, the code pages of the charset labels the library knows by
// itself, byte-order marks and UTF-16 bodies, and the Content-Length value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mui {

inline constexpr unsigned kCodePageUtf8 = 65001;

// The charset parameter of a content type, lower-cased: found after the first
// "charset" and an "=" (white space allowed around it), either quoted (by an
// apostrophe or a double quote, up to the same character) or up to the first
// ";" or white space. Empty when there is none or it is malformed.
std::wstring charset_from_content_type(std::wstring_view content_type);

// The code page of a lower-case label the library knows by itself ("" and
// "utf-8" 65001, "shift_jis" 932, "gbk" 936 ...), 0 for any other label.
unsigned known_code_page(std::wstring_view label);

// What the first bytes of a body say about its encoding.
enum class ByteOrderMark { None, Utf8, Utf16Le, Utf16Be };
struct BodyEncoding {
  ByteOrderMark mark = ByteOrderMark::None;
  std::size_t skip = 0;  // bytes the mark occupies
};
BodyEncoding detect_byte_order_mark(const uint8_t* bytes, std::size_t length);

// Units of a UTF-16 body (little- or big-endian); false for an odd length.
bool decode_utf16_bytes(const uint8_t* bytes, std::size_t length, bool big_endian, std::wstring* out);

// A Content-Length value: decimal digits, optionally surrounded by white
// space, that fit in 64 unsigned bits. False for anything else.
bool parse_content_length(std::wstring_view text, uint64_t* value);

// Bytes as lower-case hexadecimal, high nibble first.
std::wstring lower_hex(const uint8_t* bytes, std::size_t length);

}  // namespace mui
