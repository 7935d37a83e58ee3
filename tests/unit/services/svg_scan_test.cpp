/*
 * Checks which SVG texts svg_markup_is_safe accepts. Small helpers build markup of a chosen depth
 * or element count, and the tests probe both sides of each limit: nesting, elements, attribute
 * assignments, character data and total bytes. Unterminated constructs and DOCTYPE or ENTITY
 * declarations are refused, though a DOCTYPE inside a comment is not.
 */
#include "src/services/formats/svg_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace mui {
namespace {

bool safe(const std::string& text) {
  return svg_markup_is_safe(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Nested 64 deep, this is accepted although its outermost element is g, so the scan does not
// insist on an svg root.
std::string nested(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<g>";
  for (int i = 0; i < depth; ++i) text += "</g>";
  return text;
}

// The svg element is part of the count, so the loop starts at 1 and adds count - 1 children.
std::string elements(int count) {
  std::string text = "<svg>";
  for (int i = 1; i < count; ++i) text += "<r/>";
  return text + "</svg>";
}

TEST(SvgScan, Cases) {
  struct Case {
    const char* name;
    std::string markup;
    bool safe;
  };
  const Case cases[] = {
      {"one self-closing element", "<svg/>", true},
      {"self-closing with space before the slash", "<svg width='1' />", true},
      {"a small document", "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"><rect x=\"1\"/></svg>",
       true},
      {"comments and CDATA are accepted", "<svg><!-- <!DOCTYPE x> --><style><![CDATA[a>b]]></style></svg>", true},
      {"document type declaration", "<!DOCTYPE svg><svg/>", false},
      {"entity declaration", "<svg><!ENTITY x \"y\"></svg>", false},
      {"unterminated comment", "<svg/><!-- no end", false},
      {"unterminated CDATA", "<svg><![CDATA[ no end</svg>", false},
      {"unterminated processing instruction", "<?xml <svg/>", false},
      {"unterminated tag", "<svg width='1'", false},
      {"ends in <", "<svg/><", false},
      {"> inside a quoted value does not end the tag", "<svg a='>'/>", true},
      {"quoted > then unterminated", "<svg a='>/>", false},
      {"closing tag first", "</svg><svg/>", false},
      {"text only", "hello", false},
      {"empty", "", false},
      {"unbalanced", "<svg><g></svg>", false},
      {"64 levels", nested(64), true},
      {"65 levels", nested(65), false},
      {"8,192 elements", elements(8192), true},
      {"8,193 elements", elements(8193), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(safe(c.markup), c.safe);
  }
}

TEST(SvgScan, CountsAssignmentsOutsideQuotesOnly) {
  std::string at_limit = "<svg";
  for (int i = 0; i < 32768; ++i) at_limit += " a=''";
  // Exactly 32768 assignments in one tag still pass, and the next line adds one more to cross the
  // limit.
  EXPECT_TRUE(safe(at_limit + "/>"));
  EXPECT_FALSE(safe(at_limit + " b=''/>"));
  EXPECT_TRUE(safe("<svg a='=====' b=\"==\"/>")) << "an = inside quotes is not counted";
  EXPECT_TRUE(safe("<svg>" + std::string(40000, '=') + "</svg>")) << "text is not a tag";
}

TEST(SvgScan, SizeAndCharacterDataLimits) {
  const std::string text(kMaxSvgCharacterData, 'x');
  EXPECT_TRUE(safe("<svg>" + text + "</svg>"));
  EXPECT_FALSE(safe("<svg>" + text + "x</svg>"));
  // The CDATA content fills the limit by itself, so the single x after it is one character too
  // many; both kinds share one total.
  EXPECT_FALSE(safe("<svg><![CDATA[" + text + "]]>x</svg>")) << "CDATA content counts as character data";
  EXPECT_TRUE(safe("<svg><!--" + std::string(2 * kMaxSvgCharacterData, 'c') + "--></svg>")) << "comments do not count";
  const std::string open = "<svg><!--";
  const std::string close = "--></svg>";
  // The filler sits in a comment so that only the byte limit can be reached, not the one on
  // character data.
  const std::string exactly = open + std::string(kMaxSvgBytes - open.size() - close.size(), 'c') + close;
  ASSERT_EQ(exactly.size(), kMaxSvgBytes);
  EXPECT_TRUE(safe(exactly));
  EXPECT_FALSE(safe(exactly + " ")) << "one byte over 4 MiB";
}

}  // namespace
}  // namespace mui
