// A gallery of the list widgets drawn light and dark by the frame renderer,
// written as PNG files (render_png/lists_light.png and lists_dark.png beside
// the test program) and checked at key pixels: the selected segment, the
// active tab's underline, the sidebar's selection, the open combo list.
#include <windows.h>

#include <string>

#include "src/widgets/combo_box.h"
#include "src/widgets/sidebar.h"
#include "src/widgets/tabs.h"
#include "tests/win/render/render_support.h"

// The implementations behind the exports, linked into this program as the
// designer links them.
int KivImpl_UI_Radio(HWND, int, const wchar_t*, int, int, int, int, int, int);
int KivImpl_UI_RadioSetItemEnabled(HWND, int, int, int);
int KivImpl_UI_Segmented(HWND, int, const wchar_t*, int, int, int, int, int);
int KivImpl_UI_Tabs(HWND, int, const wchar_t*, int, int, int, int, int);
int KivImpl_UI_TabsGetPage(HWND, int, int);
int KivImpl_UI_TabsSetItemEnabled(HWND, int, int, int);
int KivImpl_UI_Sidebar(HWND, int, const wchar_t*, int, int, int, int);
int KivImpl_UI_SidebarSetSelected(HWND, int, int);
int KivImpl_UI_Breadcrumb(HWND, int, const wchar_t*, int, int, int, int);
int KivImpl_UI_Combo(HWND, int, const wchar_t*, int, int, int, int, int);
int KivImpl_UI_ComboOpen(HWND, int);

namespace {

using render_test::hex;
using render_test::Image;
using render_test::near_color;
using render_test::TestWindow;

using render_test::over;

struct Gallery {
  int radio = 0, row = 0, segmented = 0, tabs = 0, sidebar = 0, crumbs = 0, combo = 0, on_page = 0;
};

Gallery build(HWND h) {
  Gallery g;
  g.radio = KivImpl_UI_Radio(h, 0, L"Apple|Banana|Cherry", 1, 10, 10, 150, 0, 0);
  KivImpl_UI_RadioSetItemEnabled(h, g.radio, 2, 0);
  g.row = KivImpl_UI_Radio(h, 0, L"One|Two|Three", 0, 170, 10, 260, 0, 1);
  g.segmented = KivImpl_UI_Segmented(h, 0, L"Day|Week|Month", 1, 170, 56, 300, 36);
  g.tabs = KivImpl_UI_Tabs(h, 0, L"General|\uE713\tSettings|About", 0, 10, 120, 330, 150);
  KivImpl_UI_TabsSetItemEnabled(h, g.tabs, 2, 0);
  g.on_page = KivImpl_UI_Breadcrumb(h, KivImpl_UI_TabsGetPage(h, g.tabs, 0), L"Page|Content", 0, 0, 300, 0);
  g.sidebar = KivImpl_UI_Sidebar(h, 0, L"\uE80F\tHome|\uE715\tMail|\uE713\tSettings|Help", 360, 110, 180, 0);
  KivImpl_UI_SidebarSetSelected(h, g.sidebar, 1);
  g.crumbs = KivImpl_UI_Breadcrumb(h, 0, L"Home|Documents|Report", 10, 290, 400, 0);
  g.combo = KivImpl_UI_Combo(h, 0, L"Red|Green|Blue|Cyan", 1, 480, 10, 140, 40);
  KivImpl_UI_ComboOpen(h, g.combo);
  return g;
}

TEST(ListGallery, LightAndDarkWithTheirKeyPixels) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    TestWindow w(0x0010 | (dark ? 0x0100 : 0x0200), 640, 340, L"Lists");
    ASSERT_TRUE(w.window);
    const Gallery g = build(w->handle);
    for (int id : {g.radio, g.row, g.segmented, g.tabs, g.on_page, g.sidebar, g.crumbs, g.combo}) ASSERT_GT(id, 0);
    w->show();
    const Image image = w.frame();
    ASSERT_FALSE(image.empty());
    render_test::save_png(image, dark ? L"lists_dark" : L"lists_light");
    const mui::Theme& theme = w->theme;
    const float s = w->dpi_scale;
    auto at = [&](int x, int y) { return image.at(static_cast<int>(x * s), static_cast<int>(y * s)); };

    // The selected segment (the middle one of 100) is filled with the accent.
    EXPECT_TRUE(near_color(at(170 + 100 + 12, 56 + 8), theme.accent)) << hex(at(282, 64));
    EXPECT_TRUE(near_color(at(170 + 12, 56 + 8), theme.border)) << hex(at(182, 64));

    // The active tab's underline: 18 in from its left edge, at the bottom of the 40-high strip.
    auto* tabs = dynamic_cast<mui::Tabs*>(w->element_by_id(g.tabs));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->header_lefts.size(), 3u);
    const int underline_y = tabs->bounds.y + static_cast<int>(40 * s) - 1;
    EXPECT_TRUE(near_color(image.at(tabs->header_lefts[0] + static_cast<int>(22 * s), underline_y), theme.accent))
        << hex(image.at(tabs->header_lefts[0] + static_cast<int>(22 * s), underline_y));
    EXPECT_FALSE(near_color(image.at(tabs->header_lefts[1] + static_cast<int>(22 * s), underline_y), theme.accent))
        << "only the selected tab is underlined";

    // The sidebar's selected row (1): its tint and the accent bar at its left.
    auto* sidebar = dynamic_cast<mui::Sidebar*>(w->element_by_id(g.sidebar));
    ASSERT_NE(sidebar, nullptr);
    const int row_top = 110 + 8 + 40;
    EXPECT_TRUE(near_color(at(360 + 110, row_top + 4), over(theme.selected_bg, theme.elevated_bg), 3)) << hex(at(470, row_top + 4));
    EXPECT_TRUE(near_color(at(360 + 3, row_top + 19), theme.accent)) << hex(at(363, row_top + 19));
    EXPECT_TRUE(near_color(at(360 + 110, row_top - 40 + 4), theme.elevated_bg)) << "an unselected row";

    // The open combo list: the selected row (1) in the accent, below the box.
    auto* combo = dynamic_cast<mui::ComboBox*>(w->element_by_id(g.combo));
    ASSERT_NE(combo, nullptr);
    const mui::Rect list = combo->dropdown_rect();
    ASSERT_GT(list.h, 0);
    const int row_h = list.h / 4;
    EXPECT_TRUE(near_color(image.at(list.x + list.w - 6, list.y + row_h + row_h / 2), theme.accent));
    EXPECT_TRUE(near_color(image.at(list.x + list.w - 6, list.y + 2 * row_h + row_h / 2), theme.panel_bg));
  }
}

}  // namespace
