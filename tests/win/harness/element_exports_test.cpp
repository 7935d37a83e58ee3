// The rules of the container, element, layout, look, text, tooltip and
// measuring exports beyond what the hostile-argument sweep can know: which
// values each one refuses with which code, and what the getters give back.
#include <gtest/gtest.h>
#include <windows.h>

#include <limits>
#include <string>
#include <vector>

#include "tests/support/harness/caller.h"
#include "tests/support/harness/export_rows.h"
#include "tests/support/harness/window_fixture.h"

namespace {

using namespace harness;

// Rows end with the expected result and the expected error code. Here 7 goes with a value out of
// range, 2 with an id never given out, 5 with an element of the wrong kind, and 0 with success.
TEST(ElementExports, ContainersAndTheirSettings) {
  ScopedWindow window;
  const Arg w = arg_ptr(window.get());
  const int panel = call_int("_UI_Panel", {w, arg_int(0), arg_int(0), arg_int(0), arg_int(100), arg_int(100)});
  const int row = call_int("_UI_Row", {w, arg_int(panel), arg_int(0), arg_int(0), arg_int(100), arg_int(30)});
  const int grid = call_int("_UI_Grid", {w, arg_int(0), arg_int(2), arg_int(0), arg_int(0), arg_int(100), arg_int(100)});
  ASSERT_GT(panel, 0);
  // Ids must rise in order of creation, because a later row predicts the next one from the grid's
  // id.
  ASSERT_GT(row, panel);
  ASSERT_GT(grid, row);
  const auto bounds = [](int x, int y, int width, int height) {
    return std::vector<Arg>{arg_int(x), arg_int(y), arg_int(width), arg_int(height)};
  };
  // The head is taken by value, so the rectangle is appended to a copy. Three leading arguments
  // and four bounds make the seven that _UI_Grid takes.
  const auto with = [&](std::vector<Arg> head, const std::vector<Arg>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  // The order of the rows matters. Six refused creations come before the panel that must get grid
  // + 1; had each used an id, it would get grid + 7. Likewise the column count is set to 3 before
  // it is read back, and an elevation set with 7 reads back as 1.
  expect_rows({
      {"grid of 0 columns", "_UI_Grid", with({w, arg_int(0), arg_int(0)}, bounds(0, 0, 10, 10)), 0, 7},
      {"grid of 65,536 columns", "_UI_Grid", with({w, arg_int(0), arg_int(65536)}, bounds(0, 0, 10, 10)), 0, 7},
      {"columns are checked before the parent", "_UI_Grid", with({w, arg_int(999), arg_int(0)}, bounds(0, 0, 10, 10)), 0, 7},
      {"parent never given out", "_UI_Column", with({w, arg_int(999)}, bounds(0, 0, 10, 10)), 0, 2},
      {"width -1", "_UI_Panel", with({w, arg_int(0)}, bounds(0, 0, -1, 10)), 0, 7},
      {"x 1,000,001", "_UI_Panel", with({w, arg_int(0)}, bounds(1000001, 0, 10, 10)), 0, 7},
      {"a refused creation used no id", "_UI_Panel", with({w, arg_int(row)}, bounds(0, 0, 10, 10)), grid + 1, 0},
      {"grid columns on a row", "_UI_GridSetCols", {w, arg_int(row), arg_int(3)}, 0, 5},
      {"grid columns 0", "_UI_GridSetCols", {w, arg_int(grid), arg_int(0)}, 0, 7},
      {"grid columns 3", "_UI_GridSetCols", {w, arg_int(grid), arg_int(3)}, 1, 0},
      {"grid columns read back", "_UI_GridGetCols", {w, arg_int(grid)}, 3, 0},
      {"grid columns of a panel", "_UI_GridGetCols", {w, arg_int(panel)}, 0, 5},
      {"elevation of a row", "_UI_PanelSetElevated", {w, arg_int(row), arg_int(1)}, 0, 5},
      {"elevation of a panel", "_UI_PanelSetElevated", {w, arg_int(panel), arg_int(7)}, 1, 0},
      {"elevation read back", "_UI_PanelGetElevated", {w, arg_int(panel)}, 1, 0},
      {"border read back", "_UI_PanelGetBordered", {w, arg_int(panel)}, 0, 0},
  });
}

// Mixes refused and accepted settings on one panel, then reads its bounds to see that they
// survived. The second panel takes the ratio rows, so that their effect on the height cannot
// disturb that last check.
TEST(ElementExports, FieldRulesStateAndLooks) {
  ScopedWindow window;
  const Arg w = arg_ptr(window.get());
  const int panel = call_int("_UI_Panel", {w, arg_int(0), arg_int(5), arg_int(6), arg_int(70), arg_int(80)});
  // The aspect-ratio pass rewrites the requested height; it gets a panel of its own.
  const int shaped = call_int("_UI_Panel", {w, arg_int(0), arg_int(0), arg_int(0), arg_int(70), arg_int(80)});
  ASSERT_GT(shaped, panel);
  const Arg e = arg_int(panel);
  const Arg s = arg_int(shaped);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A getter's 0 is ambiguous without the code: a hidden panel gives 0 with code 0, an unknown id
  // gives 0 with code 2. For sizes, a maximum of 5 under a minimum of 10 is refused, while a
  // maximum of 0 or -3 means no maximum. A ratio needs both sides, so 16 by 0 is refused with 4,
  // but 0 by -1 is accepted and means no ratio.
  expect_rows({
      {"padding below 0", "_UI_SetPadding", {w, e, arg_int(1), arg_int(2), arg_int(-1), arg_int(4)}, 0, 7},
      {"margin", "_UI_SetMargin", {w, e, arg_int(1), arg_int(2), arg_int(3), arg_int(4)}, 1, 0},
      {"gap below 0", "_UI_SetGap", {w, e, arg_int(-1)}, 0, 7},
      {"grow below 0", "_UI_SetFlexGrow", {w, e, arg_int(-1)}, 0, 7},
      {"align 4", "_UI_SetAlign", {w, e, arg_int(4), arg_int(0)}, 0, 7},
      {"justify -1", "_UI_SetAlign", {w, s, arg_int(0), arg_int(-1)}, 0, 7},
      {"stretch and space between", "_UI_SetAlign", {w, e, arg_int(3), arg_int(3)}, 1, 0},
      {"a maximum below its minimum", "_UI_SetMinMaxSize", {w, e, arg_int(10), arg_int(10), arg_int(5), arg_int(0)}, 0, 7},
      {"a minimum below 0", "_UI_SetMinMaxSize", {w, e, arg_int(-1), arg_int(0), arg_int(0), arg_int(0)}, 0, 7},
      {"no maxima", "_UI_SetMinMaxSize", {w, e, arg_int(10), arg_int(10), arg_int(0), arg_int(-3)}, 1, 0},
      {"one side of a ratio", "_UI_SetAspectRatio", {w, s, arg_int(16), arg_int(0)}, 0, 4},
      {"16 by 9", "_UI_SetAspectRatio", {w, s, arg_int(16), arg_int(9)}, 1, 0},
      {"no ratio", "_UI_SetAspectRatio", {w, s, arg_int(0), arg_int(-1)}, 1, 0},
      {"auto size below 0", "_UI_SetAutoSize", {w, e, arg_int(-1)}, 0, 7},
      {"focus on a panel", "_UI_SetFocus", {w, e}, 0, 4},
      {"the root cannot be removed", "_UI_Destroy", {w, arg_int(0)}, 0, 5},
      {"hidden", "_UI_SetVisible", {w, e, arg_int(0)}, 1, 0},
      {"reads hidden", "_UI_IsVisible", {w, e}, 0, 0},
      {"shown again", "_UI_SetVisible", {w, e, arg_int(5)}, 1, 0},
      {"reads shown", "_UI_IsVisible", {w, e}, 1, 0},
      {"disabled", "_UI_SetEnabled", {w, e, arg_int(0)}, 1, 0},
      {"reads disabled", "_UI_IsEnabled", {w, e}, 0, 0},
      {"visibility of an id never given out", "_UI_IsVisible", {w, arg_int(999)}, 0, 2},
      {"gradient angle NaN", "_UI_SetGradient", {w, e, arg_uint(1), arg_uint(2), arg_double(nan)}, 0, 4},
      {"frosted blur 1,001", "_UI_SetFrosted", {w, e, arg_int(1), arg_uint(0), arg_int(1001)}, 0, 7},
      {"font size 10,001", "_UI_SetFontSize", {w, e, arg_double(10001.0)}, 0, 7},
      {"font size negative", "_UI_SetFont", {w, e, arg_ptr(L"Arial"), arg_float(-1.0f)}, 0, 7},
      {"font size only", "_UI_SetFont", {w, e, arg_ptr(nullptr), arg_float(20.0f)}, 1, 0},
      {"bounds with height 1,000,001", "_UI_SetBounds", {w, e, arg_int(1), arg_int(2), arg_int(3), arg_int(1000001)}, 0, 7},
  });
  // The requested bounds come back, not the laid-out rectangle, and a refused
  // change left them alone.
  int x = -1, y = -1, width = -1, height = -1;
  ASSERT_EQ(call_int("_UI_GetBounds", {w, e, arg_ptr(&x), arg_ptr(&y), arg_ptr(&width), arg_ptr(&height)}), 1);
  // The refused _UI_SetBounds carried a valid x of 1, y of 2 and width of 3 beside its bad height.
  // Reading 5, 6, 70 and 80 shows that it stored none of them.
  EXPECT_EQ((std::vector<int>{x, y, width, height}), (std::vector<int>{5, 6, 70, 80}));
}

// Runs one copy-out contract over two setter and getter pairs: the getter returns the full length
// of the text, whatever the buffer holds, and reports a cut text through the error code.
TEST(ElementExports, TextsAndTooltipsCopyOut) {
  ScopedWindow window;
  const Arg w = arg_ptr(window.get());
  const int panel = call_int("_UI_Panel", {w, arg_int(0), arg_int(0), arg_int(0), arg_int(50), arg_int(50)});
  ASSERT_GT(panel, 0);
  const Arg e = arg_int(panel);
  wchar_t buffer[8] = {};
  const std::wstring limit(32768, L'x');
  for (const char* setter : {"_UI_SetText", "_UI_TooltipSetText"}) {
    SCOPED_TRACE(setter);
    // The comparison goes through std::string because == on two char pointers would compare
    // addresses, not letters.
    const char* getter = std::string(setter) == "_UI_SetText" ? "_UI_GetText" : "_UI_TooltipGetText";
    ASSERT_EQ(call_int(setter, {w, e, arg_ptr(L"Hello, world")}), 1);
    EXPECT_EQ(call_int(getter, {w, e, arg_ptr(nullptr), arg_int(0)}), 12) << "a length query";
    EXPECT_EQ(last_error(), 0);
    // The text has 12 units and the buffer 8, so 7 units and the terminator fit. The result is
    // still 12, which tells the caller how much room to ask for, and code 6 marks the cut.
    EXPECT_EQ(call_int(getter, {w, e, arg_ptr(buffer), arg_int(8)}), 12);
    EXPECT_EQ(last_error(), 6);
    EXPECT_EQ(std::wstring(buffer), L"Hello, ");
    // This also leaves both texts at 32,768 units, which the checks after the loop build on.
    EXPECT_EQ(call_int(setter, {w, e, arg_ptr(limit.c_str())}), 1) << "32,768 units fit";
  }
  // The buffer still holds the cut text from the loop, so finding it empty below proves that the
  // getter wrote a terminator. Code 0 tells an empty tooltip from a failed call.
  ASSERT_EQ(call_int("_UI_TooltipClear", {w, e}), 1);
  EXPECT_EQ(call_int("_UI_TooltipGetText", {w, e, arg_ptr(buffer), arg_int(8)}), 0);
  EXPECT_EQ(last_error(), 0);
  EXPECT_EQ(std::wstring(buffer), L"");
  EXPECT_EQ(call_int("_UI_GetText", {w, e, arg_ptr(nullptr), arg_int(0)}), 32768) << "the text stays";
}

// Measures the same text unwrapped and wrapped, then goes through the optional outputs and the
// refused inputs. A maximum width of 0 means no wrapping, whereas one below 0 is refused.
TEST(ElementExports, MeasuringText) {
  ScopedWindow window;
  const Arg w = arg_ptr(window.get());
  int width = -1, height = -1;
  ASSERT_EQ(call_int("_UI_MeasureText", {w, arg_ptr(L"Measure me"), arg_double(0.0), arg_int(0), arg_ptr(&width),
                                         arg_ptr(&height)}),
            1);
  EXPECT_GT(width, 0);
  EXPECT_GT(height, 0);
  // Kept aside because the next call overwrites the height.
  const int one_line = height;
  // Wrapped at a width below the natural one: that width, more lines.
  const int limit = width / 2;
  ASSERT_EQ(call_int("_UI_MeasureText", {w, arg_ptr(L"Measure me"), arg_double(0.0), arg_int(limit),
                                         arg_ptr(&width), arg_ptr(&height)}),
            1);
  // The limit itself is reported, not the width of the longest wrapped line: a natural width of 61
  // would give a limit of 30 and a result of 30.
  EXPECT_EQ(width, limit);
  EXPECT_GT(height, one_line);
  // The two flags choose whether a real pointer or null is passed for that output. One null is
  // allowed; two leave nothing to measure for and give code 4.
  struct Case {
    const char* what;
    const wchar_t* text;
    double size;
    int max_width;
    bool width_out, height_out;
    int result, code;
  };
  const Case cases[] = {
      {"only the height wanted", L"abc", 12.0, 0, false, true, 1, 0},
      {"no output at all", L"abc", 12.0, 0, false, false, 0, 4},
      {"a size that is no number", L"abc", std::numeric_limits<double>::quiet_NaN(), 0, true, true, 0, 4},
      {"a width below 0", L"abc", 12.0, -1, true, true, 0, 4},
      {"no text measures nothing", nullptr, 12.0, 0, true, true, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting from -1 means that a 0 found afterwards was written by the call and is not left
    // over from the previous case.
    width = height = -1;
    EXPECT_EQ(call_int("_UI_MeasureText", {w, arg_ptr(c.text), arg_double(c.size), arg_int(c.max_width),
                                           arg_ptr(c.width_out ? &width : nullptr), arg_ptr(c.height_out ? &height : nullptr)}),
              c.result);
    EXPECT_EQ(last_error(), c.code);
    const bool nothing = c.result == 0 || c.text == nullptr;  // outputs are cleared before any check
    // An output that was not passed is skipped, since it still holds -1. The comparison works both
    // ways: the size must be 0 for a refusal or a null text, and must not be 0 otherwise. Null
    // text is the case where the call succeeds and the sizes are 0 all the same.
    if (c.width_out) {
      EXPECT_EQ(width == 0, nothing) << width;
    }
    if (c.height_out) {
      EXPECT_EQ(height == 0, nothing) << height;
    }
  }
}

}  // namespace
