// Keys and the mouse (the caller passes in Ctrl and Shift) and the edit
// bracket around the in-place editors.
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

// ---- input ------------------------------------------------------------------------------------------

void DataViewModel::notify_check(int row, bool checked) {
  // Row -1 stands for the header's box, which changes all rows at once. The slot is copied so that
  // a handler may replace it while it runs.
  if (!on_check) return;
  auto call = on_check;
  call(row, checked ? 1 : 0);
}

// Keys that act on the grid finish inside the switch. Keys that move only pick a target row, and
// the shared tail then updates the selection, scrolls and reports.
void DataViewModel::key_down(int key, bool ctrl, bool shift) {
  const int n = row_count();
  if (!enabled || n <= 0) return;
  const int rh = row_height();
  // Whole rows per page, at least one: a viewport of 205 with rows of 28 gives 7.
  const int page = window != nullptr && rh > 0 ? std::max(viewport() / rh, 1) : 1;
  int target = -1;
  switch (key) {
    case kGridKeySpace: {
      if (!checkable || current < 0) return;
      const bool now = !is_checked(current);
      set_checked(current, now);
      // The check is stored before the handler hears of it, and the handler may destroy the grid,
      // so the token decides whether it can still be repainted.
      const auto alive = weak_lifetime();
      notify_check(current, now);
      if (lifetime_alive(alive)) invalidate();
      return;
    }
    case kGridKeyA:
      if (!ctrl || !multi_select) return;
      // The current row moves to the end without a select event.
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
      // Enter reports the current row again even though it has not changed, unlike the moving
      // keys.
      if (current >= 0 && window != nullptr) defer_select(current, -1);
      return;
    // Both page keys stop at the ends: with 20 rows and a page of 7, row 5 goes up to 0 and row 16
    // down to 19. Without a current row each moving key except End starts at row 0.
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
    // With Shift the anchor stays put and the range runs from it to the target, smaller end first:
    // anchor 4 and target 2 select 2 to 4. Without Shift the anchor moves along.
    if (shift && anchor_row >= 0) {
      select_range(std::min(target, anchor_row), std::max(target, anchor_row));
    } else {
      select_single(target);
      anchor_row = target;
    }
  }
  scroll_to_row(current);
  // Up on row 0 or Down on the last row changes nothing and so reports nothing.
  if (current != before && window != nullptr) defer_select(current, -1);
  invalidate();
}

bool DataViewModel::thumb_press(int py) {
  const ScrollGeometry g = scroll_geometry();
  // A press beside the thumb centres it on the pointer. With a track of 200 starting at 30 and a
  // thumb of 40, a press at 130 gives (130 - 20 - 30) / 160 = 0.5, half of the maximum scroll. A
  // track without spare room gives 0 instead of a division by zero.
  if (py < g.thumb_y || py >= g.thumb_y + g.thumb_height) {
    const int room = g.track_height - g.thumb_height;
    double fraction = room < 1 ? 0.0 : static_cast<double>(py - g.thumb_height / 2 - g.track_y) / room;
    fraction = std::clamp(fraction, 0.0, 1.0);
    scroll_offset = static_cast<int>(g.max_scroll * fraction);
  }
  // Recorded after the jump, because on_mouse_move measures the whole drag from this pointer
  // position and this offset.
  thumb_drag_y = py;
  thumb_dragging = true;
  thumb_drag_scroll = scroll_offset;
  const auto alive = weak_lifetime();
  // Fetching can end the grid's life; false tells the caller not to touch it again.
  fetch_visible_now();
  if (!lifetime_alive(alive)) return false;
  invalidate();
  repaint_now();
  return true;
}

void DataViewModel::sort_click(int column) {
  // Clicks on one column cycle 1, 2, 0 (unsorted) and back to 1; another column starts at 1.
  const int direction = column == sort_column ? (sort_direction + 1) % 3 : 1;
  request_sort(column, direction);
}

void DataViewModel::header_press(int px, int) {
  const float s = scale();
  if (checkable && px < bounds.x + trunc_scaled(kDataViewCheckColumn, s)) {
    // Checks all rows unless all are checked already: 3 of 5 becomes 5 of 5, and the next press
    // clears them.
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
      // Marks the press as a gesture, so that its release does not open a cell editor.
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
  // The scroll bar is tested before the header and the rows.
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
  // The position within the content, divided by the row height. With the grid at 10, a header of
  // 30, a scroll of 100 and rows of 28, y = 60 gives 120 / 28, row 4. The 64-bit sums keep large
  // scroll offsets from overflowing.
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
    // The select event is only queued here, so on_check, called directly below, runs first.
    // Queuing comes before it because that handler may destroy the grid.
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
    // The anchor is left alone, so a further Shift press extends from the same row.
    select_range(std::min(row, anchor_row), std::max(row, anchor_row));
    current = row;
  } else {
    current = anchor_row = row;
    select_single(row);
  }
  const int column = column_at(x);
  // Rows can be dragged only while the displayed order is the stored one, so not when sorted or
  // virtual. This merely arms the drag; drag_move starts it once the pointer has passed the
  // threshold.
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
  // Near the top or bottom edge each mouse move scrolls by one row, kept within the scroll range.
  if (int64_t{py} < int64_t{bounds.y} + hh + band && scroll_offset > 0) {
    scroll_offset = std::max(scroll_offset - rh, 0);
  } else if (int64_t{py} > int64_t{bounds.y} + bounds.h - band && scroll_offset < max_scroll()) {
    scroll_offset = static_cast<int>(std::min<int64_t>(int64_t{scroll_offset} + rh, max_scroll()));
  }
  // Half a row is added to find the nearest boundary: with rows of 28, a content position of 40
  // gives 1 and 45 gives 2. The row count itself is allowed and means after the last row.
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
    // Computed from the start of the drag, not from the previous move, so rounding does not add
    // up. A maximum scroll of 1600 over 160 pixels of room scrolls 10 per pixel.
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
  // Read before the flags are cleared below; a release that ends a gesture must not count as a
  // click.
  const bool gesture = press_started_gesture || resizing_column >= 0 || thumb_dragging || row_dragging;
  resizing_column = -1;
  thumb_dragging = false;
  if (drag_row >= 0) {
    const int from = drag_row;
    // The position (-1, -1) stands for a lost press: the drag is dropped without moving a row.
    const bool lost = x == -1 && y == -1;
    if (!lost && row_dragging && drop_index >= 0) {
      const int moved = move_row(from, drop_index);
      if (moved != from) {
        current = moved;
        if (on_reorder) {
          auto call = on_reorder;
          const auto alive = weak_lifetime();
          call(from, moved);
          // The drag fields below belong to the grid, so they must not be reset once the handler
          // has destroyed it.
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
  // A drop-down column opens its editor on a plain click, at the release, without needing a double
  // click.
  if (row >= 0 && row < row_count() && has_combo(column)) begin_edit(static_cast<int>(row), column);
}

void DataViewModel::double_click(int x, int y, MouseButton button) {
  if (button != MouseButton::Left) return;
  const int hh = header_height(scale());
  if (y < int64_t{bounds.y} + hh) {
    if (!column_resize_enabled) return;
    const int divider = divider_at(x);
    if (divider >= 0) {
      // Only a request: the next paint has the context needed to measure the texts and does the
      // fitting.
      autofit_column = divider;
      invalidate();
    }
    return;
  }
  const int rh = row_height();
  if (rh <= 0) return;
  const int64_t r = (int64_t{y} + scroll_offset - hh - bounds.y) / rh;
  const bool in_rows = r >= 0 && r < row_count();
  // A double click on a cell goes to the editor when the grid is editable or has drop-down
  // columns, and then the row's double click is not reported, even if begin_edit refuses.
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
  // An edit still open is stored first, before the new cell's text is read.
  if (edit_row >= 0) commit_edit();
  const std::wstring text = cell_text(row, column);
  // Set before the editor opens because the overlay's rectangle, hit test and painting all read
  // these fields. A refused overlay resets them.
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
  // The editor is closed while edit_is_combo still tells which one holds the text; row and column
  // were saved because the fields are cleared next.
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
  // A virtual grid stores nothing itself, so this event is how the new text reaches the owner of
  // the data.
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
