// Mouse and keys posted to a shown window, as a user gives them, reach the
// list widgets of KIV.dll: selections skip disabled items and wrap or stop
// where they should, tabs switch their pages, the combo box's list opens and
// closes, and every value callback arrives once and in order.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/harness/real_pointer.h"
#include "tests/win/lists/list_support.h"

namespace {

using script::call;

std::vector<std::string> g_values;

void __stdcall record_value(HWND, int id, int value) {
  g_values.push_back(std::to_string(id) + ":" + std::to_string(value));
}

std::string value(int id, int v) { return std::to_string(id) + ":" + std::to_string(v); }

// A shown window whose widgets have been painted once (the hit-test geometry
// of most list widgets comes from their last paint).
struct InputWindow : lists::ScriptWindow {
  InputWindow() {
    g_values.clear();
    call<int>("_UI_WindowShow", handle);
  }
  void paint() {
    RedrawWindow(handle, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    script::settle();
  }
  void post(UINT message, WPARAM wparam, int x, int y) {
    ASSERT_TRUE(harness::post_pointer(handle, message, wparam, script::client_point(handle, x, y)));
  }
  void click(int x, int y) {
    post(WM_MOUSEMOVE, 0, x, y);
    post(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    post(WM_LBUTTONUP, 0, x, y);
    script::settle();
    paint();
  }
  void key(int vk) {
    ASSERT_TRUE(PostMessageW(handle, WM_KEYDOWN, static_cast<WPARAM>(vk), 1));
    script::settle();
  }
  void wheel(int x, int y, short delta) {
    post(WM_MOUSEMOVE, 0, x, y);
    ASSERT_TRUE(PostMessageW(handle, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)), 0));
    script::settle();
  }
};

// Keys and the values they report, in order, from a starting selection.
struct KeyStep {
  int vk;
  int selected;
};

TEST(ListInput, RadioGroupClicksAndKeysSkipDisabledOptions) {
  InputWindow w;
  // A column of four options 32 high from (10, 10); option 1 disabled.
  const int radio = call<int>("_UI_Radio", w.handle, 0, L"a|b|c|d", 0, 10, 10, 200, 0, 0);
  ASSERT_EQ(call<int>("_UI_RadioSetItemEnabled", w.handle, radio, 1, 0), 1);
  ASSERT_EQ(call<int>("_UI_OnValue", w.handle, radio, &record_value), 1);
  w.paint();

  w.click(20, 10 + 2 * 32 + 16);
  w.click(20, 10 + 1 * 32 + 16);  // disabled: nothing
  w.click(20, 10 + 2 * 32 + 16);  // already selected: nothing
  EXPECT_EQ(g_values, std::vector<std::string>{value(radio, 2)});
  EXPECT_EQ(call<int>("_UI_RadioGetSelected", w.handle, radio), 2);

  // Pressed inside, released outside: no choice.
  w.post(WM_LBUTTONDOWN, MK_LBUTTON, 20, 10 + 3 * 32 + 16);
  w.post(WM_LBUTTONUP, 0, 300, 300);
  script::settle();
  EXPECT_EQ(call<int>("_UI_RadioGetSelected", w.handle, radio), 2);

  g_values.clear();
  const KeyStep keys[] = {{VK_DOWN, 3}, {VK_DOWN, 0}, {VK_UP, 3}, {VK_UP, 2}, {VK_UP, 0}, {VK_HOME, 0},
                          {VK_END, 3},  {VK_RIGHT, 0}, {VK_LEFT, 3}, {'A', 3}};
  std::vector<std::string> expected;
  int last = 2;
  for (const KeyStep& step : keys) {
    w.key(step.vk);
    EXPECT_EQ(call<int>("_UI_RadioGetSelected", w.handle, radio), step.selected) << "key " << step.vk;
    if (step.selected != last) expected.push_back(value(radio, step.selected));
    last = step.selected;
  }
  EXPECT_EQ(g_values, expected) << "one callback per change, none for a key that changes nothing";

  // Script changes report nothing.
  g_values.clear();
  ASSERT_EQ(call<int>("_UI_RadioSetSelected", w.handle, radio, 0), 1);
  ASSERT_EQ(call<int>("_UI_RadioAddItem", w.handle, radio, L"e"), 4);
  EXPECT_TRUE(g_values.empty());
}

TEST(ListInput, HorizontalRadioGroupAndSegmentedControlHitTheirPaintedGeometry) {
  InputWindow w;
  const int radio = call<int>("_UI_Radio", w.handle, 0, L"one|two|three", 0, 10, 10, 400, 0, 1);
  const int segmented = call<int>("_UI_Segmented", w.handle, 0, L"L|M|R", 0, 10, 60, 300, 36);
  for (int id : {radio, segmented}) ASSERT_EQ(call<int>("_UI_OnValue", w.handle, id, &record_value), 1);
  // Before any paint no option of a horizontal group is found.
  w.click(12, 26);
  EXPECT_TRUE(g_values.empty());
  w.paint();
  w.click(399, 26);  // right of every option: the last one
  w.click(160, 78);  // the middle segment (100..199)
  w.click(12, 26);   // the first option
  EXPECT_EQ(g_values, (std::vector<std::string>{value(radio, 2), value(segmented, 1), value(radio, 0)}));
}

TEST(ListInput, TabsSwitchPagesAndMoveTheFocusOffAHiddenPage) {
  InputWindow w;
  const int tabs = call<int>("_UI_Tabs", w.handle, 0, L"One|Two|Three", 0, 10, 10, 400, 300);
  ASSERT_EQ(call<int>("_UI_OnValue", w.handle, tabs, &record_value), 1);
  const int first = call<int>("_UI_TabsGetPage", w.handle, tabs, 0);
  const int second = call<int>("_UI_TabsGetPage", w.handle, tabs, 1);
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  EXPECT_EQ(call<int>("_UI_TabsGetPage", w.handle, tabs, 0), first) << "the same page every time";
  EXPECT_EQ(call<int>("_UI_TabsGetPage", w.handle, tabs, 3), 0);
  EXPECT_EQ(script::last_error(), 7);
  // A focusable widget on the first page, which takes the focus by a click.
  const int combo = call<int>("_UI_Combo", w.handle, first, L"x|y", 0, 0, 0, 120, 36);
  ASSERT_GT(combo, 0);
  EXPECT_EQ(call<int>("_UI_Combo", w.handle, tabs, L"x", 0, 0, 0, 120, 36), 0) << "content goes onto pages";
  EXPECT_EQ(script::last_error(), 5);
  EXPECT_EQ(call<int>("_UI_Destroy", w.handle, first), 0);
  EXPECT_EQ(script::last_error(), 5);
  w.paint();
  ASSERT_EQ(call<int>("_UI_SetFocus", w.handle, combo), 1);

  w.key(VK_RIGHT);  // the combo box has the focus: the tabs see nothing
  EXPECT_EQ(call<int>("_UI_TabsGetSelected", w.handle, tabs), 0);
  ASSERT_EQ(call<int>("_UI_SetFocus", w.handle, tabs), 1);
  ASSERT_EQ(call<int>("_UI_SetFocus", w.handle, combo), 1);
  ASSERT_EQ(call<int>("_UI_TabsSetSelected", w.handle, tabs, 1), 1);  // hides the focused page
  w.key(VK_RIGHT);  // now the tabs hold the focus
  EXPECT_EQ(call<int>("_UI_TabsGetSelected", w.handle, tabs), 2);
  EXPECT_EQ(g_values, std::vector<std::string>{value(tabs, 2)});

  // A click on the first title, below it on the page nothing happens.
  g_values.clear();
  w.click(14, 20);
  w.click(200, 200);
  EXPECT_EQ(g_values, std::vector<std::string>{value(tabs, 0)});
  // The combo box on the first page is shown again and takes clicks.
  w.click(20, 10 + 40 + 10);
  EXPECT_EQ(call<int>("_UI_ComboGetOpen", w.handle, combo), 1);
  w.key(VK_ESCAPE);

  // Removing a tab takes its page and the page's content out of the window.
  ASSERT_EQ(call<int>("_UI_TabsRemoveItem", w.handle, tabs, 0), 1);
  EXPECT_EQ(call<int>("_UI_IsVisible", w.handle, combo), 0);
  EXPECT_EQ(script::last_error(), 2);
  EXPECT_EQ(call<int>("_UI_TabsGetPage", w.handle, tabs, 0), second) << "the page moved with its tab";
  ASSERT_EQ(call<int>("_UI_TabsRemoveItem", w.handle, tabs, 1), 1) << "a tab without a page";
  ASSERT_EQ(call<int>("_UI_TabsClear", w.handle, tabs), 1);
  EXPECT_EQ(call<int>("_UI_IsVisible", w.handle, second), 0);
  EXPECT_EQ(script::last_error(), 2);
  EXPECT_EQ(call<int>("_UI_TabsGetSelected", w.handle, tabs), -1);
}

TEST(ListInput, SidebarSelectsOnThePressAndWrapsWithTheKeys) {
  InputWindow w;
  // Rows 40 high start 8 below the top at (10, 10).
  const int sidebar = call<int>("_UI_Sidebar", w.handle, 0, L"\uE80F\tHome|Mail|\uE713\tSettings|Off", 10, 10, 0, 0);
  ASSERT_EQ(call<int>("_UI_SidebarSetItemEnabled", w.handle, sidebar, 3, 0), 1);
  ASSERT_EQ(call<int>("_UI_OnValue", w.handle, sidebar, &record_value), 1);
  w.paint();
  w.post(WM_LBUTTONDOWN, MK_LBUTTON, 50, 18 + 40 + 20);
  script::settle();
  EXPECT_EQ(g_values, std::vector<std::string>{value(sidebar, 1)}) << "on the press, before the release";
  w.post(WM_LBUTTONUP, 0, 50, 18 + 40 + 20);
  w.click(50, 18 + 3 * 40 + 20);  // disabled
  w.click(50, 18 + 5 * 40 + 2);   // below the last row
  w.click(50, 18 + 1 * 40 + 20);  // already selected
  w.key(VK_DOWN);   // 2
  w.key(VK_DOWN);   // 3 is disabled: round to 0
  w.key(VK_END);    // 2
  w.key(VK_HOME);   // 0
  EXPECT_EQ(g_values, (std::vector<std::string>{value(sidebar, 1), value(sidebar, 2), value(sidebar, 0),
                                                value(sidebar, 2), value(sidebar, 0)}));
  wchar_t text[32];
  EXPECT_EQ(call<int>("_UI_SidebarGetItemText", w.handle, sidebar, 0, text, 32), 6);
  EXPECT_EQ(std::wstring(text), L"\uE80F\tHome");
  EXPECT_EQ(call<int>("_UI_SidebarFindItem", w.handle, sidebar, L"Home", 0, 0), -1);
}

TEST(ListInput, BreadcrumbReportsTheLinksButNeverTheCurrentCrumb) {
  InputWindow w;
  const int path = call<int>("_UI_Breadcrumb", w.handle, 0, L"Home|Docs|File", 10, 10, 400, 0);
  ASSERT_EQ(call<int>("_UI_OnValue", w.handle, path, &record_value), 1);
  w.paint();
  w.click(12, 24);   // "Home"
  w.click(395, 24);  // past the crumbs
  EXPECT_EQ(g_values, std::vector<std::string>{value(path, 0)});
  EXPECT_EQ(call<int>("_UI_BreadcrumbGetItemCount", w.handle, path), 3) << "a click never changes the path";
  ASSERT_EQ(call<int>("_UI_BreadcrumbSetItemEnabled", w.handle, path, 0, 0), 1);
  w.click(12, 24);
  EXPECT_EQ(g_values.size(), 1u) << "a disabled crumb fires nothing";

  // With one crumb nothing is clickable.
  g_values.clear();
  ASSERT_EQ(call<int>("_UI_BreadcrumbClear", w.handle, path), 1);
  EXPECT_EQ(call<int>("_UI_BreadcrumbPop", w.handle, path), 0);
  EXPECT_EQ(script::last_error(), 7);
  EXPECT_EQ(call<int>("_UI_BreadcrumbPush", w.handle, path, L"Root"), 0);
  w.paint();
  w.click(14, 24);
  EXPECT_TRUE(g_values.empty());
}

TEST(ListInput, ComboBoxListOpensClosesAndChooses) {
  InputWindow w;
  // The box at (10, 10, 160, 40); its list below it, 4 px away, rows 36 high.
  const int combo = call<int>("_UI_Combo", w.handle, 0, L"a|b|c|d", 0, 10, 10, 160, 40);
  ASSERT_EQ(call<int>("_UI_ComboSetItemEnabled", w.handle, combo, 1, 0), 1);
  ASSERT_EQ(call<int>("_UI_OnValue", w.handle, combo, &record_value), 1);
  w.paint();
  const auto row_y = [](int row) { return 10 + 40 + 4 + row * 36 + 18; };
  auto is_open = [&] { return call<int>("_UI_ComboGetOpen", w.handle, combo); };

  w.click(50, 30);
  ASSERT_EQ(is_open(), 1);
  w.click(50, row_y(1));  // disabled: stays open
  EXPECT_EQ(is_open(), 1);
  w.click(50, row_y(2));
  EXPECT_EQ(is_open(), 0);
  EXPECT_EQ(call<int>("_UI_ComboGetSelected", w.handle, combo), 2);

  w.click(50, 30);
  ASSERT_EQ(is_open(), 1);
  w.click(400, 330);  // an outside press dismisses the list
  EXPECT_EQ(is_open(), 0);
  w.click(50, 30);
  w.click(50, 30);  // a release on the box closes it again
  EXPECT_EQ(is_open(), 0);

  // The box has the focus from the clicks.
  w.key(VK_RETURN);
  EXPECT_EQ(is_open(), 1);
  w.key(VK_ESCAPE);
  EXPECT_EQ(is_open(), 0);
  w.key(VK_SPACE);
  EXPECT_EQ(is_open(), 1);
  w.key(VK_SPACE);
  EXPECT_EQ(is_open(), 0);
  w.key(VK_DOWN);  // 3
  w.key(VK_DOWN);  // round to 0
  w.key(VK_UP);    // round to 3
  w.key(VK_UP);    // 2
  w.key(VK_UP);    // 1 is disabled: 0
  w.wheel(50, 30, -120);  // next: 2
  w.wheel(50, 30, 120);   // previous: 0
  EXPECT_EQ(g_values, (std::vector<std::string>{value(combo, 2), value(combo, 3), value(combo, 0), value(combo, 3),
                                                value(combo, 2), value(combo, 0), value(combo, 2), value(combo, 0)}));

  // Opening by the export highlights the selection; an edit closes the list.
  g_values.clear();
  ASSERT_EQ(call<int>("_UI_ComboOpen", w.handle, combo), 1);
  EXPECT_EQ(is_open(), 1);
  ASSERT_EQ(call<int>("_UI_ComboAddItem", w.handle, combo, L"e"), 4);
  EXPECT_EQ(is_open(), 0);
  ASSERT_EQ(call<int>("_UI_ComboOpen", w.handle, combo), 1);
  ASSERT_EQ(call<int>("_UI_ComboClose", w.handle, combo), 1);
  EXPECT_EQ(is_open(), 0);
  ASSERT_EQ(call<int>("_UI_ComboSetSelected", w.handle, combo, 3), 1);
  EXPECT_TRUE(g_values.empty()) << "script changes report nothing";

  ASSERT_EQ(call<int>("_UI_ComboClear", w.handle, combo), 1);
  EXPECT_EQ(call<int>("_UI_ComboGetSelected", w.handle, combo), -1);
  EXPECT_EQ(call<int>("_UI_ComboOpen", w.handle, combo), 0);
  EXPECT_EQ(script::last_error(), 8);
  ASSERT_EQ(call<int>("_UI_ComboAddItem", w.handle, combo, L"z"), 0);
  EXPECT_EQ(call<int>("_UI_ComboGetSelected", w.handle, combo), 0) << "the first item of an empty list is selected";
}

// A value callback that destroys its element: the widget stops handling the
// input at once and nothing of it is touched afterwards.
void __stdcall destroy_sender(HWND window, int id, int value) {
  g_values.push_back(std::to_string(id) + ":" + std::to_string(value));
  call<int>("_UI_Destroy", window, id);
}

TEST(ListInput, AValueCallbackMayDestroyItsWidget) {
  InputWindow w;
  const int radio = call<int>("_UI_Radio", w.handle, 0, L"a|b", 0, 10, 10, 200, 0, 0);
  const int sidebar = call<int>("_UI_Sidebar", w.handle, 0, L"a|b", 220, 10, 0, 0);
  const int combo = call<int>("_UI_Combo", w.handle, 0, L"a|b", 0, 10, 120, 160, 40);
  for (int id : {radio, sidebar, combo}) ASSERT_EQ(call<int>("_UI_OnValue", w.handle, id, &destroy_sender), 1);
  w.paint();
  w.click(20, 10 + 32 + 16);
  w.click(240, 18 + 40 + 20);
  w.click(50, 140);
  w.click(50, 120 + 40 + 4 + 36 + 18);
  EXPECT_EQ(g_values, (std::vector<std::string>{value(radio, 1), value(sidebar, 1), value(combo, 1)}));
  for (int id : {radio, sidebar, combo}) {
    EXPECT_EQ(call<int>("_UI_IsVisible", w.handle, id), 0);
    EXPECT_EQ(script::last_error(), 2);
  }
}

}  // namespace
