/*
 * Checks how wrap_at_clusters splits text when the caller supplies the measuring function. The
 * measurers here are plain arithmetic on the string length, so expected lines don't depend on a
 * font. Inputs and expected lines are UTF-16 literals that pass through the same conversion, which
 * keeps one wide character per UTF-16 unit whatever the size of wchar_t.
 */
#include "src/core/text/line_wrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/core/text/text_utils.h"

namespace mui {
namespace {

std::wstring W(std::u16string_view text) { return wide_from_utf16(text); }

// Every UTF-16 unit is 10 wide, so a limit of 25 holds two units.
float ten_per_unit(const std::wstring& line) { return 10.0f * static_cast<float>(line.size()); }

TEST(LineWrap, BreaksOnlyBetweenClustersAndAtLineFeeds) {
  const struct {
    const char* what;
    std::u16string text;
    int width;
    std::vector<std::u16string> lines;
  } cases[] = {
      {"empty text", u"", 25, {u""}},
      {"fits", u"ab", 25, {u"ab"}},
      {"a long word breaks between letters", u"abcde", 25, {u"ab", u"cd", u"e"}},
      {"a surrogate pair stays whole", u"a\U0001F600b", 25, {u"a", u"\U0001F600", u"b"}},
      {"a letter with its combining accent stays whole", u"ae\u0301x", 25, {u"a", u"e\u0301", u"x"}},
      {"a joined emoji sequence stays whole", u"\U0001F468\u200D\U0001F469x", 25,
       {u"\U0001F468\u200D\U0001F469", u"x"}},
      {"a cluster wider than the limit gets a line of its own", u"\U0001F600\U0001F600", 15,
       {u"\U0001F600", u"\U0001F600"}},
      {"two texts joined by a line feed", u"a\nb", 25, {u"a", u"b"}},
      {"CR LF breaks like a line feed", u"a\r\nb", 25, {u"a", u"b"}},
      {"empty lines between line feeds are kept", u"a\n\nb", 25, {u"a", u"", u"b"}},
      {"a trailing line feed ends the last line", u"a\n", 25, {u"a"}},
      {"a lone line feed", u"\n", 25, {u""}},
  };
  // "abcde" shows the rule: "ab" measures 20 and fits in 25, "abc" would measure 30, so the line
  // ends after "b". An emoji measures 20 as a surrogate pair; with a limit of 15 it still gets a
  // line, because a cluster is not split.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::wstring> want;
    for (const auto& line : c.lines) want.push_back(W(line));
    EXPECT_EQ(wrap_at_clusters(W(c.text), c.width, ten_per_unit), want);
  }
}

// The measurer returns 25.9 for the two-unit line, so comparing without truncation would break
// "ab" into two lines.
TEST(LineWrap, TheWidthIsTruncatedBeforeTheComparison) {
  // 25.9 counts as 25: still within a limit of 25.
  const auto almost = [](const std::wstring& line) { return line.size() == 2 ? 25.9f : 10.0f; };
  EXPECT_EQ(wrap_at_clusters(L"ab", 25, almost), std::vector<std::wstring>{L"ab"});
}

}  // namespace
}  // namespace mui
