// The importer's argument, literal and constant readers.

#include <gtest/gtest.h>

#include "designer/catalog/widget_def.h"
#include "designer/codegen/import_readers.h"

namespace kiv::designer {
namespace {

using Args = std::vector<std::string>;

// Runs the importer's small text readers over tables of inputs and compares each result with the
// one its row expects. They range from splitting a call's arguments, through reading one argument
// as a string, boolean, named constant or flag word, to setPropFromArg, where a kind number
// decides how the text is read before it is stored in a node. Splitting and string reading hand
// back their result directly; the other readers return success and write through a parameter, so
// both are checked. No state passes from one test to the next.
TEST(ImportReaders, SplitCallArgs) {
  const struct {
    const char* text;
    Args args;
  } cases[] = {
      {"", {}},
      {"  \t ", {}},
      {"a", {"a"}},
      {" a , b ", {"a", "b"}},
      {"f(1, 2), \"x, y\", 3", {"f(1, 2)", "\"x, y\"", "3"}},
      {"\"a\"\"b, c\", d", {"\"a\"\"b, c\"", "d"}},
      {"a,", {"a", ""}},
      {",", {"", ""}},
      {"a) , b", {"a) , b"}},  // a comma at a negative depth does not split
      {"[1, 2]", {"[1", "2]"}},
      {"'a, b'", {"'a", "b'"}},
      {"\"open, never closed", {"\"open, never closed"}},
  };
  // A comma splits only at parenthesis depth zero and outside double quotes: of the four commas in
  // f(1, 2), "x, y", 3 two split, giving three pieces. Square brackets and single quotes shield
  // nothing. Blank text gives no pieces at all, while a trailing comma gives an empty last one.
  for (const auto& c : cases) EXPECT_EQ(splitCallArgs(c.text), c.args) << c.text;
}

TEST(ImportReaders, StringExpressions) {
  const struct {
    const char* text;
    // The reader has no failure result, so a bare word gives the same empty string as empty input.
    const char* value;
  } cases[] = {
      {"\"abc\"", "abc"},
      {"\"a\"\"b\"", "a\"b"},
      {"\"a\" & @TAB & \"b\"", "a\tb"},
      {"\"a\" & @CRLF & \"b\" & @LF & \"c\" & @CR & \"d\"", "a\nb\nc\nd"},
      {"\"a\" & ChrW(0) & \"b\"", "ab"},
      {"\"a\" & ChrW(27) & \"b\" & ChrW(11) & ChrW(1) & ChrW(31)", "a\x1B" "b\x0B\x01\x1F"},
      {"\"raw\x1B\x0C\"", "raw\x1B\x0C"},
      {"ChrW(32) & ChrW(1234) & ChrW(x) & ChrW( 9) & ChrW(9", ""},
      {"chrw(27)", ""},  // calls are matched with their exact case, like macros
      {"word", ""},
      {"@crlf", ""},  // macros are matched with their exact case
      {"\"unterminated", "unterminated"},
      {"\"x\" & _\n\"y\"", "xy"},
      {"", ""},
  };
  // Pieces joined by & are read in turn, and one that cannot be read adds nothing. @CRLF, @LF and
  // @CR each become a single \n; ChrW yields a character for 1, 11, 27 and 31 but none for 0, 32
  // or 1234.
  for (const auto& c : cases) EXPECT_EQ(parseAu3StringExpr(c.text), c.value) << c.text;
}

TEST(ImportReaders, BooleansAndConstants) {
  bool b = false;
  EXPECT_TRUE(parseBoolLiteral("TRUE", b) && b);
  EXPECT_TRUE(parseBoolLiteral(" 0 ", b) && !b);
  EXPECT_FALSE(parseBoolLiteral("yes", b));
  EXPECT_FALSE(parseBoolLiteral("2", b));

  // No check expects -9, and each successful check on v expects a number other than the one before
  // it, so a reader that returned true without writing would be caught.
  int64_t v = -9;
  EXPECT_TRUE(parseVariantConst("$KIV_VAR_GHOST", v) && v == 5);
  EXPECT_TRUE(parseVariantConst("7", v) && v == 7);
  EXPECT_FALSE(parseVariantConst("$kiv_var_ghost", v));
  EXPECT_TRUE(parseFitConst("$KIV_Fit_Cover", v) && v == 1);
  EXPECT_TRUE(parseFitConst("2", v) && v == 2);
  EXPECT_FALSE(parseFitConst("3", v));
  // The two flags combine as 1 | 2 = 3. The lower-case name is accepted here, unlike in
  // parseVariantConst above.
  EXPECT_TRUE(parseNetConst("BitOR($kiv_net_allow_invalid_cert, $KIV_NET_ALLOW_INSECURE_REDIRECT)", v) && v == 3);
  EXPECT_TRUE(parseNetConst("$KIV_NET_ALLOW_INSECURE_REDIRECT", v) && v == 2);
  EXPECT_FALSE(parseNetConst("4", v));
  int32_t a = -9;
  EXPECT_TRUE(parseAlignConst("$KIV_ALIGN_STRETCH", a) && a == 3);
  EXPECT_TRUE(parseAlignConst("-4", a) && a == -4);
  EXPECT_FALSE(parseAlignConst("$KIV_ALIGN_MIDDLE", a));
}

TEST(ImportReaders, WindowFlags) {
  const struct {
    const char* text;
    bool ok;
    uint32_t flags;
  } cases[] = {
      {"BitOR($KIV_WIN_TOPMOST, $KIV_WIN_CENTER)", true, 0xC0},
      {"BitOR($KIV_WIN_TOPMOST, Foo)", true, 0x40},
      {"$KIV_WIN_DEFAULT", true, 0},
      {"0", true, 0},
      {"0x84", true, 0x84},
      {"010", true, 8},
      {"-1", true, 0xFFFFFFFF},
      {"12abc", false, 0},
      {"BitOR(0x40, 0x80)", false, 0},
      {"$KIV_WIN_NONE", false, 0},
      {"BitOR($KIV_WIN_MICA, $KIV_WIN_NONE, $KIV_WIN_TOPMOST)", false, 0x4},  // bits before the bad name stay
      {"99999999999999999999", false, 0},
      {"", false, 0},
  };
  for (const auto& c : cases) {
    // No row expects this start value, so a row that succeeds with 0 shows that flags was really
    // written.
    uint32_t flags = 0xDEAD;
    EXPECT_EQ(parseWindowFlags(c.text, flags), c.ok) << c.text;
    // On a failed row, 0 means the output is not checked, while a nonzero value pins the bits left
    // behind by the names read before the failure.
    if (c.ok || c.flags) {
      EXPECT_EQ(flags, c.flags) << c.text;
    }
  }
}

TEST(ImportReaders, CreationArguments) {
  const struct {
    int32_t kind;
    const char* text;
    bool ok;
    PropValue value;
  } cases[] = {
      {kArgText, "\"a\" & @TAB & \"b\"", true, PropValue("a\tb")},
      {kArgMultilineText, "bare", true, PropValue("")},
      {kArgInt, "+5", true, PropValue(int64_t{5})},
      {kArgInt, "-5", true, PropValue(int64_t{-5})},
      {kArgInt, "0x10", false, {}},
      {kArgReal, "1e-3", true, PropValue(1e-3)},
      {kArgReal, "inf", false, {}},
      {kArgColor, "0xFF0067C0", true, PropValue(uint32_t{0xFF0067C0})},
      {kArgColor, "#FF0067C0", false, {}},
      {kArgColor, "-1", false, {}},
      {kArgVariant, "$KIV_VAR_TEXT", true, PropValue(int64_t{6})},
      {kArgBool, "False", true, PropValue(false)},
      {kArgVerticalBool, "1", true, PropValue(true)},
      {kArgChartType, "$KIV_CHART_PIE", true, PropValue(int64_t{2})},
      {kArgChartType, "9", true, PropValue(int64_t{9})},
      {kArgDrawerSide, "$KIV_DRAWER_TOP", true, PropValue(int64_t{2})},
      {kArgDrawerSide, "$KIV_DRAWER_UP", false, {}},
      {11, "1", false, {}},
  };
  for (const auto& c : cases) {
    // A fresh node for each row, so a property stored by an earlier row cannot be mistaken for
    // this one's.
    DesignNode node;
    EXPECT_EQ(setPropFromArg(node, "k", c.kind, c.text), c.ok) << c.text;
    const PropValue* stored = node.props.find("k");
    if (c.ok) {
      ASSERT_NE(stored, nullptr) << c.text;
      EXPECT_TRUE(*stored == c.value) << c.text;
    } else {
      // A refused argument must leave the property absent, not stored with a default.
      EXPECT_EQ(stored, nullptr) << c.text;
    }
  }
  DesignNode node;
  // Kind 10 accepts its text but stores nothing, so success does not imply that the property
  // exists; kind 11 in the table is refused outright.
  EXPECT_TRUE(setPropFromArg(node, "k", 10, "anything"));
  EXPECT_EQ(node.props.find("k"), nullptr);
}

TEST(ImportReaders, CreationCallTable) {
  const auto& table = funcToKey();
  EXPECT_EQ(table.at("_UI_Image"), "Image");  // the Svg shares it and comes later
  EXPECT_EQ(table.at("_UI_Button"), "Button");
  EXPECT_EQ(table.at("_UI_Drawer"), "Drawer");
  EXPECT_EQ(table.at("_UI_Progress"), "Progress");
  EXPECT_EQ(table.count("_UI_Svg"), 0u);
  EXPECT_EQ(table.size(), 54u);  // 55 types, two of them sharing a call
}

}  // namespace
}  // namespace kiv::designer
