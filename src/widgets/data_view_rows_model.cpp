// The stored rows and their content operations: every change keeps each
// row's check and selection state on its row, moves the current row with it
// and forgets the sort order.
#include "src/widgets/data_view_model.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "src/core/base/last_error.h"
#include "src/core/layout/units.h"
#include "src/widgets/model/data_view_arithmetic.h"

namespace mui {

using data_view_arithmetic::clamp_int;
using data_view_arithmetic::fold;
using data_view_arithmetic::trunc_scaled;

// ---- content operations --------------------------------------------------------------------

bool DataViewModel::parse_row(std::wstring_view text, std::vector<std::wstring>& out) const {
  // Splits one row's text into cells. A row with more cells than there are columns, or with a cell
  // over the limit, fails as a whole; a shorter one is padded with empty cells, so with 4 columns
  // a row of 2 cells ends up with 4. On failure out may still hold the split cells, so callers
  // pass a local vector.
  out = split_row_text(text);
  if (out.size() > columns.size()) return false;
  for (const auto& cell : out)
    if (cell.size() > kDataViewCellLimit) return false;
  out.resize(columns.size());
  return true;
}

// Cuts a rows text at LF, dropping one empty last piece after a final LF.
bool DataViewModel::parse_rows(const wchar_t* text, bool, int limit,
                               std::vector<std::vector<std::wstring>>& out) const {
  out.clear();
  // Null or empty text is a success with no rows, which lets set_rows empty the table.
  if (text == nullptr || text[0] == L'\0') return true;
  std::wstring_view all(text);
  if (all.size() > kDataViewTextLimit) return false;
  // Without this, "a\nb\n" would count as 3 pieces instead of 2. Only one LF goes: "\n" alone
  // still leaves one piece, a row of empty cells.
  if (all.back() == L'\n') all.remove_suffix(1);
  const std::size_t pieces = static_cast<std::size_t>(std::count(all.begin(), all.end(), L'\n')) + 1;
  // The count is checked before any row is split, so oversized input costs one scan and no row
  // storage. A negative limit counts as 0.
  if (pieces > static_cast<std::size_t>(std::max(limit, 0))) return false;
  out.reserve(pieces);
  std::size_t start = 0;
  for (;;) {
    const std::size_t lf = all.find(L'\n', start);
    std::vector<std::wstring> row;
    if (!parse_row(all.substr(start, lf == std::wstring_view::npos ? std::wstring_view::npos : lf - start), row))
      return false;
    out.push_back(std::move(row));
    if (lf == std::wstring_view::npos) break;
    start = lf + 1;
  }
  return true;
}

// Resets everything that refers to rows by index, since those indexes mean nothing once the rows
// are replaced.
void DataViewModel::clear_row_state() {
  clear_selection();
  current = anchor_row = hover_row = -1;
  scroll_offset = 0;
  all_checked = false;
  check_exceptions.clear();
}

// Parsing and id reservation both come before replace_rows, so a failure leaves the old rows and
// their state untouched.
bool DataViewModel::set_rows(const wchar_t* text) {
  if (virtual_mode) return false;
  std::vector<std::vector<std::wstring>> parsed;
  if (!parse_rows(text, false, kDataViewMaxRows, parsed)) return false;
  int64_t first = 0;
  if (!reserve_row_ids(static_cast<int64_t>(parsed.size()), &first)) return false;
  replace_rows(std::move(parsed), first);
  return true;
}

// Gives the new rows consecutive ids from first_id; with first_id 50, row 2 gets id 52. Styles are
// keyed by row id, so those of the old rows are dropped along with them.
void DataViewModel::replace_rows(std::vector<std::vector<std::wstring>> replacement, int64_t first_id) {
  cancel_edit();
  rows = std::move(replacement);
  row_ids.resize(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) row_ids[i] = first_id + static_cast<int64_t>(i);
  row_styles.clear();
  cell_styles.clear();
  invalidate();
  clear_row_state();
  reset_sort();
}

// Returns the index of the new row, or -1 with nothing changed. The row goes last, so no existing
// index shifts and no state has to be rebuilt.
int DataViewModel::append_row(const wchar_t* text) {
  if (virtual_mode || static_cast<int>(rows.size()) >= kDataViewMaxRows) return -1;
  std::wstring_view view = text != nullptr ? std::wstring_view(text) : std::wstring_view();
  if (view.size() > kDataViewTextLimit) return -1;
  std::vector<std::wstring> row;
  if (!parse_row(view, row)) return -1;
  int64_t id = 0;
  if (!reserve_row_ids(1, &id)) return -1;
  const int index = static_cast<int>(rows.size());
  rows.push_back(std::move(row));
  row_ids.push_back(id);
  // With all_checked set, a row counts as checked unless it is an exception; listing the new row
  // makes it start unchecked.
  if (all_checked) check_exceptions.insert(index);
  reset_sort();
  return index;
}

int DataViewModel::append_rows(const wchar_t* text) {
  if (virtual_mode) return -1;
  if (text == nullptr || text[0] == L'\0') return 0;
  std::vector<std::vector<std::wstring>> parsed;
  // The limit is the room left below the maximum, so the batch is taken whole or not at all.
  if (!parse_rows(text, false, kDataViewMaxRows - static_cast<int>(rows.size()), parsed)) return -1;
  reset_sort();
  int64_t first = 0;
  if (!reserve_row_ids(static_cast<int64_t>(parsed.size()), &first)) return -1;
  for (std::size_t i = 0; i < parsed.size(); ++i) {
    // Must run before push_back, while rows.size() is still the index the new row will get.
    if (all_checked) check_exceptions.insert(static_cast<int>(rows.size()));
    rows.push_back(std::move(parsed[i]));
    row_ids.push_back(first + static_cast<int64_t>(i));
  }
  return static_cast<int>(parsed.size());
}

// index may equal the row count, which inserts at the end. All checks that can fail come before
// cancel_edit, so a refused insert disturbs nothing.
bool DataViewModel::insert_row(int index, const wchar_t* text) {
  if (virtual_mode || index < 0 || index > static_cast<int>(rows.size()) ||
      static_cast<int>(rows.size()) >= kDataViewMaxRows)
    return false;
  std::wstring_view view = text != nullptr ? std::wstring_view(text) : std::wstring_view();
  if (view.size() > kDataViewTextLimit) return false;
  std::vector<std::wstring> row;
  if (!parse_row(view, row)) return false;
  int64_t id = 0;
  if (!reserve_row_ids(1, &id)) return false;
  cancel_edit();
  // Marks are stored by row index, so they are read out as one bit per row before the rows shift.
  // Both bit lists then get a false at index, which leaves the new row unchecked and unselected.
  auto checks = snapshot_checks();
  auto selected = snapshot_selection();
  checks.insert(checks.begin() + index, false);
  selected.insert(selected.begin() + index, false);
  rows.insert(rows.begin() + index, std::move(row));
  row_ids.insert(row_ids.begin() + index, id);
  // Inserting at 3 moves a current row of 3 to 4 and leaves 2 alone. An unset value of -1 is never
  // moved, because index is at least 0.
  for (int* r : {&current, &anchor_row, &hover_row})
    if (*r >= index) ++*r;
  restore_checks(checks);
  restore_selection(selected);
  reset_sort();
  return true;
}

bool DataViewModel::set_row(int index, const wchar_t* text) {
  if (virtual_mode || index < 0 || index >= static_cast<int>(rows.size())) return false;
  std::wstring_view view = text != nullptr ? std::wstring_view(text) : std::wstring_view();
  if (view.size() > kDataViewTextLimit) return false;
  std::vector<std::wstring> row;
  if (!parse_row(view, row)) return false;
  // The row keeps its id and position, so styles and marks stay valid; only an edit on this very
  // row would refer to replaced text.
  if (edit_row == index) cancel_edit();
  rows[static_cast<std::size_t>(index)] = std::move(row);
  reset_sort();
  invalidate();
  return true;
}

// Stores the text as one cell without splitting it.
bool DataViewModel::set_cell_text(int row, int column, std::wstring_view text) {
  if (virtual_mode || row < 0 || row >= static_cast<int>(rows.size()) || column < 0 ||
      column >= static_cast<int>(columns.size()) || text.size() > kDataViewCellLimit)
    return false;
  auto& cells = rows[static_cast<std::size_t>(row)];
  // A stored row may have fewer cells than there are columns, so it is widened before the cell is
  // indexed.
  if (cells.size() < columns.size()) cells.resize(columns.size());
  cells[static_cast<std::size_t>(column)].assign(text);
  reset_sort();
  return true;
}

bool DataViewModel::delete_row(int index) {
  if (virtual_mode || index < 0 || index >= static_cast<int>(rows.size())) return false;
  cancel_edit();
  // The id is needed after the erase, to find the styles that belong to the row.
  const int64_t id = row_ids[static_cast<std::size_t>(index)];
  auto checks = snapshot_checks();
  auto selected = snapshot_selection();
  rows.erase(rows.begin() + index);
  row_ids.erase(row_ids.begin() + index);
  row_styles.erase(id);
  // Keys sort by id and then by column, so these two bounds enclose every cell style of this row.
  cell_styles.erase(cell_styles.lower_bound({id, INT_MIN}), cell_styles.upper_bound({id, INT_MAX}));
  checks.erase(checks.begin() + index);
  selected.erase(selected.begin() + index);
  restore_checks(checks);
  restore_selection(selected);
  // Runs after restore_selection because selected_at reads the rebuilt selection. In single-select
  // mode the row that moves up becomes current: deleting row 4 of 5 gives min(4, 3) = 3.
  if (index < current) {
    --current;
  } else if (index == current) {
    const int remaining = static_cast<int>(rows.size());
    if (multi_select) current = selected_count() > 0 ? selected_at(0) : -1;
    else current = remaining > 0 ? std::min(index, remaining - 1) : -1;
  }
  // Uses the current row as already adjusted above.
  if (anchor_row == index) anchor_row = current;
  else if (anchor_row > index) --anchor_row;
  if (hover_row >= index) hover_row = -1;
  reset_sort();
  return true;
}

// In single-select mode is_selected holds for the current row alone, so that is the row deleted.
int DataViewModel::delete_selected_rows() {
  if (virtual_mode) return 0;
  cancel_edit();
  const auto checks = snapshot_checks();
  std::vector<std::vector<std::wstring>> kept;
  std::vector<int64_t> kept_ids;
  std::vector<bool> kept_checks;
  int dropped = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (is_selected(static_cast<int>(r))) {
      const int64_t id = row_ids[r];
      row_styles.erase(id);
      cell_styles.erase(cell_styles.lower_bound({id, INT_MIN}), cell_styles.upper_bound({id, INT_MAX}));
      ++dropped;
      continue;
    }
    kept.push_back(std::move(rows[r]));
    kept_ids.push_back(row_ids[r]);
    kept_checks.push_back(checks[r]);
  }
  if (dropped == 0) return 0;
  rows = std::move(kept);
  row_ids = std::move(kept_ids);
  // kept_checks was filled in step with kept, so its positions already match the new row indexes.
  restore_checks(kept_checks);
  clear_selection();
  current = anchor_row = hover_row = -1;
  reset_sort();
  scroll_offset = 0;
  return dropped;
}

bool DataViewModel::clear_rows() {
  if (virtual_mode) return false;
  // No rows means no ids are handed out, so the 0 is not used.
  replace_rows({}, 0);
  return true;
}

bool DataViewModel::insert_column(int index, std::wstring_view title) {
  if (virtual_mode || index < 0 || index > static_cast<int>(columns.size()) ||
      static_cast<int>(columns.size()) >= kDataViewMaxColumns || title.size() > kDataViewCellLimit)
    return false;
  cancel_edit();
  reset_sort();
  // Comes before the inserts into the per-column arrays, where begin() + index needs at least
  // index elements.
  sync_column_arrays();
  columns.insert(columns.begin() + index, std::wstring(title));
  // A row shorter than index gets the empty cell at its end, as an iterator past the end would be
  // invalid.
  for (auto& row : rows) row.insert(row.begin() + std::min<std::ptrdiff_t>(index, row.size()), std::wstring());
  column_weights.insert(column_weights.begin() + index, 1);
  column_align.insert(column_align.begin() + index, 0);
  column_hidden.insert(column_hidden.begin() + index, false);
  // Map keys cannot be changed in place, so the map is rebuilt. Inserting at 2 moves key 3 to 4
  // and leaves key 1.
  std::map<int, std::vector<std::wstring>> combos;
  for (auto& [key, items] : combo_items) combos[key >= index ? key + 1 : key] = std::move(items);
  combo_items = std::move(combos);
  std::map<std::pair<int64_t, int>, CellStyle> styles;
  for (auto& [key, style] : cell_styles)
    styles[{key.first, key.second >= index ? key.second + 1 : key.second}] = style;
  cell_styles = std::move(styles);
  invalidate();
  return true;
}

bool DataViewModel::delete_column(int index) {
  // The last remaining column cannot be deleted.
  if (virtual_mode || columns.size() <= 1 || index < 0 || index >= static_cast<int>(columns.size())) return false;
  cancel_edit();
  // The sort column and the cached keys are held by column index, which shifts here.
  reset_sort();
  sync_column_arrays();
  columns.erase(columns.begin() + index);
  // A short row may have no cell in this column.
  for (auto& row : rows)
    if (static_cast<std::size_t>(index) < row.size()) row.erase(row.begin() + index);
  column_weights.erase(column_weights.begin() + index);
  column_align.erase(column_align.begin() + index);
  column_hidden.erase(column_hidden.begin() + index);
  std::map<int, std::vector<std::wstring>> combos;
  for (auto& [key, items] : combo_items)
    if (key != index) combos[key > index ? key - 1 : key] = std::move(items);
  combo_items = std::move(combos);
  // Styles of the deleted column are dropped and those to its right move down by one: deleting 2
  // turns 3 into 2.
  std::map<std::pair<int64_t, int>, CellStyle> styles;
  for (auto& [key, style] : cell_styles)
    if (key.second != index) styles[{key.first, key.second > index ? key.second - 1 : key.second}] = style;
  cell_styles = std::move(styles);
  invalidate();
  return true;
}

}  // namespace mui
