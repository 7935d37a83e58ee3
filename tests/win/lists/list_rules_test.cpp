// The sizes and geometry rules of the list widgets: the heights their
// creators and _UI_SetBounds give them, the size they follow from their items,
// tab pages below the header strip, equal segments, and hit-test geometry
// that an edit empties until the next paint. The widgets are made through the
// implementations behind the exports, in a window of the runtime linked into
// this program, so that their laid-out rectangles can be read.
#include <windows.h>

#include <string>

#include "src/core/layout/units.h"
#include "src/widgets/breadcrumb.h"
#include "src/widgets/combo_box.h"
#include "src/widgets/radio_group.h"
#include "src/widgets/segmented.h"
#include "src/widgets/sidebar.h"
#include "src/widgets/tabs.h"
#include "tests/win/render/render_support.h"

// Creates each list widget through its KivImpl_ function, turns the returned id into the typed
// object with widget(), and compares that object's fields with worked-out numbers. Heights in
// requested are up to date as soon as the call returns, so they are read at once. The automatic
// width of a combo box needs a relayout() first, and bounds and hit-test results need a frame().
// Requested sizes are in logical units while bounds are in physical pixels, which is why some
// tests multiply or divide by dpi_scale.
int KivImpl_UI_Radio(HWND, int, const wchar_t*, int, int, int, int, int, int);
int KivImpl_UI_RadioAddItem(HWND, int, const wchar_t*);
int KivImpl_UI_RadioSetHorizontal(HWND, int, int);
int KivImpl_UI_Segmented(HWND, int, const wchar_t*, int, int, int, int, int);
int KivImpl_UI_Tabs(HWND, int, const wchar_t*, int, int, int, int, int);
int KivImpl_UI_TabsGetPage(HWND, int, int);
int KivImpl_UI_TabsInsertItem(HWND, int, int, const wchar_t*);
int KivImpl_UI_TabsSetHeaderHeight(HWND, int, int);
int KivImpl_UI_TabsGetHeaderHeight(HWND, int);
int KivImpl_UI_Sidebar(HWND, int, const wchar_t*, int, int, int, int);
int KivImpl_UI_SidebarAddItem(HWND, int, const wchar_t*);
int KivImpl_UI_Breadcrumb(HWND, int, const wchar_t*, int, int, int, int);
int KivImpl_UI_BreadcrumbPush(HWND, int, const wchar_t*);
int KivImpl_UI_Combo(HWND, int, const wchar_t*, int, int, int, int, int);
int KivImpl_UI_ComboAddItem(HWND, int, const wchar_t*);
int KivImpl_UI_SetBounds(HWND, int, int, int, int, int);
int KivImpl_UI_GetLastError();

namespace {

using render_test::TestWindow;

// The cast gives null when the element is of another type, so a wrong id shows up as a failed
// assertion where the caller checks the pointer. The element stays owned by the window; the tests
// keep the pointer across edits and read its fields again.
template <class T>
T* widget(TestWindow& w, int id) {
  return dynamic_cast<T*>(w->element_by_id(id));
}

TEST(ListRules, RadioGroupHeights) {
  TestWindow w(0x0210, 480, 400);
  ASSERT_TRUE(w.window);
  const HWND h = w->handle;
  // One creation and its expected result. A height of 0 means none was given, and automatic tells
  // whether the group then goes on following its options.
  struct Case {
    const char* what;
    const wchar_t* items;
    int height;
    int horizontal;
    int requested;
    bool automatic;
  };
  // A column needs 32 per option: 3 options give 96, and 4 give 128, which replaces a given 50 but
  // not a given 200. An empty list still gets one row of 32. A horizontal group is one row high,
  // whatever its number of options.
  const Case cases[] = {
      {"vertical, sized by its options", L"a|b|c", 0, 0, 96, true},
      {"vertical, too low for its options", L"a|b|c|d", 50, 0, 128, false},
      {"vertical, higher than its options", L"a|b|c|d", 200, 0, 200, false},
      {"vertical without options", L"", 0, 0, 32, true},
      {"horizontal", L"a|b|c|d", 0, 1, 32, true},
      {"horizontal, given a height", L"a|b", 50, 1, 50, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int id = KivImpl_UI_Radio(h, 0, c.items, 0, 0, 0, 200, c.height, c.horizontal);
    auto* group = widget<mui::RadioGroup>(w, id);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->requested.h, c.requested);
    EXPECT_EQ(group->auto_height, c.automatic);
  }
  // Edits and _UI_SetBounds follow the automatic height; a given height has no minimum.
  const int id = KivImpl_UI_Radio(h, 0, L"a|b", 0, 0, 0, 200, 0, 0);
  auto* group = widget<mui::RadioGroup>(w, id);
  ASSERT_EQ(KivImpl_UI_RadioAddItem(h, id, L"c"), 2);
  EXPECT_EQ(group->requested.h, 96);
  // Unlike the creator, which raised 50 to 128 above, _UI_SetBounds keeps a height of 10 although
  // three options need 96. The height is now fixed, so the next added option leaves it alone.
  ASSERT_EQ(KivImpl_UI_SetBounds(h, id, 0, 0, 200, 10), 1);
  EXPECT_EQ(group->requested.h, 10);
  ASSERT_EQ(KivImpl_UI_RadioAddItem(h, id, L"d"), 3);
  EXPECT_EQ(group->requested.h, 10);
  // A height of 0 switches back to the automatic height, now 4 * 32 = 128.
  ASSERT_EQ(KivImpl_UI_SetBounds(h, id, 0, 0, 200, 0), 1);
  EXPECT_EQ(group->requested.h, 128);
  ASSERT_EQ(KivImpl_UI_RadioSetHorizontal(h, id, 1), 1);
  EXPECT_EQ(group->requested.h, 32);
  // 65,535 options would ask for more than an element may be high.
  std::wstring many;
  for (int i = 0; i < 40000; ++i) many += i == 0 ? L"o" : L"|o";
  // 40,000 options of 32 come to 1,280,000, so the height is cut to the limit of 1,000,000.
  const int tall = KivImpl_UI_Radio(h, 0, many.c_str(), 0, 0, 0, 200, 0, 0);
  ASSERT_GT(tall, 0);
  EXPECT_EQ(widget<mui::RadioGroup>(w, tall)->requested.h, 1000000);
}

TEST(ListRules, EqualSegmentsAndGeometryEmptiedByEdits) {
  TestWindow w(0x0210, 480, 400);
  ASSERT_TRUE(w.window);
  const HWND h = w->handle;
  const float s = w->dpi_scale;
  const int segmented = KivImpl_UI_Segmented(h, 0, L"a|b|c", 0, 10, 10, static_cast<int>(100 / s), 0);
  const int crumbs = KivImpl_UI_Breadcrumb(h, 0, L"Home|Docs", 10, 60, 300, 0);
  const int radio = KivImpl_UI_Radio(h, 0, L"a|b", 0, 10, 100, 300, 0, 1);
  // Drawing a frame fills in the bounds, segment widths and hit-test positions that are read
  // below.
  w.frame();
  auto* bar = widget<mui::Segmented>(w, segmented);
  ASSERT_EQ(bar->bounds.w, 100);
  // 100 does not divide by 3: each segment gets 33 and the last also takes the remaining 1, so the
  // widths add up to the whole bar.
  EXPECT_EQ(bar->segment_widths, (std::vector<int>{33, 33, 34}));
  EXPECT_EQ(bar->requested.h, 36) << "the default height";
  auto* path = widget<mui::Breadcrumb>(w, crumbs);
  EXPECT_EQ(path->requested.h, 28);
  EXPECT_EQ(path->crumb_at(path->bounds.x + 2), 0);
  auto* group = widget<mui::RadioGroup>(w, radio);
  EXPECT_EQ(group->index_at(group->bounds.x + 2, group->bounds.y + 2), 0);
  // An edit empties the geometry: nothing is found until the next paint.
  ASSERT_EQ(KivImpl_UI_BreadcrumbPush(h, crumbs, L"File"), 2);
  ASSERT_EQ(KivImpl_UI_RadioAddItem(h, radio, L"c"), 2);
  EXPECT_EQ(path->crumb_at(path->bounds.x + 2), -1);
  EXPECT_EQ(group->index_at(group->bounds.x + 2, group->bounds.y + 2), -1);
  w.frame();
  EXPECT_EQ(path->crumb_at(path->bounds.x + 2), 0);
  EXPECT_EQ(group->index_at(group->bounds.x + 2, group->bounds.y + 2), 0);
}

TEST(ListRules, TabPagesFillTheElementBelowTheStrip) {
  TestWindow w(0x0210, 480, 400);
  ASSERT_TRUE(w.window);
  const HWND h = w->handle;
  const float s = w->dpi_scale;
  const int id = KivImpl_UI_Tabs(h, 0, L"One|Two", 1, 10, 10, 300, 0);
  auto* tabs = widget<mui::Tabs>(w, id);
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->requested.h, 44);
  const int first = KivImpl_UI_TabsGetPage(h, id, 0);
  const int second = KivImpl_UI_TabsGetPage(h, id, 1);
  w.frame();
  auto* page = w->element_by_id(second);
  // The default strip is 40 logical units high and is converted because bounds are physical. Of
  // the default height of 44, 4 units are left for the page.
  EXPECT_EQ(page->bounds.y, tabs->bounds.y + mui::to_physical(40, s));
  EXPECT_EQ(page->bounds.h, tabs->bounds.h - mui::to_physical(40, s));
  EXPECT_FALSE(page->hidden_by_container);
  EXPECT_TRUE(w->element_by_id(first)->hidden_by_container);

  // A tab inserted before the selected one keeps that tab and its page shown.
  ASSERT_EQ(KivImpl_UI_TabsInsertItem(h, id, 0, L"Zero"), 1);
  // The selection follows the tab, not the index: inserting at 0 moves it from 1 to 2, and the
  // page moves to the same slot in pages.
  EXPECT_EQ(tabs->selected_index, 2);
  EXPECT_FALSE(page->hidden_by_container);
  EXPECT_EQ(tabs->pages[2], page);

  // No strip: nothing is drawn, no title is hit, the page fills the element.
  ASSERT_EQ(KivImpl_UI_TabsSetHeaderHeight(h, id, 0), 1);
  w.frame();
  EXPECT_EQ(page->bounds.y, tabs->bounds.y);
  EXPECT_EQ(page->bounds.h, tabs->bounds.h);
  EXPECT_TRUE(tabs->header_lefts.empty());
  EXPECT_EQ(tabs->index_at(tabs->bounds.x + 2, tabs->bounds.y + 2), -1);
  // The values just outside the accepted range of 0 to 4096; both are refused with error 7.
  for (int bad : {-1, 4097}) {
    EXPECT_EQ(KivImpl_UI_TabsSetHeaderHeight(h, id, bad), 0);
    EXPECT_EQ(KivImpl_UI_GetLastError(), 7);
  }
  EXPECT_EQ(KivImpl_UI_TabsSetHeaderHeight(h, id, 4096), 1);
  EXPECT_EQ(KivImpl_UI_TabsGetHeaderHeight(h, id), 4096);
}

TEST(ListRules, SidebarAndComboBoxSizes) {
  TestWindow w(0x0210, 480, 400);
  ASSERT_TRUE(w.window);
  const HWND h = w->handle;
  const int sidebar_id = KivImpl_UI_Sidebar(h, 0, L"a|b|c", 0, 0, 0, 0);
  auto* sidebar = widget<mui::Sidebar>(w, sidebar_id);
  ASSERT_NE(sidebar, nullptr);
  EXPECT_EQ(sidebar->requested.w, 200);
  // Three rows of 40 plus 8 above and 8 below make 136; a fourth row makes 176.
  EXPECT_EQ(sidebar->requested.h, 136);
  EXPECT_EQ(sidebar->selected_index, 0);
  ASSERT_EQ(KivImpl_UI_SidebarAddItem(h, sidebar_id, L"d"), 3);
  EXPECT_EQ(sidebar->requested.h, 176);
  ASSERT_EQ(KivImpl_UI_SetBounds(h, sidebar_id, 0, 0, 200, 90), 1);
  ASSERT_EQ(KivImpl_UI_SidebarAddItem(h, sidebar_id, L"e"), 4);
  // The fixed 90 survives the fifth item; once the height is 0 again, 5 * 40 + 16 = 216.
  EXPECT_EQ(sidebar->requested.h, 90);
  ASSERT_EQ(KivImpl_UI_SetBounds(h, sidebar_id, 0, 0, 200, 0), 1);
  EXPECT_EQ(sidebar->requested.h, 216);

  // A combo box without a width follows its widest item at every layout.
  const int combo_id = KivImpl_UI_Combo(h, 0, L"a|bb", 0, 0, 200, 0, 0);
  auto* combo = widget<mui::ComboBox>(w, combo_id);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->requested.h, 40);
  EXPECT_TRUE(combo->auto_width);
  const std::wstring longest = L"A much longer choice than the others";
  // Text is measured in physical pixels, scaled back to logical units and rounded to the nearest,
  // then 46 is added. At a scale of 2, a text 31 pixels wide gives 15.5, rounded to 16, so 62.
  auto expected_width = [&](const std::wstring& widest) {
    mui::RenderContext ctx(w->dpi_scale, nullptr, mui::dwrite_factory(), &w->render.caches);
    const float width = ctx.measure_text(w->theme.font_size, widest, w->theme.font_family, false);
    return static_cast<int>(width / w->dpi_scale + 0.5f) + 46;
  };
  // Adding an item does not settle the new width by itself; the layout pass measures the items, so
  // it must run before each width check.
  w->relayout();
  EXPECT_EQ(combo->requested.w, expected_width(L"bb"));
  ASSERT_EQ(KivImpl_UI_ComboAddItem(h, combo_id, longest.c_str()), 2);
  w->relayout();
  EXPECT_EQ(combo->requested.w, expected_width(longest));
  // Giving a width ends the automatic one, so the long item no longer widens the box.
  ASSERT_EQ(KivImpl_UI_SetBounds(h, combo_id, 0, 200, 120, 0), 1);
  EXPECT_FALSE(combo->auto_width);
  w->relayout();
  EXPECT_EQ(combo->requested.w, 120);
  EXPECT_EQ(combo->measured_h, 36) << "no height: one row";
}

}  // namespace
