/*
 * Checks how the built-in texts are chosen: which locale names count as Chinese, which of window
 * locale, user default and override wins, and what the text table holds. The choice tests install
 * a fake SystemTextSource for each case, because the user default locale is read through that
 * shared source. The table tests ask for texts by id and language directly.
 */
#include "src/core/text/builtin_strings.h"

#include <gtest/gtest.h>

#include <string>

#include "src/core/text/system_text.h"
#include "src/core/text/text_utils.h"

namespace mui {
namespace {

class FakeSystemText final : public SystemTextSource {
 public:
  // Set by each case before the lookup; empty plays a default locale that cannot be read.
  std::wstring default_locale;
  std::wstring user_default_locale_name() const override { return default_locale; }
  std::uint16_t mark_classes(char16_t c) const override { return builtin_mark_classes(c); }
};

// Installs a fake system for one test and restores the previous source after it.
class ScopedSystemText {
 public:
  // The previous source is read in the initializer, before the body replaces it. Only the fake's
  // address is handed over, so the fake must outlive this object.
  explicit ScopedSystemText(const SystemTextSource& fake) : previous_(&system_text_source()) {
    set_system_text_source(&fake);
  }
  ~ScopedSystemText() { set_system_text_source(previous_); }

 private:
  const SystemTextSource* previous_;
};

std::wstring W(std::u16string_view text) { return wide_from_utf16(text); }

TEST(BuiltinStrings, ChineseLocaleNames) {
  const struct {
    const wchar_t* name;
    bool chinese;
  } cases[] = {
      {L"zh", true},    {L"zh-CN", true}, {L"ZH_tw", true}, {L"zh-Hant-TW", true}, {L"Zh-hk", true},
      {L"zho", false},  {L"z", false},    {L"", false},     {L"en-US", false},     {L"hz-CN", false},
      {L"zh CN", false},
  };
  // The prefix "zh" counts in either letter case, but only at the end of the name or before "-" or
  // "_": "ZH_tw" passes, "zho" and "zh CN" do not.
  for (const auto& c : cases) EXPECT_EQ(is_chinese_locale_name(c.name), c.chinese) << c.name;
}

TEST(BuiltinStrings, LocaleAndOverridesPickTheText) {
  const struct {
    const wchar_t* window_locale;
    const wchar_t* user_default;
    const wchar_t* override_text;
    std::u16string expected;
  } cases[] = {
      {L"zh-TW", L"en-US", nullptr, u"取消"},
      {L"en-US", L"zh-CN", nullptr, u"Cancel"},
      {L"", L"zh-CN", nullptr, u"取消"},
      {L"", L"en-GB", nullptr, u"Cancel"},
      {L"", L"", nullptr, u"Cancel"},  // the default locale cannot be read
      {L"zh-TW", L"zh-CN", L"Abort", u"Abort"},
      {L"en-US", L"en-US", L"Abort", u"Abort"},
  };
  for (const auto& c : cases) {
    FakeSystemText fake;
    // Declared before the scope object, the fake is destroyed after it, once the previous source
    // is back.
    fake.default_locale = c.user_default;
    ScopedSystemText scoped(fake);
    LocaleRecord locale;
    locale.locale_name = c.window_locale;
    // Slot 3 is the one read for BuiltinString::Cancel.
    if (c.override_text) locale.overrides[3] = c.override_text;
    EXPECT_EQ(get_builtin_string(locale, BuiltinString::Cancel), W(c.expected)) << c.window_locale << "/" << c.user_default;
  }
}

TEST(BuiltinStrings, TextsAreCompleteAndExact) {
  for (int id = 0; id < kBuiltinStringCount; ++id) {
    EXPECT_FALSE(builtin_string_text(id, true).empty()) << id;
    EXPECT_FALSE(builtin_string_text(id, false).empty()) << id;
  }
  // The Chinese ellipsis is one character; the English one three full stops.
  EXPECT_EQ(builtin_string_text(0, true), W(u"加载中\u2026"));
  EXPECT_EQ(builtin_string_text(0, false), L"Loading...");
  EXPECT_EQ(builtin_string_text(5, true),
            W(u"\u65E0\u6CD5\u521D\u59CB\u5316 WebView2\u2014\u2014\u8BF7\u5B89\u88C5 Microsoft Edge WebView2 "
              u"\u8FD0\u884C\u65F6"));
  EXPECT_EQ(builtin_string_text(12, false), L"Select all");
  EXPECT_EQ(builtin_string_text(16, true), W(u"媒体错误"));
  // Ids the table does not hold give nothing rather than reading past it.
  LocaleRecord locale;
  locale.locale_name = L"en";
  // Id 16 above still has a text, so 17 probes just past the last one.
  EXPECT_EQ(get_builtin_string(locale, 17), L"");
  EXPECT_EQ(get_builtin_string(locale, -1), L"");
}

}  // namespace
}  // namespace mui
