// The rules of system toasts: application ids, texts and the toast document.
#include <gtest/gtest.h>

#include <string>

#include "src/services/toasts/toast_rules.h"

namespace {

// Ids are stricter than display names. Both refuse an empty text and 129 characters, but an id
// also refuses spaces, slashes, colons and non-ASCII letters, while a display name may hold a
// space and Chinese characters.
TEST(ToastRules, ApplicationIds) {
  EXPECT_TRUE(mui::is_valid_app_id(L"Kiv.Demo_App-2"));
  EXPECT_TRUE(mui::is_valid_app_id(std::wstring(128, L'a').c_str()));
  EXPECT_FALSE(mui::is_valid_app_id(std::wstring(129, L'a').c_str()));
  for (const wchar_t* bad : {L"", L"a b", L"caf\u00e9", L"a/b", L"a\\b", L"a:b"}) {
    EXPECT_FALSE(mui::is_valid_app_id(bad)) << bad;
  }
  EXPECT_FALSE(mui::is_valid_app_id(nullptr));
  EXPECT_TRUE(mui::is_valid_display_name(L"Demo \u5e94\u7528"));
  EXPECT_FALSE(mui::is_valid_display_name(L""));
  EXPECT_FALSE(mui::is_valid_display_name(std::wstring(129, L'n').c_str()));
}

// Texts end up in an XML document, and XML 1.0 does not allow control characters other than tab,
// line feed and carriage return, lone surrogates, or U+FFFE and U+FFFF, even in escaped form. They
// are therefore refused here instead of being left to the escaping step.
TEST(ToastRules, Texts) {
  struct Case {
    std::wstring text;
    bool ok;
  };
  const Case cases[] = {
      {std::wstring(4096, L'a'), true},
      {std::wstring(4097, L'a'), false},
      {L"tab\there\nline\rreturn", true},
      {std::wstring(L"a") + wchar_t(1), false},
      {std::wstring(1, wchar_t(0xD83D)) + wchar_t(0xDE00), true},  // a surrogate pair
      {std::wstring(1, wchar_t(0xD83D)), false},                    // a lone high surrogate
      {std::wstring(1, wchar_t(0xDE00)) + L"x", false},             // a lone low surrogate
      {std::wstring(1, wchar_t(0xFFFE)), false},
      {std::wstring(1, wchar_t(0xFFFF)), false},
      {L"", true},
  };
  for (const Case& c : cases) EXPECT_EQ(mui::validate_toast_text(c.text.c_str()), c.ok) << c.text.size();
  EXPECT_FALSE(mui::validate_toast_text(nullptr));
}

// An empty title produces no text element at all, so the body becomes the first one. The last
// argument selects the duration: 0 gives short and 1 gives long.
TEST(ToastRules, DocumentEscapesAndOmitsEmptyTexts) {
  EXPECT_EQ(mui::build_toast_xml(L"a<b&", L"say \"hi\" it's >", 0),
            L"<toast duration=\"short\"><visual><binding template=\"ToastGeneric\">"
            L"<text>a&lt;b&amp;</text><text>say &quot;hi&quot; it&apos;s &gt;</text>"
            L"</binding></visual></toast>");
  EXPECT_EQ(mui::build_toast_xml(L"", L"body only", 1),
            L"<toast duration=\"long\"><visual><binding template=\"ToastGeneric\">"
            L"<text>body only</text></binding></visual></toast>");
  std::wstring out;
  mui::append_xml_escaped(out, L"\t\n\r");
  EXPECT_EQ(out, L"\t\n\r");
}

}  // namespace
