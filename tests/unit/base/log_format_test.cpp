#include <gtest/gtest.h>

#include <string>

#include "src/core/base/log_format.h"

namespace {

TEST(LogFormat, LevelLetters) {
  const std::pair<int, wchar_t> cases[] = {{1, L'E'}, {2, L'I'}, {3, L'D'}, {4, L'T'}, {0, L'?'}, {5, L'?'}, {-1, L'?'}};
  for (const auto& [level, letter] : cases) EXPECT_EQ(mui::log_level_letter(level), letter) << level;
}

TEST(LogFormat, PrefixedAndPlainLines) {
  EXPECT_EQ(mui::format_log_line({14, 3, 7, 250}, 1, L"boom"), "[14:03:07.250 E] boom\r\n");
  EXPECT_EQ(mui::format_log_line({0, 0, 0, 5}, 2, L"[script] hi"), "[00:00:00.005 I] [script] hi\r\n");
  EXPECT_EQ(mui::format_log_line({23, 59, 59, 999}, 7, L""), "[23:59:59.999 ?] \r\n");
  // Line feeds inside a message become CR LF, as in any text file of the system.
  EXPECT_EQ(mui::format_log_line({1, 2, 3, 4}, 3, L"a\nb"), "[01:02:03.004 D] a\r\nb\r\n");
  EXPECT_EQ(mui::format_plain_log_line(mui::kLogStartedLine), "=== KIV log started ===\r\n");
  EXPECT_EQ(mui::format_plain_log_line(mui::kLogStoppedLine), "=== KIV log stopped ===\r\n");
}

TEST(LogFormat, Utf8Encoding) {
  struct Case {
    std::wstring text;
    std::string utf8;
  };
  const Case cases[] = {
      {L"abc", "abc"},
      {std::wstring{wchar_t(0xE9)}, "\xC3\xA9"},
      {L"\u7A97\u53E3", "\xE7\xAA\x97\xE5\x8F\xA3"},                      // two CJK characters
      {std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}, "\xF0\x9F\x98\x80"},  // surrogate pair
      {std::wstring{wchar_t(0xD83D)}, "\xEF\xBF\xBD"},                     // lone high surrogate
      {std::wstring{wchar_t(0xDE00), L'x'}, "\xEF\xBF\xBDx"},              // lone low surrogate
      {std::wstring{wchar_t(0xD83D), L'x'}, "\xEF\xBF\xBDx"},              // high surrogate without its partner
  };
  for (const Case& c : cases) EXPECT_EQ(mui::utf16_to_utf8(c.text), c.utf8);
}

}  // namespace
