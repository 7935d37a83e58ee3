// Scroll views and split panes through KIV.dll: the scroll exports on every
// scrollable element, the wheel, and the split pane's divider dragged,
// double-clicked and folded by posted input.
#include <climits>
#include <limits>

#include "tests/win/data_widgets/widget_script.h"

namespace {

using namespace widgets_test;

// Drives scrolling and splitting in live windows, partly by direct export calls and partly by
// mouse and key input, then reads positions, ratios and fold states back. Coordinates are worked
// out from the layout, so a changed gap, divider width or minimum size moves the points the tests
// must hit. Steps build on the state left by earlier ones. Input that is posted has to be
// processed before the result is read, which is why the wheel test settles first.
int position(HWND w, int id) { return call<int>("_UI_ScrollGetPosition", w, id); }

TEST(ScrollView, ScrollExportsStayWithinTheContent) {
  ScriptWindow w;
  const int view = call<int>("_UI_ScrollView", w.handle, 0, 20, 20, 200, 150);
  ASSERT_GT(view, 0);
  const int content = call<int>("_UI_ScrollGetContent", w.handle, view);
  // The content element is created together with the view and takes the next id.
  ASSERT_EQ(content, view + 1);
  EXPECT_EQ(call<int>("_UI_ScrollCanScroll", w.handle, view), 0) << "empty content fits";
  EXPECT_EQ(call<int>("_UI_ScrollGetRange", w.handle, view), 0);
  // The rows all ask for y 0, yet the content stacks them: 5 x 100 + 4 x 8 = 532, and 532 - 150
  // visible leaves a range of 382.
  for (int i = 0; i < 5; ++i) ASSERT_GT(call<int>("_UI_Panel", w.handle, content, 0, 0, 180, 100), 0);
  // Five rows of 100 with gaps of 8 in a view 150 high.
  EXPECT_EQ(call<int>("_UI_ScrollGetRange", w.handle, view), 382);
  EXPECT_EQ(call<int>("_UI_ScrollCanScroll", w.handle, view), 1);
  // Rows run in order and each starts from the position the one before it left. Positions past the
  // end and steps of any size shown are clamped to 0..382, but a negative absolute position is
  // refused and moves nothing. INT_MAX is added to a position of 50, a sum that does not fit an
  // int, and must still end at 382.
  struct Step {
    const char* what;
    const char* export_name;
    int argument;
    int result, code, position;
  };
  const Step steps[] = {
      {"beyond the range", "_UI_ScrollSetPosition", 1000, 1, 0, 382},
      {"a negative position", "_UI_ScrollSetPosition", -1, 0, kOutOfRange, 382},
      {"a large step back", "_UI_ScrollBy", -100000, 1, 0, 0},
      {"a step on", "_UI_ScrollBy", 50, 1, 0, 50},
      {"the extreme step", "_UI_ScrollBy", INT_MAX, 1, 0, 382},
      {"to a position", "_UI_ScrollSetPosition", 120, 1, 0, 120},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(call<int>(s.export_name, w.handle, view, s.argument), s.result);
    EXPECT_EQ(last_error(), s.code);
    EXPECT_EQ(position(w.handle, view), s.position);
  }
  EXPECT_EQ(call<int>("_UI_ScrollSetPosition", w.handle, view, 0), 1);
  EXPECT_EQ(call<int>("_UI_ScrollToBottom", w.handle, view), 1);
  EXPECT_EQ(position(w.handle, view), 382);

  // The wheel scrolls the view under the pointer, through the content's rows.
  call<int>("_UI_ScrollSetPosition", w.handle, view, 0);
  w.move(100, 100);
  // The wheel delta travels in the high word of wParam; the cast keeps the bits of -120, one notch
  // towards the user, which scrolls down by 120.
  ASSERT_TRUE(PostMessageW(w.handle, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(100, 100)));
  // The message was only posted, so the position is still the old one until the queue has been
  // worked off.
  script::settle();
  EXPECT_EQ(position(w.handle, view), 120);

  // Destroying the content would leave the view without the element that holds its rows, so its id
  // is refused here although it works as a parent.
  EXPECT_EQ(call<int>("_UI_Destroy", w.handle, content), 0);
  EXPECT_EQ(last_error(), kWrongType) << "the content belongs to its view";
  EXPECT_EQ(call<int>("_UI_Panel", w.handle, view, 0, 0, 10, 10), 0);
  EXPECT_EQ(last_error(), kWrongType) << "children go into the content";
}

TEST(ScrollView, ScrollExportsWorkOnEveryScrollableElementOnly) {
  ScriptWindow w(400, 300);
  const int column = call<int>("_UI_Column", w.handle, 0, 0, 0, 0, 0);  // under the root: fills and scrolls
  for (int i = 0; i < 4; ++i) call<int>("_UI_Panel", w.handle, column, 0, 0, 100, 100);
  EXPECT_EQ(call<int>("_UI_ScrollGetRange", w.handle, column), 124) << "4 x 100 + 3 x 8 in 300";
  EXPECT_EQ(call<int>("_UI_ScrollToBottom", w.handle, column), 1);
  EXPECT_EQ(position(w.handle, column), 124);

  // The same calls that work on the column fail on a plain panel. The position getter answers -1
  // because 0 is a real position, while the others answer 0.
  const int panel = call<int>("_UI_Panel", w.handle, column, 0, 0, 100, 100);
  EXPECT_EQ(call<int>("_UI_ScrollBy", w.handle, panel, 10), 0);
  EXPECT_EQ(last_error(), kWrongType);
  EXPECT_EQ(position(w.handle, panel), -1);
  EXPECT_EQ(last_error(), kWrongType);
  EXPECT_EQ(call<int>("_UI_ScrollGetContent", w.handle, column), 0);
  EXPECT_EQ(last_error(), kWrongType) << "only a scroll view has a content element";
  ASSERT_EQ(call<int>("_UI_SetScrollable", w.handle, panel, 1), 1);
  // Once scrollable, the panel accepts the step, but with a range of 0 the step is clamped away.
  EXPECT_EQ(call<int>("_UI_ScrollBy", w.handle, panel, 10), 1);
  EXPECT_EQ(position(w.handle, panel), 0) << "a panel's free layout has no content height to scroll";
}

TEST(ScrollView, PositionsAreLogicalAtEveryScale) {
  ScriptWindow w(400, 300);
  const int view = call<int>("_UI_ScrollView", w.handle, 0, 0, 0, 200, 150);
  const int content = call<int>("_UI_ScrollGetContent", w.handle, view);
  call<int>("_UI_Panel", w.handle, content, 0, 0, 100, 400);
  RECT outer{};
  GetWindowRect(w.handle, &outer);
  // The suggested window is 600 x 450, which is 400 x 300 enlarged by the new scale of 1.5.
  RECT suggested{outer.left, outer.top, outer.left + 600, outer.top + 450};
  // The low and high words carry the new DPI for x and y: 144 / 96 = 1.5. SendMessageW returns
  // after the window has handled the message, so the scale can be checked on the next line.
  SendMessageW(w.handle, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  ASSERT_EQ(call<float>("_UI_GetDpiScale", w.handle), 1.5f);
  // The range stays 400 - 150 = 250 logical units, although it is 375 physical pixels at this
  // scale.
  EXPECT_EQ(call<int>("_UI_ScrollGetRange", w.handle, view), 250);
  EXPECT_EQ(call<int>("_UI_ScrollSetPosition", w.handle, view, 100), 1);
  EXPECT_EQ(position(w.handle, view), 100) << "stored as 150 physical pixels";
}

// A 306 x 200 split pane at (20, 20): with the divider of 6, each pane gets
// 150 at the default ratio and the divider spans x 170..175.
struct SplitFixture : ScriptWindow {
  // The base class is constructed before this member, so the window handle already exists when the
  // split pane is created in it.
  int split = call<int>("_UI_SplitPane", handle, 0, 0, 20, 20, 306, 200);
  double ratio() const { return call<double>("_UI_SplitGetRatio", handle, split); }
  int collapsed() const { return call<int>("_UI_SplitGetCollapsed", handle, split); }
};

TEST(SplitPane, ExportsCheckTheirArguments) {
  SplitFixture f;
  ASSERT_GT(f.split, 0);
  const int first = call<int>("_UI_SplitGetPane", f.handle, f.split, 0);
  // The two panes take the ids right after the split pane, first then second.
  EXPECT_EQ(first, f.split + 1);
  EXPECT_EQ(call<int>("_UI_SplitGetPane", f.handle, f.split, 1), f.split + 2);
  EXPECT_EQ(call<int>("_UI_SplitGetPane", f.handle, f.split, 2), 0);
  EXPECT_EQ(last_error(), kOutOfRange);
  EXPECT_EQ(call<int>("_UI_SplitGetPane", f.handle, f.split, -1), 0);
  EXPECT_EQ(last_error(), kOutOfRange);
  EXPECT_EQ(call<int>("_UI_Destroy", f.handle, first), 0);
  EXPECT_EQ(last_error(), kWrongType);

  // NaN is refused outright, while a finite ratio above the range is accepted and clamped, as 2.0
  // becomes 1.0.
  EXPECT_EQ(call<int>("_UI_SplitSetRatio", f.handle, f.split, std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(last_error(), kInvalidArgument);
  EXPECT_EQ(call<int>("_UI_SplitSetRatio", f.handle, f.split, 2.0), 1);
  EXPECT_EQ(f.ratio(), 1.0);
  EXPECT_EQ(call<int>("_UI_SplitSetMinSizes", f.handle, f.split, -1, 40), 0);
  EXPECT_EQ(last_error(), kOutOfRange);
  EXPECT_EQ(call<int>("_UI_SplitSetMinSizes", f.handle, f.split, 40, 1000001), 0);
  EXPECT_EQ(last_error(), kOutOfRange);
  // The largest accepted minimum is 1000000. It may exceed the pane's own 306 pixels, since the
  // setter checks its range and not the present size.
  EXPECT_EQ(call<int>("_UI_SplitSetMinSizes", f.handle, f.split, 10, 1000000), 1);
  int a = 0, b = 0;
  EXPECT_EQ(call<int>("_UI_SplitGetMinSizes", f.handle, f.split, &a, &b), 1);
  EXPECT_EQ(a, 10);
  EXPECT_EQ(b, 1000000);
  // Both output pointers are required.
  EXPECT_EQ(call<int>("_UI_SplitGetMinSizes", f.handle, f.split, &a, nullptr), 0);
  EXPECT_EQ(last_error(), kInvalidArgument);
  EXPECT_EQ(call<int>("_UI_SplitSetCollapsed", f.handle, f.split, 3), 0);
  EXPECT_EQ(last_error(), kOutOfRange);
  EXPECT_EQ(call<int>("_UI_SplitSetCollapseHandle", f.handle, f.split, -1), 0);
  EXPECT_EQ(last_error(), kOutOfRange);
  // A nonzero flag counts as true and is read back as 1, not as the 7 passed in.
  EXPECT_EQ(call<int>("_UI_SplitSetVertical", f.handle, f.split, 7), 1);
  EXPECT_EQ(call<int>("_UI_SplitGetVertical", f.handle, f.split), 1);

  const int panel = call<int>("_UI_Panel", f.handle, 0, 0, 0, 10, 10);
  // Ratios lie in 0..1 and fold states start at 0, so -1 cannot be mistaken for a real answer.
  EXPECT_EQ(call<double>("_UI_SplitGetRatio", f.handle, panel), -1.0);
  EXPECT_EQ(last_error(), kWrongType);
  EXPECT_EQ(call<int>("_UI_SplitGetCollapsed", f.handle, panel), -1);
  EXPECT_EQ(last_error(), kWrongType);
}

TEST(SplitPane, TheDividerIsDraggedAndDoubleClickedBackToItsDefault) {
  SplitFixture f;
  call<int>("_UI_SplitSetRatio", f.handle, f.split, 0.5);
  // The ratio comes from the pointer's distance to the split pane's left edge, not from how far it
  // moved: (95 - 20) / 300 = 0.25.
  f.drag(172, 100, {{95, 100}}, 95, 100);
  EXPECT_DOUBLE_EQ(f.ratio(), 0.25) << "75 of the 300 pixels the panes share";
  // At a ratio of 0.25 the divider spans x 95..100, so the press at 99 still lands on it.
  f.drag(99, 100, {{30, 100}}, 30, 100);
  EXPECT_NEAR(f.ratio(), 10.0 / 300.0, 1e-6) << "a ratio below the minimum stays stored";
  // The first pane is drawn at its minimum of 40: the divider spans 60..65.
  f.double_click(62, 100);
  EXPECT_DOUBLE_EQ(f.ratio(), 0.5);
  // The double click put the divider back at 170..175, which makes 100 a point inside the first
  // pane.
  f.drag(100, 100, {{200, 100}}, 200, 100);
  EXPECT_DOUBLE_EQ(f.ratio(), 0.5) << "a press beside the divider drags nothing";
}

TEST(SplitPane, TheCollapseHandleFoldsItsPaneAndADragShowsItAgain) {
  SplitFixture f;
  ASSERT_EQ(call<int>("_UI_SplitSetCollapseHandle", f.handle, f.split, 1), 1);
  // The divider grows to 14: the panes share 292, the divider spans 166..179,
  // and the 14 x 28 handle sits at its middle, y 106..133.
  f.click(172, 120);
  EXPECT_EQ(f.collapsed(), 1);
  // Folded, the divider spans x 20..33. The click at 27 hits the handle in its middle and toggles
  // the pane back.
  f.click(27, 120);  // the divider now lies at the left edge
  EXPECT_EQ(f.collapsed(), 0);
  f.click(172, 60);
  EXPECT_EQ(f.collapsed(), 0) << "the divider outside the handle does not fold";

  ASSERT_EQ(call<int>("_UI_SplitSetCollapsed", f.handle, f.split, 2), 1);
  // With the second pane folded the divider sits at 326 - 14 = 312, so 319 is its middle. y 60 is
  // above the handle, which makes the press a drag instead of a fold. The new ratio is (200 - 20)
  // / 292.
  f.drag(319, 60, {{200, 60}}, 200, 60);
  EXPECT_EQ(f.collapsed(), 0) << "dragging the divider shows the folded pane again";
  EXPECT_NEAR(f.ratio(), 180.0 / 292.0, 1e-6);

  // Folding the pane that holds the focus takes the focus away.
  const int pane = call<int>("_UI_SplitGetPane", f.handle, f.split, 0);
  const int slider = call<int>("_UI_Slider", f.handle, pane, 0, 0, 10, 1, 0, 0, 100, 20);
  ASSERT_EQ(call<int>("_UI_SetFocus", f.handle, slider), 1);
  f.key(VK_RIGHT);
  // This first key proves that the slider has the focus; otherwise the unchanged 1 after folding
  // would show nothing.
  ASSERT_EQ(call<int>("_UI_SliderGetValue", f.handle, slider), 1);
  ASSERT_EQ(call<int>("_UI_SplitSetCollapsed", f.handle, f.split, 1), 1);
  f.key(VK_RIGHT);
  EXPECT_EQ(call<int>("_UI_SliderGetValue", f.handle, slider), 1);
}

}  // namespace
