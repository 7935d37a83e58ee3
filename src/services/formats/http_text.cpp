/*
 * Turns raw response header text and body bytes into values a decoder can use. The charset label
 * comes out lower-cased, which is the form the code page lookup needs because it compares exactly.
 * Byte-order mark detection reports how many bytes to skip but leaves the body alone, and the
 * UTF-16 decoder converts whatever range it is given, mark included. The functions share no
 * changing state, so they can be called in any order.
 */
#include "src/services/formats/http_text.h"

namespace mui {
namespace {

bool is_white(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\f' || c == L'\v'; }

// Touches ASCII letters alone, so the result does not depend on the locale.
wchar_t ascii_lower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

}  // namespace

std::wstring charset_from_content_type(std::wstring_view content_type) {
  std::wstring lower(content_type);
  for (wchar_t& c : lower) c = ascii_lower(c);
  // Only the first match is tried; if no "=" follows it, a later "charset" is not looked for.
  std::size_t i = lower.find(L"charset");
  if (i == std::wstring::npos) return {};
  i += 7;
  while (i < lower.size() && is_white(lower[i])) ++i;
  if (i >= lower.size() || lower[i] != L'=') return {};
  ++i;
  while (i < lower.size() && is_white(lower[i])) ++i;
  if (i < lower.size() && (lower[i] == L'"' || lower[i] == L'\'')) {
    const wchar_t quote = lower[i];
    // A quoted value keeps inner white space and semicolons; without the closing quote the result
    // is empty.
    const std::size_t end = lower.find(quote, i + 1);
    if (end == std::wstring::npos) return {};
    return lower.substr(i + 1, end - i - 1);
  }
  std::size_t end = i;
  while (end < lower.size() && lower[end] != L';' && !is_white(lower[end])) ++end;
  return lower.substr(i, end - i);
}

unsigned known_code_page(std::wstring_view label) {
  static const struct {
    const wchar_t* label;
    unsigned code_page;
  } kTable[] = {
      {L"", kCodePageUtf8},          {L"utf-8", kCodePageUtf8},    {L"utf8", kCodePageUtf8},
      {L"us-ascii", 20127},          {L"ascii", 20127},            {L"iso-8859-1", 28591},
      {L"latin1", 28591},            {L"windows-1252", 1252},      {L"gbk", 936},
      {L"gb2312", 936},              {L"windows-936", 936},        {L"big5", 950},
      {L"shift_jis", 932},           {L"shift-jis", 932},          {L"sjis", 932},
      {L"euc-kr", 949},              {L"ks_c_5601-1987", 949},
  };
  for (const auto& row : kTable) {
    if (label == row.label) return row.code_page;
  }
  return 0;
}

BodyEncoding detect_byte_order_mark(const uint8_t* bytes, std::size_t length) {
  if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return {ByteOrderMark::Utf8, 3};
  if (length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return {ByteOrderMark::Utf16Le, 2};
  if (length >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) return {ByteOrderMark::Utf16Be, 2};
  return {};
}

bool decode_utf16_bytes(const uint8_t* bytes, std::size_t length, bool big_endian, std::wstring* out) {
  // An odd length returns before the output is touched.
  if (length % 2 != 0) return false;
  out->resize(length / 2);
  for (std::size_t i = 0; i < length / 2; ++i) {
    // The bytes 41 00 give 0x0041 in little-endian order and 0x4100 in big-endian order.
    // Surrogates are copied as they are, without pairing checks.
    const uint8_t first = bytes[2 * i];
    const uint8_t second = bytes[2 * i + 1];
    (*out)[i] = static_cast<wchar_t>(big_endian ? (first << 8) | second : (second << 8) | first);
  }
  return true;
}

bool parse_content_length(std::wstring_view text, uint64_t* value) {
  std::size_t i = 0;
  while (i < text.size() && is_white(text[i])) ++i;
  std::size_t end = text.size();
  while (end > i && is_white(text[end - 1])) --end;
  // Blank text is refused rather than read as zero.
  if (i == end) return false;
  uint64_t result = 0;
  for (; i < end; ++i) {
    const wchar_t c = text[i];
    if (c < L'0' || c > L'9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - L'0');
    // Tests before multiplying, so the result cannot wrap. With 1844674407370955161 so far, a next
    // digit of 5 gives exactly UINT64_MAX and passes, while 6 is refused. The output is written
    // only on success.
    if (result > (UINT64_MAX - digit) / 10) return false;
    result = result * 10 + digit;
  }
  *value = result;
  return true;
}

std::wstring lower_hex(const uint8_t* bytes, std::size_t length) {
  static constexpr wchar_t kDigits[] = L"0123456789abcdef";
  // Two digits per byte, so 0xAF fills its pair with "af".
  std::wstring text(length * 2, L'0');
  for (std::size_t i = 0; i < length; ++i) {
    text[2 * i] = kDigits[bytes[i] >> 4];
    text[2 * i + 1] = kDigits[bytes[i] & 0x0F];
  }
  return text;
}

}  // namespace mui
