// The data grid's model without a window: texts and ids, content operations
// that keep per-row state, sorting and finding, selection modes, checks,
// column layout, virtual pages, keys and the edit bracket.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "src/core/base/last_error.h"
#include "src/widgets/data_view_model.h"
#include "tests/support/recording_window_services.h"

namespace {

using mui::DataViewModel;
using mui::MouseButton;
using mui::RangeStatus;
using test_support::RecordingWindow;

// A grid whose platform hooks record what they were asked.
class Grid : public DataViewModel {
 public:
  Grid(const wchar_t* cols, const wchar_t* rows_text) : DataViewModel(cols, rows_text, true) {}
  bool post_range_request() override {
    ++posts;
    return true;
  }
  void defer_select(int row, int column) override { events.push_back("select " + std::to_string(row) + "," + std::to_string(column)); }
  bool open_editor(int, int, const std::wstring& text, bool) override {
    editor_text = text;
    return true;
  }
  std::wstring close_editor(bool) override { return editor_text; }
  void defer_cell_edited(int row, int column, const std::wstring& text) override {
    events.push_back("edited " + std::to_string(row) + "," + std::to_string(column) + " " +
                     std::string(text.begin(), text.end()));
  }
  int posts = 0;
  std::wstring editor_text;
  std::vector<std::string> events;
};

std::vector<std::wstring> column(const DataViewModel& grid, int c) {
  std::vector<std::wstring> out;
  for (int r = 0; r < grid.row_count(); ++r) out.push_back(grid.cell_text(r, c));
  return out;
}

TEST(DataViewModel, ConstructionTexts) {
  DataViewModel titled(L"Name\tAge|City", L"a\r\n\nb\n", true);
  EXPECT_EQ(titled.columns, (std::vector<std::wstring>{L"Name", L"Age", L"City"}));
  EXPECT_EQ(titled.row_count(), 2);
  EXPECT_EQ(titled.row_ids, (std::vector<int64_t>{1, 2}));
  DataViewModel untitled(L"", L"x\ty", true);
  EXPECT_EQ(untitled.columns, (std::vector<std::wstring>{L"", L""}));
  // set_rows keeps the inner empty line as a row of empty cells.
  ASSERT_TRUE(titled.set_rows(L"a\r\n\nb\n"));
  EXPECT_EQ(column(titled, 0), (std::vector<std::wstring>{L"a", L"", L"b"}));
  EXPECT_EQ(titled.row_ids, (std::vector<int64_t>{3, 4, 5}));
}

TEST(DataViewModel, IdsNeverReusedAndStateFollowsRows) {
  RecordingWindow host;
  Grid grid(L"A|B", L"1\tx\n2\ty\n3\tz");
  grid.window = host.window();
  ASSERT_TRUE(grid.delete_row(2));
  EXPECT_EQ(grid.append_row(L"4\tw"), 2);
  EXPECT_EQ(grid.row_ids, (std::vector<int64_t>{1, 2, 4}));
  // Style, check and selection stay with row id 2 through an insert before it.
  grid.multi_select = true;
  ASSERT_TRUE(grid.set_cell_style(1, 0, 0xFF0000FF, 0));
  grid.set_checked(1, true);
  grid.select_single(1);
  ASSERT_TRUE(grid.insert_row(0, L"0"));
  EXPECT_TRUE(grid.is_checked(2));
  EXPECT_TRUE(grid.is_selected(2));
  EXPECT_EQ(grid.cell_styles.count({2, 0}), 1u);
  // Deleting the row takes its style along.
  ASSERT_TRUE(grid.delete_row(2));
  EXPECT_TRUE(grid.cell_styles.empty());
  // Refusals change nothing: too wide, bad index, append_rows over the limit.
  EXPECT_EQ(grid.append_row(L"a\tb\tc"), -1);
  EXPECT_FALSE(grid.insert_row(99, L"a"));
  EXPECT_EQ(grid.row_count(), 3);
}

TEST(DataViewModel, DeleteMovesCurrentRow) {
  struct Case {
    bool multi;
    int rows, current, deleted, expected;
  };
  const Case cases[] = {{false, 10, 4, 4, 4}, {false, 10, 9, 9, 8}, {false, 1, 0, 0, -1}, {false, 10, 6, 2, 5}};
  for (const Case& c : cases) {
    DataViewModel grid(L"A", nullptr, true);
    for (int i = 0; i < c.rows; ++i) grid.append_row(std::to_wstring(i).c_str());
    grid.current = c.current;
    ASSERT_TRUE(grid.delete_row(c.deleted));
    EXPECT_EQ(grid.current, c.expected) << c.rows << " " << c.current << " " << c.deleted;
  }
  DataViewModel multi(L"A", L"0\n1\n2\n3", true);
  multi.multi_select = true;
  multi.select_range(1, 3);
  multi.current = 2;
  ASSERT_TRUE(multi.delete_row(2));
  EXPECT_EQ(multi.current, 1);  // the first row still selected
}

TEST(DataViewModel, SortNumericTextAndRestore) {
  DataViewModel grid(L"N|T", L"10\tb\n9\ta\n\tc", true);
  grid.sort_column = 0;
  grid.sort_direction = 1;
  grid.apply_sort();
  EXPECT_EQ(column(grid, 0), (std::vector<std::wstring>{L"", L"9", L"10"}));  // the empty cell counts as 0
  grid.sort_direction = 0;
  grid.apply_sort();
  EXPECT_EQ(column(grid, 0), (std::vector<std::wstring>{L"10", L"9", L""}));
  ASSERT_TRUE(grid.set_cell_text(2, 0, L"x"));  // a letter makes the column text
  grid.sort_column = 0;
  grid.sort_direction = 2;
  grid.apply_sort();
  EXPECT_EQ(column(grid, 0), (std::vector<std::wstring>{L"x", L"9", L"10"}));
  // Selection, checks and the current row follow their rows.
  DataViewModel tracked(L"K", L"c\na\nb", true);
  tracked.multi_select = true;
  tracked.select_single(0);
  tracked.current = 0;
  tracked.set_checked(2, true);
  tracked.sort_column = 0;
  tracked.sort_direction = 1;
  tracked.apply_sort();
  EXPECT_EQ(tracked.current, 2);
  EXPECT_TRUE(tracked.is_selected(2));
  EXPECT_TRUE(tracked.is_checked(1));
}

TEST(DataViewModel, HeaderClicksCycleAndNestedSortIsRefused) {
  RecordingWindow host;
  DataViewModel grid(L"A|B", L"2\tx\n1\ty\n3\tz", true);
  grid.window = host.window();
  grid.bounds = {0, 0, 400, 300};
  grid.sort_enabled = true;
  const std::vector<std::wstring> original = column(grid, 0);
  grid.press(50, 10, MouseButton::Left, false, false);
  EXPECT_EQ(column(grid, 0), (std::vector<std::wstring>{L"1", L"2", L"3"}));
  grid.press(50, 10, MouseButton::Left, false, false);
  EXPECT_EQ(column(grid, 0), (std::vector<std::wstring>{L"3", L"2", L"1"}));
  grid.press(50, 10, MouseButton::Left, false, false);
  EXPECT_EQ(column(grid, 0), original);
  EXPECT_EQ(grid.sort_direction, 0);
  // A sort callback that asks for a sort again gets a refusal, not recursion.
  int calls = 0;
  bool nested = true;
  grid.on_sort = [&](int, int column, int) {
    ++calls;
    nested = grid.request_sort(column, 1);
  };
  EXPECT_TRUE(grid.request_sort(1, 2));
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(nested);
  EXPECT_EQ(column(grid, 0), original);  // the callback owns the sort
}

TEST(DataViewModel, FindModesAndWrap) {
  DataViewModel grid(L"A|B", L"alpha\tOne\nbeta\ttwo\nGamma\tthree\nalp\tx\nz\tz\nz\tz", true);
  struct Case {
    const wchar_t* text;
    int start, column, flags, row, found_column;
  };
  const Case cases[] = {
      {L"AMM", 0, -1, 0x000, 2, 0},   // contains, case ignored
      {L"AMM", 0, -1, 0x100, -1, -1},  // case matched
      {L"one", 0, 1, 0x001, 0, 1},     // equals in one column
      {L"alp", 5, 0, 0x202, 0, 0},     // starts with, wrapped from row 5
      {L"alp", 5, 0, 0x002, -1, -1},   // no wrap
      {L"x", 6, -1, 0x000, -1, -1},    // start at the row count
      {L"x", 0, -1, 0x003, -1, -1},    // mode 3 refused
      {L"x", 0, 2, 0x000, -1, -1},     // column out of range
  };
  for (const Case& c : cases) {
    int found = 99;
    EXPECT_EQ(grid.find_text(c.text, c.start, c.column, c.flags, &found), c.row) << c.flags;
    EXPECT_EQ(found, c.found_column);
  }
}

TEST(DataViewModel, SelectionModes) {
  DataViewModel grid(L"A", nullptr, true);
  grid.set_virtual(300000, 1);
  grid.multi_select = true;
  grid.select_all();
  grid.toggle_selected(3);
  EXPECT_EQ(grid.selected_count(), 299999);
  EXPECT_FALSE(grid.is_selected(3));
  EXPECT_EQ(grid.selected_at(3), 4);
  grid.select_range(0, 250000);
  EXPECT_TRUE(grid.range_mode);
  grid.toggle_selected(10);
  EXPECT_EQ(grid.selected_at(10), 11);
  EXPECT_EQ(grid.selected_count(), 250000);
  grid.toggle_selected(260000);
  EXPECT_EQ(grid.selected_at(250000), 260000);
}

TEST(DataViewModel, ChecksAndAppendWhileAllChecked) {
  DataViewModel grid(L"A", L"a\nb\nc", true);
  grid.set_all_checked(true);
  EXPECT_EQ(grid.append_row(L"d"), 3);
  EXPECT_EQ(grid.checked_count(), 3);
  EXPECT_FALSE(grid.is_checked(3));
  EXPECT_EQ(grid.checked_at(2), 2);
  EXPECT_EQ(grid.checked_at(3), -1);
}

TEST(DataViewModel, ColumnLayout) {
  RecordingWindow host;
  DataViewModel grid(L"A|B|C", nullptr, true);
  grid.window = host.window();
  grid.bounds = {0, 0, 500, 300};
  grid.column_weights = {1, 2, -100};
  std::vector<int> offsets, widths;
  grid.compute_columns(500, offsets, widths);
  EXPECT_EQ(widths, (std::vector<int>{133, 267, 100}));
  grid.checkable = true;
  grid.compute_columns(500, offsets, widths);
  EXPECT_EQ(offsets[0], 36);
  host.scale = 1.5f;
  EXPECT_EQ(grid.header_height(1.5f), 54);
  EXPECT_EQ(grid.row_height(), 48);
  EXPECT_EQ(mui::scaled_metric(32, 1.25f), 40);
  // 1,000 rows in a 320-pixel view without header: the thumb takes its minimum.
  host.scale = 1.0f;
  grid.header_visible = false;
  grid.set_virtual(1000, 3);
  grid.bounds = {0, 0, 500, 320};
  EXPECT_EQ(grid.scroll_geometry().thumb_height, 30);
}

TEST(DataViewModel, VirtualPages) {
  RecordingWindow host;
  Grid grid(L"A", nullptr);
  grid.window = host.window();
  grid.header_visible = false;
  grid.bounds = {0, 0, 300, 640};
  grid.set_virtual(1000, 2);
  std::vector<std::tuple<uint64_t, int, int>> asked;
  grid.on_range_request = [&](uint64_t token, int first, int count, uint64_t) { asked.emplace_back(token, first, count); };
  grid.request_range(0, 20);
  grid.request_range(990, 1000);  // replaces the first request; one message only
  EXPECT_EQ(grid.posts, 1);
  grid.on_posted_request();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(std::get<1>(asked[0]), 982);
  EXPECT_EQ(std::get<2>(asked[0]), 18);
  EXPECT_NE(std::get<0>(asked[0]), 0u);
  // Not committed inside the callback: the page is gone.
  EXPECT_EQ(grid.commit_range(std::get<0>(asked[0])), RangeStatus::NoPage);

  grid.on_range_request = [&](uint64_t token, int first, int count, uint64_t) {
    for (int r = first; r < first + count; ++r) {
      EXPECT_EQ(grid.supply_row(token, r, 1000 + r, 0), RangeStatus::Done);
      EXPECT_EQ(grid.supply_cell(token, r, 0, L"0123456789", 0, 0), RangeStatus::Done);
    }
    const int64_t bytes = grid.pending_page->text_bytes;
    EXPECT_EQ(grid.supply_cell(token, first, 0, L"01234567890123456789", 0, 0), RangeStatus::Done);
    EXPECT_EQ(grid.pending_page->text_bytes, bytes + 20);
    EXPECT_EQ(grid.supply_cell(token, first, 2, L"x", 0, 0), RangeStatus::OutsidePage);
    EXPECT_EQ(grid.supply_row(token, first, 0, 0), RangeStatus::BadArgument);
    EXPECT_EQ(grid.supply_row(token + 1, first, 5, 0), RangeStatus::NoPage);
    grid.supply_row(token, first + 1, 1000 + first, 0);  // duplicate id
    EXPECT_EQ(grid.commit_range(token), RangeStatus::BadArgument);
    grid.supply_row(token, first + 1, 1001 + first, 0);
    EXPECT_EQ(grid.commit_range(token), RangeStatus::Done);
  };
  grid.fetch_visible_now();  // rows 0..20 visible: asks 0..28 and delivers at once
  EXPECT_EQ(grid.row_id(5), 1005);
  EXPECT_EQ(grid.cell_text(5, 0), L"0123456789");
  EXPECT_EQ(grid.find_row_by_id(1005), 5);
  grid.on_row_id = [](int row) -> int64_t { return row == 500 ? 77 : -3; };
  EXPECT_EQ(grid.row_id(500), 77);
  EXPECT_EQ(grid.row_id(501), 0);
  // A new revision clears selection and pages; the same one keeps them.
  grid.current = 3;
  grid.set_revision(1);
  EXPECT_EQ(grid.current, 3);
  grid.set_revision(2);
  EXPECT_EQ(grid.current, -1);
  EXPECT_EQ(grid.cell_text(5, 0), L"");
  // 256 declared columns: more than 1,024 rows per page is refused.
  grid.set_virtual(100000, 256);
  grid.request_range(0, 1100);
  EXPECT_EQ(grid.pending_page, nullptr);
}

TEST(DataViewModel, KeysAndEditing) {
  RecordingWindow host;
  Grid grid(L"A|B", nullptr);
  grid.window = host.window();
  grid.header_visible = false;
  grid.bounds = {0, 0, 300, 320};  // 10 rows visible
  for (int i = 0; i < 100; ++i) grid.append_row(L"x");
  grid.current = 95;
  grid.key_down(mui::kGridKeyPageDown, false, false);
  EXPECT_EQ(grid.current, 99);
  grid.events.clear();
  grid.key_down(mui::kGridKeyDown, false, false);
  EXPECT_TRUE(grid.events.empty());  // already on the last row
  // Editing a sorted grid stores the text and forgets the sort.
  grid.editable = true;
  grid.on_cell_edited = [](int, int, int, const wchar_t*) {};
  grid.sort_column = 1;
  grid.sort_direction = 1;
  ASSERT_TRUE(grid.begin_edit(2, 1));
  grid.editor_text = L"new";
  ASSERT_TRUE(grid.commit_edit());
  EXPECT_EQ(grid.cell_text(2, 1), L"new");
  EXPECT_EQ(grid.sort_direction, 0);
  EXPECT_EQ(grid.events.back(), "edited 2,1 new");
  // A text over the cell limit is refused and not reported as an edit.
  grid.events.clear();
  ASSERT_TRUE(grid.begin_edit(2, 1));
  grid.editor_text.assign(mui::kDataViewCellLimit + 1, L'x');
  EXPECT_FALSE(grid.commit_edit());
  EXPECT_EQ(mui::last_error(), mui::LastErrorCode::OutOfMemory);
  EXPECT_EQ(grid.edit_row, -1);
  EXPECT_EQ(grid.cell_text(2, 1), L"new");
  EXPECT_TRUE(grid.events.empty());
}

}  // namespace

namespace {

TEST(DataViewModel, RowDragAndDeleteKey) {
  RecordingWindow host;
  Grid grid(L"A", L"a\nb\nc\nd");
  grid.window = host.window();
  grid.bounds = {0, 0, 300, 300};  // header 36, rows 32
  grid.reorderable = true;
  std::vector<std::pair<int, int>> moves;
  grid.on_reorder = [&](int from, int to) { moves.emplace_back(from, to); };
  grid.set_checked(0, true);
  grid.press(50, 52, MouseButton::Left, false, false);  // row 0
  grid.on_mouse_move(50, 54);                           // under the threshold
  EXPECT_FALSE(grid.row_dragging);
  grid.on_mouse_move(50, 120);  // drop before row 3
  EXPECT_EQ(grid.drop_index, 3);
  grid.release(50, 120, MouseButton::Left);
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{0, 2}}));
  EXPECT_EQ(column(grid, 0), (std::vector<std::wstring>{L"b", L"c", L"a", L"d"}));
  EXPECT_TRUE(grid.is_checked(2));
  EXPECT_EQ(grid.current, 2);
  EXPECT_EQ(grid.row_ids, (std::vector<int64_t>{2, 3, 1, 4}));
  // A sorted grid does not start a drag.
  grid.sort_direction = 1;
  grid.press(50, 52, MouseButton::Left, false, false);
  EXPECT_EQ(grid.drag_row, -1);
  grid.sort_direction = 0;

  grid.multi_select = true;
  grid.delete_key_enabled = true;
  grid.select_range(1, 2);
  grid.key_down(mui::kGridKeyDelete, false, false);
  EXPECT_EQ(column(grid, 0), (std::vector<std::wstring>{L"b", L"d"}));
  EXPECT_EQ(grid.checked_count(), 0);
  EXPECT_EQ(grid.current, -1);
}

}  // namespace
