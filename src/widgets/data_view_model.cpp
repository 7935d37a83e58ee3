#include "src/widgets/data_view_model.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cwctype>
#include <unordered_map>

#include "src/core/base/last_error.h"
#include "src/core/layout/units.h"

namespace mui {

namespace {

int trunc_scaled(int logical, float scale) { return static_cast<int>(static_cast<float>(logical) * scale); }

int clamp_int(int64_t v, int64_t lo, int64_t hi) { return static_cast<int>(std::max(lo, std::min(v, hi))); }

// A whole text that is one finite floating-point literal in the "C" locale.
bool parse_number(const std::wstring& text, double& value) {
  std::size_t i = 0;
  while (i < text.size() && std::iswspace(text[i])) ++i;
  if (i == text.size()) return false;
  for (std::size_t k = i; k < text.size(); ++k) {
    const wchar_t c = text[k];
    // Names such as "inf" and "nan" are not numbers here.
    if (c == L'i' || c == L'I' || c == L'n' || c == L'N') return false;
  }
  errno = 0;
  wchar_t* end = nullptr;
  const double v = std::wcstod(text.c_str() + i, &end);
  if (end == text.c_str() + i || *end != L'\0' || errno == ERANGE || !std::isfinite(v)) return false;
  value = v;
  return true;
}

wchar_t fold(wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); }

}  // namespace

int scaled_metric(int logical, float scale) {
  if (!std::isfinite(scale) || scale <= 0.0f) scale = 1.0f;
  const double product = static_cast<double>(std::max(logical, 1)) * scale;
  if (product >= 2147483647.0) return INT_MAX;
  return std::max(1, static_cast<int>(std::lround(product)));
}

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
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == L'|' || text[i] == L'\t') {
      titles.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return titles;
}

// ---- selection -------------------------------------------------------------------------

bool DataViewBase::is_selected(int row) const {
  if (!multi_select) return row >= 0 && row == current_row();
  const bool member = selection.count(row) != 0;
  if (select_all_mode) return !member;
  if (range_mode) return (row >= range_first && row <= range_last) != member;
  return member;
}

int DataViewBase::selected_count() const {
  if (!multi_select) return current_row() >= 0 ? 1 : 0;
  const int64_t size = static_cast<int64_t>(selection.size());
  if (select_all_mode) return clamp_int(row_count() - size, 0, INT_MAX);
  if (range_mode) {
    int64_t n = std::max<int64_t>(int64_t{range_last} - range_first + 1, 0);
    for (int r : selection) n += (r >= range_first && r <= range_last) ? -1 : 1;
    return clamp_int(n, 0, INT_MAX);
  }
  return clamp_int(size, 0, INT_MAX);
}

int DataViewBase::selected_at(int n) const {
  if (n < 0 || n >= selected_count()) return -1;
  if (!multi_select) return n == 0 ? current_row() : -1;
  if (select_all_mode) {
    // The n-th row that is not a member: step over the members below it.
    int candidate = n;
    for (int member : selection) {
      if (member <= candidate) ++candidate;
      else break;
    }
    return candidate < row_count() ? candidate : -1;
  }
  if (range_mode) {
    const int rows = row_count();
    const int lo = std::max(range_first, 0);
    const int hi = std::min(range_last, rows - 1);
    int k = n;
    for (int member : selection) {  // members below the range
      if (member >= lo) break;
      if (member < 0) continue;
      if (k == 0) return member;
      --k;
    }
    if (hi >= lo) {
      int candidate = lo + k;
      for (auto it = selection.lower_bound(lo); it != selection.end() && *it <= hi; ++it) {
        if (*it <= candidate) ++candidate;
        else break;
      }
      if (candidate <= hi) return candidate;
      int inside_members = 0;
      for (auto it = selection.lower_bound(lo); it != selection.end() && *it <= hi; ++it) ++inside_members;
      k -= (hi - lo + 1) - inside_members;
    }
    for (auto it = selection.upper_bound(std::max(hi, lo - 1)); it != selection.end() && *it < rows; ++it) {
      if (k == 0) return *it;
      --k;
    }
    return -1;
  }
  auto it = selection.begin();
  std::advance(it, n);
  return *it;
}

void DataViewBase::clear_selection() {
  selection.clear();
  select_all_mode = false;
  range_mode = false;
  range_first = 0;
  range_last = -1;
}

void DataViewBase::select_single(int row) {
  clear_selection();
  if (row >= 0) selection.insert(row);
}

void DataViewBase::select_range(int a, int b) {
  clear_selection();
  const int lo = std::min(a, b);
  const int hi = std::max(a, b);
  if (int64_t{hi} - lo + 1 > kDataViewRangeSelectThreshold) {
    range_mode = true;
    range_first = lo;
    range_last = hi;
    return;
  }
  for (int r = lo; r <= hi; ++r) selection.insert(r);
}

void DataViewBase::toggle_selected(int row) {
  if (row < 0) return;
  if (!select_all_mode && !range_mode) {
    if (!selection.erase(row)) selection.insert(row);
    return;
  }
  const bool default_state = select_all_mode || (row >= range_first && row <= range_last);
  if (is_selected(row) == default_state) selection.insert(row);
  else selection.erase(row);
}

void DataViewBase::select_all() {
  clear_selection();
  select_all_mode = true;
}

std::vector<bool> DataViewBase::snapshot_selection() const {
  std::vector<bool> bits(static_cast<std::size_t>(std::max(row_count(), 0)));
  for (std::size_t r = 0; r < bits.size(); ++r) bits[r] = is_selected(static_cast<int>(r));
  return bits;
}

void DataViewBase::restore_selection(const std::vector<bool>& bits) {
  if (!multi_select) return;
  clear_selection();
  if (!bits.empty() && std::all_of(bits.begin(), bits.end(), [](bool b) { return b; })) {
    select_all_mode = true;
    return;
  }
  for (std::size_t r = 0; r < bits.size(); ++r)
    if (bits[r]) selection.insert(static_cast<int>(r));
}

// ---- construction ----------------------------------------------------------------------

DataViewModel::DataViewModel(const wchar_t* column_text, const wchar_t* rows_text, bool header_shown)
    : header_visible(header_shown) {
  accepts_children = false;  // the editors are owned, never children
  if (column_text != nullptr) columns = split_column_text(column_text);
  std::size_t widest = 0;
  if (rows_text != nullptr && rows_text[0] != L'\0') {
    std::wstring_view all(rows_text);
    std::size_t start = 0;
    while (start <= all.size()) {
      const std::size_t lf = all.find(L'\n', start);
      std::wstring_view line = all.substr(start, lf == std::wstring_view::npos ? std::wstring_view::npos : lf - start);
      if (!line.empty() && line.back() == L'\r') line.remove_suffix(1);
      if (!line.empty()) {
        rows.push_back(split_row_text(line));
        widest = std::max(widest, rows.back().size());
      }
      if (lf == std::wstring_view::npos) break;
      start = lf + 1;
    }
  }
  const std::size_t count =
      std::clamp<std::size_t>(std::max(columns.size(), widest), 1, static_cast<std::size_t>(kDataViewMaxColumns));
  columns.resize(count);
  for (auto& row : rows) row.resize(count);
  int64_t first = 0;
  if (!reserve_row_ids(static_cast<int64_t>(rows.size()), &first)) {
    rows.clear();
    return;
  }
  for (std::size_t i = 0; i < rows.size(); ++i) row_ids.push_back(first + static_cast<int64_t>(i));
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

int DataViewModel::rows_height(float s) const {
  const int64_t h = int64_t{row_count()} * scaled_metric(row_logical_height, s);
  if (h <= 0) return 0;
  return h > INT_MAX ? INT_MAX : static_cast<int>(h);
}

int DataViewModel::row_height() const { return scaled_metric(row_logical_height, scale()); }

// ---- cells, ids, styles ------------------------------------------------------------------

bool DataViewModel::page_valid(const RangePage* page) const { return page != nullptr && page->revision == revision; }

const RangePageRow* DataViewModel::shown_row(int row) const {
  if (!virtual_mode || !page_valid(shown_page.get())) return nullptr;
  if (row < shown_page->first || row >= shown_page->first + shown_page->count) return nullptr;
  return &shown_page->rows[static_cast<std::size_t>(row - shown_page->first)];
}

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
  auto call = on_row_id;
  const int64_t answer = call(row);
  return answer > 0 ? answer : 0;
}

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
  if (text_colour == 0 && background == 0) cell_styles.erase({id, column});
  else cell_styles[{id, column}] = CellStyle{text_colour, background};
  invalidate();
  return true;
}

bool DataViewModel::has_combo(int column) const {
  const auto it = combo_items.find(column);
  return it != combo_items.end() && !it->second.empty();
}

bool DataViewModel::is_column_hidden(int column) const {
  return column >= 0 && static_cast<std::size_t>(column) < column_hidden.size() &&
         column_hidden[static_cast<std::size_t>(column)];
}

void DataViewModel::sync_column_arrays() {
  const std::size_t n = static_cast<std::size_t>(std::max(column_count(), 0));
  column_weights.resize(n, 1);
  column_align.resize(n, 0);
  column_hidden.resize(n, false);
}

bool DataViewModel::reserve_row_ids(int64_t n, int64_t* first) {
  if (n == 0) {
    if (first != nullptr) *first = next_row_id;
    return true;
  }
  if (n < 0 || next_row_id <= 0 || next_row_id > INT64_MAX - n) {
    set_last_error(LastErrorCode::OutOfMemory);
    return false;
  }
  if (first != nullptr) *first = next_row_id;
  next_row_id += n;
  return true;
}

// ---- content operations --------------------------------------------------------------------

bool DataViewModel::parse_row(std::wstring_view text, std::vector<std::wstring>& out) const {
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
  if (text == nullptr || text[0] == L'\0') return true;
  std::wstring_view all(text);
  if (all.size() > kDataViewTextLimit) return false;
  if (all.back() == L'\n') all.remove_suffix(1);
  const std::size_t pieces = static_cast<std::size_t>(std::count(all.begin(), all.end(), L'\n')) + 1;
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

void DataViewModel::clear_row_state() {
  clear_selection();
  current = anchor_row = hover_row = -1;
  scroll_offset = 0;
  all_checked = false;
  check_exceptions.clear();
}

bool DataViewModel::set_rows(const wchar_t* text) {
  if (virtual_mode) return false;
  std::vector<std::vector<std::wstring>> parsed;
  if (!parse_rows(text, false, kDataViewMaxRows, parsed)) return false;
  int64_t first = 0;
  if (!reserve_row_ids(static_cast<int64_t>(parsed.size()), &first)) return false;
  cancel_edit();
  rows = std::move(parsed);
  row_ids.resize(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) row_ids[i] = first + static_cast<int64_t>(i);
  row_styles.clear();
  cell_styles.clear();
  invalidate();
  clear_row_state();
  reset_sort();
  return true;
}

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
  if (all_checked) check_exceptions.insert(index);
  reset_sort();
  return index;
}

int DataViewModel::append_rows(const wchar_t* text) {
  if (virtual_mode) return -1;
  if (text == nullptr || text[0] == L'\0') return 0;
  std::vector<std::vector<std::wstring>> parsed;
  if (!parse_rows(text, false, kDataViewMaxRows - static_cast<int>(rows.size()), parsed)) return -1;
  reset_sort();
  int64_t first = 0;
  if (!reserve_row_ids(static_cast<int64_t>(parsed.size()), &first)) return -1;
  for (std::size_t i = 0; i < parsed.size(); ++i) {
    if (all_checked) check_exceptions.insert(static_cast<int>(rows.size()));
    rows.push_back(std::move(parsed[i]));
    row_ids.push_back(first + static_cast<int64_t>(i));
  }
  return static_cast<int>(parsed.size());
}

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
  auto checks = snapshot_checks();
  auto selected = snapshot_selection();
  checks.insert(checks.begin() + index, false);
  selected.insert(selected.begin() + index, false);
  rows.insert(rows.begin() + index, std::move(row));
  row_ids.insert(row_ids.begin() + index, id);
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
  if (edit_row == index) cancel_edit();
  rows[static_cast<std::size_t>(index)] = std::move(row);
  reset_sort();
  invalidate();
  return true;
}

bool DataViewModel::set_cell_text(int row, int column, std::wstring_view text) {
  if (virtual_mode || row < 0 || row >= static_cast<int>(rows.size()) || column < 0 ||
      column >= static_cast<int>(columns.size()) || text.size() > kDataViewCellLimit)
    return false;
  auto& cells = rows[static_cast<std::size_t>(row)];
  if (cells.size() < columns.size()) cells.resize(columns.size());
  cells[static_cast<std::size_t>(column)].assign(text);
  reset_sort();
  return true;
}

bool DataViewModel::delete_row(int index) {
  if (virtual_mode || index < 0 || index >= static_cast<int>(rows.size())) return false;
  cancel_edit();
  const int64_t id = row_ids[static_cast<std::size_t>(index)];
  auto checks = snapshot_checks();
  auto selected = snapshot_selection();
  rows.erase(rows.begin() + index);
  row_ids.erase(row_ids.begin() + index);
  row_styles.erase(id);
  cell_styles.erase(cell_styles.lower_bound({id, INT_MIN}), cell_styles.upper_bound({id, INT_MAX}));
  checks.erase(checks.begin() + index);
  selected.erase(selected.begin() + index);
  restore_checks(checks);
  restore_selection(selected);
  if (index < current) {
    --current;
  } else if (index == current) {
    const int remaining = static_cast<int>(rows.size());
    if (multi_select) current = selected_count() > 0 ? selected_at(0) : -1;
    else current = remaining > 0 ? std::min(index, remaining - 1) : -1;
  }
  if (anchor_row == index) anchor_row = current;
  else if (anchor_row > index) --anchor_row;
  if (hover_row >= index) hover_row = -1;
  reset_sort();
  return true;
}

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
  restore_checks(kept_checks);
  clear_selection();
  current = anchor_row = hover_row = -1;
  reset_sort();
  scroll_offset = 0;
  return dropped;
}

bool DataViewModel::clear_rows() {
  if (virtual_mode) return false;
  cancel_edit();
  rows.clear();
  row_ids.clear();
  row_styles.clear();
  cell_styles.clear();
  invalidate();
  clear_row_state();
  reset_sort();
  return true;
}

bool DataViewModel::insert_column(int index, std::wstring_view title) {
  if (virtual_mode || index < 0 || index > static_cast<int>(columns.size()) ||
      static_cast<int>(columns.size()) >= kDataViewMaxColumns || title.size() > kDataViewCellLimit)
    return false;
  cancel_edit();
  reset_sort();
  sync_column_arrays();
  columns.insert(columns.begin() + index, std::wstring(title));
  for (auto& row : rows) row.insert(row.begin() + std::min<std::ptrdiff_t>(index, row.size()), std::wstring());
  column_weights.insert(column_weights.begin() + index, 1);
  column_align.insert(column_align.begin() + index, 0);
  column_hidden.insert(column_hidden.begin() + index, false);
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
  if (virtual_mode || columns.size() <= 1 || index < 0 || index >= static_cast<int>(columns.size())) return false;
  cancel_edit();
  reset_sort();
  sync_column_arrays();
  columns.erase(columns.begin() + index);
  for (auto& row : rows)
    if (static_cast<std::size_t>(index) < row.size()) row.erase(row.begin() + index);
  column_weights.erase(column_weights.begin() + index);
  column_align.erase(column_align.begin() + index);
  column_hidden.erase(column_hidden.begin() + index);
  std::map<int, std::vector<std::wstring>> combos;
  for (auto& [key, items] : combo_items)
    if (key != index) combos[key > index ? key - 1 : key] = std::move(items);
  combo_items = std::move(combos);
  std::map<std::pair<int64_t, int>, CellStyle> styles;
  for (auto& [key, style] : cell_styles)
    if (key.second != index) styles[{key.first, key.second > index ? key.second - 1 : key.second}] = style;
  cell_styles = std::move(styles);
  invalidate();
  return true;
}

// ---- checks ----------------------------------------------------------------------------------

bool DataViewModel::is_checked(int row) const {
  if (row < 0 || row >= row_count()) return false;
  return all_checked != (check_exceptions.count(row) != 0);
}

bool DataViewModel::set_checked(int row, bool checked) {
  if (row < 0 || row >= row_count()) return false;
  if (checked != all_checked) check_exceptions.insert(row);
  else check_exceptions.erase(row);
  return true;
}

int DataViewModel::checked_count() const {
  const int n = row_count();
  if (n <= 0) return 0;
  const int64_t size = static_cast<int64_t>(check_exceptions.size());
  return clamp_int(all_checked ? n - size : size, 0, n);
}

int DataViewModel::checked_at(int n) const {
  if (n < 0 || n >= checked_count()) return -1;
  if (!all_checked) {
    auto it = check_exceptions.begin();
    std::advance(it, n);
    return *it;
  }
  int k = n;
  for (int r = 0; r < row_count(); ++r) {
    if (check_exceptions.count(r) != 0) continue;
    if (k-- == 0) return r;
  }
  return -1;
}

void DataViewModel::set_all_checked(bool checked) {
  all_checked = checked;
  check_exceptions.clear();
}

std::vector<bool> DataViewModel::snapshot_checks() const {
  std::vector<bool> bits(static_cast<std::size_t>(std::max(row_count(), 0)));
  for (std::size_t r = 0; r < bits.size(); ++r) bits[r] = is_checked(static_cast<int>(r));
  return bits;
}

void DataViewModel::restore_checks(const std::vector<bool>& bits) {
  all_checked = false;
  check_exceptions.clear();
  for (std::size_t r = 0; r < bits.size(); ++r)
    if (bits[r]) check_exceptions.insert(static_cast<int>(r));
}

// ---- sorting ---------------------------------------------------------------------------------

void DataViewModel::reset_sort() {
  sort_column = -1;
  sort_direction = 0;
  unsorted_order_saved = false;
  unsorted_order.clear();
}

void DataViewModel::reorder_rows(const std::vector<std::size_t>& order) {
  std::vector<std::vector<std::wstring>> new_rows(rows.size());
  std::vector<int64_t> new_ids(row_ids.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    new_rows[i] = std::move(rows[order[i]]);
    new_ids[i] = row_ids[order[i]];
  }
  rows = std::move(new_rows);
  row_ids = std::move(new_ids);
}

// The present rows in the order they had before the first sort: listed ids
// first in that order, any other rows after them in their present order.
std::vector<std::size_t> DataViewModel::unsorted_permutation() const {
  std::unordered_map<int64_t, std::size_t> position;
  position.reserve(row_ids.size());
  for (std::size_t i = 0; i < row_ids.size(); ++i) position.emplace(row_ids[i], i);
  std::vector<std::size_t> order;
  order.reserve(row_ids.size());
  std::vector<bool> placed(row_ids.size(), false);
  for (int64_t id : unsorted_order) {
    const auto it = position.find(id);
    if (it == position.end() || placed[it->second]) continue;
    placed[it->second] = true;
    order.push_back(it->second);
  }
  for (std::size_t i = 0; i < row_ids.size(); ++i)
    if (!placed[i]) order.push_back(i);
  return order;
}

// Moves the rows into `order` and carries each row's check and selection
// state and the current row along with it.
void DataViewModel::apply_permutation(const std::vector<std::size_t>& order) {
  const std::vector<bool> checks = snapshot_checks();
  const std::vector<bool> selected = snapshot_selection();
  std::vector<bool> new_checks(order.size()), new_selected(order.size());
  int new_current = -1;
  for (std::size_t i = 0; i < order.size(); ++i) {
    new_checks[i] = checks[order[i]];
    new_selected[i] = selected[order[i]];
    if (static_cast<int>(order[i]) == current) new_current = static_cast<int>(i);
  }
  reorder_rows(order);
  restore_checks(new_checks);
  restore_selection(new_selected);
  current = new_current;
  if (multi_select && current >= 0 && !is_selected(current)) current = selected_count() > 0 ? selected_at(0) : -1;
  anchor_row = current;
}

void DataViewModel::apply_sort() {
  if (virtual_mode) return;
  if (sort_direction == 0) {
    if (unsorted_order_saved) {
      apply_permutation(unsorted_permutation());
      unsorted_order_saved = false;
      unsorted_order.clear();
    }
    return;
  }
  // Every sort starts from the order before the first one.
  std::vector<std::size_t> order;
  if (unsorted_order_saved) {
    order = unsorted_permutation();
  } else {
    unsorted_order = row_ids;
    unsorted_order_saved = true;
    order.resize(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  }
  const std::size_t col = static_cast<std::size_t>(std::max(sort_column, 0));
  static const std::wstring kEmpty;
  auto cell = [&](std::size_t r) -> const std::wstring& { return col < rows[r].size() ? rows[r][col] : kEmpty; };
  // Numeric when at least one cell is filled and every filled cell is a
  // number; each distinct text is parsed once (the cache keys view the rows,
  // which stay in place until the end).
  std::unordered_map<std::wstring_view, double> numbers;
  numbers.reserve(rows.size());
  bool numeric = false;
  bool all_numbers = true;
  for (std::size_t r = 0; r < rows.size() && all_numbers; ++r) {
    const std::wstring& text = cell(r);
    if (text.empty()) continue;
    numeric = true;
    if (numbers.count(text) != 0) continue;
    double value = 0.0;
    if (!parse_number(text, value)) all_numbers = false;
    else numbers.emplace(text, value);
  }
  numeric = numeric && all_numbers;
  std::vector<double> values;
  if (numeric) {
    values.resize(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) values[r] = cell(r).empty() ? 0.0 : numbers.at(cell(r));
  }
  const bool descending = sort_direction == 2;
  if (!numeric) prepare_text_compare();
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const int c = numeric ? (values[a] < values[b] ? -1 : (values[b] < values[a] ? 1 : 0)) : compare_text(cell(a), cell(b));
    return descending ? c > 0 : c < 0;
  });
  apply_permutation(order);
}

bool DataViewModel::request_sort(int column, int direction) {
  if (sort_callback_running) return false;
  sort_column = column;
  sort_direction = direction;
  if (on_sort) {
    auto call = on_sort;
    const auto alive = weak_lifetime();
    sort_callback_running = true;
    call(id, column, direction);
    if (!lifetime_alive(alive)) return true;
    sort_callback_running = false;
  } else {
    apply_sort();
  }
  invalidate();
  return true;
}

int DataViewModel::compare_text(std::wstring_view a, std::wstring_view b) const {
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool DataViewModel::text_contains(std::wstring_view cell, std::wstring_view text, bool match_case) const {
  if (text.empty()) return true;
  if (match_case) return cell.find(text) != std::wstring_view::npos;
  const auto it = std::search(cell.begin(), cell.end(), text.begin(), text.end(),
                              [](wchar_t x, wchar_t y) { return fold(x) == fold(y); });
  return it != cell.end();
}

bool DataViewModel::text_equals(std::wstring_view a, std::wstring_view b, bool match_case) const {
  if (a.size() != b.size()) return false;
  if (match_case) return a == b;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

int DataViewModel::find_text(std::wstring_view text, int start_row, int column, int flags, int* found_column) const {
  if (found_column != nullptr) *found_column = -1;
  const int count = row_count();
  const int mode = flags & 0xFF;
  if (virtual_mode || start_row < 0 || start_row > count || column < -1 || column >= column_count() || mode > 2 ||
      flags < 0 || flags >= 1024)
    return -1;
  const bool match_case = (flags & 0x100) != 0;
  auto matches = [&](const std::wstring& cell) {
    switch (mode) {
      case 0: return text_contains(cell, text, match_case);
      case 1: return text_equals(cell, text, match_case);
      default: return cell.size() >= text.size() && text_equals(std::wstring_view(cell).substr(0, text.size()), text, match_case);
    }
  };
  auto scan = [&](int from, int to) {
    for (int r = from; r < to; ++r) {
      const auto& cells = rows[static_cast<std::size_t>(r)];
      const int lo = column < 0 ? 0 : column;
      const int hi = column < 0 ? static_cast<int>(cells.size()) : std::min(column + 1, static_cast<int>(cells.size()));
      for (int c = lo; c < hi; ++c) {
        if (matches(cells[static_cast<std::size_t>(c)])) {
          if (found_column != nullptr) *found_column = c;
          return r;
        }
      }
    }
    return -1;
  };
  int found = scan(start_row, count);
  if (found < 0 && (flags & 0x200) != 0 && start_row > 0) found = scan(0, start_row);
  return found;
}

int DataViewModel::move_row(int from, int to) {
  const int n = static_cast<int>(rows.size());
  if (virtual_mode || from < 0 || from >= n) return from;
  to = std::clamp(to, 0, n);
  const int target = from < to ? to - 1 : to;
  if (target == from) return from;
  auto checks = snapshot_checks();
  auto selected = snapshot_selection();
  const int64_t current_id = stored_row_id(current);
  auto row = std::move(rows[static_cast<std::size_t>(from)]);
  const int64_t row_id_value = row_ids[static_cast<std::size_t>(from)];
  const bool check_bit = checks[static_cast<std::size_t>(from)];
  const bool select_bit = selected[static_cast<std::size_t>(from)];
  rows.erase(rows.begin() + from);
  row_ids.erase(row_ids.begin() + from);
  checks.erase(checks.begin() + from);
  selected.erase(selected.begin() + from);
  rows.insert(rows.begin() + target, std::move(row));
  row_ids.insert(row_ids.begin() + target, row_id_value);
  checks.insert(checks.begin() + target, check_bit);
  selected.insert(selected.begin() + target, select_bit);
  restore_checks(checks);
  restore_selection(selected);
  current = anchor_row = find_row_by_id(current_id);
  hover_row = -1;
  reset_sort();
  return target;
}

// ---- virtual mode ----------------------------------------------------------------------------

void DataViewModel::set_virtual(int row_total, int column_total) {
  if (!virtual_mode) clear_rows();
  virtual_row_count = row_total;
  virtual_mode = true;
  virtual_column_count = column_total;
  columns.resize(static_cast<std::size_t>(std::max(column_total, 0)));
  row_styles.clear();
  cell_styles.clear();
  clear_selection();
  drop_pages();
  all_checked = false;
  check_exceptions.clear();
  current = anchor_row = -1;
  scroll_offset = 0;
  invalidate();
}

void DataViewModel::set_revision(uint64_t value) {
  if (value == revision) return;
  revision = value;
  clear_selection();
  all_checked = false;
  check_exceptions.clear();
  current = anchor_row = -1;
  drop_pages();
  invalidate();
}

void DataViewModel::drop_pages() {
  pending_page.reset();
  shown_page.reset();
  request_posted = false;
}

bool DataViewModel::page_covers(const RangePage* page, int lo, int hi) const {
  return page != nullptr && page->revision == revision && page->first <= lo &&
         int64_t{page->first} + page->count >= hi;
}

void DataViewModel::request_range(int first, int end) {
  if (!virtual_mode || first >= end || window == nullptr || !on_range_request) return;
  const int lo = std::max(first - kDataViewPageMargin, 0);
  const int hi = static_cast<int>(std::min<int64_t>(int64_t{end} + kDataViewPageMargin, virtual_row_count));
  const int n = hi - lo;
  const int64_t c = std::max(virtual_column_count, 0);
  if (n <= 0 || n > kDataViewPageMaxRows) return;
  if (c > 0 && (n > kDataViewPageMaxCells / c || n * c > kDataViewPageMaxCells)) return;
  if (page_covers(shown_page.get(), lo, hi) || page_covers(pending_page.get(), lo, hi)) return;
  auto page = std::make_unique<RangePage>();
  page->token = next_request_token++;
  if (page->token == 0) page->token = next_request_token++;
  page->revision = revision;
  page->first = lo;
  page->count = n;
  page->rows.resize(static_cast<std::size_t>(n));
  for (auto& row : page->rows) row.cells.resize(static_cast<std::size_t>(c));
  pending_page = std::move(page);
  if (!request_posted) {
    request_posted = post_range_request();
    if (!request_posted) pending_page.reset();
  }
}

void DataViewModel::on_posted_request() {
  request_posted = false;
  if (!pending_page) return;
  auto call = on_range_request;
  if (!call) {
    pending_page.reset();
    return;
  }
  const RangePage page = {pending_page->token, pending_page->revision, pending_page->first, pending_page->count, 0, {}};
  const auto alive = weak_lifetime();
  call(page.token, page.first, page.count, page.revision);
  if (!lifetime_alive(alive)) return;
  if (pending_page && pending_page->token == page.token) pending_page.reset();
}

void DataViewModel::fetch_visible_now() {
  if (!virtual_mode || window == nullptr) return;
  const int rh = row_height();
  if (rh <= 0) return;
  const int view = viewport();
  const int first = std::max(scroll_offset / rh, 0);
  const int end = static_cast<int>(std::min<int64_t>((int64_t{scroll_offset} + view) / rh + 1, virtual_row_count));
  if (first >= end) return;
  const int lo = std::max(first - kDataViewPageMargin, 0);
  const int hi = static_cast<int>(std::min<int64_t>(int64_t{end} + kDataViewPageMargin, virtual_row_count));
  if (page_covers(shown_page.get(), lo, hi)) return;
  request_range(first, end);
  if (page_covers(pending_page.get(), lo, hi)) on_posted_request();
}

RangeStatus DataViewModel::supply_row(uint64_t token, int row, int64_t row_id_value, uint32_t colour) {
  if (row_id_value <= 0) return RangeStatus::BadArgument;
  if (!pending_page || pending_page->token != token) return RangeStatus::NoPage;
  if (row < pending_page->first || int64_t{row} >= int64_t{pending_page->first} + pending_page->count)
    return RangeStatus::OutsidePage;
  auto& page_row = pending_page->rows[static_cast<std::size_t>(row - pending_page->first)];
  page_row.id = row_id_value;
  page_row.colour = colour;
  return RangeStatus::Done;
}

RangeStatus DataViewModel::supply_cell(uint64_t token, int row, int column, std::wstring_view text,
                                       uint32_t text_colour, uint32_t background) {
  if (!pending_page || pending_page->token != token) return RangeStatus::NoPage;
  if (row < pending_page->first || int64_t{row} >= int64_t{pending_page->first} + pending_page->count ||
      column < 0 || column >= virtual_column_count)
    return RangeStatus::OutsidePage;
  if (text.size() > kDataViewCellLimit) return RangeStatus::TooLong;
  auto& page_row = pending_page->rows[static_cast<std::size_t>(row - pending_page->first)];
  if (static_cast<std::size_t>(column) >= page_row.cells.size()) page_row.cells.resize(static_cast<std::size_t>(column) + 1);
  auto& cell = page_row.cells[static_cast<std::size_t>(column)];
  const int64_t old_bytes = 2 * static_cast<int64_t>(cell.text.size());
  const int64_t new_bytes = 2 * static_cast<int64_t>(text.size());
  const int64_t base = std::max<int64_t>(pending_page->text_bytes - old_bytes, 0);
  if (new_bytes > kDataViewPageMaxBytes - base) return RangeStatus::TooLong;
  cell.text.assign(text);
  cell.text_colour = text_colour;
  cell.background = background;
  pending_page->text_bytes = base + new_bytes;
  return RangeStatus::Done;
}

RangeStatus DataViewModel::commit_range(uint64_t token) {
  if (!pending_page || pending_page->token != token || pending_page->revision != revision) return RangeStatus::NoPage;
  std::set<int64_t> seen;
  for (const auto& row : pending_page->rows) {
    if (row.id <= 0) return RangeStatus::NoPage;
    if (!seen.insert(row.id).second) return RangeStatus::BadArgument;
  }
  shown_page = std::move(pending_page);
  invalidate();
  return RangeStatus::Done;
}

// ---- layout ------------------------------------------------------------------------------------

int DataViewModel::viewport() const { return std::max(bounds.h - header_height(scale()), 0); }

bool DataViewModel::has_scrollbar() const {
  return int64_t{row_count()} * row_height() > viewport();
}

int DataViewModel::scrollbar_width() const { return has_scrollbar() ? trunc_scaled(kDataViewScrollBar, scale()) : 0; }

void DataViewModel::compute_columns(int available, std::vector<int>& offsets, std::vector<int>& widths) const {
  const int n = std::max(column_count(), 0);
  offsets.assign(static_cast<std::size_t>(n), 0);
  widths.assign(static_cast<std::size_t>(n), 0);
  if (n == 0) return;
  const float s = scale();
  const int chk = checkable ? trunc_scaled(kDataViewCheckColumn, s) : 0;
  const bool use_weights = column_weights.size() == static_cast<std::size_t>(n);
  auto weight = [&](int i) { return use_weights ? column_weights[static_cast<std::size_t>(i)] : 1; };
  int64_t fixed = 0;
  int64_t sum = 0;
  int last_flexible = -1;
  bool any_visible = false;
  for (int i = 0; i < n; ++i) {
    if (is_column_hidden(i)) continue;
    any_visible = true;
    const int g = weight(i);
    if (g < 0) {
      fixed += static_cast<int64_t>(-static_cast<double>(g) * s);
    } else {
      sum += std::max(g, 1);
      last_flexible = i;
    }
  }
  if (!any_visible) return;
  const int64_t remaining = std::max<int64_t>(int64_t{available} - fixed - chk, 0);
  int64_t given = 0;
  for (int i = 0; i < n; ++i) {
    int64_t w = 0;
    const int g = weight(i);
    if (is_column_hidden(i)) {
      w = 0;
    } else if (g < 0) {
      w = static_cast<int64_t>(-static_cast<double>(g) * s);
    } else if (i == last_flexible) {
      w = std::max<int64_t>(remaining - given, 0);
    } else {
      w = sum > 0 ? static_cast<int64_t>(static_cast<float>(remaining) * static_cast<float>(std::max(g, 1)) /
                                         static_cast<float>(sum))
                  : 0;
      given += w;
    }
    widths[static_cast<std::size_t>(i)] = clamp_int(w, 0, INT_MAX);
  }
  int64_t x = chk;
  for (int i = 0; i < n; ++i) {
    offsets[static_cast<std::size_t>(i)] = clamp_int(x, INT_MIN, INT_MAX);
    x += widths[static_cast<std::size_t>(i)];
  }
}

void DataViewModel::layout_columns(std::vector<int>& offsets, std::vector<int>& widths) const {
  compute_columns(bounds.w - scrollbar_width(), offsets, widths);
}

Rect DataViewModel::cell_rect(int row, int column) const {
  std::vector<int> offsets, widths;
  layout_columns(offsets, widths);
  if (column < 0 || column >= static_cast<int>(widths.size()) || widths[static_cast<std::size_t>(column)] < 1)
    return Rect{};
  const int rh = row_height();
  const int64_t y = int64_t{row} * rh + bounds.y + header_height(scale()) - scroll_offset;
  return Rect{saturate_int(int64_t{bounds.x} + offsets[static_cast<std::size_t>(column)]), saturate_int(y),
              widths[static_cast<std::size_t>(column)], rh};
}

int DataViewModel::column_at(int px) const {
  std::vector<int> offsets, widths;
  layout_columns(offsets, widths);
  for (std::size_t i = 0; i < widths.size(); ++i) {
    const int64_t left = int64_t{bounds.x} + offsets[i];
    if (px >= left && px < left + widths[i]) return static_cast<int>(i);
  }
  return -1;
}

int DataViewModel::divider_at(int px) const {
  if (column_count() < 2) return -1;
  std::vector<int> offsets, widths;
  layout_columns(offsets, widths);
  const int tolerance = trunc_scaled(kDataViewDividerGrab, scale());
  for (std::size_t i = 0; i + 1 < widths.size(); ++i) {
    if (widths[i] <= 0) continue;
    const int64_t edge = int64_t{bounds.x} + offsets[i] + widths[i];
    if (px >= edge - tolerance && px <= edge + tolerance) return static_cast<int>(i);
  }
  return -1;
}

void DataViewModel::resize_column_to(int column, int px) {
  const int n = column_count();
  if (column < 0 || column > n - 2) return;
  std::vector<int> offsets, widths;
  layout_columns(offsets, widths);
  const std::size_t c = static_cast<std::size_t>(column);
  const int64_t pair = int64_t{widths[c]} + widths[c + 1];
  const int64_t minimum = trunc_scaled(kDataViewMinColumn, scale());
  int64_t wanted = int64_t{px} - (int64_t{bounds.x} + offsets[c]);
  wanted = std::max(wanted, minimum);
  if (pair - wanted < minimum) wanted = pair - minimum;
  wanted = std::max(wanted, minimum);
  column_weights.assign(widths.begin(), widths.end());
  column_weights[c] = clamp_int(wanted, INT_MIN, INT_MAX);
  column_weights[c + 1] = clamp_int(pair - wanted, INT_MIN, INT_MAX);
}

CellHit DataViewModel::hit_test_cell(int x, int y, int* row_out, int* column_out) const {
  int row = -1, column = -1;
  auto answer = [&](CellHit hit) {
    if (row_out != nullptr) *row_out = row;
    if (column_out != nullptr) *column_out = column;
    return hit;
  };
  if (x < 0 || y < 0) return answer(kHitNothing);
  const float s = scale();
  const int px = saturate_int(int64_t{bounds.x} + to_physical(x, s));
  const int py = saturate_int(int64_t{bounds.y} + to_physical(y, s));
  if (!bounds.contains(px, py)) return answer(kHitNothing);
  if (has_scrollbar() && px >= int64_t{bounds.x} + bounds.w - scrollbar_width()) return answer(kHitScrollBar);
  const int hh = header_height(s);
  const int chk_right = bounds.x + trunc_scaled(kDataViewCheckColumn, s);
  if (hh > 0 && py < int64_t{bounds.y} + hh) {
    if (checkable && px < chk_right) return answer(kHitHeaderCheck);
    column = column_at(px);
    return answer(column >= 0 ? kHitHeader : kHitNothing);
  }
  const int rh = row_height();
  if (rh <= 0) return answer(kHitNothing);
  const int64_t r = (int64_t{scroll_offset} + py - bounds.y - hh) / rh;
  if (r >= 0 && r < row_count()) {
    row = static_cast<int>(r);
    if (checkable && px < chk_right) return answer(kHitRowCheck);
    column = column_at(px);
    if (column >= 0) return answer(kHitCell);
  }
  row = -1;
  return answer(kHitNothing);
}

// ---- scrolling -----------------------------------------------------------------------------------

int DataViewModel::max_scroll() const {
  return clamp_int(int64_t{row_count()} * row_height() - viewport(), 0, INT_MAX);
}

void DataViewModel::scroll_to_row(int row) {
  if (row < 0 || row >= row_count() || window == nullptr) return;
  const int64_t rh = row_height();
  const int64_t top = row * rh;
  int64_t offset = scroll_offset;
  if (top < offset) offset = top;
  if (top + rh > offset + viewport()) offset = std::clamp<int64_t>(top + rh - viewport(), 0, INT_MAX);
  scroll_offset = clamp_int(offset, 0, max_scroll());
}

int DataViewModel::top_row() const {
  const int n = row_count();
  if (n <= 0) return -1;
  const int rh = row_height();
  if (rh <= 0) return 0;
  return std::min(scroll_offset / rh, n - 1);
}

int DataViewModel::visible_row_count() const {
  const int top = top_row();
  if (top < 0) return 0;
  const int64_t rh = row_height();
  const int64_t avail = int64_t{bounds.h} - header_height(scale());
  if (avail <= 0) return 0;
  const int64_t count = ((1 - int64_t{top}) * rh + scroll_offset + avail - 1) / rh;
  return clamp_int(std::min<int64_t>(count, row_count() - top), 0, INT_MAX);
}

DataViewModel::ScrollGeometry DataViewModel::scroll_geometry() const {
  ScrollGeometry g;
  const float s = scale();
  const int h = bounds.h;
  g.bar_width = trunc_scaled(kDataViewScrollBar, s);
  g.bar_x = bounds.x + bounds.w - g.bar_width;
  int hh = header_height(s);
  hh = h < 0 ? 0 : std::clamp(hh, 0, h);
  const int64_t content = rows_height(s);
  g.track_y = bounds.y + hh;
  g.track_height = std::max(h - hh, 0);
  const double ratio = content > 0 ? static_cast<double>(g.track_height) / static_cast<double>(content) : 1.0;
  g.thumb_height = std::max(static_cast<int>(g.track_height * ratio), trunc_scaled(kDataViewMinThumb, s));
  g.thumb_height = std::clamp(g.thumb_height, 0, g.track_height);
  g.max_scroll = clamp_int(content - g.track_height, 0, INT_MAX);
  const double fraction = g.max_scroll > 0 ? static_cast<double>(scroll_offset) / g.max_scroll : 0.0;
  g.thumb_y = g.track_y + static_cast<int>(std::max(g.track_height - g.thumb_height, 0) * fraction);
  g.shown = g.track_height > 0 && g.max_scroll > 0;
  return g;
}

void DataViewModel::on_mouse_wheel(int delta) {
  commit_edit();
  const int64_t limit = std::max<int64_t>(int64_t{header_height(scale())} + int64_t{row_count()} * row_height() -
                                              bounds.h, 0);
  int64_t offset = std::max<int64_t>(int64_t{scroll_offset} - delta, 0);
  scroll_offset = clamp_int(std::min(offset, limit), 0, INT_MAX);
  invalidate();
}

// ---- input ------------------------------------------------------------------------------------------

void DataViewModel::notify_check(int row, bool checked) {
  if (!on_check) return;
  auto call = on_check;
  call(row, checked ? 1 : 0);
}

void DataViewModel::key_down(int key, bool ctrl, bool shift) {
  const int n = row_count();
  if (!enabled || n <= 0) return;
  const int rh = row_height();
  const int page = window != nullptr && rh > 0 ? std::max(viewport() / rh, 1) : 1;
  int target = -1;
  switch (key) {
    case kGridKeySpace: {
      if (!checkable || current < 0) return;
      const bool now = !is_checked(current);
      set_checked(current, now);
      const auto alive = weak_lifetime();
      notify_check(current, now);
      if (lifetime_alive(alive)) invalidate();
      return;
    }
    case kGridKeyA:
      if (!ctrl || !multi_select) return;
      select_all();
      current = n - 1;
      invalidate();
      return;
    case kGridKeyDelete:
      if (!delete_key_enabled || virtual_mode || selected_count() == 0) return;
      if (delete_selected_rows() > 0) relayout_window();
      invalidate();
      return;
    case kGridKeyEnter:
      if (current >= 0 && window != nullptr) defer_select(current, -1);
      return;
    case kGridKeyPageUp: target = (current < 0 || current - page <= 0) ? 0 : current - page; break;
    case kGridKeyPageDown: target = current < 0 ? 0 : std::min(current + page, n - 1); break;
    case kGridKeyHome: target = 0; break;
    case kGridKeyEnd: target = n - 1; break;
    case kGridKeyUp: target = current <= 0 ? 0 : current - 1; break;
    case kGridKeyDown: target = current < 0 ? 0 : std::min(current + 1, n - 1); break;
    default: return;
  }
  const int before = current;
  current = target;
  if (multi_select) {
    if (shift && anchor_row >= 0) {
      select_range(std::min(target, anchor_row), std::max(target, anchor_row));
    } else {
      select_single(target);
      anchor_row = target;
    }
  }
  scroll_to_row(current);
  if (current != before && window != nullptr) defer_select(current, -1);
  invalidate();
}

bool DataViewModel::thumb_press(int py) {
  const ScrollGeometry g = scroll_geometry();
  if (py < g.thumb_y || py >= g.thumb_y + g.thumb_height) {
    const int room = g.track_height - g.thumb_height;
    double fraction = room < 1 ? 0.0 : static_cast<double>(py - g.thumb_height / 2 - g.track_y) / room;
    fraction = std::clamp(fraction, 0.0, 1.0);
    scroll_offset = static_cast<int>(g.max_scroll * fraction);
  }
  thumb_drag_y = py;
  thumb_dragging = true;
  thumb_drag_scroll = scroll_offset;
  const auto alive = weak_lifetime();
  fetch_visible_now();
  if (!lifetime_alive(alive)) return false;
  invalidate();
  repaint_now();
  return true;
}

void DataViewModel::sort_click(int column) {
  const int direction = column == sort_column ? (sort_direction + 1) % 3 : 1;
  request_sort(column, direction);
}

void DataViewModel::header_press(int px, int) {
  const float s = scale();
  if (checkable && px < bounds.x + trunc_scaled(kDataViewCheckColumn, s)) {
    set_all_checked(checked_count() != row_count());
    const auto alive = weak_lifetime();
    notify_check(-1, all_checked);
    if (lifetime_alive(alive)) invalidate();
    return;
  }
  if (column_resize_enabled) {
    const int divider = divider_at(px);
    if (divider >= 0) {
      resizing_column = divider;
      press_started_gesture = true;
      return;
    }
  }
  if ((!sort_enabled && !on_sort) || column_count() == 0) return;
  const int column = column_at(px);
  if (column >= 0) sort_click(column);
}

void DataViewModel::press(int x, int y, MouseButton button, bool ctrl, bool shift) {
  if (button != MouseButton::Left) return;
  press_started_gesture = false;
  const float s = scale();
  const ScrollGeometry g = scroll_geometry();
  if (g.shown && x >= g.bar_x) {
    press_started_gesture = true;
    thumb_press(y);
    return;
  }
  const int hh = header_height(s);
  if (y < int64_t{bounds.y} + hh) {
    header_press(x, y);
    return;
  }
  const int rh = row_height();
  const int64_t r64 = rh > 0 ? (int64_t{y} + scroll_offset - (int64_t{bounds.y} + hh)) / rh : -1;
  if (r64 < 0 || r64 >= row_count()) {
    if (!multi_select) current = -1;
    invalidate();
    return;
  }
  const int row = static_cast<int>(r64);
  if (checkable && x < bounds.x + trunc_scaled(kDataViewCheckColumn, s)) {
    current = anchor_row = row;
    const bool now = !is_checked(row);
    set_checked(row, now);
    defer_select(row, -1);
    const auto alive = weak_lifetime();
    notify_check(row, now);
    if (lifetime_alive(alive)) invalidate();
    return;
  }
  if (!multi_select) {
    current = anchor_row = row;
  } else if (ctrl) {
    toggle_selected(row);
    current = anchor_row = row;
  } else if (shift && anchor_row >= 0) {
    select_range(std::min(row, anchor_row), std::max(row, anchor_row));
    current = row;
  } else {
    current = anchor_row = row;
    select_single(row);
  }
  const int column = column_at(x);
  if (reorderable && !virtual_mode && sort_direction == 0) {
    drag_row = current;
    drag_start_y = y;
    row_dragging = false;
    drop_index = -1;
  }
  defer_select(current, column);
  invalidate();
}

void DataViewModel::drag_move(int py) {
  const float s = scale();
  if (!row_dragging) {
    if (std::abs(int64_t{py} - drag_start_y) <= trunc_scaled(kDataViewDragThreshold, s)) return;
    row_dragging = true;
    press_started_gesture = true;
  }
  const int band = trunc_scaled(kDataViewDragBand, s);
  const int hh = header_height(s);
  const int rh = row_height();
  if (int64_t{py} < int64_t{bounds.y} + hh + band && scroll_offset > 0) {
    scroll_offset = std::max(scroll_offset - rh, 0);
  } else if (int64_t{py} > int64_t{bounds.y} + bounds.h - band && scroll_offset < max_scroll()) {
    scroll_offset = static_cast<int>(std::min<int64_t>(int64_t{scroll_offset} + rh, max_scroll()));
  }
  const int64_t index = (int64_t{scroll_offset} + rh / 2 + py - bounds.y - hh) / std::max(rh, 1);
  drop_index = clamp_int(index, 0, row_count());
  invalidate();
}

void DataViewModel::on_mouse_move(int x, int y) {
  if (resizing_column >= 0) {
    resize_column_to(resizing_column, x);
    relayout_window();
    invalidate();
    return;
  }
  if (thumb_dragging) {
    const ScrollGeometry g = scroll_geometry();
    const int room = g.track_height - g.thumb_height;
    const double factor = room < 1 ? 0.0 : static_cast<double>(g.max_scroll) / room;
    const int64_t offset = static_cast<int64_t>((int64_t{y} - thumb_drag_y) * factor) + thumb_drag_scroll;
    scroll_offset = clamp_int(offset, 0, g.max_scroll);
    const auto alive = weak_lifetime();
    fetch_visible_now();
    if (!lifetime_alive(alive)) return;
    invalidate();
    repaint_now();
    return;
  }
  if (drag_row >= 0) {
    drag_move(y);
    return;
  }
  const int hh = header_height(scale());
  const int rh = row_height();
  int hover = -1;
  if (y >= int64_t{bounds.y} + hh && rh > 0) {
    const int64_t r = (int64_t{y} + scroll_offset - (int64_t{bounds.y} + hh)) / rh;
    hover = r < row_count() ? static_cast<int>(r) : -1;
  }
  if (hover != hover_row) {
    hover_row = hover;
    invalidate();
  }
}

void DataViewModel::release(int x, int y, MouseButton button) {
  const bool gesture = press_started_gesture || resizing_column >= 0 || thumb_dragging || row_dragging;
  resizing_column = -1;
  thumb_dragging = false;
  if (drag_row >= 0) {
    const int from = drag_row;
    const bool lost = x == -1 && y == -1;
    if (!lost && row_dragging && drop_index >= 0) {
      const int moved = move_row(from, drop_index);
      if (moved != from) {
        current = moved;
        if (on_reorder) {
          auto call = on_reorder;
          const auto alive = weak_lifetime();
          call(from, moved);
          if (!lifetime_alive(alive)) return;
        }
      }
    }
    drag_row = -1;
    row_dragging = false;
    drop_index = -1;
    invalidate();
  }
  pressed = false;
  press_started_gesture = false;
  if ((x == -1 && y == -1) || button != MouseButton::Left || gesture) return;
  const int hh = header_height(scale());
  const int rh = row_height();
  if (rh <= 0 || y < int64_t{bounds.y} + hh || y >= int64_t{bounds.y} + bounds.h) return;
  const int64_t row = (int64_t{y} + scroll_offset - hh - bounds.y) / rh;
  const int column = column_at(x);
  if (row >= 0 && row < row_count() && has_combo(column)) begin_edit(static_cast<int>(row), column);
}

void DataViewModel::double_click(int x, int y, MouseButton button) {
  if (button != MouseButton::Left) return;
  const int hh = header_height(scale());
  if (y < int64_t{bounds.y} + hh) {
    if (!column_resize_enabled) return;
    const int divider = divider_at(x);
    if (divider >= 0) {
      autofit_column = divider;
      invalidate();
    }
    return;
  }
  const int rh = row_height();
  if (rh <= 0) return;
  const int64_t r = (int64_t{y} + scroll_offset - hh - bounds.y) / rh;
  const bool in_rows = r >= 0 && r < row_count();
  if (editable || !combo_items.empty()) {
    const int column = column_at(x);
    if (in_rows && column >= 0) {
      begin_edit(static_cast<int>(r), column);
      return;
    }
  }
  if (on_row_double_click && in_rows && window != nullptr) defer_row_double_click(static_cast<int>(r));
}

void DataViewModel::on_mouse_leave() {
  if (hover_row != -1) hover_row = -1;
  hovered = false;
  invalidate();
}

Element* DataViewModel::hit_test(int x, int y) { return visible && bounds.contains(x, y) ? this : nullptr; }

CursorKind DataViewModel::cursor_at(int x, int y) {
  if (resizing_column >= 0) return CursorKind::SizeWe;
  if (column_resize_enabled && y >= bounds.y && y < int64_t{bounds.y} + header_height(scale()) && divider_at(x) >= 0)
    return CursorKind::SizeWe;
  return CursorKind::Default;
}

// ---- editing ------------------------------------------------------------------------------------------

bool DataViewModel::begin_edit(int row, int column) {
  if (window == nullptr || row < 0 || row >= row_count() || column < 0 || column >= column_count() ||
      is_column_hidden(column))
    return false;
  const bool combo = has_combo(column);
  if (!combo && !editable) return false;
  if (edit_row >= 0) commit_edit();
  const std::wstring text = cell_text(row, column);
  edit_column = column;
  edit_row = row;
  edit_is_combo = combo;
  if (!open_editor(row, column, text, combo)) {
    edit_row = edit_column = -1;
    edit_is_combo = false;
    return false;
  }
  invalidate();
  return true;
}

bool DataViewModel::commit_edit() {
  if (edit_row < 0) return false;
  const int row = edit_row;
  const int column = edit_column;
  const std::wstring text = close_editor(true);
  edit_row = edit_column = -1;
  edit_is_combo = false;
  // A text over the cell limit is not stored, and then not reported as an
  // edit either: the caller learns of the refusal (code 9).
  if (!virtual_mode && !set_cell_text(row, column, text)) {
    invalidate();
    set_last_error(LastErrorCode::OutOfMemory);
    return false;
  }
  if (on_cell_edited && window != nullptr) defer_cell_edited(row, column, text);
  invalidate();
  return true;
}

bool DataViewModel::cancel_edit() {
  if (edit_row < 0) return false;
  close_editor(false);
  edit_row = edit_column = -1;
  edit_is_combo = false;
  invalidate();
  return true;
}

}  // namespace mui
