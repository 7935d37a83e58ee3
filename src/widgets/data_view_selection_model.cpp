// The selection of rows and the check marks: which rows are selected or checked,
// kept as the exceptions to a mode's default so that Ctrl+A and long Shift
// ranges over a million virtual rows cost nothing per row.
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

// ---- selection -------------------------------------------------------------------------

bool DataViewBase::is_selected(int row) const {
  // In single-select mode the selection set is not consulted; the current row is the selection.
  if (!multi_select) return row >= 0 && row == current_row();
  const bool member = selection.count(row) != 0;
  if (select_all_mode) return !member;
  // Being a member flips the range's default. With range 10 to 20, member 15 is unselected and
  // member 25 is selected.
  if (range_mode) return (row >= range_first && row <= range_last) != member;
  return member;
}

int DataViewBase::selected_count() const {
  if (!multi_select) return current_row() >= 0 ? 1 : 0;
  const int64_t size = static_cast<int64_t>(selection.size());
  if (select_all_mode) return clamp_int(row_count() - size, 0, INT_MAX);
  if (range_mode) {
    // Starts from the range length and corrects it by each exception: range 10 to 19 with members
    // 12 and 30 gives 10 - 1 + 1 = 10. The 64-bit sum keeps a wide range from overflowing.
    int64_t n = std::max<int64_t>(int64_t{range_last} - range_first + 1, 0);
    for (int r : selection) n += (r >= range_first && r <= range_last) ? -1 : 1;
    return clamp_int(n, 0, INT_MAX);
  }
  return clamp_int(size, 0, INT_MAX);
}

// Selected rows are numbered from 0 in ascending row order; -1 means there is no such row.
int DataViewBase::selected_at(int n) const {
  if (n < 0 || n >= selected_count()) return -1;
  if (!multi_select) return n == 0 ? current_row() : -1;
  if (select_all_mode) {
    // The n-th row that is not a member: step over the members below it.
    int candidate = n;
    // With members 1 and 2 and n = 1, the candidate goes from 1 to 2 to 3, and row 3 is the
    // answer. The set is ordered, so the first larger member ends the search.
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
    // k counts the selected rows still to skip, through members below the range, then the range,
    // then members above it.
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
      // Takes off the selected rows inside the range. With range 10 to 19, members 3, 12 and 30
      // and n = 10, k is 9 after row 3 and 9 - (10 - 1) = 0 here, so row 30 is returned.
      k -= (hi - lo + 1) - inside_members;
    }
    // If clipping left the range empty, lo - 1 makes the search resume at lo, where the first loop
    // stopped.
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
  // First 0 and last -1 form an empty range, of length 0.
  range_first = 0;
  range_last = -1;
}

// A negative row just clears the selection.
void DataViewBase::select_single(int row) {
  clear_selection();
  if (row >= 0) selection.insert(row);
}

void DataViewBase::select_range(int a, int b) {
  clear_selection();
  const int lo = std::min(a, b);
  const int hi = std::max(a, b);
  // A long range is stored as its two ends with an empty exception set; a shorter one is listed
  // row by row. The length is computed in 64 bits because hi - lo + 1 can overflow an int.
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
  // A row still in its default state is not yet an exception and becomes one; otherwise its
  // exception is removed.
  const bool default_state = select_all_mode || (row >= range_first && row <= range_last);
  if (is_selected(row) == default_state) selection.insert(row);
  else selection.erase(row);
}

void DataViewBase::select_all() {
  clear_selection();
  select_all_mode = true;
}

// Takes one lookup per row, whatever the mode, so the cost grows with the row count.
std::vector<bool> DataViewBase::snapshot_selection() const {
  std::vector<bool> bits(static_cast<std::size_t>(std::max(row_count(), 0)));
  for (std::size_t r = 0; r < bits.size(); ++r) bits[r] = is_selected(static_cast<int>(r));
  return bits;
}

void DataViewBase::restore_selection(const std::vector<bool>& bits) {
  // Single selection follows the current row, which the caller moves itself.
  if (!multi_select) return;
  clear_selection();
  // all_of is true for an empty list, so the empty check keeps a table without rows from entering
  // select-all mode.
  if (!bits.empty() && std::all_of(bits.begin(), bits.end(), [](bool b) { return b; })) {
    select_all_mode = true;
    return;
  }
  for (std::size_t r = 0; r < bits.size(); ++r)
    if (bits[r]) selection.insert(static_cast<int>(r));
}

// ---- checks ----------------------------------------------------------------------------------

bool DataViewModel::is_checked(int row) const {
  if (row < 0 || row >= row_count()) return false;
  return all_checked != (check_exceptions.count(row) != 0);
}

bool DataViewModel::set_checked(int row, bool checked) {
  if (row < 0 || row >= row_count()) return false;
  // Only a state that differs from the default is stored, so setting the same state twice changes
  // nothing.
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
    // The exceptions are the checked rows here, in ascending order.
    auto it = check_exceptions.begin();
    std::advance(it, n);
    return *it;
  }
  // Exceptions are the unchecked rows here and are passed over: with 0 and 2 excepted and n = 1,
  // row 1 uses up k and row 3 is returned.
  int k = n;
  for (int r = 0; r < row_count(); ++r) {
    if (check_exceptions.count(r) != 0) continue;
    if (k-- == 0) return r;
  }
  return -1;
}

// Changes the default and drops the exceptions, so no row is visited.
void DataViewModel::set_all_checked(bool checked) {
  all_checked = checked;
  check_exceptions.clear();
}

std::vector<bool> DataViewModel::snapshot_checks() const {
  std::vector<bool> bits(static_cast<std::size_t>(std::max(row_count(), 0)));
  for (std::size_t r = 0; r < bits.size(); ++r) bits[r] = is_checked(static_cast<int>(r));
  return bits;
}

// Writes the marks back against an unchecked default, even if all_checked was set before the
// snapshot; each row's state is the same, but checked rows are now listed one by one.
void DataViewModel::restore_checks(const std::vector<bool>& bits) {
  all_checked = false;
  check_exceptions.clear();
  for (std::size_t r = 0; r < bits.size(); ++r)
    if (bits[r]) check_exceptions.insert(static_cast<int>(r));
}

}  // namespace mui
