/*
 * Cuts the creation texts into titles and rows, gives each row an id, and then answers questions
 * about counts, sizes, cells, ids and styles. The constructor parses the texts into a table and
 * adopts it, which pads the rows to one width and reserves a block of ids. Rows and row_ids run in
 * parallel, so code that changes one must change the other. In virtual mode cells and ids come
 * from the shown page instead, and only while its revision matches the grid's. Cell styles are
 * keyed by row id and column, not by row index.
 */
#include "src/widgets/data_view_model.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "src/core/base/last_error.h"
#include "src/core/layout/units.h"

namespace mui {

// The result is at least 1, which callers that divide by the row height rely on. An unusable scale
// counts as 1, and large products saturate before lround could exceed an int. A logical 36 at
// scale 1.25 gives 45.
int scaled_metric(int logical, float scale) {
  if (!std::isfinite(scale) || scale <= 0.0f) scale = 1.0f;
  const double product = static_cast<double>(std::max(logical, 1)) * scale;
  if (product >= 2147483647.0) return INT_MAX;
  return std::max(1, static_cast<int>(std::lround(product)));
}

// Gives one piece more than there are separators, so empty pieces are kept and an empty text
// yields one empty piece. A separator at the end leaves start equal to the size, which find and
// substr both accept.
std::vector<std::wstring> split_at(std::wstring_view text, wchar_t separator) {
  std::vector<std::wstring> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    pieces.emplace_back(text.substr(start, at == std::wstring_view::npos ? std::wstring_view::npos : at - start));
    if (at == std::wstring_view::npos) break;
    start = at + 1;
  }
  return pieces;
}

std::vector<std::wstring> split_row_text(std::wstring_view text) {
  if (!text.empty() && text.back() == L'\r') text.remove_suffix(1);
  return split_at(text, L'\t');
}

std::vector<std::wstring> split_column_text(std::wstring_view text) {
  std::vector<std::wstring> titles;
  std::size_t start = 0;
  // Running one step past the last character lets the end of the text close the final title as a
  // separator would.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == L'|' || text[i] == L'\t') {
      titles.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return titles;
}

// Returns the first fault met. With stop_at_fault it returns at once, leaving in out what was cut
// so far; without it, cutting goes on and the oversized data is kept, so the caller must limit it.
// Empty lines make no row, but a line holding a single tab makes a row of two empty cells.
LastErrorCode parse_creation_texts(std::wstring_view column_text, std::wstring_view rows_text, DataViewTable& out,
                                   bool stop_at_fault) {
  out.columns.clear();
  out.rows.clear();
  LastErrorCode first_fault = LastErrorCode::Success;
  // Records a fault; true when cutting stops here.
  auto fault = [&](LastErrorCode code) {
    if (first_fault == LastErrorCode::Success) first_fault = code;
    return stop_at_fault;
  };
  if (column_text.size() > kDataViewTextLimit || rows_text.size() > kDataViewTextLimit) {
    if (fault(LastErrorCode::OutOfMemory)) return first_fault;
  }
  if (!column_text.empty()) {
    out.columns = split_column_text(column_text);
    // The limit is tested before fault is called, because the call itself records the code even
    // when cutting goes on.
    if (out.columns.size() > static_cast<std::size_t>(kDataViewMaxColumns) && fault(LastErrorCode::OutOfMemory))
      return first_fault;
    for (const auto& title : out.columns)
      if (title.size() > kDataViewCellLimit && fault(LastErrorCode::OutOfMemory)) return first_fault;
  }
  const std::size_t titles = out.columns.size();
  std::size_t start = 0;
  while (start <= rows_text.size()) {
    const std::size_t lf = rows_text.find(L'\n', start);
    std::wstring_view line =
        rows_text.substr(start, lf == std::wstring_view::npos ? std::wstring_view::npos : lf - start);
    // The carriage return goes before the empty test, so that a blank line ending in CR LF is
    // skipped too.
    if (!line.empty() && line.back() == L'\r') line.remove_suffix(1);
    if (!line.empty()) {
      if (out.rows.size() >= static_cast<std::size_t>(kDataViewMaxRows) && fault(LastErrorCode::OutOfMemory))
        return first_fault;
      std::vector<std::wstring> cells = split_row_text(line);
      for (const auto& cell : cells)
        if (cell.size() > kDataViewCellLimit && fault(LastErrorCode::OutOfMemory)) return first_fault;
      if (cells.size() > static_cast<std::size_t>(kDataViewMaxColumns) && fault(LastErrorCode::OutOfMemory))
        return first_fault;
      // Without titles the rows may have any width here, since the widest row then decides the
      // column count.
      if (titles > 0 && cells.size() > titles && fault(LastErrorCode::OutOfRange)) return first_fault;
      out.rows.push_back(std::move(cells));
    }
    if (lf == std::wstring_view::npos) break;
    start = lf + 1;
  }
  return first_fault;
}

// ---- construction ----------------------------------------------------------------------

DataViewModel::DataViewModel(const wchar_t* column_text, const wchar_t* rows_text, bool header_shown)
    : header_visible(header_shown) {
  accepts_children = false;  // the editors are owned, never children
  DataViewTable table;
  // A wstring_view must not be built from a null pointer, so null becomes an empty text. The
  // returned fault is dropped: the grid is still made from whatever was cut.
  parse_creation_texts(column_text != nullptr ? std::wstring_view(column_text) : std::wstring_view(),
                       rows_text != nullptr ? std::wstring_view(rows_text) : std::wstring_view(), table, false);
  adopt_creation_table(std::move(table));
}

void DataViewModel::adopt_creation_table(DataViewTable&& table) {
  columns = std::move(table.columns);
  rows = std::move(table.rows);
  row_ids.clear();
  std::size_t widest = 0;
  for (const auto& row : rows) widest = std::max(widest, row.size());
  // The column count is the larger of the titles and the widest row, at least 1 and at most the
  // column limit. Two titles and a row of three cells give three columns, the third with an empty
  // title. Short rows are padded and cells past the limit are dropped.
  const std::size_t count =
      std::clamp<std::size_t>(std::max(columns.size(), widest), 1, static_cast<std::size_t>(kDataViewMaxColumns));
  columns.resize(count);
  for (auto& row : rows) row.resize(count);
  int64_t first = 0;
  // When no ids are left the rows are dropped, as a row without an id would break the pairing with
  // row_ids. The columns stay.
  if (!reserve_row_ids(static_cast<int64_t>(rows.size()), &first)) {
    rows.clear();
    return;
  }
  row_ids.resize(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) row_ids[i] = first + static_cast<int64_t>(i);
}

DataViewModel::~DataViewModel() = default;

// ---- counts and metrics ------------------------------------------------------------------

int DataViewModel::row_count() const { return virtual_mode ? virtual_row_count : static_cast<int>(rows.size()); }

int DataViewModel::column_count() const {
  return virtual_mode ? virtual_column_count : static_cast<int>(columns.size());
}

float DataViewModel::scale() const {
  const float s = window_scale();
  return std::isfinite(s) && s > 0.0f ? s : 1.0f;
}

int DataViewModel::header_height(float s) const { return header_visible ? scaled_metric(header_logical_height, s) : 0; }

// Saturates at INT_MAX, so for a very long grid the result can be less than the true height.
int DataViewModel::rows_height(float s) const {
  const int64_t h = int64_t{row_count()} * scaled_metric(row_logical_height, s);
  if (h <= 0) return 0;
  return h > INT_MAX ? INT_MAX : static_cast<int>(h);
}

int DataViewModel::row_height() const { return scaled_metric(row_logical_height, scale()); }

// ---- cells, ids, styles ------------------------------------------------------------------

bool DataViewModel::page_valid(const RangePage* page) const { return page != nullptr && page->revision == revision; }

// Null means that the row is not loaded or that its page belongs to an older revision. The pointer
// leads into the shown page, so it must not be kept once that page is replaced.
const RangePageRow* DataViewModel::shown_row(int row) const {
  if (!virtual_mode || !page_valid(shown_page.get())) return nullptr;
  // Rows are numbered over the whole grid, pages from their first row. In a page of 50 rows from
  // 100, row 120 is entry 20 and row 150 is outside.
  if (row < shown_page->first || row >= shown_page->first + shown_page->count) return nullptr;
  return &shown_page->rows[static_cast<std::size_t>(row - shown_page->first)];
}

// An empty string can mean an empty cell, an index out of range or a virtual row not loaded; the
// caller cannot tell them apart.
std::wstring DataViewModel::cell_text(int row, int column) const {
  if (virtual_mode) {
    const RangePageRow* page_row = shown_row(row);
    if (page_row == nullptr || column < 0 || column >= virtual_column_count) return std::wstring();
    if (static_cast<std::size_t>(column) >= page_row->cells.size()) return std::wstring();
    return page_row->cells[static_cast<std::size_t>(column)].text;
  }
  if (row < 0 || row >= static_cast<int>(rows.size()) || column < 0) return std::wstring();
  const auto& cells = rows[static_cast<std::size_t>(row)];
  return static_cast<std::size_t>(column) < cells.size() ? cells[static_cast<std::size_t>(column)] : std::wstring();
}

// Joins the cells with tabs, the separator split_row_text cuts at. A missing cell still gets its
// tab, so later cells keep their column. Virtual rows give an empty string.
std::wstring DataViewModel::row_text(int row) const {
  if (virtual_mode || row < 0 || row >= static_cast<int>(rows.size())) return std::wstring();
  std::wstring out;
  const auto& cells = rows[static_cast<std::size_t>(row)];
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if (c > 0) out += L'\t';
    if (c < cells.size()) out += cells[c];
  }
  return out;
}

// An id of 0 means none. No callback is called, so a virtual row outside the shown page also gives
// 0.
int64_t DataViewModel::stored_row_id(int row) const {
  if (virtual_mode) {
    const RangePageRow* page_row = shown_row(row);
    return page_row != nullptr ? page_row->id : 0;
  }
  return row >= 0 && row < static_cast<int>(row_ids.size()) ? row_ids[static_cast<std::size_t>(row)] : 0;
}

int64_t DataViewModel::row_id(int row) {
  if (row < 0 || row >= row_count()) return 0;
  const int64_t id = stored_row_id(row);
  if (id != 0 || !virtual_mode || !on_row_id) return id;
  // The copy keeps the callable alive if the callback replaces on_row_id while it runs.
  auto call = on_row_id;
  const int64_t answer = call(row);
  return answer > 0 ? answer : 0;
}

// In virtual mode only the shown page is searched, so -1 does not prove that the id is absent from
// the data.
int DataViewModel::find_row_by_id(int64_t id) const {
  if (id <= 0) return -1;
  if (virtual_mode) {
    if (!page_valid(shown_page.get())) return -1;
    for (std::size_t i = 0; i < shown_page->rows.size(); ++i)
      if (shown_page->rows[i].id == id) return shown_page->first + static_cast<int>(i);
    return -1;
  }
  const auto it = std::find(row_ids.begin(), row_ids.end(), id);
  return it == row_ids.end() ? -1 : static_cast<int>(it - row_ids.begin());
}

bool DataViewModel::set_cell_style(int row, int column, uint32_t text_colour, uint32_t background) {
  if (row < 0 || row >= row_count() || column < 0 || column >= column_count()) return false;
  const int64_t id = stored_row_id(row);
  if (id == 0) return false;
  // Two zero colours remove the style; one zero beside a colour is stored as it is.
  if (text_colour == 0 && background == 0) cell_styles.erase({id, column});
  else cell_styles[{id, column}] = CellStyle{text_colour, background};
  invalidate();
  return true;
}

bool DataViewModel::has_combo(int column) const {
  const auto it = combo_items.find(column);
  return it != combo_items.end() && !it->second.empty();
}

// The array may be shorter than the column count; a column without an entry is visible.
bool DataViewModel::is_column_hidden(int column) const {
  return column >= 0 && static_cast<std::size_t>(column) < column_hidden.size() &&
         column_hidden[static_cast<std::size_t>(column)];
}

// Kept entries are unchanged, while new columns start with weight 1, alignment 0 and visible.
// Equal sizes matter because compute_columns ignores weights whose number differs from the column
// count.
void DataViewModel::sync_column_arrays() {
  const std::size_t n = static_cast<std::size_t>(std::max(column_count(), 0));
  column_weights.resize(n, 1);
  column_align.resize(n, 0);
  column_hidden.resize(n, false);
}

// Hands out n consecutive ids: with next_row_id at 5, asking for 3 gives first 5 and moves the
// counter to 8. Asking for none succeeds even when the ids have run out.
bool DataViewModel::reserve_row_ids(int64_t n, int64_t* first) {
  if (n == 0) {
    if (first != nullptr) *first = next_row_id;
    return true;
  }
  // Subtracting from INT64_MAX tests the limit without overflowing the sum, and n is known to be
  // positive by then. A failure leaves the counter and the output untouched.
  if (n < 0 || next_row_id <= 0 || next_row_id > INT64_MAX - n) {
    set_last_error(LastErrorCode::OutOfMemory);
    return false;
  }
  if (first != nullptr) *first = next_row_id;
  next_row_id += n;
  return true;
}

}  // namespace mui
