/*
 * Pins the conversions between UTF-8 and wide strings, where code points above U+FFFF become
 * surrogate pairs. utf8ToWide reports bad input through its return value and empties the output.
 * toUtf8 and fromUtf8 have no such flag and answer bad input with an empty string.
 */
#include "designer/document/text_conversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kiv::designer {
namespace {

TEST(TextConversion, Utf8ToWideIsStrict) {
    struct Case {
        std::string text;
        bool ok;
        std::wstring wide;
    };
    // The refused bytes are, in order: a cut-off sequence, an overlong slash, an encoded surrogate
    // (U+D800), a value past U+10FFFF and a lone continuation byte. Empty input is refused as
    // well.
    const std::vector<Case> cases = {
        {"", false, L""},
        {"a.kivd", true, L"a.kivd"},
        {"\xE7\xAA\x97", true, std::wstring(1, wchar_t(0x7A97))},
        {"\xF0\x9F\x98\x80", true, std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}},
        {"\xC3", false, L""},
        {"\xC0\xAF", false, L""},
        {"\xED\xA0\x80", false, L""},
        {"\xF4\x90\x80\x80", false, L""},
        {"\x80", false, L""},
    };
    for (const auto& c : cases) {
        // Filled beforehand to show that a refusal clears the output.
        std::wstring out = L"stale";
        EXPECT_EQ(utf8ToWide(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out, c.wide) << c.text;
    }
}

TEST(TextConversion, ToUtf8RefusesUnpairedSurrogatesAndRoundTrips) {
    struct Case {
        std::wstring wide;
        std::string text;
    };
    const std::vector<Case> cases = {
        {L"", ""},
        {L"a.kivd", "a.kivd"},
        {std::wstring(1, wchar_t(0x7A97)), "\xE7\xAA\x97"},
        {std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}, "\xF0\x9F\x98\x80"},
        {std::wstring{L'a', wchar_t(0xD83D)}, ""},           // high surrogate at the end
        {std::wstring{wchar_t(0xDE00), L'a'}, ""},           // low surrogate alone
        {std::wstring{wchar_t(0xD83D), L'a'}, ""},           // high surrogate before a non-surrogate
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toUtf8(c.wide), c.text);
        // An empty result may stand for refused input, which cannot be converted back.
        if (!c.text.empty()) {
          EXPECT_EQ(fromUtf8(c.text), c.wide);
        }
    }
    EXPECT_EQ(fromUtf8("\xC3"), L"");
}

}  // namespace
}  // namespace kiv::designer
