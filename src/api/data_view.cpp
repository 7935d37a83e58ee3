// Data grid exports: creation, rows, cells, columns, styles, scrolling and
// geometry, selection, check boxes, search and sorting, cell editing, virtual
// mode with its page supply, and the eight script callbacks. Row ids, request
// tokens and revisions cross as 64-bit integers; a row-id result of 0 is a
// failure, told apart from nothing by the last error.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cwchar>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "src/api/export.h"
#include "src/api/frame.h"
#include "src/core/layout/units.h"
#include "src/widgets/data_view.h"

namespace {

using mui::DataView;
using mui::LastErrorCode;
using mui::bounded_length;

constexpr int kMaxColumnWidth = 32768;  // logical pixels of a fixed column

// Returns null when the id does not lead to a data grid. The exports then return their failure
// value at once and leave the last error as the lookup left it, so no code is set on that path.
DataView* find_grid(HWND window, int id) { return mui::find_element_as<DataView>(window, id); }

// The result is free to be 0 or -1, so the return value alone does not prove a failure. A row
// count of 0 from an empty grid arrives with Success, a row count of 0 from a failed lookup does
// not.
int succeed(int result = 1) {
  mui::set_last_error(LastErrorCode::Success);
  return result;
}

// Templated on the result so that the 64-bit row-id exports share it with the int ones. Exports
// where 0 is a valid answer, such as a row index, pass -1 as the failure result.
template <class T = int>
T fail(LastErrorCode code, T result = 0) {
  mui::set_last_error(code);
  return result;
}

// A text argument where NULL is the empty text; no copy.
std::wstring_view view_of(const wchar_t* text) { return text != nullptr ? std::wstring_view(text) : std::wstring_view(); }

// A getter's failure: an empty text in a buffer that can take one.
int fail_text(LastErrorCode code, wchar_t* buffer, int capacity) {
  // A null buffer or a capacity of 0 has no room even for the terminator, so it is left untouched.
  if (buffer != nullptr && capacity > 0) buffer[0] = L'\0';
  return fail(code);
}

// Success is recorded before the copy and not after it, so a code that the copy itself might set
// is not overwritten here.
int text_out(std::wstring_view text, wchar_t* buffer, int capacity) {
  mui::set_last_error(LastErrorCode::Success);
  return mui::copy_out_string(text, buffer, capacity);
}

// The upper bound is exclusive, so an empty grid refuses any row index, 0 included. The model's
// row and column methods called after this test can rely on a valid index.
bool row_in_range(const DataView& grid, int row) { return row >= 0 && row < grid.row_count(); }
bool column_in_range(const DataView& grid, int column) { return column >= 0 && column < grid.column_count(); }

// Row ids handed to scripts are positive. An id of 0 or below becomes 0 with InvalidState, which
// keeps a row without an id apart from a bad index, reported by the callers as OutOfRange.
int64_t id_result(int64_t id) {
  if (id <= 0) return fail<int64_t>(LastErrorCode::InvalidState, 0);
  mui::set_last_error(LastErrorCode::Success);
  return id;
}

// The creation texts cut into the grid's table; the first fault met decides
// the code. The lengths are read at most one unit past the limit.
LastErrorCode parse_creation_texts(const wchar_t* columns, const wchar_t* rows, mui::DataViewTable& table) {
  if (columns == nullptr || rows == nullptr) return LastErrorCode::InvalidArgument;
  const std::size_t column_length = bounded_length(columns, mui::kDataViewTextLimit);
  const std::size_t rows_length = bounded_length(rows, mui::kDataViewTextLimit);
  // Only a length above the limit is refused, so a text of exactly the limit still passes. The
  // measure stops one unit past the limit, which is just enough to tell the two cases apart.
  if (column_length > mui::kDataViewTextLimit || rows_length > mui::kDataViewTextLimit) return LastErrorCode::OutOfMemory;
  // The views carry the measured lengths, so the texts are not scanned again for their terminator.
  return mui::parse_creation_texts(std::wstring_view(columns, column_length), std::wstring_view(rows, rows_length),
                                   table);
}

// A decimal integer: optional white space, a sign, digits up to the first
// other character; no digits give 0.
int64_t leading_integer(std::wstring_view piece) {
  std::size_t i = 0;
  while (i < piece.size() && (piece[i] == L' ' || piece[i] == L'\t')) ++i;
  bool negative = false;
  // The index moves past either sign, but only a minus sets the flag: "+5" gives 5 and "-5" gives
  // -5.
  if (i < piece.size() && (piece[i] == L'+' || piece[i] == L'-')) negative = piece[i++] == L'-';
  int64_t value = 0;
  while (i < piece.size() && piece[i] >= L'0' && piece[i] <= L'9') {
    // Clamping after each digit keeps the value at INT_MAX or below, so the next multiplication by
    // ten stays far inside 64 bits. "99999999999" ends as 2147483647, and both that value and its
    // negation fit an int when the callers narrow it.
    value = std::min<int64_t>(value * 10 + (piece[i] - L'0'), INT_MAX);
    ++i;
  }
  return negative ? -value : value;
}

// Cuts a list at any of `separators`, trims spaces and TABs, skips empty pieces.
template <class Visit>
void for_each_piece(std::wstring_view list, std::wstring_view separators, Visit visit) {
  // Skipped pieces take no position in the result. With a comma as separator, "2, ,3" visits "2"
  // and "3", so the 3 becomes the second entry and not the third. A caller's list therefore needs
  // an explicit value for each column it wants to step over.
  std::size_t start = 0;
  // The index runs one step past the last character, so the end of the list closes the final piece
  // just as a separator would.
  for (std::size_t i = 0; i <= list.size(); ++i) {
    if (i < list.size() && separators.find(list[i]) == std::wstring_view::npos) continue;
    std::wstring_view piece = list.substr(start, i - start);
    while (!piece.empty() && (piece.front() == L' ' || piece.front() == L'\t')) piece.remove_prefix(1);
    while (!piece.empty() && (piece.back() == L' ' || piece.back() == L'\t')) piece.remove_suffix(1);
    if (!piece.empty()) visit(piece);
    start = i + 1;
  }
}

// Turns the outcome of a page supply call into the script's last error. Each refusal has its own
// code, so a script can tell a row outside the requested page from a request that no longer has a
// page.
int range_status_result(mui::RangeStatus status) {
  switch (status) {
    case mui::RangeStatus::Done: return succeed();
    case mui::RangeStatus::BadArgument: return fail(LastErrorCode::InvalidArgument);
    case mui::RangeStatus::OutsidePage: return fail(LastErrorCode::OutOfRange);
    case mui::RangeStatus::NoPage: return fail(LastErrorCode::InvalidState);
    case mui::RangeStatus::TooLong: return fail(LastErrorCode::OutOfMemory);
  }
  // Reached only by a value that matches none of the cases above; it also gives the function a
  // return on that path.
  return fail(LastErrorCode::Failed);
}

// A flag setter: stores the value and repaints when asked.
int set_flag(HWND window, int id, bool mui::DataViewModel::*flag, int on, bool repaint) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  grid->*flag = on != 0;
  if (repaint) grid->invalidate();
  return succeed();
}

// Stores a script callback on the grid: a closure of the pointer, the window
// and the element id of this call.
template <class Slot, class Pointer, class Make>
int bind_callback(HWND window, int id, Pointer pointer, Slot slot, Make make, bool repaint) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  // The closure is built only for a non-null pointer. A null pointer stores a default-constructed
  // slot instead, which is how a script removes its callback. The reference is stripped because
  // the type of a member reached through a pointer is an lvalue reference, which cannot be
  // default-constructed.
  grid->*slot = pointer != nullptr ? make() : std::remove_reference_t<decltype(grid->*slot)>();
  if (repaint) grid->invalidate();
  return succeed();
}

// Text list of the grid's window scale, physical to logical.
int to_logical_width(const DataView& grid, int physical) { return mui::to_logical(physical, grid.scale()); }

}  // namespace

// ---- creation and counts ---------------------------------------------------------------------

KIV_EXPORT(int, 0, _UI_DataView,
           (HWND window, int parent_id, const wchar_t* columns, const wchar_t* rows, int header_visible, int x, int y,
            int w, int h),
           (window, parent_id, columns, rows, header_visible, x, y, w, h)) {
  // Window, texts, parent and bounds are all checked before the child is added, so a refused call
  // leaves the element tree as it was. The parent and bounds checks return 0 without setting a
  // code here.
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  mui::DataViewTable table;
  const LastErrorCode check = parse_creation_texts(columns, rows, table);
  if (check != LastErrorCode::Success) return fail(check);
  mui::Element* parent = mui::resolve_parent(*target, parent_id);
  if (parent == nullptr) return 0;
  if (!mui::validate_bounds(x, y, w, h)) return 0;
  DataView* grid = parent->add_child<DataView>(nullptr, nullptr, header_visible != 0);
  // The parsed table is moved into the grid before the grid is registered with the window, so its
  // columns and rows are already in place at that point. The local table must not be read after
  // this.
  grid->adopt_creation_table(std::move(table));
  return mui::add_element(target, grid, x, y, w, h);
}

KIV_EXPORT(int, 0, _UI_DataViewGetRowCount, (HWND window, int id), (window, id)) {
  DataView* grid = find_grid(window, id);
  return grid != nullptr ? succeed(grid->row_count()) : 0;
}

KIV_EXPORT(int, 0, _UI_DataViewGetColumnCount, (HWND window, int id), (window, id)) {
  DataView* grid = find_grid(window, id);
  return grid != nullptr ? succeed(grid->column_count()) : 0;
}

// ---- rows and cells ----------------------------------------------------------------------------

KIV_EXPORT(int, 0, _UI_DataViewSetCell, (HWND window, int id, int row, int column, const wchar_t* text),
           (window, id, row, column, text)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  // The measure stops just past the limit, so an overlong text is refused without being read to
  // its end. A null text skips the test and is stored as an empty cell.
  if (text != nullptr && bounded_length(text, mui::kDataViewCellLimit) > mui::kDataViewCellLimit)
    return fail(LastErrorCode::OutOfRange);
  // The model checks row and column itself, and its refusal is reported as a range error.
  if (!grid->set_cell_text(row, column, view_of(text))) return fail(LastErrorCode::OutOfRange);
  grid->invalidate();
  return succeed();
}

KIV_EXPORT(int, 0, _UI_DataViewGetCell, (HWND window, int id, int row, int column, wchar_t* buffer, int capacity),
           (window, id, row, column, buffer, capacity)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  if (!row_in_range(*grid, row) || !column_in_range(*grid, column))
    return fail_text(LastErrorCode::OutOfRange, buffer, capacity);
  // In virtual mode a row without a stored id is answered with InvalidState. An empty text with
  // Success would look the same as a cell that really is empty.
  if (grid->virtual_mode && grid->stored_row_id(row) == 0) return fail_text(LastErrorCode::InvalidState, buffer, capacity);
  return text_out(grid->cell_text(row, column), buffer, capacity);
}

KIV_EXPORT(int, -1, _UI_DataViewAppendRow, (HWND window, int id, const wchar_t* text), (window, id, text)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return -1;
  // The code is set before the call, because the test after a refusal reads the last error.
  // Without this, an OutOfMemory left by an earlier export would be taken for exhausted ids.
  mui::set_last_error(LastErrorCode::InvalidArgument);
  const int index = grid->append_row(text);
  if (index < 0) {
    // Exhausted ids keep their code 9; every other refusal is 4.
    if (mui::last_error() != LastErrorCode::OutOfMemory) mui::set_last_error(LastErrorCode::InvalidArgument);
    return -1;
  }
  // The layout is brought up to date before returning, so a script that asks for geometry next
  // sees the grid with its new row.
  grid->relayout_window_now();
  return succeed(index);
}

KIV_EXPORT(int, -1, _UI_DataViewAppendRows, (HWND window, int id, const wchar_t* text), (window, id, text)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return -1;
  // A negative count is a refusal. Zero is a success with nothing added, and the layout is then
  // left alone.
  const int added = grid->append_rows(text);
  if (added < 0) return fail(LastErrorCode::OutOfMemory, -1);
  if (added > 0) grid->relayout_window_now();
  return succeed(added);
}

KIV_EXPORT(int, 0, _UI_DataViewInsertRow, (HWND window, int id, int index, const wchar_t* text),
           (window, id, index, text)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  if (grid->virtual_mode) return fail(LastErrorCode::InvalidArgument);
  // Same preparation as in appending a row: a known code replaces any old one, so OutOfMemory
  // found after a refusal must come from this insertion. Here the other refusals are reported as
  // OutOfRange.
  mui::set_last_error(LastErrorCode::OutOfRange);
  if (!grid->insert_row(index, text)) {
    if (mui::last_error() != LastErrorCode::OutOfMemory) mui::set_last_error(LastErrorCode::OutOfRange);
    return 0;
  }
  grid->relayout_window_now();
  return succeed();
}

KIV_EXPORT(int, 0, _UI_DataViewSetRow, (HWND window, int id, int index, const wchar_t* text),
           (window, id, index, text)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  // Tested ahead of the index, so a virtual grid answers InvalidArgument whatever row was asked
  // for.
  if (grid->virtual_mode) return fail(LastErrorCode::InvalidArgument);
  if (!grid->set_row(index, text)) return fail(LastErrorCode::OutOfRange);
  return succeed();
}

KIV_EXPORT(int, 0, _UI_DataViewGetRow, (HWND window, int id, int index, wchar_t* buffer, int capacity),
           (window, id, index, buffer, capacity)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  if (grid->virtual_mode) return fail_text(LastErrorCode::InvalidArgument, buffer, capacity);
  if (!row_in_range(*grid, index)) return fail_text(LastErrorCode::OutOfRange, buffer, capacity);
  return text_out(grid->row_text(index), buffer, capacity);
}

// Joins the texts of a run of rows with CR LF between them and none after the last. The whole text
// is built first and copied once, so the capacity is applied to the complete result.
KIV_EXPORT(int, 0, _UI_DataViewGetRows, (HWND window, int id, int first, int count, wchar_t* buffer, int capacity),
           (window, id, first, count, buffer, capacity)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  if (grid->virtual_mode) return fail_text(LastErrorCode::InvalidArgument, buffer, capacity);
  const int n = grid->row_count();
  // A count of -1 means all rows from the first one on: with 10 rows and a first row of 7 it
  // becomes 3. If the first row is out of range the count stays -1 and the next test refuses it.
  if (count == -1 && first >= 0 && first <= n) count = n - first;
  // The comparison subtracts instead of adding first and count, so a huge count cannot overflow:
  // with 10 rows and a first row of 3, it is compared with 7. A first row equal to the row count
  // is allowed and gives an empty text.
  if (first < 0 || first > n || count < 0 || count > n - first) return fail_text(LastErrorCode::OutOfRange, buffer, capacity);
  std::wstring text;
  for (int r = first; r < first + count; ++r) {
    if (r > first) text += L"\r\n";
    text += grid->row_text(r);
  }
  return text_out(text, buffer, capacity);
}

KIV_EXPORT(int, 0, _UI_DataViewDeleteRow, (HWND window, int id, int index), (window, id, index)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  if (!grid->delete_row(index)) return fail(LastErrorCode::OutOfRange);
  grid->invalidate();
  return succeed();
}

KIV_EXPORT(int, 0, _UI_DataViewClear, (HWND window, int id), (window, id)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  // A refusal by the model is reported as InvalidArgument, not as a range error, since the call
  // takes no index.
  if (!grid->clear_rows()) return fail(LastErrorCode::InvalidArgument);
  grid->invalidate();
  return succeed();
}

KIV_EXPORT(int, 0, _UI_DataViewSetRows, (HWND window, int id, const wchar_t* text), (window, id, text)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  // Whole-table replacement is for stored rows only; a virtual grid gets its rows through the
  // supply calls and is refused before the text is looked at.
  if (grid->virtual_mode) return fail(LastErrorCode::InvalidArgument);
  if (!grid->set_rows(text)) return fail(LastErrorCode::OutOfMemory);
  grid->relayout_window_now();
  return succeed();
}

// ---- columns and header ------------------------------------------------------------------------

KIV_EXPORT(int, 0, _UI_DataViewInsertColumn, (HWND window, int id, int index, const wchar_t* header),
           (window, id, index, header)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  // Column changes by index are refused in virtual mode, where the column count is given together
  // with the row count.
  if (grid->virtual_mode) return fail(LastErrorCode::InvalidArgument);
  if (header != nullptr && bounded_length(header, mui::kDataViewCellLimit) > mui::kDataViewCellLimit)
    return fail(LastErrorCode::OutOfRange);
  if (!grid->insert_column(index, view_of(header))) return fail(LastErrorCode::OutOfRange);
  grid->relayout_window_now();
  return succeed();
}

KIV_EXPORT(int, 0, _UI_DataViewDeleteColumn, (HWND window, int id, int index), (window, id, index)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  if (grid->virtual_mode) return fail(LastErrorCode::InvalidArgument);
  if (!grid->delete_column(index)) return fail(LastErrorCode::OutOfRange);
  grid->relayout_window_now();
  return succeed();
}

KIV_EXPORT(int, 0, _UI_DataViewSetColumnText, (HWND window, int id, int index, const wchar_t* text),
           (window, id, index, text)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  if (!column_in_range(*grid, index) ||
      (text != nullptr && bounded_length(text, mui::kDataViewCellLimit) > mui::kDataViewCellLimit))
    return fail(LastErrorCode::OutOfRange);
  // The header list can be shorter than the column count. It is grown first, with empty texts for
  // the columns in between, so that the indexed write below stays inside the vector.
  if (grid->columns.size() < static_cast<std::size_t>(grid->column_count()))
    grid->columns.resize(static_cast<std::size_t>(grid->column_count()));
  grid->columns[static_cast<std::size_t>(index)].assign(view_of(text));
  grid->invalidate();
  return succeed();
}

KIV_EXPORT(int, 0, _UI_DataViewGetColumnText, (HWND window, int id, int index, wchar_t* buffer, int capacity),
           (window, id, index, buffer, capacity)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  if (!column_in_range(*grid, index)) return fail_text(LastErrorCode::OutOfRange, buffer, capacity);
  const std::size_t c = static_cast<std::size_t>(index);
  // Reading does not grow the header list: a column past its end simply has an empty header.
  return text_out(c < grid->columns.size() ? std::wstring_view(grid->columns[c]) : std::wstring_view(), buffer, capacity);
}

// A positive width fixes the column at that many logical pixels; a width of 0 gives up the fixed
// width and returns the column to sharing the space with weight 1. The limit itself is accepted.
KIV_EXPORT(int, 0, _UI_DataViewSetColumnWidth, (HWND window, int id, int index, int width), (window, id, index, width)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  if (!column_in_range(*grid, index) || width < 0 || width > kMaxColumnWidth) return fail(LastErrorCode::OutOfRange);
  // Must come before the indexed write below, which needs an entry for this column.
  grid->sync_column_arrays();
  // One array holds both kinds of width, told apart by sign: a negative entry is a fixed width, a
  // positive one a weight. A width of 120 is stored as -120, a width of 0 as the weight 1.
  grid->column_weights[static_cast<std::size_t>(index)] = width > 0 ? -width : 1;
  grid->invalidate();
  return succeed();
}

KIV_EXPORT(int, -1, _UI_DataViewGetColumnWidth, (HWND window, int id, int index), (window, id, index)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return -1;
  if (!column_in_range(*grid, index)) return fail(LastErrorCode::OutOfRange, -1);
  // The width is taken from a fresh column layout and not from the stored weight, so a weighted
  // column reports the width it really gets. The layout works in physical pixels, hence the
  // conversion on return.
  std::vector<int> offsets, widths;
  grid->layout_columns(offsets, widths);
  return succeed(to_logical_width(*grid, widths[static_cast<std::size_t>(index)]));
}

KIV_EXPORT(int, 0, _UI_DataViewSetColumnWeights, (HWND window, int id, const wchar_t* list), (window, id, list)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  // The list replaces all earlier widths, including those set for single columns. A null list
  // leaves the array empty.
  grid->column_weights.clear();
  if (list != nullptr) {
    for_each_piece(list, L",|", [&](std::wstring_view piece) {
      const int64_t number = leading_integer(piece);
      // A letter p in either case anywhere in the piece marks a fixed width, provided the number
      // is positive. The list "2,120px,0" is stored as 2, -120 and 1, since a weight of zero or
      // less is raised to 1.
      const bool fixed = piece.find_first_of(L"pP") != std::wstring_view::npos && number > 0;
      grid->column_weights.push_back(fixed ? static_cast<int>(-number) : static_cast<int>(number > 0 ? number : 1));
    });
  }
  grid->invalidate();
  return succeed();
}

KIV_EXPORT(int, 0, _UI_DataViewSetColumnAlign, (HWND window, int id, const wchar_t* list), (window, id, list)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  grid->column_align.clear();
  if (list != nullptr) {
    for_each_piece(list, L",", [&](std::wstring_view piece) {
      const int64_t number = leading_integer(piece);
      // Only 1 and 2 are kept; other numbers and pieces without digits become 0. As empty pieces
      // are skipped, "1,,2" gives the second column 2, and "1,0,2" is needed to reach the third.
      grid->column_align.push_back(number == 1 || number == 2 ? static_cast<int>(number) : 0);
    });
  }
  grid->invalidate();
  return succeed();
}

KIV_EXPORT(int, 0, _UI_DataViewSetColumnHidden, (HWND window, int id, int index, int hidden),
           (window, id, index, hidden)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  if (!column_in_range(*grid, index)) return fail(LastErrorCode::OutOfRange);
  // When the flags do not match the column count, all of them are rebuilt as visible before the
  // one flag is written. Flags set under a different column count are not carried over.
  if (grid->column_hidden.size() != static_cast<std::size_t>(grid->column_count()))
    grid->column_hidden.assign(static_cast<std::size_t>(grid->column_count()), false);
  grid->column_hidden[static_cast<std::size_t>(index)] = hidden != 0;
  // A repaint alone would not do: hiding or showing a column changes the space left for the
  // others, so the layout is run again.
  grid->relayout_window_now();
  return succeed();
}

KIV_EXPORT(int, 0, _UI_DataViewSetHeaderVisible, (HWND window, int id, int visible), (window, id, visible)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  grid->header_visible = visible != 0;
  // The view goes back to the top on each successful call, even when the header was already in the
  // requested state.
  grid->scroll_offset = 0;
  grid->invalidate();
  return succeed();
}

// ---- styles and appearance -------------------------------------------------------------------------

KIV_EXPORT(int, 0, _UI_DataViewSetCellStyle, (HWND window, int id, int row, int column, uint32_t fg, uint32_t bg),
           (window, id, row, column, fg, bg)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  if (!grid->set_cell_style(row, column, fg, bg)) return fail(LastErrorCode::OutOfRange);
  return succeed();
}

KIV_EXPORT(int, 0, _UI_DataViewSetRowStyle, (HWND window, int id, int row, uint32_t colour), (window, id, row, colour)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  // Row colours are keyed by row id and not by index, so a colour stays with its row when the
  // indexes shift. A row without a stored id has nothing to key on and is refused in the same way
  // as a bad index.
  const int64_t row_id = row_in_range(*grid, row) ? grid->stored_row_id(row) : 0;
  if (row_id == 0) return fail(LastErrorCode::OutOfRange);
  // Colour 0 removes the entry, so it cannot be used as a colour of its own.
  if (colour == 0) grid->row_styles.erase(row_id);
  else grid->row_styles[row_id] = colour;
  grid->invalidate();
  return succeed();
}

KIV_EXPORT(int, 0, _UI_DataViewClearStyles, (HWND window, int id), (window, id)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  // Row colours and cell styles live in separate maps, and both have to be emptied.
  grid->row_styles.clear();
  grid->cell_styles.clear();
  grid->invalidate();
  return succeed();
}

KIV_EXPORT(int, 0, _UI_DataViewSetZebra, (HWND window, int id, int on), (window, id, on)) {
  return set_flag(window, id, &mui::DataViewModel::zebra, on, true);
}

KIV_EXPORT(int, 0, _UI_DataViewEnableColumnResize, (HWND window, int id, int on), (window, id, on)) {
  return set_flag(window, id, &mui::DataViewModel::column_resize_enabled, on, true);
}

// ---- scrolling and geometry -------------------------------------------------------------------------

KIV_EXPORT(int, -1, _UI_DataViewGetTopRow, (HWND window, int id), (window, id)) {
  DataView* grid = find_grid(window, id);
  return grid != nullptr ? succeed(grid->top_row()) : -1;
}

KIV_EXPORT(int, 0, _UI_DataViewGetVisibleRowCount, (HWND window, int id), (window, id)) {
  DataView* grid = find_grid(window, id);
  return grid != nullptr ? succeed(grid->visible_row_count()) : 0;
}

KIV_EXPORT(int, 0, _UI_DataViewScrollToRow, (HWND window, int id, int row), (window, id, row)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  if (!row_in_range(*grid, row)) return fail(LastErrorCode::OutOfRange);
  grid->scroll_to_row(row);
  grid->invalidate();
  return succeed();
}

KIV_EXPORT(int, 0, _UI_DataViewHitTest, (HWND window, int id, int x, int y, int* out_row, int* out_col),
           (window, id, x, y, out_row, out_col)) {
  // The outputs are written before the lookup, so a script that ignores the return value still
  // reads -1 and not an old position.
  if (out_row != nullptr) *out_row = -1;
  if (out_col != nullptr) *out_col = -1;
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  // The answer of the hit test is passed on with Success, whichever it is. A point that hits no
  // cell is therefore not an error.
  return succeed(grid->hit_test_cell(x, y, out_row, out_col));
}

KIV_EXPORT(int, 0, _UI_DataViewGetCellRect,
           (HWND window, int id, int row, int column, int* out_x, int* out_y, int* out_w, int* out_h),
           (window, id, row, column, out_x, out_y, out_w, out_h)) {
  for (int* out : {out_x, out_y, out_w, out_h})
    if (out != nullptr) *out = 0;
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  // The column has to be in range before it is asked whether it is hidden; the order of the tests
  // takes care of that.
  if (!row_in_range(*grid, row) || !column_in_range(*grid, column) || grid->is_column_hidden(column))
    return fail(LastErrorCode::OutOfRange);
  const mui::Rect r = grid->cell_rect(row, column);
  // A rectangle without area is reported as OutOfRange, and the outputs keep the zeros written at
  // the start.
  if (r.w <= 0 || r.h <= 0) return fail(LastErrorCode::OutOfRange);
  const float s = grid->scale();
  // The cell's rectangle shares its origin with the grid's bounds, so subtracting the bounds makes
  // the position relative to the grid, still in physical pixels. At a scale of 1.5, a cell at x
  // 180 in a grid at x 30 gives 150 physical and 100 logical pixels. Width and height need only
  // the scaling.
  const int values[4] = {mui::to_logical(r.x - grid->bounds.x, s), mui::to_logical(r.y - grid->bounds.y, s),
                         mui::to_logical(r.w, s), mui::to_logical(r.h, s)};
  int* outs[4] = {out_x, out_y, out_w, out_h};
  for (int i = 0; i < 4; ++i)
    if (outs[i] != nullptr) *outs[i] = values[i];
  return succeed();
}

// ---- selection -------------------------------------------------------------------------------------------

KIV_EXPORT(int, -1, _UI_DataViewGetSelected, (HWND window, int id), (window, id)) {
  DataView* grid = find_grid(window, id);
  // A current row of -1 means that none is selected and arrives with Success; the same value from
  // a failed lookup does not.
  return grid != nullptr ? succeed(grid->current) : -1;
}

KIV_EXPORT(int, 0, _UI_DataViewSetSelected, (HWND window, int id, int row), (window, id, row)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  // A row of -1 is accepted and removes the current row.
  if (row < -1 || row >= grid->row_count()) return fail(LastErrorCode::OutOfRange);
  grid->current = row;
  // With multiple selection on, the current row and the selected set are separate state, so the
  // set is updated as well to stay in step with it.
  if (grid->multi_select) grid->select_single(row);
  grid->invalidate();
  return succeed();
}

KIV_EXPORT(int, 0, _UI_DataViewSetMultiSelect, (HWND window, int id, int on), (window, id, on)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  grid->multi_select = on != 0;
  // Turning the mode off drops the selected set, which only the multiple mode uses here. The
  // current row is not assigned, and turning the mode on does not touch the set.
  if (on == 0) grid->clear_selection();
  grid->invalidate();
  return succeed();
}

KIV_EXPORT(int, 0, _UI_DataViewGetSelectedCount, (HWND window, int id), (window, id)) {
  DataView* grid = find_grid(window, id);
  return grid != nullptr ? succeed(grid->selected_count()) : 0;
}

// The index counts through the selected rows, not through the grid's rows. A negative answer from
// the model means that there is no such entry and becomes OutOfRange.
KIV_EXPORT(int, -1, _UI_DataViewGetSelectedAt, (HWND window, int id, int index), (window, id, index)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return -1;
  const int row = grid->selected_at(index);
  return row < 0 ? fail(LastErrorCode::OutOfRange, -1) : succeed(row);
}

KIV_EXPORT(int, 0, _UI_DataViewIsAllSelected, (HWND window, int id), (window, id)) {
  DataView* grid = find_grid(window, id);
  // This reports the select-all state itself and does not compare the number of selected rows with
  // the row count.
  return grid != nullptr ? succeed(grid->multi_select && grid->select_all_mode ? 1 : 0) : 0;
}

KIV_EXPORT(int, 0, _UI_DataViewIsSelected, (HWND window, int id, int row), (window, id, row)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  if (!row_in_range(*grid, row)) return fail(LastErrorCode::OutOfRange);
  return succeed(grid->is_selected(row) ? 1 : 0);
}

KIV_EXPORT(int, 0, _UI_DataViewSetRowSelected, (HWND window, int id, int row, int selected),
           (window, id, row, selected)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  if (!row_in_range(*grid, row)) return fail(LastErrorCode::OutOfRange);
  if (grid->multi_select) {
    // The model offers a toggle, so it is called only when the state differs. Otherwise selecting
    // a row that is already selected would deselect it.
    if (grid->is_selected(row) != (selected != 0)) grid->toggle_selected(row);
    if (selected != 0) grid->current = row;
    else if (row == grid->current) grid->current = grid->selected_count() > 0 ? grid->selected_at(0) : -1;
    grid->anchor_row = grid->current;
  } else if (selected != 0) {
    grid->current = row;
  } else if (row == grid->current) {
    grid->current = -1;
  }
  grid->invalidate();
  return succeed();
}

KIV_EXPORT(int, 0, _UI_DataViewClearSelection, (HWND window, int id), (window, id)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  grid->clear_selection();
  // The current and anchor rows are stored apart from the selected set, so they are reset here as
  // well.
  grid->current = grid->anchor_row = -1;
  grid->invalidate();
  return succeed();
}

KIV_EXPORT(int, 0, _UI_DataViewSelectAll, (HWND window, int id), (window, id)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  if (!grid->multi_select) return fail(LastErrorCode::InvalidArgument);
  // An empty grid is left as it is and counts as a success.
  if (grid->row_count() > 0) {
    grid->select_all();
    grid->current = grid->anchor_row = grid->row_count() - 1;
    grid->invalidate();
  }
  return succeed();
}

// Two failures share the result 0: an index past the selection gives OutOfRange, a selected row
// without an id gives InvalidState.
KIV_EXPORT(int64_t, 0, _UI_DataViewGetSelectedRowIdAt, (HWND window, int id, int index), (window, id, index)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  const int row = grid->selected_at(index);
  if (row < 0) return fail<int64_t>(LastErrorCode::OutOfRange, 0);
  return id_result(grid->row_id(row));
}

KIV_EXPORT(int, 0, _UI_DataViewDeleteSelectedRows, (HWND window, int id), (window, id)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  // Deleting nothing is a success with the result 0, and the layout is then not run again.
  const int deleted = grid->delete_selected_rows();
  if (deleted > 0) grid->relayout_window_now();
  return succeed(deleted);
}

KIV_EXPORT(int, 0, _UI_DataViewEnableDeleteKey, (HWND window, int id, int on), (window, id, on)) {
  return set_flag(window, id, &mui::DataViewModel::delete_key_enabled, on, false);
}

KIV_EXPORT(int, 0, _UI_DataViewSetReorderable, (HWND window, int id, int on), (window, id, on)) {
  return set_flag(window, id, &mui::DataViewModel::reorderable, on, true);
}

// ---- check boxes ------------------------------------------------------------------------------------------

KIV_EXPORT(int, 0, _UI_DataViewSetCheckable, (HWND window, int id, int on), (window, id, on)) {
  return set_flag(window, id, &mui::DataViewModel::checkable, on, true);
}

KIV_EXPORT(int, 0, _UI_DataViewSetChecked, (HWND window, int id, int row, int checked), (window, id, row, checked)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  if (!grid->set_checked(row, checked != 0)) return fail(LastErrorCode::OutOfRange);
  grid->invalidate();
  return succeed();
}

KIV_EXPORT(int, 0, _UI_DataViewIsChecked, (HWND window, int id, int row), (window, id, row)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  if (!row_in_range(*grid, row)) return fail(LastErrorCode::OutOfRange);
  return succeed(grid->is_checked(row) ? 1 : 0);
}

KIV_EXPORT(int, 0, _UI_DataViewGetCheckedCount, (HWND window, int id), (window, id)) {
  DataView* grid = find_grid(window, id);
  return grid != nullptr ? succeed(grid->checked_count()) : 0;
}

KIV_EXPORT(int, -1, _UI_DataViewGetCheckedAt, (HWND window, int id, int index), (window, id, index)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return -1;
  // The index counts through the checked rows only, so 0 is the first checked row and not the
  // first row of the grid.
  const int row = grid->checked_at(index);
  return row < 0 ? fail(LastErrorCode::OutOfRange, -1) : succeed(row);
}

KIV_EXPORT(int, 0, _UI_DataViewSetAllChecked, (HWND window, int id, int checked), (window, id, checked)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  grid->set_all_checked(checked != 0);
  grid->invalidate();
  return succeed();
}

KIV_EXPORT(int64_t, 0, _UI_DataViewGetCheckedRowIdAt, (HWND window, int id, int index), (window, id, index)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  const int row = grid->checked_at(index);
  // Tested before the id is asked for, since -1 is not a row the id lookup could be given.
  if (row < 0) return fail<int64_t>(LastErrorCode::OutOfRange, 0);
  return id_result(grid->row_id(row));
}

// ---- search and sorting ------------------------------------------------------------------------------------

KIV_EXPORT(int, -1, _UI_DataViewFindText,
           (HWND window, int id, const wchar_t* text, int start_row, int column, int flags, int* out_column),
           (window, id, text, start_row, column, flags, out_column)) {
  if (out_column != nullptr) *out_column = -1;
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return -1;
  // The low byte of the flags may be 0, 1 or 2, and above it only the bits 0x100 and 0x200 are
  // accepted: 0x301 passes, 0x003 and 0x400 do not. A column of -1 passes too, as does a start row
  // equal to the row count, which leaves no row at or after the start.
  if (text == nullptr || grid->virtual_mode || start_row < 0 || start_row > grid->row_count() || column < -1 ||
      column >= grid->column_count() || (flags & 0xFF) > 2 || flags < 0 || flags >= 1024)
    return fail(LastErrorCode::InvalidArgument, -1);
  // The search result is passed on with Success, so a -1 from the search can be told from a
  // refused call, which carries InvalidArgument.
  return succeed(grid->find_text(text, start_row, column, flags, out_column));
}

KIV_EXPORT(int, 0, _UI_DataViewEnableSort, (HWND window, int id), (window, id)) {
  // There is no switch-off argument; the flag is always set to on.
  return set_flag(window, id, &mui::DataViewModel::sort_enabled, 1, true);
}

KIV_EXPORT(int, 0, _UI_DataViewSort, (HWND window, int id, int column, int direction), (window, id, column, direction)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  // The cast folds two tests into one: a negative direction becomes a very large unsigned number
  // and fails the same comparison as 3. A negative column is allowed only together with direction
  // 0.
  if (static_cast<unsigned>(direction) > 2u || (direction != 0 && column < 0)) return fail(LastErrorCode::OutOfRange);
  // Direction 0 without a column refers to the column sorted at present. That may still be -1 when
  // nothing has been sorted, which the next test lets through.
  if (direction == 0 && column < 0) column = grid->sort_column;
  if (column >= grid->column_count()) return fail(LastErrorCode::OutOfRange);
  // Asked for from inside this grid's own sort callback: refused, so that the
  // callback is not entered again without end.
  if (grid->sort_callback_running) return fail(LastErrorCode::InvalidState);
  // Sorting from a script also turns the sort flag on, so a separate call to enable it is not
  // needed first.
  grid->sort_enabled = true;
  grid->request_sort(column, direction);
  return succeed();
}

KIV_EXPORT(int, -1, _UI_DataViewGetSortColumn, (HWND window, int id), (window, id)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return -1;
  // The stored sort column can outlast the sort, so it is reported only while a direction is set.
  // Otherwise the answer is -1 with Success.
  return succeed(grid->sort_direction != 0 ? grid->sort_column : -1);
}

KIV_EXPORT(int, 0, _UI_DataViewGetSortDirection, (HWND window, int id), (window, id)) {
  DataView* grid = find_grid(window, id);
  return grid != nullptr ? succeed(grid->sort_direction) : 0;
}

// ---- cell editing --------------------------------------------------------------------------------------------

KIV_EXPORT(int, 0, _UI_DataViewSetEditable, (HWND window, int id, int on), (window, id, on)) {
  return set_flag(window, id, &mui::DataViewModel::editable, on, false);
}

KIV_EXPORT(int, 0, _UI_DataViewBeginEdit, (HWND window, int id, int row, int column), (window, id, row, column)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  if (!row_in_range(*grid, row) || !column_in_range(*grid, column) || grid->is_column_hidden(column))
    return fail(LastErrorCode::OutOfRange);
  // A column with a list of choices can be edited even when the grid as a whole is not editable.
  if (!grid->editable && !grid->has_combo(column)) return fail(LastErrorCode::InvalidArgument);
  grid->begin_edit(row, column);
  // Whether the edit really opened is read from the grid's state afterwards, where a negative edit
  // row means that no edit is open.
  if (grid->edit_row < 0) return fail(LastErrorCode::InvalidState);
  return succeed();
}

KIV_EXPORT(int, 0, _UI_DataViewCommitEdit, (HWND window, int id), (window, id)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  // Without an open edit there is nothing to commit. This is tested first so that it gets its own
  // code, apart from a commit that fails.
  if (grid->edit_row < 0) return fail(LastErrorCode::InvalidState);
  // A text that could not be stored comes back as a refusal (code 9).
  return grid->commit_edit() ? succeed() : 0;
}

KIV_EXPORT(int, 0, _UI_DataViewCancelEdit, (HWND window, int id), (window, id)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  if (!grid->cancel_edit()) return fail(LastErrorCode::InvalidState);
  return succeed();
}

KIV_EXPORT(int, 0, _UI_DataViewGetEditCell, (HWND window, int id, int* out_row, int* out_col),
           (window, id, out_row, out_col)) {
  // Both outputs hold -1 unless an edit is open, so they are defined on the failure paths too.
  if (out_row != nullptr) *out_row = -1;
  if (out_col != nullptr) *out_col = -1;
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  if (grid->edit_row < 0) return fail(LastErrorCode::InvalidState);
  if (out_row != nullptr) *out_row = grid->edit_row;
  if (out_col != nullptr) *out_col = grid->edit_column;
  return succeed();
}

KIV_EXPORT(int, 0, _UI_DataViewSetColumnCombo, (HWND window, int id, int column, const wchar_t* choices),
           (window, id, column, choices)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  if (!column_in_range(*grid, column)) return fail(LastErrorCode::OutOfRange);
  // An edit open in this very column is cancelled before its choices change, so no editor stays
  // open on a list that is being replaced or removed. Edits in other columns go on.
  if (grid->edit_row >= 0 && grid->edit_column == column) grid->cancel_edit();
  const std::wstring_view text = view_of(choices);
  // Null and empty text both remove the entry, after which the column has no list of its own.
  // Otherwise "Red|Green|Blue" is cut into three choices, replacing the earlier list.
  if (text.empty()) {
    grid->combo_items.erase(column);
  } else {
    grid->combo_items[column] = mui::split_at(text, L'|');
  }
  grid->invalidate();
  return succeed();
}

// ---- virtual mode ----------------------------------------------------------------------------------------------

KIV_EXPORT(int, 0, _UI_DataViewVirtual, (HWND window, int id, int row_count, int column_count),
           (window, id, row_count, column_count)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  // Both limits are inclusive, and a count of 0 is valid for rows as well as for columns.
  if (row_count < 0 || row_count > mui::kDataViewMaxVirtualRows || column_count < 0 ||
      column_count > mui::kDataViewMaxColumns)
    return fail(LastErrorCode::OutOfRange);
  grid->set_virtual(row_count, column_count);
  return succeed();
}

KIV_EXPORT(int, 0, _UI_DataViewSetRevision, (HWND window, int id, int64_t revision), (window, id, revision)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  // Scripts pass the revision as a signed number while the grid keeps it unsigned, so -1 is stored
  // as the largest 64-bit value. The range request hands it back to the script unsigned.
  grid->set_revision(static_cast<uint64_t>(revision));
  return succeed();
}

// First of the three calls that answer a range request: rows and cells are supplied under the
// token given to the request callback, and the range is then committed with the same token. The
// grid decides whether the token and the row fit, and its status becomes the last error.
KIV_EXPORT(int, 0, _UI_DataViewSupplyRow, (HWND window, int id, uint64_t token, int row, int64_t row_id, uint32_t colour),
           (window, id, token, row, row_id, colour)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  return range_status_result(grid->supply_row(token, row, row_id, colour));
}

KIV_EXPORT(int, 0, _UI_DataViewSupplyCell,
           (HWND window, int id, uint64_t token, int row, int column, const wchar_t* text, uint32_t fg, uint32_t bg),
           (window, id, token, row, column, text, fg, bg)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  // Unlike the plain cell setter, a null text is refused here and not taken as empty; an empty
  // cell has to be supplied as an empty text.
  if (text == nullptr) return fail(LastErrorCode::InvalidArgument);
  const std::size_t length = bounded_length(text, mui::kDataViewCellLimit);
  // An overlong text is refused whole and not cut. The code is OutOfMemory here, the same one the
  // supply calls use for the status TooLong.
  if (length > mui::kDataViewCellLimit) return fail(LastErrorCode::OutOfMemory);
  return range_status_result(grid->supply_cell(token, row, column, std::wstring_view(text, length), fg, bg));
}

// Takes only the token, so the rows and cells have to be supplied before this call.
KIV_EXPORT(int, 0, _UI_DataViewCommitRange, (HWND window, int id, uint64_t token), (window, id, token)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  return range_status_result(grid->commit_range(token));
}

KIV_EXPORT(int64_t, 0, _UI_DataViewGetRowId, (HWND window, int id, int row), (window, id, row)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  if (!row_in_range(*grid, row)) return fail<int64_t>(LastErrorCode::OutOfRange, 0);
  return id_result(grid->row_id(row));
}

KIV_EXPORT(int, -1, _UI_DataViewFindRowById, (HWND window, int id, int64_t row_id), (window, id, row_id)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return -1;
  // Valid ids are positive, so 0 and negative values are refused as arguments without a search.
  if (row_id <= 0) return fail(LastErrorCode::InvalidArgument, -1);
  const int row = grid->find_row_by_id(row_id);
  // In virtual mode a miss is answered with InvalidState, so it is not presented as a finished
  // search. In a grid with stored rows, -1 with Success means that no row has this id.
  if (row < 0 && grid->virtual_mode) return fail(LastErrorCode::InvalidState, -1);
  return succeed(row);
}

// ---- callbacks -------------------------------------------------------------------------------------------------

using RowColumnFunction = void(__stdcall*)(HWND, int, int, int);
using RowFunction = void(__stdcall*)(HWND, int, int);
using EditedFunction = void(__stdcall*)(HWND, int, int, int, const wchar_t*);
using RowIdFunction = int64_t(__stdcall*)(HWND, int, int);
using RangeFunction = void(__stdcall*)(HWND, int, uint64_t, int, int, uint64_t);

KIV_EXPORT(int, 0, _UI_DataViewOnCellClick, (HWND window, int id, RowColumnFunction fn), (window, id, fn)) {
  // The inner closure captures by value, since it is called long after this export has returned.
  // The slot passes only row and column; the window and id given at registration are added in
  // front.
  return bind_callback(window, id, fn, &DataView::on_cell_click,
                       [=] { return [fn, window, id](int row, int column) { fn(window, id, row, column); }; }, true);
}

KIV_EXPORT(int, 0, _UI_DataViewOnRowDblClick, (HWND window, int id, RowFunction fn), (window, id, fn)) {
  return bind_callback(window, id, fn, &DataView::on_row_double_click,
                       [=] { return [fn, window, id](int row) { fn(window, id, row); }; }, true);
}

KIV_EXPORT(int, 0, _UI_DataViewOnCheck, (HWND window, int id, RowColumnFunction fn), (window, id, fn)) {
  // The second number the slot passes on is the check state, not a column. The function type is
  // shared because the signatures are the same.
  return bind_callback(window, id, fn, &DataView::on_check,
                       [=] { return [fn, window, id](int row, int checked) { fn(window, id, row, checked); }; }, false);
}

KIV_EXPORT(int, 0, _UI_DataViewOnReorder, (HWND window, int id, RowColumnFunction fn), (window, id, fn)) {
  return bind_callback(window, id, fn, &DataView::on_reorder,
                       [=] { return [fn, window, id](int from, int to) { fn(window, id, from, to); }; }, true);
}

KIV_EXPORT(int, 0, _UI_DataViewOnSort, (HWND window, int id, RowColumnFunction fn), (window, id, fn)) {
  // This slot supplies the element id itself, so the closure captures only the window and forwards
  // the id it is given.
  return bind_callback(window, id, fn, &DataView::on_sort,
                       [=] { return [fn, window](int element, int column, int direction) { fn(window, element, column, direction); }; },
                       true);
}

KIV_EXPORT(int, 0, _UI_DataViewOnCellEdited, (HWND window, int id, EditedFunction fn), (window, id, fn)) {
  return bind_callback(window, id, fn, &DataView::on_cell_edited,
                       [=] {
                         // As with the sort callback, the element id comes from the grid. The text
                         // is passed on as the pointer received, so a script that needs it after
                         // the callback should copy it.
                         return [fn, window](int element, int row, int column, const wchar_t* text) {
                           fn(window, element, row, column, text);
                         };
                       },
                       true);
}

KIV_EXPORT(int, 0, _UI_DataViewOnRowId, (HWND window, int id, RowIdFunction fn), (window, id, fn)) {
  // The only callback here that returns a value: the script's 64-bit row id goes back to the grid.
  // The return type is spelled out to match that.
  return bind_callback(window, id, fn, &DataView::on_row_id,
                       [=] { return [fn, window, id](int row) -> int64_t { return fn(window, id, row); }; }, false);
}

// Written out and not passed through the shared binder, because a change of callback also has to
// drop the pages already held.
KIV_EXPORT(int, 0, _UI_DataViewOnRangeRequest, (HWND window, int id, RangeFunction fn), (window, id, fn)) {
  DataView* grid = find_grid(window, id);
  if (grid == nullptr) return 0;
  if (fn != nullptr)
    grid->on_range_request = [fn, window, id](uint64_t token, int first, int count, uint64_t revision) {
      fn(window, id, token, first, count, revision);
    };
  else
    grid->on_range_request = nullptr;
  // Pages supplied under the earlier callback are dropped, whether a new one was set or the old
  // one removed. The repaint comes after that, so it does not draw from them.
  grid->drop_pages();
  grid->invalidate();
  return succeed();
}
