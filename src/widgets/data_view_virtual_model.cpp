// Virtual mode: the pages of rows asked of the script, supplied row by row
// and cell by cell, and shown once committed.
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

// ---- virtual mode ----------------------------------------------------------------------------

void DataViewModel::set_virtual(int row_total, int column_total) {
  // Tested before the flag is set, so the stored rows are cleared only on the switch into virtual
  // mode and not when the totals change later.
  if (!virtual_mode) clear_rows();
  virtual_row_count = row_total;
  virtual_mode = true;
  virtual_column_count = column_total;
  // A negative total gives no columns here but is stored as passed; request_range raises it to
  // zero itself, and supply_cell then refuses every column.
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
  // Selection, checks, current row and pages all belong to the old data, so they go with its
  // revision. Setting the same revision again returns above and keeps them.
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
  // Lets the next request post again. A post already on its way then finds no pending page, or
  // serves a newer one.
  request_posted = false;
}

bool DataViewModel::page_covers(const RangePage* page, int lo, int hi) const {
  // The range is half open: a page with first 100 and count 50 covers lo 100 to hi 150. The sum is
  // taken in 64 bits so that it cannot overflow.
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
  // The cell limit applies besides the row limit; with no columns it is skipped, which also avoids
  // dividing by zero.
  if (c > 0 && (n > kDataViewPageMaxCells / c || n * c > kDataViewPageMaxCells)) return;
  // A pending page that covers the range is left alone, since a new one would make its token
  // stale.
  if (page_covers(shown_page.get(), lo, hi) || page_covers(pending_page.get(), lo, hi)) return;
  auto page = std::make_unique<RangePage>();
  page->token = next_request_token++;
  // Zero is skipped when the counter wraps, so no page carries token 0.
  if (page->token == 0) page->token = next_request_token++;
  page->revision = revision;
  page->first = lo;
  page->count = n;
  page->rows.resize(static_cast<std::size_t>(n));
  for (auto& row : page->rows) row.cells.resize(static_cast<std::size_t>(c));
  pending_page = std::move(page);
  if (!request_posted) {
    // One post serves whichever page is pending when it arrives. If posting fails the page is
    // dropped, or the cover test above would block later requests for these rows.
    request_posted = post_range_request();
    if (!request_posted) pending_page.reset();
  }
}

void DataViewModel::on_posted_request() {
  // Cleared before the call, so that a request made inside the callback can post again.
  request_posted = false;
  if (!pending_page) return;
  // A copy is called, so the running function survives if the script replaces the handler.
  auto call = on_range_request;
  if (!call) {
    pending_page.reset();
    return;
  }
  // The header values are copied because the script may commit, drop or replace the pending page
  // during the call.
  const RangePage page = {pending_page->token, pending_page->revision, pending_page->first, pending_page->count, 0, {}};
  const auto alive = weak_lifetime();
  call(page.token, page.first, page.count, page.revision);
  // The callback may destroy the model, so no member is touched before this test.
  if (!lifetime_alive(alive)) return;
  // A page still pending under the same token was not committed during the call and is dropped; a
  // newer page has another token and stays.
  if (pending_page && pending_page->token == page.token) pending_page.reset();
}

void DataViewModel::shown_rows(int& first, int& end) const {
  const int rh = row_height();
  first = rh > 0 ? std::max(scroll_offset / rh, 0) : 0;
  // The end is exclusive and takes in a partly visible last row: with row height 20, offset 50 and
  // viewport 100, first is 2 and end is 150 / 20 + 1 = 8.
  end = rh > 0 ? static_cast<int>(std::min<int64_t>((int64_t{scroll_offset} + viewport()) / rh + 1, row_count())) : 0;
}

void DataViewModel::fetch_visible_now() {
  if (!virtual_mode || window == nullptr) return;
  int first = 0, end = 0;
  shown_rows(first, end);
  if (first >= end) return;
  // These bounds must be worked out as in request_range, or the cover tests here would not
  // recognise the page it makes.
  const int lo = std::max(first - kDataViewPageMargin, 0);
  const int hi = static_cast<int>(std::min<int64_t>(int64_t{end} + kDataViewPageMargin, virtual_row_count));
  if (page_covers(shown_page.get(), lo, hi)) return;
  request_range(first, end);
  // Runs the callback at once instead of waiting for the post. A refused request leaves no
  // covering page, and then nothing is called.
  if (page_covers(pending_page.get(), lo, hi)) on_posted_request();
}

RangeStatus DataViewModel::supply_row(uint64_t token, int row, int64_t row_id_value, uint32_t colour) {
  // Ids must be positive, because commit_range takes zero or less as a row not yet supplied.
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
  // The cell's old text is taken off first, so supplying it again replaces its share: at 1000
  // bytes, going from 10 to 30 characters gives 1000 - 20 + 60 = 1040.
  const int64_t base = std::max<int64_t>(pending_page->text_bytes - old_bytes, 0);
  // Checked before anything is written, so a refused text leaves the cell and the byte count as
  // they were.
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
    // One missing row or repeated id refuses the whole page. It stays pending and the old page
    // stays shown, so the script can correct it and commit again within the callback.
    if (row.id <= 0) return RangeStatus::NoPage;
    if (!seen.insert(row.id).second) return RangeStatus::BadArgument;
  }
  // The move empties pending_page, which also ends the use of this token.
  shown_page = std::move(pending_page);
  invalidate();
  return RangeStatus::Done;
}

}  // namespace mui
