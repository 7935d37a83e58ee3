#pragma once
// The data grid's state and every rule of it that needs nothing of the
// platform: stored rows with 64-bit ids that are never reused, virtual mode
// with its page requests, sorting, finding, row moves, column layout and
// sizing, the selection and check state, hit testing, scrolling, the key and
// mouse rules (the caller passes in Ctrl and Shift) and the edit bracket.
// What needs the platform (locale comparison, posting the page request,
// deferred events, the editors, painting) is reached through the virtual
// hooks below, which mui::DataView overrides. UI thread only.
//
// The rules live in one source per concern: data_view_model.cpp (creation,
// counts, cells, ids, styles), data_view_rows_model.cpp (content operations),
// data_view_selection_model.cpp (selection and checks),
// data_view_sort_model.cpp (sorting, finding, moving rows),
// data_view_virtual_model.cpp (pages of virtual rows),
// data_view_layout_model.cpp (columns, hit tests, scrolling) and
// data_view_input_model.cpp (keys, mouse, editing).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "src/core/element/element.h"
#include "src/widgets/model/data_view_sort_keys.h"
#include "src/widgets/model/data_view_types.h"

namespace mui {

// The selection of rows, reached through the current row and the row count.
class DataViewBase : public Element {
 public:
  virtual int current_row() const = 0;              // 44
  virtual int row_count() const = 0;                // 45
  virtual int header_height(float scale) const = 0;  // 46
  virtual int rows_height(float scale) const = 0;    // 47, all rows in physical pixels

  bool is_selected(int row) const;
  int selected_count() const;
  int selected_at(int n) const;
  void clear_selection();
  void select_single(int row);
  void select_range(int a, int b);
  void toggle_selected(int row);
  void select_all();
  std::vector<bool> snapshot_selection() const;
  void restore_selection(const std::vector<bool>& bits);

  bool multi_select = false;
  std::set<int> selection;  // rows whose state differs from the mode's default
  int anchor_row = -1;
  bool select_all_mode = false;
  bool range_mode = false;
  int range_first = 0;
  int range_last = -1;
  std::function<void(int row)> on_row_double_click;
  bool reorderable = false;
  bool delete_key_enabled = false;
  std::function<void(int from, int to)> on_reorder;
};

class DataViewModel : public DataViewBase {
 public:
  DataViewModel(const wchar_t* column_text, const wchar_t* rows_text, bool header_visible);
  ~DataViewModel() override;
  // Takes the creation texts already cut (parse_creation_texts) on a grid
  // made with no texts: pads every row and the titles to the column count
  // and gives the rows their ids.
  void adopt_creation_table(DataViewTable&& table);

  // ---- counts and metrics ------------------------------------------------------------
  int current_row() const override { return current; }
  int row_count() const override;
  int header_height(float scale) const override;
  int rows_height(float scale) const override;
  int column_count() const;
  int row_height() const;  // physical, at the window's scale
  float scale() const;

  // ---- cells, ids, styles ------------------------------------------------------------
  std::wstring cell_text(int row, int column) const;
  std::wstring row_text(int row) const;
  int64_t stored_row_id(int row) const;
  int64_t row_id(int row);
  int find_row_by_id(int64_t id) const;
  bool set_cell_style(int row, int column, uint32_t text_colour, uint32_t background);
  bool has_combo(int column) const;
  bool is_column_hidden(int column) const;
  void sync_column_arrays();
  bool reserve_row_ids(int64_t n, int64_t* first);

  // ---- content operations (stored mode) ----------------------------------------------
  bool set_rows(const wchar_t* text);
  int append_row(const wchar_t* text);
  int append_rows(const wchar_t* text);
  bool insert_row(int index, const wchar_t* text);
  bool set_row(int index, const wchar_t* text);
  bool set_cell_text(int row, int column, std::wstring_view text);
  bool delete_row(int index);
  int delete_selected_rows();
  bool clear_rows();
  bool insert_column(int index, std::wstring_view title);
  bool delete_column(int index);

  // ---- checks ------------------------------------------------------------------------
  bool is_checked(int row) const;
  bool set_checked(int row, bool checked);
  int checked_count() const;
  int checked_at(int n) const;
  void set_all_checked(bool checked);
  std::vector<bool> snapshot_checks() const;
  void restore_checks(const std::vector<bool>& bits);

  // ---- sorting, finding, moving ------------------------------------------------------
  void reset_sort();
  void apply_sort();
  int find_text(std::wstring_view text, int start_row, int column, int flags, int* found_column) const;
  int move_row(int from, int to);
  // Records the new sort state and sorts, or hands the sort to on_sort. False
  // when a sort callback of this grid is already running (a nested request).
  bool request_sort(int column, int direction);

  // ---- virtual mode ------------------------------------------------------------------
  void set_virtual(int rows, int columns);
  void set_revision(uint64_t value);
  void drop_pages();
  bool page_covers(const RangePage* page, int lo, int hi) const;
  void request_range(int first, int end);
  // The rows [first, end) that the grid's viewport shows at its scroll offset.
  void shown_rows(int& first, int& end) const;
  void on_posted_request() override;
  void fetch_visible_now();
  RangeStatus supply_row(uint64_t token, int row, int64_t id, uint32_t colour);
  RangeStatus supply_cell(uint64_t token, int row, int column, std::wstring_view text, uint32_t text_colour,
                          uint32_t background);
  RangeStatus commit_range(uint64_t token);

  // ---- layout, hit tests, scrolling --------------------------------------------------
  int scrollbar_width() const;  // physical, 0 without a scroll bar
  bool has_scrollbar() const;
  void compute_columns(int available, std::vector<int>& offsets, std::vector<int>& widths) const;
  void layout_columns(std::vector<int>& offsets, std::vector<int>& widths) const;  // for the present width
  Rect cell_rect(int row, int column) const;
  CellHit hit_test_cell(int x, int y, int* row, int* column) const;
  int column_at(int px) const;
  int divider_at(int px) const;
  void resize_column_to(int column, int px);
  int viewport() const;
  int max_scroll() const;
  void scroll_to_row(int row);
  int top_row() const;
  int visible_row_count() const;
  struct ScrollGeometry {
    int bar_x = 0, bar_width = 0, track_y = 0, track_height = 0, thumb_y = 0, thumb_height = 0, max_scroll = 0;
    bool shown = false;
  };
  ScrollGeometry scroll_geometry() const;

  // ---- input (Ctrl and Shift given by the caller) ------------------------------------
  void key_down(int key, bool ctrl, bool shift);
  void press(int x, int y, MouseButton button, bool ctrl, bool shift);
  void release(int x, int y, MouseButton button);
  void double_click(int x, int y, MouseButton button);
  void on_mouse_move(int x, int y) override;
  void on_mouse_leave() override;
  void on_mouse_wheel(int delta) override;
  Element* hit_test(int x, int y) override;
  CursorKind cursor_at(int x, int y) override;
  bool can_focus() const override { return enabled; }
  bool focus_on_press(int, int) override { return true; }

  // Lays the window out again and repaints it (after rows or columns changed).
  void relayout_window_now() {
    relayout_window();
    invalidate();
  }

  // ---- editing -----------------------------------------------------------------------
  bool begin_edit(int row, int column);
  bool commit_edit();
  bool cancel_edit();

  // ---- fields ------------------------------------------------------------------------
  // Stored rows (data_view_rows_model.cpp): titles, cells and ids.
  std::vector<std::wstring> columns;
  std::vector<std::vector<std::wstring>> rows;
  std::vector<int64_t> row_ids;
  int64_t next_row_id = 1;
  std::map<int64_t, uint32_t> row_styles;
  std::map<std::pair<int64_t, int>, CellStyle> cell_styles;

  // Per-column settings and sizing (data_view_layout_model.cpp).
  bool header_visible = true;
  int header_logical_height = 36;
  int row_logical_height = 32;
  std::vector<int> column_weights;
  std::vector<int> column_align;
  std::vector<bool> column_hidden;
  bool column_resize_enabled = false;
  bool zebra = false;
  int autofit_column = -1;
  int resizing_column = -1;

  // Current row, hover and checks (data_view_selection_model.cpp).
  int current = -1;  // the current row
  int hover_row = -1;
  bool checkable = false;
  bool all_checked = false;
  std::set<int> check_exceptions;  // rows whose check differs from all_checked
  std::function<void(int row, int checked)> on_check;

  // Sorting (data_view_sort_model.cpp).
  int sort_column = -1;
  int sort_direction = 0;
  bool sort_enabled = false;
  bool unsorted_order_saved = false;
  std::vector<int64_t> unsorted_order;
  std::function<void(int id, int column, int direction)> on_sort;
  bool sort_callback_running = false;  // refuses a sort asked for from inside on_sort

  // Virtual mode (data_view_virtual_model.cpp).
  int virtual_row_count = 0;
  int virtual_column_count = 0;
  bool virtual_mode = false;
  std::function<int64_t(int row)> on_row_id;
  std::function<void(uint64_t token, int first, int count, uint64_t revision)> on_range_request;
  uint64_t revision = 1;
  uint64_t next_request_token = 1;
  bool request_posted = false;
  std::unique_ptr<RangePage> pending_page;
  std::unique_ptr<RangePage> shown_page;

  // Gestures of the mouse (data_view_input_model.cpp): row drag, thumb drag.
  int drag_row = -1;
  int drop_index = -1;
  bool row_dragging = false;
  int drag_start_y = 0;
  bool thumb_dragging = false;
  int thumb_drag_y = 0;
  int thumb_drag_scroll = 0;
  bool press_started_gesture = false;  // the press began a resize, thumb or row drag
  std::function<void(int row, int column)> on_cell_click;

  // Editing (data_view_input_model.cpp).
  bool editable = false;
  std::function<void(int id, int row, int column, const wchar_t* text)> on_cell_edited;
  std::map<int, std::vector<std::wstring>> combo_items;
  int edit_row = -1;
  int edit_column = -1;
  bool edit_is_combo = false;

 protected:
  // ---- platform hooks (native defaults) ----------------------------------------------
  // Locale-aware comparison: -1, 0, 1; the default compares UTF-16 units.
  virtual int compare_text(std::wstring_view a, std::wstring_view b) const;
  // Called once before a sort; names the order of compare_text and
  // text_sort_key, so that keys made under another name are made again.
  virtual std::wstring prepare_text_compare() { return std::wstring(); }
  // Appends the collation key of a text: bytes whose unsigned order (a key
  // that is a prefix of another first) is the order of compare_text. False
  // when none can be made; the sort then compares the texts themselves. The
  // default gives the UTF-16 units big-endian, the order of the default
  // compare_text.
  virtual bool text_sort_key(std::wstring_view text, std::vector<unsigned char>& key) const;
  virtual bool text_contains(std::wstring_view cell, std::wstring_view text, bool match_case) const;
  virtual bool text_equals(std::wstring_view a, std::wstring_view b, bool match_case) const;
  // Posts the page-request message to the window; false when it was not sent.
  virtual bool post_range_request() { return false; }
  virtual void defer_select(int, int) {}
  virtual void defer_row_double_click(int) {}
  virtual void defer_cell_edited(int, int, const std::wstring&) {}
  // Opens the editor of the cell over it; false when the window refused.
  virtual bool open_editor(int, int, const std::wstring&, bool) { return false; }
  // Closes the open editor and gives back its text (commit) or nothing.
  virtual std::wstring close_editor(bool) { return std::wstring(); }
  virtual void relayout_window() {}
  virtual void repaint_now() {}

  void notify_check(int row, bool checked);  // false-free: the caller re-checks liveness
  bool page_valid(const RangePage* page) const;
  const RangePageRow* shown_row(int row) const;

 private:
  bool parse_rows(const wchar_t* text, bool skip_empty, int limit, std::vector<std::vector<std::wstring>>& out) const;
  bool parse_row(std::wstring_view text, std::vector<std::wstring>& out) const;
  void reorder_rows(const std::vector<std::size_t>& order);  // row i becomes old row order[i]
  std::vector<std::size_t> unsorted_permutation() const;
  // The keys of `column`, made now when there are none under `order_name`;
  // nullptr when some text has no key.
  const DataViewSortKeys* sort_keys_for(int column, const std::wstring& order_name);
  void sort_by_comparing_texts(std::vector<std::size_t>& order);
  void apply_permutation(const std::vector<std::size_t>& order);
  void clear_row_state();
  // Puts `replacement` in place of every stored row (ids from `first_id` on)
  // and drops what belonged to the old rows: the edit, styles, row state, sort.
  void replace_rows(std::vector<std::vector<std::wstring>> replacement, int64_t first_id);
  void header_press(int px, int py);
  void sort_click(int column);
  bool thumb_press(int py);
  void drag_move(int py);

  // While sorted: the position each row had in the unsorted order, moved with
  // its row, and the sort keys of each column by that position. Both are
  // dropped with the sort order, so that any edit makes the keys again.
  std::vector<uint32_t> unsorted_slots_;
  std::vector<DataViewSortKeys> column_keys_;
  // Work arrays of the sort, kept with the keys for the next sort.
  struct SortWork {
    std::vector<uint32_t> slots;
    std::vector<std::size_t> row_of_slot;
    std::vector<std::size_t> order;
    std::vector<int> place;
  };
  SortWork sort_work_;
};

}  // namespace mui
