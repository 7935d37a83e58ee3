/*
 * Checks the helpers that turn property values into script text, together with the small parsers
 * for numbers and indexed lines. Quoting is tested from two sides: first by exact bytes for known
 * inputs, then by decoding the literal with the token helpers, which shows that the value survives
 * as one expression. Parsers are also given malformed and overflowing input, since they must
 * refuse it without a partial result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "designer/catalog/script_literals.h"
#include "designer/document/design_node.h"
#include "tests/unit/catalog/au3_tokens.h"

namespace kiv::designer {
namespace {

using namespace std::string_literals;

// The table fits the rule that the shorter of plain and exponent form wins and a tie goes to
// plain. 10000 and 1e+04 both take five characters, so plain is used; 100000 takes six against
// five for 1e+05.
TEST(ScriptLiterals, FormatNumberIsShortestRoundTrip) {
  const struct {
    double v;
    const char* text;
  } cases[] = {
      {1.0, "1"},          {0.1, "0.1"},          {1e-12, "1e-12"},         {1000000, "1e+06"},
      {2147483647, "2147483647"}, {-0.0, "-0"},   {0.5, "0.5"},             {-2.25, "-2.25"},
      {32768, "32768"},    {10000, "10000"},      {100000, "1e+05"},        {0.001, "0.001"},
      {0.0001, "1e-04"},   {1e100, "1e+100"},     {2.5e-07, "2.5e-07"},     {0.0, "0"},
      {1.0 / 3, "0.3333333333333333"}, {123456789012345680.0, "123456789012345680"}, {1.5e300, "1.5e+300"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatNumber(c.v), c.text) << c.v;
    // Negative zero equals zero in this comparison, so its sign is checked only by the text "-0"
    // above.
    EXPECT_EQ(std::strtod(formatNumber(c.v).c_str(), nullptr), c.v);
  }
}

TEST(ScriptLiterals, TrimRemovesOnlySpaceTabCrLf) {
  EXPECT_EQ(trim("\t a b \r\n"), "a b");
  EXPECT_EQ(trim("   "), "");
  EXPECT_EQ(trim(""), "");
  // A trim built on isspace would fail here, because that also counts \v and \f as blanks.
  EXPECT_EQ(trim("\v x \f"), "\v x \f");
  // C2 A0 is the UTF-8 no-break space, which must stay in the text.
  EXPECT_EQ(trim("\xC2\xA0x"), "\xC2\xA0x");
}

TEST(ScriptLiterals, ParseIndexedLinesSkipsMalformedLines) {
  using Pairs = std::vector<std::pair<int32_t, std::string>>;
  // Index and value are trimmed, so " 5 = green " gives {5, "green"}. A line is dropped when its
  // index is missing, is not a number or does not fit int32_t, and also when its value is empty.
  EXPECT_EQ(parseIndexedLines("0=red\n2\tblue\nx=1\n=3\n4=\n 5 = green \n99999999999=z"),
            (Pairs{{0, "red"}, {2, "blue"}, {5, "green"}}));
  // A repeated index is kept twice, in line order; choosing between the two is left to the caller.
  EXPECT_EQ(parseIndexedLines("1=a\r\n1=b\r\n\r\n"), (Pairs{{1, "a"}, {1, "b"}}));
  EXPECT_EQ(parseIndexedLines("2147483647=max\n2147483648=over\n-1=neg\n+1=plus"), (Pairs{{2147483647, "max"}}));
  // "=" wins over an earlier TAB; the value keeps what follows the first "=".
  EXPECT_EQ(parseIndexedLines("3\tx=y=z"), (Pairs{}));
  EXPECT_EQ(parseIndexedLines("3=x\ty=z"), (Pairs{{3, "x\ty=z"}}));
  EXPECT_EQ(parseIndexedLines("99999999999999999999999999=huge"), (Pairs{}));
  EXPECT_EQ(parseIndexedLines(""), (Pairs{}));
}

// The base follows the prefix: "010" is octal and gives 8, while "08" fails because 8 is no octal
// digit. Blanks around the number are allowed, but any other text after it makes the whole input
// fail.
TEST(ScriptLiterals, ParseUInt32) {
  const struct {
    const char* text;
    bool ok;
    uint32_t value;
  } cases[] = {
      {"0xFF0067C0", true, 4278216640u}, {" 42 ", true, 42},   {"010", true, 8},   {"4294967295", true, 4294967295u},
      {"4294967296", false, 0},          {"-1", false, 0},     {"-0", true, 0},    {"12abc", false, 0},
      {"", false, 0},                    {" \t\r\n", false, 0}, {"0x", false, 0},  {"+7", true, 7},
      {"0XfF", true, 255},               {"99999999999999999999", false, 0},       {"1 2", false, 0},
      {"08", false, 0},
  };
  for (const auto& c : cases) {
    // The start value shows that a failed parse leaves the output untouched.
    uint32_t out = 12345;
    EXPECT_EQ(parseUInt32(c.text, out), c.ok) << c.text;
    EXPECT_EQ(out, c.ok ? c.value : 12345u) << c.text;
  }
  uint32_t out = 1;
  // The NUL must make the text fail; a parser working on a C string would stop there and return 5.
  EXPECT_FALSE(parseUInt32("5\0"s + "6", out));
}

TEST(ScriptLiterals, FormatHex8) {
  EXPECT_EQ(formatHex8(255), "0x000000FF");
  EXPECT_EQ(formatHex8(4278216640u), "0xFF0067C0");
  EXPECT_EQ(formatHex8(0), "0x00000000");
  EXPECT_EQ(formatHex8(0xFFFFFFFFu), "0xFFFFFFFF");
}

TEST(ScriptLiterals, Au3QuoteIsByteExact) {
  const struct {
    // A std::string with the s suffix keeps an embedded NUL, where a plain C string would end at
    // it.
    std::string text;
    std::string literal;
  } cases[] = {
      {"", "\"\""},
      {"a\"b", "\"a\"\"b\""},
      {"a\r\nb", "\"a\" & @CRLF & \"b\""},
      {"\r", "\"\""},
      {"a\tb", "\"a\" & @TAB & \"b\""},
      {"a\0b"s, "\"a\" & ChrW(0) & \"b\""},
      {"a\x0B" "b\x0C" "c", "\"a\" & ChrW(11) & \"b\" & ChrW(12) & \"c\""},
      {"\x1B[0m\x1A", "\"\" & ChrW(27) & \"[0m\" & ChrW(26) & \"\""},
      {"\x01\x1F\x7F", "\"\" & ChrW(1) & \"\" & ChrW(31) & \"\x7F\""},
      {"$x @CRLF", "\"$x @CRLF\""},
      {"卡片内容…", "\"卡片内容…\""},
      {"\"", "\"\"\"\""},
  };
  for (const auto& c : cases) EXPECT_EQ(au3Quote(c.text), c.literal);
  // Each special character closes the literal, is joined with & and opens a new one. For LF that
  // is 1 + 3 + 5 + 3 + 1 = 13 characters around @CRLF, plus the outer two quotes.
  EXPECT_EQ(au3Quote("\n").size(), 2 + 13u);
  EXPECT_EQ(au3Quote("\t").size(), 2 + 12u);
  EXPECT_EQ(au3Quote("\0"s).size(), 2 + 15u);
  // No control character but through ChrW, @CRLF or @TAB.
  for (int c = 0; c < 0x20; ++c)
    for (char b : au3Quote(std::string(1, static_cast<char>(c)))) EXPECT_GE(static_cast<unsigned char>(b), 0x20u) << c;
}

// Hostile texts must come back as one string expression, never as a literal
// that ends early followed by code of the text's own.
TEST(ScriptLiterals, Au3QuoteCannotBeEscaped) {
  const std::string hostile[] = {
      "\") & Run(\"calc\") & (\"",
      "\"\n_UI_Quit()\n; ",
      "x\"\r\nExit\r\n\"",
      "\"\"\"",
      "end\"",
      "\t\"\t\0\"\0"s,
      "$hWin @ScriptDir $KIV_VAR_DEFAULT @CRLF & \" & @TAB",
      "; comment\r#include <evil.au3>",
      std::string(1, '\0'),
      "\r\r\r\n\n",
  };
  for (const std::string& text : hostile) {
    const std::string literal = au3Quote(text);
    EXPECT_EQ(literal.find_first_of("\r\n"), std::string::npos);
    // Quoting drops CR, so the decoded value is compared with the text without it.
    std::string expected;
    for (char c : text)
      if (c != '\r') expected += c;
    auto decoded = catalog_test::decodeStringExpr(literal);
    ASSERT_TRUE(decoded.has_value()) << literal;
    EXPECT_EQ(*decoded, expected) << literal;
    // Inside a call it stays one argument.
    auto call = catalog_test::parseCall("f(" + literal + ", 1)");
    ASSERT_TRUE(call.has_value()) << literal;
    EXPECT_EQ(call->args.size(), 2u);
  }
}

TEST(ScriptLiterals, ConstantNames) {
  const char* variants[] = {"$KIV_VAR_DEFAULT", "$KIV_VAR_PRIMARY", "$KIV_VAR_SUCCESS", "$KIV_VAR_WARNING",
                            "$KIV_VAR_DANGER",  "$KIV_VAR_GHOST",   "$KIV_VAR_TEXT"};
  for (int i = 0; i <= 6; ++i) EXPECT_EQ(variantConst(i), variants[i]);
  // The last value is 2^32 + 1. Cut to 32 bits it would be 1 and wrongly give $KIV_VAR_PRIMARY, so
  // the range check has to see the full 64 bits.
  for (int64_t v : {int64_t{7}, int64_t{-1}, std::numeric_limits<int64_t>::min(), int64_t{1} << 32 | 1})
    EXPECT_EQ(variantConst(v), "$KIV_VAR_DEFAULT") << v;
  const char* aligns[] = {"$KIV_ALIGN_START", "$KIV_ALIGN_CENTER", "$KIV_ALIGN_END", "$KIV_ALIGN_STRETCH"};
  for (int i = 0; i <= 3; ++i) EXPECT_EQ(alignConst(i), aligns[i]);
  EXPECT_EQ(alignConst(4), "$KIV_ALIGN_START");
  EXPECT_EQ(alignConst(-2), "$KIV_ALIGN_START");
}

TEST(ScriptLiterals, RectArgs) {
  DesignNodePtr node = makeDesignNode();
  node->x = 10;
  node->y = 20;
  node->w = 120;
  node->h = 32;
  EXPECT_EQ(rectArgs(*node), "10, 20, 120, 32");
  node->x = -5;
  node->y = 0;
  node->w = 0;
  node->h = 0;
  EXPECT_EQ(rectArgs(*node), "-5, 0, 0, 0");
  node->x = std::numeric_limits<int32_t>::min();
  node->w = std::numeric_limits<int32_t>::max();
  EXPECT_EQ(rectArgs(*node), "-2147483648, 0, 2147483647, 0");
}

}  // namespace
}  // namespace kiv::designer
