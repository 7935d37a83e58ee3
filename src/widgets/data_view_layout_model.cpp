// Column layout, hit tests and scrolling, all in physical pixels.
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

// ---- layout ------------------------------------------------------------------------------------

int DataViewModel::viewport() const { return std::max(bounds.h - header_height(scale()), 0); }

// The product is taken in 64 bits so that many rows cannot overflow it. Rows that exactly fill the
// viewport get no bar: with 32 px rows and a 320 px viewport, 10 rows fit and the 11th brings the
// bar.
bool DataViewModel::has_scrollbar() const {
  return int64_t{row_count()} * row_height() > viewport();
}

int DataViewModel::scrollbar_width() const { return has_scrollbar() ? trunc_scaled(kDataViewScrollBar, scale()) : 0; }

// A negative weight is a fixed width in logical pixels; any other weight is a share of what is
// left, with 0 counted as 1. Shares are truncated and the last visible flexible column takes the
// rest, so no gap stays at the right edge: 100 px over three equal weights gives 33, 33 and 34.
// Hidden columns get width 0. When every column is hidden, all offsets and widths stay 0.
void DataViewModel::compute_columns(int available, std::vector<int>& offsets, std::vector<int>& widths) const {
  const int n = std::max(column_count(), 0);
  offsets.assign(static_cast<std::size_t>(n), 0);
  widths.assign(static_cast<std::size_t>(n), 0);
  if (n == 0) return;
  const float s = scale();
  const int chk = checkable ? trunc_scaled(kDataViewCheckColumn, s) : 0;
  // Weights count only when there is one for each column; otherwise all of them are ignored and
  // the columns share equally.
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
      // Converting to double before negating keeps INT_MIN from overflowing. The second pass
      // repeats this expression, and both must agree or the flexible columns would share the wrong
      // remainder. A weight of -80 at scale 1.5 takes 120 px.
      fixed += static_cast<int64_t>(-static_cast<double>(g) * s);
    } else {
      sum += std::max(g, 1);
      last_flexible = i;
    }
  }
  if (!any_visible) return;
  // Fixed columns are not shrunk. When they need more than is available, the remainder is 0 and
  // the flexible columns get no width.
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

// A hidden, zero-width or unknown column gives an empty Rect. The row is not checked, so the
// result can lie above or below the visible area.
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

// Takes a physical x in the same coordinates as bounds. Each column owns its left edge but not its
// right one, so neighbours never both match and a zero-width column cannot match. The check column
// belongs to no data column and gives -1.
int DataViewModel::column_at(int px) const {
  std::vector<int> offsets, widths;
  layout_columns(offsets, widths);
  for (std::size_t i = 0; i < widths.size(); ++i) {
    const int64_t left = int64_t{bounds.x} + offsets[i];
    if (px >= left && px < left + widths[i]) return static_cast<int>(i);
  }
  return -1;
}

// Returns the column to the left of the divider. The last column has no divider, hidden ones are
// skipped, and where two grab zones overlap the leftmost wins.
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

// Moves width between a column and its right neighbour, so the pair keeps its sum. With widths 100
// and 60, a minimum of 20 and a drag asking for 150, the pair of 160 is split into 140 and 20.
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
  // The present pixel widths become the new weights of all columns, so columns that had a fixed
  // negative weight are replaced as well.
  column_weights.assign(widths.begin(), widths.end());
  column_weights[c] = clamp_int(wanted, INT_MIN, INT_MAX);
  column_weights[c + 1] = clamp_int(pair - wanted, INT_MIN, INT_MAX);
}

// Takes logical coordinates relative to the grid's own corner and makes them physical before
// testing. The scroll bar is tested before the header, so it also claims the strip beside the
// header.
CellHit DataViewModel::hit_test_cell(int x, int y, int* row_out, int* column_out) const {
  int row = -1, column = -1;
  // Every return goes through here, so the outputs are written on a miss too, with -1 for whatever
  // the hit does not name. Either pointer may be null.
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
  // With 32 px rows, a 36 px header and a scroll offset of 40, a point 50 px below the top gives
  // (40 + 50 - 36) / 32, which is row 1.
  const int64_t r = (int64_t{scroll_offset} + py - bounds.y - hh) / rh;
  if (r >= 0 && r < row_count()) {
    row = static_cast<int>(r);
    if (checkable && px < chk_right) return answer(kHitRowCheck);
    column = column_at(px);
    if (column >= 0) return answer(kHitCell);
  }
  // A point beside the columns has already set the row, so it is cleared to keep a miss from
  // naming one.
  row = -1;
  return answer(kHitNothing);
}

// ---- scrolling -----------------------------------------------------------------------------------

int DataViewModel::max_scroll() const {
  return clamp_int(int64_t{row_count()} * row_height() - viewport(), 0, INT_MAX);
}

// Scrolls no further than needed: a row above the view is aligned to its top, one below to its
// bottom. With 32 px rows, a 100 px viewport and offset 0, row 5 ends at 192 and the offset
// becomes 92. It does not repaint.
void DataViewModel::scroll_to_row(int row) {
  if (row < 0 || row >= row_count() || window == nullptr) return;
  const int64_t rh = row_height();
  const int64_t top = row * rh;
  int64_t offset = scroll_offset;
  if (top < offset) offset = top;
  if (top + rh > offset + viewport()) offset = std::clamp<int64_t>(top + rh - viewport(), 0, INT_MAX);
  scroll_offset = clamp_int(offset, 0, max_scroll());
}

// A row partly scrolled out still counts as the top one. The limit to the last row covers an
// offset left beyond the end of the rows.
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
  // Rounds up so that partly shown rows count. With 32 px rows, offset 40, top row 1 and 100 px
  // available, 139 / 32 gives 4 rows.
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
  // The thumb is to the track as the track is to the content, but not below a minimum size; the
  // next clamp lets a very short track override that minimum.
  g.thumb_height = std::max(static_cast<int>(g.track_height * ratio), trunc_scaled(kDataViewMinThumb, s));
  g.thumb_height = std::clamp(g.thumb_height, 0, g.track_height);
  g.max_scroll = clamp_int(content - g.track_height, 0, INT_MAX);
  const double fraction = g.max_scroll > 0 ? static_cast<double>(scroll_offset) / g.max_scroll : 0.0;
  // The thumb travels only over the track it does not cover itself. A 300 px track over 1200 px of
  // rows gives a 75 px thumb, if the minimum is smaller, and a scroll range of 900; offset 450
  // then puts it 112 px below the track's top.
  g.thumb_y = g.track_y + static_cast<int>(std::max(g.track_height - g.thumb_height, 0) * fraction);
  g.shown = g.track_height > 0 && g.max_scroll > 0;
  return g;
}

void DataViewModel::on_mouse_wheel(int delta) {
  // The edit is closed before scrolling because the editor lies over its cell. The limit is worked
  // out afterwards, from the rows as they are then. A positive delta moves towards the first row.
  commit_edit();
  const int64_t limit = std::max<int64_t>(int64_t{header_height(scale())} + int64_t{row_count()} * row_height() -
                                              bounds.h, 0);
  int64_t offset = std::max<int64_t>(int64_t{scroll_offset} - delta, 0);
  scroll_offset = clamp_int(std::min(offset, limit), 0, INT_MAX);
  invalidate();
}

}  // namespace mui
