/*
 * Pins the standalone value checks on tables of inputs, with no document tree or command stack
 * around them: names, UTF-8, surface ids, dates, times, event arity, pipe-separated fields, media
 * sources and property values. Most tests loop over rows that pair an input with its expected
 * result, and stream the input into the failure text so that a failing row can be found. The tests
 * share no state. Output parameters are part of the contract: the UTF-8, date and property tests
 * also state what the caller's variables hold after a refusal.
 */
#include "designer/document/validation/value_checks.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace kiv::designer;

TEST(ValueChecks, IdentifiersAndReservedWords) {
  struct Case {
    std::string text;
    bool identifier, reserved;
  };
  // Reserved words match whole words in any letter case: "xOr" is reserved, "wend2" is not. A
  // reserved word still counts as an identifier, so the two columns are independent. Identifiers
  // are ASCII only, which is why the text ending in C3 A9 fails.
  const Case cases[] = {
      {"_", true, false},        {"a1", true, false},        {"_9", true, false},
      {"9a", false, false},      {"a-b", false, false},      {"a b", false, false},
      {"caf\xC3\xA9", false, false}, {"NULL", true, true},   {"EndFunc", true, true},
      {"True", true, true},      {"xOr", true, true},        {"enddo", true, false},
      {"wend2", true, false},    {"Local", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isValidIdentifier(c.text, false), c.identifier) << c.text;
    EXPECT_EQ(isReservedWord(c.text), c.reserved) << c.text;
    // Derived from the two columns: "NULL" is an identifier but reserved, so it is refused as a
    // handler, while "_9" passes both tests.
    EXPECT_EQ(isValidHandlerName(c.text, true), c.identifier && !c.reserved) << c.text;
  }
  // The flag decides about the empty name alone; the rows above show that true does not let a
  // reserved word through.
  EXPECT_TRUE(isValidIdentifier("", true));
  EXPECT_FALSE(isValidIdentifier("", false));
  EXPECT_FALSE(isReservedWord(""));
  EXPECT_TRUE(isValidHandlerName("", true));
  EXPECT_FALSE(isValidHandlerName("", false));
  // The name is looked up by the kind's number, so renumbering the kinds fails here.
  EXPECT_STREQ(valueKindName(4), "color");
}

// The file's rule knows no function names: a handler named like a built-in
// function or an export is valid here (the script generator refuses it).
TEST(ValueChecks, FunctionNamesAreValidHandlerNames) {
  for (const char* name : {"MsgBox", "Run", "_UI_Run", "__KivDesigner_TreeAddOutline"})
    EXPECT_TRUE(isValidHandlerName(name, false)) << name;
}

TEST(ValueChecks, Utf8) {
  struct Case {
    std::string text;
    bool valid;
    // Length in UTF-16 code units, not bytes. The 0 in a refused row is never compared.
    std::size_t units;
  };
  // The text with the NUL is built with an explicit length of 3; from the bare literal it would
  // end at "a" and be valid. F8 would open a five-byte sequence, a form UTF-8 does not have.
  const Case cases[] = {
      {"", true, 0},
      {"abc", true, 3},
      {"\xE7\xAA\x97\xE5\x8F\xA3", true, 2},  // two BMP characters
      {"\xF0\x9F\x98\x80", true, 2},          // beyond the BMP: a surrogate pair
      {std::string("a\0b", 3), false, 0},
      {"\xC0\x80", false, 0},                 // overlong
      {"\xE0\x9F\xBF", false, 0},             // overlong 3-byte
      {"\xED\xA0\x80", false, 0},             // surrogate
      {"\xF4\x90\x80\x80", false, 0},         // above U+10FFFF
      {"\xE7\xAA", false, 0},                 // ends inside a sequence
      {"\x80", false, 0},                     // stray continuation
      {"\xF8\x88\x80\x80\x80", false, 0},
  };
  for (const Case& c : cases) {
    // No row has 999 units, so finding it afterwards proves that a refused text leaves the count
    // unwritten.
    std::size_t units = 999;
    EXPECT_EQ(validateUtf8(c.text, &units), c.valid) << c.text;
    EXPECT_EQ(units, c.valid ? c.units : 999u) << c.text;
  }
}

TEST(ValueChecks, SurfaceIdsDatesTimesArityPipes) {
  // The length limit is held from both sides, 64 passing and 65 failing. A hyphen is allowed, a
  // dot is not.
  EXPECT_TRUE(isValidSurfaceId("main"));
  EXPECT_TRUE(isValidSurfaceId("win-2"));
  EXPECT_TRUE(isValidSurfaceId(std::string(64, 'a')));
  EXPECT_FALSE(isValidSurfaceId(std::string(65, 'a')));
  EXPECT_FALSE(isValidSurfaceId(""));
  EXPECT_FALSE(isValidSurfaceId("win.2"));

  struct DateCase {
    const char* text;
    bool ok;
    int32_t y, m, d;
  };
  // Only the shape can be refused: four, two and two digits with hyphens between. Numbers out of
  // range are brought to the nearest valid one instead, so month 99 becomes 12 and a zero becomes
  // 1. The day is cut to the length of its month, with leap years: February ends on 29 in 2000 and
  // 2024, on 28 in 1900 and 2023.
  const DateCase dates[] = {
      {"2024-02-30", true, 2024, 2, 29}, {"2023-02-30", true, 2023, 2, 28}, {"1900-02-29", true, 1900, 2, 28},
      {"2000-02-31", true, 2000, 2, 29}, {"9999-99-99", true, 9999, 12, 31}, {"0000-00-00", true, 1, 1, 1},
      {"2024-4-01", false, 0, 0, 0},     {"2024/04/01", false, 0, 0, 0},     {"2024-04-01 ", false, 0, 0, 0},
  };
  for (const DateCase& c : dates) {
    int32_t y = 0, m = 0, d = 0;
    EXPECT_EQ(parseDateYmd(c.text, y, m, d), c.ok) << c.text;
    // Packs the date into one number, 2024-02-29 as 20240229, to compare all three parts at once.
    // A refused text must leave the zeros set above.
    EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d) << c.text;
  }

  for (const char* ok : {"00:00", "23:59", "12:05"}) EXPECT_TRUE(isValidHourMinute(ok)) << ok;
  // "1:00" and "12:000" fail on the number of digits, "24:00" and "12:60" on the range.
  for (const char* bad : {"24:00", "1:00", "12:60", "12-00", "12:000"}) EXPECT_FALSE(isValidHourMinute(bad)) << bad;

  EXPECT_EQ(eventArity("click"), 1);
  EXPECT_EQ(eventArity("beforeclose"), 2);
  EXPECT_EQ(eventArity("treereorder"), 3);
  // Event names are case-sensitive, and an unknown one gives -1, so the result has to be tested
  // before it is used as a count.
  EXPECT_EQ(eventArity("Click"), -1);
  EXPECT_EQ(eventArity("hover"), -1);

  // An empty text has no fields; any other has one more than its bars, so "a||b" with two bars has
  // three.
  EXPECT_EQ(countPipeFields(""), 0u);
  EXPECT_EQ(countPipeFields("a"), 1u);
  EXPECT_EQ(countPipeFields("|"), 2u);
  EXPECT_EQ(countPipeFields("a||b"), 3u);
}

TEST(ValueChecks, MediaSources) {
  struct Case {
    const char* text;
    bool allowed;
  };
  // Percent escapes are decoded before the path is judged, so "%6Eul" is read as "nul". A device
  // name is compared without its extension and without blanks or dots at its end, which catches
  // "Aux .mp4" and the folder "prn."; "a.con" passes because only its extension matches. The "/?"
  // "?/" literals are split because a compiler that honours trigraphs would read the unbroken
  // characters as a backslash.
  const Case cases[] = {
      {"", true},
      {"HTTPS://example.test/a.mp4", true},
      {"http://example.test/a.mp4", true},
      {"clips/a.mp4", true},
      {"\\clips\\a.mp4", true},
      {"D:\\a.mp4", true},
      {"file:///D:/a.mp4", true},
      {"file:/a.mp4", true},
      {"file:D:/a.mp4", true},
      {"file:", false},
      {"FILE://host/a.mp4", false},
      {"file:%2f%2Fhost/a.mp4", false},
      {"file:////host/a.mp4", false},
      {"\\\\host\\share\\a.mp4", false},
      {"//host/share/a.mp4", false},
      {"\\\\?\\UNC\\host\\share\\a.mp4", false},
      {"\\\\.\\pipe\\media", false},
      {"rtsp://host/a", false},
      {"12:00", false},
      {"a\tb.mp4", false},
      // Native object paths reach shares and devices without a leading "\\".
      {"\\??\\UNC\\host\\share\\a.mp4", false},
      {"\\??\\C:\\a.mp4", false},
      {"/?" "?/UNC/host/share/a.mp4", false},
      {"file:/?" "?/UNC/host/share/a.mp4", false},
      {"file:///%3F%3f/UNC/host/a.mp4", false},
      {"\\?\\a.mp4", true},  // a single '?' is just an odd local name
      // Reserved device names, in any folder and with any extension.
      {"NUL", false},
      {"con", false},
      {"COM1", false},
      {"lpt9.mp4", false},
      {"C:\\x\\CON", false},
      {"clips\\nul.mp4", false},
      {"clips/Aux .mp4", false},
      {"clips/prn./a.mp4", false},
      {"CONOUT$", false},
      {"COM\xC2\xB9.mp4", false},
      {"file:///D:/nul.mp4", false},
      {"file:///D:/%6Eul.mp4", false},
      {"clips/console.mp4", true},
      {"clips/nul_a.mp4", true},
      {"COM10.mp4", true},
      {"clips/a.con", true},
      {"C:nul", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isAllowedMediaSource(c.text), c.allowed) << c.text;
}

TEST(ValueChecks, PropertyValues) {
  DesignNode node;
  node.type = "Widget";
  PropSpec text;
  text.key = "t";
  PropSpec multi = text;
  // The kind alone raises the byte limit, from 1048576 to 8388608.
  multi.kind = PropKind::Multiline;
  PropSpec capped = text;
  capped.maxTextBytes = 4;
  // Bytes and units are limited separately: "abc" is 3 bytes, within the 4 allowed, and is refused
  // for its 3 units.
  capped.maxTextUnits = 2;
  // Lists held in a text: items of at most 3 units, at most 2 of them.
  const auto list = [&](TextItems items) {
    PropSpec listed = text;
    listed.textItems = items;
    listed.maxItemUnits = 3;
    listed.maxItems = 2;
    return listed;
  };
  // The kinds differ in how they cut a text. A bar list counts the empty item after a final bar,
  // so "a|b|" has three; a button list does not. An outline drops indentation and blank lines.
  // Table rows limit the number of rows but the length of each cell.
  const PropSpec bars = list(TextItems::BarList), buttons = list(TextItems::Buttons),
                 outline = list(TextItems::Outline), rows = list(TextItems::TableRows),
                 titles = list(TextItems::ColumnTitles);
  PropSpec number;
  number.key = "n";
  number.kind = PropKind::Int;
  PropSpec ranged = number;
  ranged.minValue = 0;
  ranged.maxValue = 10;
  PropSpec choice = number;
  // An enum value is an index into the options, so two options allow 0 and 1.
  choice.kind = PropKind::Enum;
  choice.options = {"a", "b"};
  const std::string prefix = "Property 't' on widget Widget";
  const std::string nPrefix = "Property 'n' on widget Widget";
  struct Case {
    const PropSpec* propSpec;
    PropValue value;
    std::string message;  // "" when accepted
  };
  // Integers must fit 32 signed bits even though the value holds 64, and range ends are included.
  // The last two rows show that a bool or an unsigned value under a text spec is accepted.
  const Case cases[] = {
      {&text, PropValue(std::string(1048576, 'x')), ""},
      {&text, PropValue(std::string(1048577, 'x')), prefix + " is larger than 1048576 bytes."},
      {&multi, PropValue(std::string(8388608, 'x')), ""},
      {&multi, PropValue(std::string(8388609, 'x')), prefix + " is larger than 8388608 bytes."},
      {&text, PropValue("\xC3"), prefix + " is not valid UTF-8."},
      {&capped, PropValue("\xC3\xA9\xC3\xA9"), ""},
      {&capped, PropValue("\xF0\x9F\x98\x80"), ""},  // 4 bytes, 2 units
      {&capped, PropValue("abc"), prefix + " is longer than 2 UTF-16 code units."},
      {&bars, PropValue("abc|d"), ""},
      {&bars, PropValue("ab\r|c"), ""},  // a CR is a unit of its item
      {&bars, PropValue("abcd|d"), prefix + " holds an item longer than 3 UTF-16 code units."},
      {&bars, PropValue("\xF0\x9F\x98\x80\xF0\x9F\x98\x80|a"), prefix + " holds an item longer than 3 UTF-16 code units."},
      {&bars, PropValue("a|"), ""},
      {&bars, PropValue("a|b|"), prefix + " holds more than 2 items."},  // a "|" at the end counts
      {&buttons, PropValue(""), ""},
      {&buttons, PropValue("a|b|"), ""},  // a "|" at the end ends the list
      {&buttons, PropValue("a||b"), prefix + " holds an empty item."},
      {&buttons, PropValue("|a"), prefix + " holds an empty item."},
      {&buttons, PropValue("a|b|c"), prefix + " holds more than 2 items."},
      {&outline, PropValue("abc\n  de\n\n   \n"), ""},
      {&outline, PropValue("\tabcd"), prefix + " holds an item longer than 3 UTF-16 code units."},
      {&outline, PropValue("a\nb\nc"), prefix + " holds more than 2 items."},
      {&rows, PropValue("abc\tde\r\n\nx"), ""},
      {&rows, PropValue("abc\r\r"), ""},  // a row's end loses a CR, and so does its last cell
      {&rows, PropValue("abcd\tx"), prefix + " holds an item longer than 3 UTF-16 code units."},
      {&rows, PropValue("a\nb\nc"), prefix + " holds more than 2 items."},
      {&titles, PropValue("abc\tde"), ""},
      {&titles, PropValue("a|b\tc"), prefix + " holds more than 2 items."},  // a TAB cuts a title too
      {&titles, PropValue("ab|x\tabcd"), prefix + " holds an item longer than 3 UTF-16 code units."},
      {&number, PropValue(int64_t{-2147483648LL}), ""},
      {&number, PropValue(int64_t{2147483647}), ""},
      {&number, PropValue(int64_t{2147483648LL}), nPrefix + " exceeds the supported integer range."},
      {&number, PropValue(std::numeric_limits<double>::quiet_NaN()), nPrefix + " must be finite."},
      {&ranged, PropValue(10.0), ""},
      {&ranged, PropValue(int64_t{11}), nPrefix + " is outside its schema range."},
      {&ranged, PropValue(-0.5), nPrefix + " is outside its schema range."},
      {&choice, PropValue(int64_t{1}), ""},
      {&choice, PropValue(int64_t{2}), nPrefix + " has an invalid enum value."},
      {&choice, PropValue(int64_t{-1}), nPrefix + " has an invalid enum value."},
      {&text, PropValue(true), ""},
      {&text, PropValue(0xFF000000u), ""},
  };
  for (const Case& c : cases) {
    std::string message = "untouched";
    EXPECT_EQ(checkPropValue(node, *c.propSpec, c.value, &message), c.message.empty()) << c.message;
    // The message is written on refusal only; an accepted value must leave the caller's text
    // alone.
    EXPECT_EQ(message, c.message.empty() ? "untouched" : c.message) << (c.value.tag == PropValue::kString ? c.value.stringValue : "");
  }
}
