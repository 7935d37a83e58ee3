// Accordions, progress bars, tags, badges, ratings, statistics, spinners and
// dividers through KIV.dll.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/support/harness/export_cases.h"
#include "tests/support/harness/window_fixture.h"

namespace {

using namespace harness;

// Returns x, y, width and height as _UI_GetBounds reports them. The result of the call is not
// looked at here; the outputs start at -1, so a call that writes nothing yields four times -1,
// which no check in this file expects.
std::vector<int> requested_bounds(HWND window, int id) {
  int x = -1, y = -1, w = -1, h = -1;
  call("_UI_GetBounds", {arg_ptr(window), arg_int(id), arg_ptr(&x), arg_ptr(&y), arg_ptr(&w), arg_ptr(&h)});
  return {x, y, w, h};
}

// An accordion created with height 200 reports 46 while collapsed and gets the 200 back when
// expanded. The bounds checks after the table depend on the expanded state that its rows leave
// behind.
TEST(DisplayExports, AccordionsExpandAndCollapse) {
  ScopedWindow window;
  const Arg w = arg_ptr(window.get());
  const auto accordion_args = [&](const wchar_t* title, int expanded, int h) {
    return join({w, arg_int(0), arg_ptr(title), arg_int(expanded)}, bounds_args(0, 0, 200, h));
  };
  // A NULL title is accepted at creation, while _UI_AccordionSetTitle refuses it with code 4.
  const int collapsed = call_id("_UI_Accordion", accordion_args(nullptr, 0, 200));
  const int child = call_id("_UI_Text", join({w, arg_int(collapsed), arg_ptr(L"inside")}, bounds_args(0, 0, 50, 20)));
  ASSERT_GT(collapsed, 0);
  ASSERT_GT(child, collapsed) << "an accordion holds children";
  EXPECT_EQ(requested_bounds(window.get(), collapsed), (std::vector<int>{0, 0, 200, 46}));
  // Expanding with 3 reads back as 1. Expanding twice succeeds and must not disturb the remembered
  // height, which is checked after the table. The text child with a NULL title gives 5 rather than
  // 4, because the class is checked before the argument.
  expect_cases({
      {"height -1", "_UI_Accordion", accordion_args(L"x", 0, -1), 0, 7},
      {"created collapsed", "_UI_AccordionGetExpanded", {w, arg_int(collapsed)}, 0, 0},
      {"expanded", "_UI_AccordionSetExpanded", {w, arg_int(collapsed), arg_int(3)}, 1, 0},
      {"reads expanded", "_UI_AccordionGetExpanded", {w, arg_int(collapsed)}, 1, 0},
      {"expanded twice", "_UI_AccordionSetExpanded", {w, arg_int(collapsed), arg_int(1)}, 1, 0},
      {"NULL title", "_UI_AccordionSetTitle", {w, arg_int(collapsed), arg_ptr(nullptr)}, 0, 4},
      {"the class before the title", "_UI_AccordionSetTitle", {w, arg_int(child), arg_ptr(nullptr)}, 0, 5},
      {"title", "_UI_AccordionSetTitle", {w, arg_int(collapsed), arg_ptr(L"Advanced")}, 1, 0},
      {"expanded state of a text", "_UI_AccordionGetExpanded", {w, arg_int(child)}, 0, 5},
  });
  EXPECT_EQ(requested_bounds(window.get(), collapsed), (std::vector<int>{0, 0, 200, 200})) << "the creation height";
  EXPECT_EQ(copied_text("_UI_AccordionGetTitle", window.get(), collapsed), L"Advanced");
  ASSERT_EQ(call("_UI_AccordionSetExpanded", {w, arg_int(collapsed), arg_int(0)}), 1);
  EXPECT_EQ(requested_bounds(window.get(), collapsed), (std::vector<int>{0, 0, 200, 46}));
  EXPECT_EQ(call("_UI_IsVisible", {w, arg_int(child)}), 0) << "collapsing hides the children";
}

// The bars start with the range 0 to 100, and values outside it are moved to the nearer end
// instead of being refused. The bar over keeps that range, while under is changed to 10..20.
TEST(DisplayExports, ProgressValuesAndRanges) {
  ScopedWindow window;
  const Arg w = arg_ptr(window.get());
  const auto progress_args = [&](int value) { return join({w, arg_int(0), arg_int(value)}, bounds_args(0, 0, 200, 8)); };
  const int over = call_id("_UI_Progress", progress_args(150));
  const int under = call_id("_UI_Progress", progress_args(-5));
  ASSERT_GT(under, over);
  // Filled in by the range rows and checked after the table. The row with the NULL output passes
  // &min too, for a bar whose range does not start at 10, so a min that is still 10 shows that the
  // refused call did not write it.
  int min = -1, max = -1;
  const Arg p = arg_int(over);
  // An empty range such as 10..10 is refused with 4, not with the 7 that other numbers out of
  // bounds get. Setting 10..20 moves the value of under from 0 to 10, and setting 99 then stores
  // 20.
  expect_cases({
      {"150 gives 100", "_UI_ProgressGetValue", {w, p}, 100, 0},
      {"-5 gives 0", "_UI_ProgressGetValue", {w, arg_int(under)}, 0, 0},
      {"range 10..10", "_UI_ProgressSetRange", {w, p, arg_int(10), arg_int(10)}, 0, 4},
      {"range 10..20", "_UI_ProgressSetRange", {w, arg_int(under), arg_int(10), arg_int(20)}, 1, 0},
      {"the value moved into the range", "_UI_ProgressGetValue", {w, arg_int(under)}, 10, 0},
      {"range read back", "_UI_ProgressGetRange", {w, arg_int(under), arg_ptr(&min), arg_ptr(&max)}, 1, 0},
      {"range with a NULL output", "_UI_ProgressGetRange", {w, p, arg_ptr(&min), arg_ptr(nullptr)}, 0, 4},
      {"value above the range", "_UI_ProgressSetValue", {w, arg_int(under), arg_int(99)}, 1, 0},
      {"clamped to the top", "_UI_ProgressGetValue", {w, arg_int(under)}, 20, 0},
      {"indeterminate", "_UI_ProgressSetIndeterminate", {w, p, arg_int(2)}, 1, 0},
      {"reads indeterminate", "_UI_ProgressGetIndeterminate", {w, p}, 1, 0},
      {"show text", "_UI_ProgressSetShowText", {w, p, arg_int(1)}, 1, 0},
      {"reads show text", "_UI_ProgressGetShowText", {w, p}, 1, 0},
      {"value of the root", "_UI_ProgressGetValue", {w, arg_int(0)}, 0, 5},
      {"a progress bar is no container", "_UI_Text", join({w, p, arg_ptr(L"x")}, bounds_args(0, 0, 1, 1)), 0, 5},
  });
  EXPECT_EQ(min, 10);
  EXPECT_EQ(max, 20);
}

// A tag keeps a text of its own beside the element's text, and a badge without an explicit size
// follows its form. Rows of the table switch the form of both badges, and the bounds checks after
// it read the result.
TEST(DisplayExports, TagsAndBadges) {
  ScopedWindow window;
  const Arg w = arg_ptr(window.get());
  const auto tag_args = [&](int parent, const wchar_t* text, int variant) {
    return join({w, arg_int(parent), arg_ptr(text), arg_int(variant), arg_int(1)}, bounds_args(0, 0, 80, 24));
  };
  // A width and height of 0 ask for the automatic size; the position 5, 6 stays as given.
  const auto badge_args = [&](const wchar_t* text, int dot, int bw, int bh) {
    return join({w, arg_int(0), arg_ptr(text), arg_int(dot)}, bounds_args(5, 6, bw, bh));
  };
  const int tag = call_id("_UI_Tag", tag_args(0, L"beta", 2));
  const int auto_badge = call_id("_UI_Badge", badge_args(L"", 1, 0, 0));
  const int sized_badge = call_id("_UI_Badge", badge_args(L"99+", 0, 40, 22));
  ASSERT_GT(sized_badge, auto_badge);
  // Gives the element a text of 12 units before the table runs, so the length 4 from
  // _UI_TagGetText can come only from "beta".
  ASSERT_EQ(call("_UI_SetText", {w, arg_int(tag), arg_ptr(L"element text")}), 1);
  // Variant 9 with a NULL text gives 7 and parent 999 with a NULL text gives 2, so both are
  // checked before the text. A button differs and reports the text before the parent. Tag variants
  // run from 0 to 4, which leaves -1 free as the getter's failure value.
  expect_cases({
      {"variant 5", "_UI_Tag", tag_args(0, L"x", 5), 0, 7},
      {"variant -1", "_UI_Tag", tag_args(0, L"x", -1), 0, 7},
      {"NULL text after the parent", "_UI_Tag", tag_args(0, nullptr, 0), 0, 4},
      {"the parent before the text", "_UI_Tag", tag_args(999, nullptr, 0), 0, 2},
      {"the variant before the text", "_UI_Tag", tag_args(0, nullptr, 9), 0, 7},
      {"the tag's own text, not the element's", "_UI_TagGetText", {w, arg_int(tag), arg_ptr(nullptr), arg_int(0)}, 4, 0},
      {"variant read back", "_UI_TagGetVariant", {w, arg_int(tag)}, 2, 0},
      {"variant 4", "_UI_TagSetVariant", {w, arg_int(tag), arg_int(4)}, 1, 0},
      {"variant 5 set", "_UI_TagSetVariant", {w, arg_int(tag), arg_int(5)}, 0, 7},
      {"closable read back", "_UI_TagGetClosable", {w, arg_int(tag)}, 1, 0},
      {"not closable", "_UI_TagSetClosable", {w, arg_int(tag), arg_int(0)}, 1, 0},
      {"variant of a badge", "_UI_TagGetVariant", {w, arg_int(auto_badge)}, -1, 5},
      {"tag text NULL", "_UI_TagSetText", {w, arg_int(tag), arg_ptr(nullptr)}, 0, 4},
      {"badge NULL text", "_UI_Badge", badge_args(nullptr, 0, 0, 0), 0, 4},
      {"dot read back", "_UI_BadgeGetDot", {w, arg_int(auto_badge)}, 1, 0},
      {"badge value", "_UI_BadgeSetValue", {w, arg_int(sized_badge), arg_ptr(L"7")}, 1, 0},
      {"badge value of a tag", "_UI_BadgeSetValue", {w, arg_int(tag), arg_ptr(L"7")}, 0, 5},
      {"text form", "_UI_BadgeSetDot", {w, arg_int(auto_badge), arg_int(0)}, 1, 0},
      {"explicit size: dot form", "_UI_BadgeSetDot", {w, arg_int(sized_badge), arg_int(1)}, 1, 0},
  });
  EXPECT_EQ(copied_text("_UI_TagGetText", window.get(), tag), L"beta");
  EXPECT_EQ(copied_text("_UI_BadgeGetValue", window.get(), sized_badge), L"7");
  EXPECT_EQ(requested_bounds(window.get(), auto_badge), (std::vector<int>{5, 6, 28, 20})) << "dot 14 x 14, then 28 x 20";
  EXPECT_EQ(requested_bounds(window.get(), sized_badge), (std::vector<int>{5, 6, 40, 22})) << "an explicit size stays";
  // A fresh badge is needed to see the 14 x 14 of the dot form, since the table has already turned
  // auto_badge into the text form.
  const int dot = call_id("_UI_Badge", badge_args(L"", 1, 0, 0));
  EXPECT_EQ(requested_bounds(window.get(), dot), (std::vector<int>{5, 6, 14, 14}));
}

TEST(DisplayExports, RatingsStatisticsSpinnersAndDividers) {
  ScopedWindow window;
  const Arg w = arg_ptr(window.get());
  const auto rate_args = [&](int value, int max) {
    return join({w, arg_int(0), arg_int(value), arg_int(max)}, bounds_args(0, 0, 100, 20));
  };
  // Values outside 0..5 are clamped, while a maximum of 0 or 101 is refused with 7. With two
  // ratings, lowering the maximum of high leaves low at its own 5.
  const int high = call_id("_UI_Rate", rate_args(7, 5));
  const int low = call_id("_UI_Rate", rate_args(-3, 5));
  const int stat = call_id("_UI_Statistic", join({w, arg_int(0), arg_ptr(L"Users"), arg_ptr(L"1,024"), arg_ptr(L"")},
                                               bounds_args(0, 0, 160, 60)));
  const int spinner = call_id("_UI_Spinner", join({w, arg_int(0), arg_ptr(nullptr)}, bounds_args(0, 0, 40, 40)));
  // Each divider gets 0 for its thin side, the height of the horizontal one and the width of the
  // vertical one. The last two checks expect 1 there.
  const int line = call_id("_UI_Divider", join({w, arg_int(0), arg_int(0)}, bounds_args(0, 50, 100, 0)));
  const int column = call_id("_UI_Divider", join({w, arg_int(0), arg_int(-2)}, bounds_args(50, 0, 0, 100)));
  // Ids rise in the order of creation, so a refused divider or spinner, which gives 0, stops the
  // test before the table uses its id.
  ASSERT_GT(column, line);
  ASSERT_GT(line, spinner);
  ASSERT_GT(spinner, stat);
  const std::wstring too_long(32769, L'a');
  // Lowering the maximum of high to 3 pulls its value from 5 down to 3, while low still has 5, so
  // setting 9 there reads 5. A failed getter returns -1 for the maximum and the inset, but 0 for
  // the vertical flag. That 0 is also the answer for a horizontal divider, so the code has to be
  // compared as well.
  expect_cases({
      {"7 of 5 gives 5", "_UI_RateGetValue", {w, arg_int(high)}, 5, 0},
      {"-3 gives 0", "_UI_RateGetValue", {w, arg_int(low)}, 0, 0},
      {"max 0", "_UI_Rate", rate_args(1, 0), 0, 7},
      {"max 101", "_UI_Rate", rate_args(1, 101), 0, 7},
      {"max 3 while the value is 5", "_UI_RateSetMax", {w, arg_int(high), arg_int(3)}, 1, 0},
      {"the value follows", "_UI_RateGetValue", {w, arg_int(high)}, 3, 0},
      {"max read back", "_UI_RateGetMax", {w, arg_int(high)}, 3, 0},
      {"max 101 set", "_UI_RateSetMax", {w, arg_int(high), arg_int(101)}, 0, 7},
      {"value 9 of 3", "_UI_RateSetValue", {w, arg_int(low), arg_int(9)}, 1, 0},
      {"read 5", "_UI_RateGetValue", {w, arg_int(low)}, 5, 0},
      {"max of a statistic", "_UI_RateGetMax", {w, arg_int(stat)}, -1, 5},
      {"statistic NULL value", "_UI_Statistic", join({w, arg_int(0), arg_ptr(L""), arg_ptr(nullptr), arg_ptr(L"")},
                                                      bounds_args(0, 0, 9, 9)), 0, 4},
      {"statistic value too long", "_UI_Statistic",
       join({w, arg_int(0), arg_ptr(L""), arg_ptr(too_long.c_str()), arg_ptr(L"")}, bounds_args(0, 0, 9, 9)), 0, 9},
      {"a statistic is no container", "_UI_Text", join({w, arg_int(stat), arg_ptr(L"x")}, bounds_args(0, 0, 9, 9)), 0, 5},
      {"suffix", "_UI_StatisticSetSuffix", {w, arg_int(stat), arg_ptr(L"people")}, 1, 0},
      {"suffix NULL", "_UI_StatisticSetSuffix", {w, arg_int(stat), arg_ptr(nullptr)}, 0, 4},
      {"title of a spinner", "_UI_StatisticGetTitle", {w, arg_int(spinner), arg_ptr(nullptr), arg_int(0)}, 0, 5},
      {"a spinner without a caption", "_UI_GetText", {w, arg_int(spinner), arg_ptr(nullptr), arg_int(0)}, 0, 0},
      {"horizontal", "_UI_DividerGetVertical", {w, arg_int(line)}, 0, 0},
      {"vertical by any non-zero value", "_UI_DividerGetVertical", {w, arg_int(column)}, 1, 0},
      {"vertical of a statistic", "_UI_DividerGetVertical", {w, arg_int(stat)}, 0, 5},
      {"thickness -1", "_UI_DividerSetThickness", {w, arg_int(line), arg_int(-1)}, 0, 7},
      {"thickness 1,000,001", "_UI_DividerSetThickness", {w, arg_int(line), arg_int(1000001)}, 0, 7},
      {"thickness 3", "_UI_DividerSetThickness", {w, arg_int(line), arg_int(3)}, 1, 0},
      {"thickness read back", "_UI_DividerGetThickness", {w, arg_int(line)}, 3, 0},
      {"inset 1,000,000", "_UI_DividerSetInset", {w, arg_int(line), arg_int(1000000)}, 1, 0},
      {"inset read back", "_UI_DividerGetInset", {w, arg_int(line)}, 1000000, 0},
      {"inset of a statistic", "_UI_DividerGetInset", {w, arg_int(stat)}, -1, 5},
  });
  // The value is still the one from creation; the suffix is the one set in the table, kept through
  // the refused NULL.
  EXPECT_EQ(copied_text("_UI_StatisticGetValue", window.get(), stat), L"1,024");
  EXPECT_EQ(copied_text("_UI_StatisticGetSuffix", window.get(), stat), L"people");
  // The thickness of 3 set in the table does not show in the bounds, which still have height 1.
  EXPECT_EQ(requested_bounds(window.get(), line), (std::vector<int>{0, 50, 100, 1})) << "height 0 becomes 1";
  EXPECT_EQ(requested_bounds(window.get(), column), (std::vector<int>{50, 0, 1, 100})) << "width 0 becomes 1";
}

}  // namespace
