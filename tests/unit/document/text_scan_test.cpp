/*
 * Checks number parsing, line counting and case folding on plain byte strings. The parsers return
 * success as a bool and deliver the number through a reference, which the integer parsers leave
 * untouched on failure. The locale test changes state shared by the whole process, so it saves the
 * old locale first and restores it last.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "designer/document/text_scan.h"

namespace kiv::designer {
namespace {

TEST(TextScan, ParseInt64) {
    struct Case {
        std::string text;
        bool ok;
        int64_t value;
    };
    // Outer white space and one sign are accepted. One past either 64-bit limit is refused, not
    // clamped.
    const std::vector<Case> cases = {
        {" 42\r\n", true, 42},
        {"+7", true, 7},
        {"-0", true, 0},
        {"9223372036854775807", true, INT64_MAX},
        {"-9223372036854775808", true, INT64_MIN},
        {"9223372036854775808", false, 0},
        {"-9223372036854775809", false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {"-", false, 0},
        {"1 2", false, 0},
        {"+-1", false, 0},
        {"1.0", false, 0},
        {"1e3", false, 0},
        {"0x10", false, 0},
        {"\xEF\xBC\x91", false, 0},  // full-width digit one
    };
    for (const auto& c : cases) {
        // No row expects 99, so finding it afterwards proves that a refusal wrote nothing.
        int64_t value = 99;
        EXPECT_EQ(parseInt64(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : 99) << c.text;
    }
}

TEST(TextScan, CountTextLines) {
    struct Case {
        std::string text;
        std::size_t lines;
    };
    // A break ends a line instead of starting one: "a\nb\n" has 2 lines, and "\r\n\r\nx" has two
    // ended lines plus an unfinished third.
    const std::vector<Case> cases = {
        {"", 0},
        {"a", 1},
        {"a\n", 1},
        {"a\nb", 2},
        {"a\nb\n", 2},
        {"a\r\nb\r\n", 2},
        {"a\r\nb", 2},
        {"\n", 1},
        {"\n\n", 2},
        {"a\n\n", 2},      // an empty line before the final break counts
        {"\r\n\r\nx", 3},
    };
    for (const auto& c : cases) EXPECT_EQ(countTextLines(c.text), c.lines) << c.text;
}

TEST(TextScan, ParseInt32) {
    int32_t v = 5;
    EXPECT_TRUE(parseInt32("-2147483648", v));
    EXPECT_EQ(v, INT32_MIN);
    EXPECT_FALSE(parseInt32("2147483648", v));
    // Still the value from the successful call above.
    EXPECT_EQ(v, INT32_MIN);
}

TEST(TextScan, ParseDoubleIgnoresTheProcessLocale) {
    // A locale with a comma decimal separator, when the system has one.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied because a later setlocale call may overwrite the string it returned.
    const std::string saved = previous ? previous : "C";
    // If the system lacks this locale the call changes nothing, and the rows must hold all the
    // same.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    struct Case {
        std::string text;
        bool ok;
        double value;
    };
    // "1,5" stays refused even where the comma is the decimal separator, and 1e999 exceeds the
    // range of a double.
    const std::vector<Case> cases = {
        {"1.5", true, 1.5}, {"  -2e3 ", true, -2000.0}, {".5", true, 0.5}, {"1,5", false, 0},
        {"1.5x", false, 0}, {"", false, 0},             {"1e999", false, 0}, {"nan", false, 0},
    };
    for (const auto& c : cases) {
        double value = 0;
        EXPECT_EQ(parseDouble(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(TextScan, AsciiCaseOnly) {
    // The literals are split because a hex escape takes in every hex digit that follows, so
    // "\x84AB" would be read as one escape.
    EXPECT_EQ(toLowerAscii("\xC3\x84" "AB"), "\xC3\x84" "ab");
    EXPECT_EQ(asciiLower("MiXeD_09"), "mixed_09");
    EXPECT_TRUE(startsWithIgnoreCase("HTTP://x", "http://"));
    EXPECT_TRUE(startsWithIgnoreCase("", ""));
    EXPECT_TRUE(startsWithIgnoreCase("abc", ""));
    EXPECT_FALSE(startsWithIgnoreCase("ht", "http"));
    // The two letters differ only in case, but their bytes lie outside ASCII and are compared as
    // they are.
    EXPECT_FALSE(startsWithIgnoreCase("\xC3\xA4", "\xC3\x84"));
}

}  // namespace
}  // namespace kiv::designer
