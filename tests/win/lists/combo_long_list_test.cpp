// A combo box whose list is longer than its window: the rows keep their
// height, the list scrolls so that the selection moved by the keys and the
// wheel stays in view, a click picks the row drawn under it, and the list is
// drawn light and dark (render_png/combo_long_light.png and _dark.png).
#include <windows.h>

#include <functional>
#include <string>

#include "src/core/window/window_proc.h"
#include "src/widgets/combo_box.h"
#include "tests/support/harness/real_pointer.h"
#include "tests/win/render/render_support.h"

int KivImpl_UI_Combo(HWND, int, const wchar_t*, int, int, int, int, int);
int KivImpl_UI_ComboOpen(HWND, int);
int KivImpl_UI_ComboGetOpen(HWND, int);
int KivImpl_UI_ComboSetItemEnabled(HWND, int, int, int);

namespace {

using render_test::hex;
using render_test::Image;
using render_test::near_color;
using render_test::TestWindow;

constexpr int kItems = 300;

std::wstring numbered_items(int count) {
  std::wstring list;
  for (int i = 0; i < count; ++i) {
    if (i != 0) list += L'|';
    list += L"Item " + std::to_wstring(i);
  }
  return list;
}

void pump() {
  MSG msg;
  for (int i = 0; i < 500 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// The open list as drawn: the selected row is filled with the accent where
// the rows in view put it, and no other row is.
void expect_selection_drawn(TestWindow& w, mui::ComboBox& combo) {
  const Image image = w.frame();
  ASSERT_FALSE(image.empty());
  const mui::Rect list = combo.dropdown_rect();
  const int row = combo.row_height();
  const int first = combo.first_visible_row();
  const int x = list.x + list.w / 2;
  for (int shown = 0; shown < list.h / row; ++shown) {
    const int y = list.y + shown * row + row / 2;
    const bool selected = first + shown == combo.selected_index;
    EXPECT_EQ(near_color(image.at(x, y), w->theme.accent), selected)
        << "row " << first + shown << " drawn at " << y << ": " << hex(image.at(x, y));
  }
}

TEST(ComboLongList, KeysAndWheelKeepTheSelectionInViewAndAClickPicksTheDrawnRow) {
  TestWindow w(0x0010 | 0x0200, 420, 400, L"Long list");
  ASSERT_TRUE(w.window);
  const HWND h = w->handle;
  const std::wstring items = numbered_items(kItems);
  const int id = KivImpl_UI_Combo(h, 0, items.c_str(), 0, 10, 10, 160, 40);
  ASSERT_GT(id, 0);
  auto* combo = dynamic_cast<mui::ComboBox*>(w->element_by_id(id));
  ASSERT_NE(combo, nullptr);
  w->show();
  pump();
  w.frame();
  mui::set_focus(*w, combo);
  ASSERT_EQ(KivImpl_UI_ComboOpen(h, id), 1);

  // Rows of full height, as many whole rows as the window has room for.
  const int row = combo->row_height();
  const mui::Rect list = combo->dropdown_rect();
  ASSERT_EQ(row, static_cast<int>(mui::kComboRowHeight * w->dpi_scale));
  ASSERT_EQ(list.h % row, 0);
  const int shown = list.h / row;
  ASSERT_GE(shown, 4);
  ASSERT_LT(shown, kItems);
  const int page = shown - 1;
  // Paging onto a disabled item goes on to the next enabled one.
  ASSERT_EQ(KivImpl_UI_ComboSetItemEnabled(h, id, 2 * page, 0), 1);

  const auto key = [&](int vk) { return [=] { PostMessageW(h, WM_KEYDOWN, static_cast<WPARAM>(vk), 1); }; };
  // The wheel goes to the element under the pointer: the box.
  const LPARAM on_box = MAKELPARAM(static_cast<int>(60 * w->dpi_scale), static_cast<int>(30 * w->dpi_scale));
  const auto wheel = [&](short delta) {
    return [=] {
      harness::post_pointer(h, WM_MOUSEMOVE, 0, on_box);
      PostMessageW(h, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)), 0);
    };
  };
  struct Step {
    const char* what;
    std::function<void()> input;
    int selected;
  };
  const Step steps[] = {
      {"End", key(VK_END), kItems - 1},
      {"Up", key(VK_UP), kItems - 2},
      {"Home", key(VK_HOME), 0},
      {"Page Down", key(VK_NEXT), page},
      {"Page Down onto a disabled item", key(VK_NEXT), 2 * page + 1},
      {"Down past the bottom row", key(VK_DOWN), 2 * page + 2},
      {"wheel down", wheel(-120), 2 * page + 3},
      {"wheel up", wheel(120), 2 * page + 2},
      {"Page Up", key(VK_PRIOR), page + 2},
      {"Up wraps from the top", [&] { key(VK_HOME)(); key(VK_UP)(); }, kItems - 1},
      {"Down wraps from the bottom", key(VK_DOWN), 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.input();
    pump();
    ASSERT_EQ(KivImpl_UI_ComboGetOpen(h, id), 1);
    EXPECT_EQ(combo->selected_index, step.selected);
    const int first = combo->first_visible_row();
    EXPECT_LE(first, combo->selected_index);
    EXPECT_LT(combo->selected_index, first + shown);
    EXPECT_LE(first, kItems - shown) << "no empty rows below the last item";
    expect_selection_drawn(w, *combo);
  }

  // Scrolled down, a click on the third row drawn picks the item drawn there.
  for (int i = 0; i < 40; ++i) PostMessageW(h, WM_KEYDOWN, VK_DOWN, 1);
  pump();
  expect_selection_drawn(w, *combo);
  const int first = combo->first_visible_row();
  ASSERT_GT(first, 0);
  const LPARAM third = MAKELPARAM(list.x + list.w / 2, list.y + 2 * row + row / 2);
  harness::post_pointer(h, WM_MOUSEMOVE, 0, third);
  pump();
  EXPECT_EQ(combo->highlighted, first + 2) << "the pointer's highlight follows the scrolled rows";
  harness::post_pointer(h, WM_LBUTTONDOWN, MK_LBUTTON, third);
  harness::post_pointer(h, WM_LBUTTONUP, 0, third);
  pump();
  EXPECT_EQ(KivImpl_UI_ComboGetOpen(h, id), 0);
  EXPECT_EQ(combo->selected_index, first + 2);

  // Opened again, the list shows the selection.
  ASSERT_EQ(KivImpl_UI_ComboOpen(h, id), 1);
  EXPECT_LE(combo->first_visible_row(), combo->selected_index);
  EXPECT_LT(combo->selected_index, combo->first_visible_row() + shown);
}

TEST(ComboLongList, GalleryLightAndDark) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    TestWindow w(0x0010 | (dark ? 0x0100 : 0x0200), 360, 420, L"Long list");
    ASSERT_TRUE(w.window);
    const HWND h = w->handle;
    const std::wstring items = numbered_items(65535);
    const int id = KivImpl_UI_Combo(h, 0, items.c_str(), 40000, 20, 20, 200, 40);
    ASSERT_GT(id, 0);
    auto* combo = dynamic_cast<mui::ComboBox*>(w->element_by_id(id));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(KivImpl_UI_ComboSetItemEnabled(h, id, 40001, 0), 1);
    w->show();
    pump();
    ASSERT_EQ(KivImpl_UI_ComboOpen(h, id), 1);
    const Image image = w.frame();
    ASSERT_FALSE(image.empty());
    render_test::save_png(image, dark ? L"combo_long_dark" : L"combo_long_light");
    const mui::Theme& theme = w->theme;
    const mui::Rect list = combo->dropdown_rect();
    const int row = combo->row_height();
    const int first = combo->first_visible_row();
    ASSERT_EQ(first, 40000 - list.h / row / 2) << "opened with the selection in the middle";
    const int selected_y = list.y + (40000 - first) * row;
    // The selected row in the accent, full height; its neighbours not.
    for (const int dy : {2, row / 2, row - 3}) {
      EXPECT_TRUE(near_color(image.at(list.x + list.w / 2, selected_y + dy), theme.accent))
          << dy << " " << hex(image.at(list.x + list.w / 2, selected_y + dy));
    }
    EXPECT_FALSE(near_color(image.at(list.x + list.w / 2, selected_y - row / 2), theme.accent));
    EXPECT_FALSE(near_color(image.at(list.x + list.w / 2, selected_y + row + row / 2), theme.accent));
    // The thumb near the right edge, in the lower part of the list.
    const int bar_x = list.x + list.w - static_cast<int>(2 * w->dpi_scale) - 2;
    bool thumb = false;
    for (int y = list.y; y < list.y + list.h; ++y)
      if (near_color(image.at(bar_x, y), theme.border_strong, 6)) thumb = true;
    EXPECT_TRUE(thumb) << "a scroll thumb is drawn";
  }
}

}  // namespace
