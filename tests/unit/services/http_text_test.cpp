/*
 * Checks the text helpers for HTTP responses, mostly with tables of input and expected output.
 * They cover the steps from raw header and body to text: taking the charset out of a content type,
 * mapping it to a code page, spotting a byte order mark and decoding UTF-16, besides reading a
 * content length and writing bytes as hex.
 */
#include "src/services/formats/http_text.h"

#include <gtest/gtest.h>

#include <string>

namespace mui {
namespace {

// The charset comes back in lower case without its quotes and ends at a semicolon or blank. A
// missing equals sign or closing quote gives an empty string, the same as no charset at all.
TEST(HttpText, CharsetOfAContentType) {
  const struct {
    const wchar_t* content_type;
    const wchar_t* charset;
  } cases[] = {
      {L"text/plain", L""},
      {L"text/plain; charset=UTF-8", L"utf-8"},
      {L"text/plain; charset=\"Shift_JIS\"", L"shift_jis"},
      {L"text/plain; charset='gbk'; x=1", L"gbk"},
      {L"text/html; charset = shift_jis", L"shift_jis"},
      {L"text/html;charset=big5;format=flowed", L"big5"},
      {L"text/html; charset=euc-kr x", L"euc-kr"},
      {L"text/html; charset", L""},
      {L"text/html; charset:utf-8", L""},
      {L"text/html; charset=\"unterminated", L""},
      {L"text/html; CHARSET=Latin1", L"latin1"},
  };
  for (const auto& c : cases) EXPECT_EQ(charset_from_content_type(c.content_type), c.charset) << c.content_type;
}

// Labels must already be in lower case, the form charset_from_content_type returns: utf-8 gives
// 65001 but UTF-8 gives 0, the answer for an unknown label. An empty label counts as UTF-8.
TEST(HttpText, KnownCodePages) {
  const struct {
    const wchar_t* label;
    unsigned code_page;
  } cases[] = {
      {L"", 65001},          {L"utf-8", 65001},    {L"utf8", 65001},         {L"us-ascii", 20127},
      {L"ascii", 20127},     {L"iso-8859-1", 28591}, {L"latin1", 28591},     {L"windows-1252", 1252},
      {L"gbk", 936},         {L"gb2312", 936},     {L"windows-936", 936},    {L"big5", 950},
      {L"shift_jis", 932},   {L"shift-jis", 932},  {L"sjis", 932},           {L"euc-kr", 949},
      {L"ks_c_5601-1987", 949}, {L"koi8-r", 0},    {L"UTF-8", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(known_code_page(c.label), c.code_page) << c.label;
}

TEST(HttpText, ByteOrderMarksAndUtf16) {
  const uint8_t utf8[] = {0xEF, 0xBB, 0xBF, 'a'};
  const uint8_t le[] = {0xFF, 0xFE, 'h', 0, 'i', 0};
  const uint8_t be[] = {0xFE, 0xFF, 0, 'h', 0, 'i'};
  const uint8_t short_mark[] = {0xEF, 0xBB};
  EXPECT_EQ(detect_byte_order_mark(utf8, sizeof utf8).mark, ByteOrderMark::Utf8);
  EXPECT_EQ(detect_byte_order_mark(utf8, sizeof utf8).skip, 3u);
  EXPECT_EQ(detect_byte_order_mark(le, sizeof le).mark, ByteOrderMark::Utf16Le);
  EXPECT_EQ(detect_byte_order_mark(be, sizeof be).mark, ByteOrderMark::Utf16Be);
  EXPECT_EQ(detect_byte_order_mark(short_mark, sizeof short_mark).mark, ByteOrderMark::None);
  std::wstring text;
  // The caller steps over the two mark bytes itself and passes the byte order as a flag, true for
  // big endian.
  ASSERT_TRUE(decode_utf16_bytes(le + 2, 4, false, &text));
  EXPECT_EQ(text, L"hi");
  ASSERT_TRUE(decode_utf16_bytes(be + 2, 4, true, &text));
  EXPECT_EQ(text, L"hi");
  EXPECT_FALSE(decode_utf16_bytes(le + 2, 3, false, &text)) << "an odd byte count";
}

TEST(HttpText, ContentLength) {
  const struct {
    const wchar_t* text;
    bool ok;
    uint64_t value;
  } cases[] = {
      {L"0", true, 0},
      {L" 1234 ", true, 1234},
      {L"18446744073709551615", true, UINT64_MAX},
      {L"18446744073709551616", false, 0},
      {L"", false, 0},
      {L"  ", false, 0},
      {L"-1", false, 0},
      {L"12a", false, 0},
      {L"1 2", false, 0},
  };
  for (const auto& c : cases) {
    // The output is compared only after a successful parse, so these cases set no rule for what it
    // holds after a failure.
    uint64_t value = 77;
    EXPECT_EQ(parse_content_length(c.text, &value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(HttpText, LowerHex) {
  const uint8_t bytes[] = {0x00, 0x0F, 0xA5, 0xFF};
  EXPECT_EQ(lower_hex(bytes, sizeof bytes), L"000fa5ff");
  EXPECT_EQ(lower_hex(bytes, 0), L"");
}

}  // namespace
}  // namespace mui
