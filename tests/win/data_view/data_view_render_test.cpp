// The data grid drawn in real windows of the runtime, light and dark: a header
// with a sorted column, zebra rows, a selected row, check boxes, a coloured
// cell and an open cell editor. The frames are written as PNG files for a
// person to look at, and key pixels are checked.
#include "src/core/loop/message_loop.h"
#include "src/core/loop/task_window.h"
#include "src/widgets/data_view.h"
#include "tests/win/render/render_support.h"

namespace {

using render_test::hex;
using render_test::Image;
using render_test::near_color;
using render_test::save_png;
using render_test::TestWindow;

using render_test::over;

TEST(DataViewRender, HeaderSortSelectionChecksAndAnOpenEditor) {
  struct Case {
    const wchar_t* name;
    int flags;
  } cases[] = {{L"data_view_light", 0x0200}, {L"data_view_dark", 0x0100}};
  for (const Case& c : cases) {
    TestWindow window(c.flags | 0x0010, 520, 360, L"Grid");
    ASSERT_TRUE(window.window);
    auto* grid = window->root->add_child<mui::DataView>(
        L"Name|Age|City",
        L"Ada\t36\tLondon\nGrace\t85\tNew York\nLinus\t54\tHelsinki\n小明\t12\t北京\nKen\t80\tSan Francisco\n"
        L"Barbara\t84\tBoston\nEdsger\t72\tNuenen",
        true);
    grid->requested = {20, 20, 480, 320};
    window->register_element(grid);
    window->relayout();
    grid->checkable = true;
    grid->zebra = true;
    grid->multi_select = true;
    grid->sort_column = 1;
    grid->sort_direction = 1;
    grid->apply_sort();  // ages 12, 36, 54, 72, 80, 84, 85
    grid->select_single(2);
    grid->current = 2;
    grid->set_checked(0, true);
    grid->set_checked(3, true);
    grid->set_cell_style(4, 2, 0xFFFFFFFF, 0xFFC0392B);
    grid->editable = true;
    ASSERT_TRUE(grid->begin_edit(5, 0));

    const Image image = window.frame();
    ASSERT_FALSE(image.empty());
    save_png(image, c.name);

    const mui::Theme& theme = window->theme;
    const int right = grid->bounds.x + grid->bounds.w - 6;
    const mui::Rect selected = grid->cell_rect(2, 1);
    const uint32_t panel = over(theme.panel_bg, theme.window_bg);
    EXPECT_TRUE(near_color(image.at(right, selected.y + selected.h / 2), over(theme.selected_bg, panel), 3))
        << "the selected row " << hex(image.at(right, selected.y + selected.h / 2));
    const mui::Rect coloured = grid->cell_rect(4, 2);
    EXPECT_EQ(hex(image.at(coloured.x + coloured.w - 4, coloured.y + 4)), hex(0xFFC0392B)) << "the cell colour";
    // The checked rows' boxes are filled with the accent at their centre.
    const int box_x = grid->bounds.x + 18;
    const mui::Rect first = grid->cell_rect(0, 0);
    EXPECT_TRUE(near_color(image.at(box_x - 5, first.y + first.h / 2 - 5), theme.accent, 8)) << "checked box";
    const mui::Rect second = grid->cell_rect(1, 0);
    EXPECT_FALSE(near_color(image.at(box_x - 5, second.y + second.h / 2 - 5), theme.accent, 8)) << "empty box";
    // The header is drawn in the elevated colour.
    EXPECT_TRUE(near_color(image.at(right - 10, grid->bounds.y + 4), over(theme.elevated_bg, panel), 3))
        << "header " << hex(image.at(right - 10, grid->bounds.y + 4));
    EXPECT_EQ(grid->edit_row, 5);
  }
}

// A cell of a hundred thousand characters, painted through the window's own
// paint handling, light and dark: cut with the ellipsis at its column's edge,
// the next column drawn as usual, and the loop still running a posted task.
void __stdcall note_task(void* ran) { *static_cast<bool*>(ran) = true; }

TEST(DataViewRender, AHundredThousandCharacterCellEndsInAnEllipsis) {
  struct Case {
    const wchar_t* name;
    int flags;
  } cases[] = {{L"data_view_long_cell_light", 0x0200}, {L"data_view_long_cell_dark", 0x0100}};
  for (const Case& c : cases) {
    TestWindow window(c.flags | 0x0010, 420, 140, L"Grid");
    ASSERT_TRUE(window.window);
    const std::wstring rows = L"Ada\t" + std::wstring(100000, L'W') + L"\tLondon\nGrace\tshort\tNew York";
    auto* grid = window->root->add_child<mui::DataView>(L"Name|Note|City", rows.c_str(), true);
    grid->requested = {20, 20, 380, 100};
    window->register_element(grid);
    window->relayout();
    window->show();
    UpdateWindow(window->handle);  // the window procedure's paint

    const Image image = window.frame();
    ASSERT_FALSE(image.empty());
    save_png(image, c.name);
    const mui::Theme& theme = window->theme;
    const uint32_t panel = over(theme.panel_bg, theme.window_bg);
    const mui::Rect note = grid->cell_rect(0, 1);
    const mui::Rect city = grid->cell_rect(0, 2);
    const mui::Rect short_note = grid->cell_rect(1, 1);
    const int mid = note.y + 4;
    EXPECT_TRUE(render_test::drawn_in(image, {note.x + 4, mid, 24, note.h - 8}, panel, 60)) << "the text starts";
    EXPECT_TRUE(render_test::drawn_in(image, {note.x + note.w / 2, mid, note.w / 2 - 4, note.h - 8}, panel, 60))
        << "and runs on to the ellipsis";
    EXPECT_TRUE(render_test::drawn_in(image, {city.x + 4, city.y + 4, 24, city.h - 8}, panel, 60)) << "London";
    EXPECT_FALSE(render_test::drawn_in(image, {short_note.x + short_note.w / 2, short_note.y + 4, short_note.w / 2 - 4,
                                                short_note.h - 8},
                                       panel, 60))
        << "a short note leaves the rest of its cell empty";

    bool ran = false;
    ASSERT_TRUE(mui::post_task(&note_task, &ran));
    for (int i = 0; i < 100 && !ran; ++i) {
      mui::pump_once();
      if (!ran) Sleep(5);
    }
    EXPECT_TRUE(ran) << "the loop still runs posted tasks";
  }
}

}  // namespace

namespace {

// The drop-down editor drawn over its cell, light and dark: the combo box's
// box with the chosen item and its list below, the chosen row in the accent.
TEST(DataViewRender, DropDownEditorIsTheComboBoxLook) {
  struct Case {
    const wchar_t* name;
    int flags;
  } cases[] = {{L"data_view_combo_light", 0x0200}, {L"data_view_combo_dark", 0x0100}};
  for (const Case& c : cases) {
    TestWindow window(c.flags | 0x0010, 520, 360, L"Grid");
    ASSERT_TRUE(window.window);
    auto* grid = window->root->add_child<mui::DataView>(L"Name|Fruit", L"Ada\tPear\nGrace\tPlum\nLinus\tFig", true);
    grid->requested = {20, 20, 480, 320};
    window->register_element(grid);
    window->relayout();
    grid->combo_items[1] = {L"Apple", L"Fig", L"Pear", L"Plum"};
    ASSERT_TRUE(grid->begin_edit(1, 1));
    ASSERT_NE(grid->combo_editor, nullptr);
    mui::ComboCellEditor& editor = *grid->combo_editor;
    EXPECT_EQ(editor.selected_index, 3) << "the cell's text is chosen";

    const Image image = window.frame();
    ASSERT_FALSE(image.empty());
    save_png(image, c.name);
    const mui::Theme& theme = window->theme;
    const mui::Rect list = editor.dropdown_rect();
    const int row = editor.row_height();
    const mui::Rect cell = grid->cell_rect(1, 1);
    ASSERT_EQ(list.h, 4 * row);
    EXPECT_GE(list.y, cell.y + cell.h) << "the list below the cell";
    struct Pixel {
      const char* what;
      int x, y;
      uint32_t colour;
    };
    const Pixel pixels[] = {
        {"the chosen row", list.x + list.w - 8, list.y + 3 * row + row / 2, theme.accent},
        {"another row", list.x + list.w - 8, list.y + row + row / 2, theme.panel_bg},
        {"the box", cell.x + cell.w - 40, cell.y + cell.h / 2, theme.panel_bg},
        {"the box's outline while open", cell.x + cell.w / 2, cell.y, theme.accent},
    };
    for (const Pixel& p : pixels) {
      EXPECT_TRUE(near_color(image.at(p.x, p.y), p.colour, 24)) << p.what << " " << hex(image.at(p.x, p.y));
    }
    // A click on a row of the list picks the item drawn there.
    EXPECT_EQ(editor.item_at(list.x + 10, list.y + row / 2), 0);
    EXPECT_EQ(editor.item_at(list.x + 10, list.y + 2 * row + row / 2), 2);
    EXPECT_EQ(editor.item_at(list.x + 10, list.y + list.h + 1), -1);
  }
}

}  // namespace
