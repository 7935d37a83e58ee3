// Sorting, finding and moving stored rows.
#include "src/widgets/data_view_model.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <type_traits>
#include <unordered_map>

#include "src/core/base/last_error.h"
#include "src/core/layout/units.h"
#include "src/widgets/model/data_view_arithmetic.h"

namespace mui {

using data_view_arithmetic::clamp_int;
using data_view_arithmetic::fold;
using data_view_arithmetic::trunc_scaled;

// ---- sorting ---------------------------------------------------------------------------------

void DataViewModel::reset_sort() {
  sort_column = -1;
  sort_direction = 0;
  unsorted_order_saved = false;
  unsorted_order.clear();
  unsorted_slots_.clear();
  column_keys_.clear();
  sort_work_ = {};
}

// In place, one cycle of the permutation at a time: a sort of many rows then
// needs no second table of rows.
void DataViewModel::reorder_rows(const std::vector<std::size_t>& order) {
  const std::size_t n = order.size();
  const bool slots = unsorted_slots_.size() == n;
  std::vector<bool> placed(n, false);
  for (std::size_t start = 0; start < n; ++start) {
    if (placed[start] || order[start] == start) continue;
    std::vector<std::wstring> row = std::move(rows[start]);
    const int64_t id = row_ids[start];
    const uint32_t slot = slots ? unsorted_slots_[start] : 0;
    std::size_t at = start;
    for (;;) {
      placed[at] = true;
      const std::size_t from = order[at];
      if (from == start) break;
      rows[at] = std::move(rows[from]);
      row_ids[at] = row_ids[from];
      if (slots) unsorted_slots_[at] = unsorted_slots_[from];
      at = from;
    }
    rows[at] = std::move(row);
    row_ids[at] = id;
    if (slots) unsorted_slots_[at] = slot;
  }
}

// The present rows in the order they had before the first sort, found by id:
// listed ids first in that order, any other rows after them in their present
// order. Only needed when the rows changed without the sort being forgotten.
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
// state and the current row along with it. Marks kept as the exceptions to
// an unset default (the usual case) move one by one to their rows' new
// places; other modes are read and rewritten row by row.
void DataViewModel::apply_permutation(const std::vector<std::size_t>& order) {
  const std::size_t n = order.size();
  std::vector<int>& place = sort_work_.place;  // where each row goes
  place.resize(n);
  for (std::size_t i = 0; i < n; ++i) place[order[i]] = static_cast<int>(i);
  auto moved = [&](const std::set<int>& marks) {
    std::set<int> out;
    for (int r : marks)
      if (r >= 0 && static_cast<std::size_t>(r) < n) out.insert(place[static_cast<std::size_t>(r)]);
    return out;
  };
  if (!all_checked) {
    check_exceptions = moved(check_exceptions);
  } else {
    std::vector<bool> checks(n);
    for (std::size_t i = 0; i < n; ++i) checks[i] = is_checked(static_cast<int>(order[i]));
    restore_checks(checks);
  }
  if (multi_select && !select_all_mode && !range_mode) {
    std::set<int> selected = moved(selection);
    const bool every_row = n > 0 && selected.size() == n;
    clear_selection();
    if (every_row) select_all_mode = true;
    else selection = std::move(selected);
  } else if (multi_select) {
    std::vector<bool> selected(n);
    for (std::size_t i = 0; i < n; ++i) selected[i] = is_selected(static_cast<int>(order[i]));
    restore_selection(selected);
  }
  const int new_current =
      current >= 0 && static_cast<std::size_t>(current) < n ? place[static_cast<std::size_t>(current)] : -1;
  reorder_rows(order);
  current = new_current;
  if (multi_select && current >= 0 && !is_selected(current)) current = selected_count() > 0 ? selected_at(0) : -1;
  anchor_row = current;
}

const DataViewSortKeys* DataViewModel::sort_keys_for(int column, const std::wstring& order_name) {
  const std::size_t col = static_cast<std::size_t>(column);
  if (col >= column_keys_.size()) column_keys_.resize(col + 1);
  DataViewSortKeys& keys = column_keys_[col];
  if (keys.covers(column, order_name) && keys.slots() == rows.size()) return &keys;
  const std::size_t n = rows.size();
  // Slot s holds the row at position s of the unsorted order.
  std::vector<std::size_t> row_of_slot(n);
  for (std::size_t p = 0; p < n; ++p) row_of_slot[unsorted_slots_[p]] = p;
  static const std::wstring kEmpty;
  auto cell = [&](std::size_t r) -> const std::wstring& { return col < rows[r].size() ? rows[r][col] : kEmpty; };
  // Numeric when at least one cell is filled and every filled cell is a
  // number; an empty cell counts as 0.
  std::vector<double> numbers(n, 0.0);
  bool any_filled = false;
  bool all_numbers = true;
  for (std::size_t s = 0; s < n && all_numbers; ++s) {
    const std::wstring& text = cell(row_of_slot[s]);
    if (text.empty()) continue;
    any_filled = true;
    all_numbers = parse_grid_number(text, numbers[s]);
  }
  if (any_filled && all_numbers) {
    keys.set_numbers(column, std::move(numbers));
    return &keys;
  }
  keys.begin_bytes(column, order_name, n);
  for (std::size_t s = 0; s < n; ++s) {
    if (!text_sort_key(cell(row_of_slot[s]), keys.bytes())) {
      keys.clear();
      return nullptr;
    }
    keys.end_key();
  }
  return &keys;
}

// The order of the rows by their cell texts through compare_text, for when
// the platform cannot make keys; `order` comes in the unsorted order.
void DataViewModel::sort_by_comparing_texts(std::vector<std::size_t>& order) {
  const std::size_t col = static_cast<std::size_t>(std::max(sort_column, 0));
  static const std::wstring kEmpty;
  auto cell = [&](std::size_t r) -> const std::wstring& { return col < rows[r].size() ? rows[r][col] : kEmpty; };
  const bool descending = sort_direction == 2;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const int c = compare_text(cell(a), cell(b));
    return descending ? c > 0 : c < 0;
  });
}

void DataViewModel::apply_sort() {
  if (virtual_mode) return;
  const std::size_t n = rows.size();
  // The rows changed without the sort being forgotten: go back by id.
  if (unsorted_order_saved && unsorted_slots_.size() != n) {
    unsorted_slots_.clear();
    column_keys_.clear();
    apply_permutation(unsorted_permutation());
    unsorted_slots_.resize(n);
    for (std::size_t i = 0; i < n; ++i) unsorted_slots_[i] = static_cast<uint32_t>(i);
  }
  if (sort_direction == 0) {
    if (unsorted_order_saved) {
      // Each row goes back to its own slot. The keys stay valid: the rows
      // are in slot order again.
      std::vector<std::size_t> order(n);
      for (std::size_t p = 0; p < n; ++p) order[unsorted_slots_[p]] = p;
      apply_permutation(order);
      unsorted_order_saved = false;
      unsorted_order.clear();
      unsorted_slots_.clear();
    }
    return;
  }
  // Every sort starts from the order before the first one.
  if (!unsorted_order_saved) {
    unsorted_order = row_ids;
    unsorted_order_saved = true;
    unsorted_slots_.resize(n);
    for (std::size_t i = 0; i < n; ++i) unsorted_slots_[i] = static_cast<uint32_t>(i);
  }
  std::vector<std::size_t>& row_of_slot = sort_work_.row_of_slot;
  row_of_slot.resize(n);
  for (std::size_t p = 0; p < n; ++p) row_of_slot[unsorted_slots_[p]] = p;
  std::vector<std::size_t>& order = sort_work_.order;
  order.resize(n);
  const std::wstring order_name = prepare_text_compare();
  const int column = std::max(sort_column, 0);
  const DataViewSortKeys* keys =
      column < kDataViewMaxColumns ? sort_keys_for(column, order_name) : nullptr;
  if (keys != nullptr) {
    // The present order: a re-sort finds the one the last sort left.
    keys->sort_slots(sort_direction == 2, sort_work_.slots, &unsorted_slots_);
    for (std::size_t i = 0; i < n; ++i) order[i] = row_of_slot[sort_work_.slots[i]];
  } else {
    order = row_of_slot;
    sort_by_comparing_texts(order);
  }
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

bool DataViewModel::text_sort_key(std::wstring_view text, std::vector<unsigned char>& key) const {
  // Each unit most significant byte first: byte order is then unit order.
  for (wchar_t c : text) {
    const auto unit = static_cast<std::make_unsigned_t<wchar_t>>(c);
    for (int shift = static_cast<int>(sizeof(wchar_t) - 1) * 8; shift >= 0; shift -= 8)
      key.push_back(static_cast<unsigned char>(unit >> shift));
  }
  return true;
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

}  // namespace mui
