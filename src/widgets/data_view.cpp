/*
 * Puts the grid model on screen through Win32: it paints the table, compares and searches text
 * with system functions, and hosts an in-place editor over one cell. Mouse and key input goes down
 * to the model, which calls back through virtual hooks to open or close an editor, post a page
 * request or defer an event. During an edit the grid itself is the overlay, and edit_row,
 * edit_column and edit_is_combo decide which editor is painted, hit and read. The editors are
 * owned here and end an edit only through their commit and cancel callbacks. Script handlers may
 * destroy the grid, so code that continues after one checks a lifetime token first.
 */
#include "src/widgets/data_view.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "src/core/layout/units.h"
#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/core/window/messages.h"
#include "src/core/window/overlays.h"
#include "src/core/window/timers.h"
#include "src/core/window/window.h"
#include "src/core/window/window_proc.h"

namespace mui {

namespace {

// Ctrl and Shift as the system sees them now, not as the message carried them.
bool key_held(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// Cuts toward zero instead of rounding: 12 at scale 1.25 gives 15, while 3 gives 3 (from 3.75).
int trunc_scaled(int logical, float scale) { return static_cast<int>(static_cast<float>(logical) * scale); }

// The locale the window asked for, else the user's, else "en-US".
std::wstring effective_locale_name(const Window* window) {
  // A grid without a window can still be sorted, so a null window falls through to the user's
  // locale.
  if (window != nullptr && !window->locale.locale_name.empty()) return window->locale.locale_name;
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  if (GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) > 0 && name[0] != L'\0') return name;
  return L"en-US";
}

// The element's own change callback with a decimal text: the grid is not a
// text editor, so it does not borrow one's notification.
bool fire_change(Element& element, const std::wstring& value) {
  // An unset slot counts as success; false means only that the element died during its callback.
  if (!element.on_change) return true;
  // The handler is copied because it may replace on_change or destroy the element, either of which
  // would destroy the function while it runs. The token is taken before the call, since afterwards
  // the element itself may be gone.
  auto call = element.on_change;
  const auto alive = element.weak_lifetime();
  call(element.id, value);
  return lifetime_alive(alive);
}

}  // namespace

// ---- the cell editor ----------------------------------------------------------------------

void CellEditor::on_key_down(int key, int modifiers) {
  // Enter and Escape stop here and do not reach the base input. The commit callback leads to the
  // grid's commit_edit, which reads this editor's text and takes the focus back.
  if (key == VK_RETURN) {
    if (on_commit) on_commit();
    return;
  }
  if (key == VK_ESCAPE) {
    if (on_cancel) on_cancel();
    return;
  }
  Input::on_key_down(key, modifiers);
}

// A blur that arrives after the edit has ended changes nothing, because commit_edit returns at
// once when edit_row is negative.
void CellEditor::on_blur() {
  focused = false;
  if (!on_commit) return;
  auto call = on_commit;
  call();
}

// ---- the drop-down editor -----------------------------------------------------------------

void ComboCellEditor::move_choice(int step) {
  const int n = static_cast<int>(items.size());
  // Also keeps the remainder below from dividing by zero.
  if (n <= 0) return;
  // A remainder keeps the sign of its left side, so n is added before the second one: with 3
  // items, index 0 and step -1, (-1 + 3) % 3 gives 2, the last item.
  if (selected_index < 0 || selected_index >= n) selected_index = step < 0 ? n - 1 : 0;
  else selected_index = ((selected_index + step) % n + n) % n;
  scroll_into_view(selected_index);
  invalidate();
}

void ComboCellEditor::on_key_down(int key, int modifiers) {
  switch (key) {
    // The list is closed before the callback runs. Neither key changes selected_index, which is
    // what close_editor reads on a commit.
    case VK_RETURN:
    case VK_ESCAPE: {
      open = false;
      highlighted = -1;
      auto call = key == VK_RETURN ? on_commit : on_cancel;
      if (call) call();
      return;
    }
    // Swallowed so that the combo box's own key handling does not see it while the editor is open.
    case VK_SPACE: return;
    case VK_UP: move_choice(-1); return;
    case VK_DOWN: move_choice(1); return;
    default: ComboBox::on_key_down(key, modifiers); return;
  }
}

// Only the sign of the delta counts: 120 and 240 both move the choice up by one item.
void ComboCellEditor::on_mouse_wheel(int delta) {
  if (delta != 0) move_choice(delta > 0 ? -1 : 1);
}

// The choice changes only over an enabled item. A left release elsewhere that reaches the editor
// leaves selected_index as it was and still commits, so the edit ends with the earlier choice.
void ComboCellEditor::on_mouse_up(int x, int y, MouseButton button) {
  pressed = false;
  if (button != MouseButton::Left) return;
  const int index = item_at(x, y);
  fit_enabled_flags(items.size());
  if (enabled && index >= 0 && is_enabled(index)) selected_index = index;
  open = false;
  highlighted = -1;
  if (on_commit) {
    auto call = on_commit;
    call();
  }
}

void ComboCellEditor::on_blur() {
  focused = false;
  if (!on_commit) return;
  auto call = on_commit;
  call();
}

// ---- the grid ------------------------------------------------------------------------------

DataView::DataView(const wchar_t* column_text, const wchar_t* rows_text, bool header_shown)
    : DataViewModel(column_text, rows_text, header_shown) {}

// The window's focus pointer may name an editor that this grid owns and is about to destroy. It is
// cleared here in the body, while the editors still exist; assigning it directly avoids a blur
// that would start a commit in a dying grid.
DataView::~DataView() {
  if (window != nullptr) {
    if ((cell_editor && window->focused == cell_editor.get()) ||
        (combo_editor && window->focused == combo_editor.get())) {
      window->focused = nullptr;
      update_ime(*window, false);
    }
    close_overlays_above(*window, this);
  }
}

std::wstring_view DataView::type_name() const { return L"DataView"; }

// Fixes the locale for one sort. compare_text and text_sort_key both read compare_locale_, so this
// has to run before them, and the name must stay the same until the sort ends or keys and
// comparisons would disagree.
std::wstring DataView::prepare_text_compare() {
  compare_locale_ = effective_locale_name(window);
  return compare_locale_;
}

// The system's sort key under the same locale and flags as compare_text:
// ordering keys byte by byte gives the order of that comparison.
bool DataView::text_sort_key(std::wstring_view text, std::vector<unsigned char>& key) const {
  // An empty text is passed as a terminated one: a length of 0 is refused.
  const wchar_t* source = text.empty() ? L"" : text.data();
  const int length = text.empty() ? -1 : static_cast<int>(text.size());
  // The new key is appended to whatever the buffer already holds; this offset marks its start and
  // lets a failure restore the old length.
  const std::size_t at = key.size();
  key.resize(at + 256);
  // The first try offers 256 bytes, which saves a size query for short texts. With LCMAP_SORTKEY
  // both the buffer size and the result count bytes, although the parameter is typed as a wide
  // string.
  int written = LCMapStringEx(compare_locale_.c_str(), LCMAP_SORTKEY, source, length,
                              reinterpret_cast<LPWSTR>(key.data() + at), 256, nullptr, nullptr, 0);
  // Only a buffer that is too small is worth a second try. The call without a buffer returns the
  // size needed, and the third call fills exactly that much.
  if (written == 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    const int needed = LCMapStringEx(compare_locale_.c_str(), LCMAP_SORTKEY, source, length, nullptr, 0, nullptr,
                                     nullptr, 0);
    if (needed > 0) {
      key.resize(at + static_cast<std::size_t>(needed));
      written = LCMapStringEx(compare_locale_.c_str(), LCMAP_SORTKEY, source, length,
                              reinterpret_cast<LPWSTR>(key.data() + at), needed, nullptr, nullptr, 0);
    }
  }
  // Cuts off the reserved bytes, so a failed call leaves the caller's earlier key content
  // unchanged.
  if (written <= 0) {
    key.resize(at);
    return false;
  }
  // The count is of bytes and ends with a zero byte, common to every key.
  key.resize(at + static_cast<std::size_t>(written) - 1);
  // With 4 bytes already in the buffer and 10 written, 4 + 10 - 1 leaves 13.
  return true;
}

int DataView::compare_text(std::wstring_view a, std::wstring_view b) const {
  // Lengths are passed explicitly because a view need not end with a zero. A result of 0 is the
  // system's failure value, not equality, and hands the pair to the model's own comparison.
  const int r = CompareStringEx(compare_locale_.c_str(), 0, a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), nullptr, nullptr, 0);
  if (r == 0) return DataViewModel::compare_text(a, b);
  return r - 2;  // CSTR_LESS_THAN 1, CSTR_EQUAL 2, CSTR_GREATER_THAN 3
}

bool DataView::text_contains(std::wstring_view cell, std::wstring_view text, bool match_case) const {
  // This test comes first, so an empty search text matches an empty cell too.
  if (text.empty()) return true;
  if (cell.empty()) return false;
  // The result is a position: 0 is a match at the start of the cell and a negative value means
  // none. The locale argument is not compare_locale_, so a search does not depend on an earlier
  // prepare_text_compare.
  const int found = FindNLSStringEx(L"", FIND_FROMSTART | (match_case ? 0 : LINGUISTIC_IGNORECASE), cell.data(),
                                    static_cast<int>(cell.size()), text.data(), static_cast<int>(text.size()),
                                    nullptr, nullptr, nullptr, 0);
  return found >= 0;
}

// Compares code units without any locale. The last argument asks to ignore case, hence the
// inverted match_case.
bool DataView::text_equals(std::wstring_view a, std::wstring_view b, bool match_case) const {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()),
                              match_case ? FALSE : TRUE) == CSTR_EQUAL;
}

// The message carries the grid's id instead of a pointer, so nothing in the queue dangles when the
// grid is destroyed first. False means that nothing was queued, either for lack of a window or
// because posting failed.
bool DataView::post_range_request() {
  return window != nullptr && window->handle != nullptr &&
         PostMessageW(window->handle, WM_KIV_DATAVIEW_RANGE, static_cast<WPARAM>(id), 0) != FALSE;
}

void DataView::defer_select(int row, int column) {
  if (window == nullptr) return;
  // Row and column are captured by value: the handlers learn the row that was chosen, even when
  // the current row has moved on by the time the queue runs.
  post_deferred(*window, this, [row, column](Element* element) {
    auto* grid = dynamic_cast<DataView*>(element);
    if (grid == nullptr) return;
    const auto alive = grid->weak_lifetime();
    // The slots run in a fixed order: on_value, on_change, on_click, on_cell_click. Each may
    // destroy the grid, so the first that fails or ends its lifetime stops the rest before another
    // member is read.
    if (grid->on_value && (!grid->fire_int_callback(row) || !lifetime_alive(alive))) return;
    if (grid->on_change && (!fire_change(*grid, std::to_wstring(row)) || !lifetime_alive(alive))) return;
    if (grid->on_click && (!grid->fire_callback() || !lifetime_alive(alive))) return;
    // The column is -1 for a choice made by key or in the check column, and then no cell click is
    // reported.
    if (grid->on_cell_click && column >= 0) {
      auto call = grid->on_cell_click;
      call(row, column);
    }
  });
}

void DataView::defer_row_double_click(int row) {
  if (window == nullptr) return;
  // The slot is looked up when the queue runs, so a handler set or cleared after the double click
  // still takes effect.
  post_deferred(*window, this, [row](Element* element) {
    auto* grid = dynamic_cast<DataView*>(element);
    if (grid == nullptr || !grid->on_row_double_click) return;
    auto call = grid->on_row_double_click;
    call(row);
  });
}

void DataView::defer_cell_edited(int row, int column, const std::wstring& text) {
  if (window == nullptr) return;
  // The text is copied into the closure because the caller's string may be gone by then. The
  // pointer given to the handler is valid only during the call.
  post_deferred(*window, this, [row, column, text](Element* element) {
    auto* grid = dynamic_cast<DataView*>(element);
    if (grid == nullptr || !grid->on_cell_edited) return;
    auto call = grid->on_cell_edited;
    call(grid->id, row, column, text.c_str());
  });
}

bool DataView::open_editor(int row, int column, const std::wstring& text, bool combo) {
  // The overlay is claimed before an editor is touched. On a refusal begin_edit resets its edit
  // fields and nothing else has to be undone.
  if (window == nullptr || !open_overlay(*window, this, nullptr)) return false;
  if (combo) {
    // Each editor is made on first use and kept for later edits, so its callbacks are set once.
    // They may hold a plain pointer to the grid because the grid owns the editor.
    if (!combo_editor) {
      combo_editor = std::make_unique<ComboCellEditor>();
      combo_editor->on_commit = [this] { commit_edit(); };
      combo_editor->on_cancel = [this] { cancel_edit(); };
    }
    ComboCellEditor& editor = *combo_editor;
    // The editor is not in the element tree, so its window and parent are set by hand on each
    // opening.
    editor.window = window;
    editor.parent = this;
    editor.items = combo_items[column];
    editor.items_changed();
    editor.enabled_flags.assign(editor.items.size(), 1);
    editor.enabled = enabled;
    // A cell text that is not among the items gives -1 and stays in editor.text. With items A and
    // B and a cell holding C, Enter without a move commits C again.
    const auto found = std::find(editor.items.begin(), editor.items.end(), text);
    editor.selected_index = found == editor.items.end() ? -1 : static_cast<int>(found - editor.items.begin());
    editor.text = text;
    editor.open = true;
    editor.highlighted = -1;
    editor.bounds = cell_rect(row, column);
    editor.list_opened();
    window->focus_visible = false;
    // The focus moves last, once the editor has its content, its bounds and an open list.
    set_focus(*window, &editor);
    return true;
  }
  if (!cell_editor) {
    cell_editor = std::make_unique<CellEditor>();
    cell_editor->on_commit = [this] { commit_edit(); };
    cell_editor->on_cancel = [this] { cancel_edit(); };
  }
  CellEditor& editor = *cell_editor;
  editor.window = window;
  editor.parent = this;
  editor.set_text_from_script(text);
  editor.bounds = cell_rect(row, column);
  window->focus_visible = false;
  set_focus(*window, &editor);
  return true;
}

void DataView::leave_overlay() {
  if (window == nullptr) return;
  close_overlays_above(*window, this);
  // The focus is assigned directly. close_editor runs while edit_row is still set, so a blur of
  // the editor at this point would enter commit_edit a second time. For the same reason the
  // editors' own focus flags are cleared by hand below.
  window->focused = this;
  focused = true;
  if (cell_editor) cell_editor->focused = false;
  if (combo_editor) combo_editor->focused = false;
  update_ime(*window, false);
}

// Reads the text before the overlay goes. It relies on edit_is_combo to pick the editor, so
// callers reset the edit fields only afterwards. Without commit the result is empty, and
// cancel_edit ignores it.
std::wstring DataView::close_editor(bool commit) {
  std::wstring text;
  if (edit_is_combo && combo_editor) {
    ComboCellEditor& editor = *combo_editor;
    if (commit)
      text = editor.selected_index >= 0 && editor.selected_index < static_cast<int>(editor.items.size())
                 ? editor.items[static_cast<std::size_t>(editor.selected_index)]
                 : editor.text;
    editor.open = false;
    editor.highlighted = -1;
  } else if (commit && cell_editor) {
    text = cell_editor->text;
  }
  leave_overlay();
  return text;
}

void DataView::relayout_window() {
  if (window != nullptr) window->relayout();
}

void DataView::repaint_now() {
  // UpdateWindow paints the invalid area now instead of waiting for the message queue, so callers
  // invalidate first; with nothing invalid it does no painting.
  if (window != nullptr && window->handle != nullptr) UpdateWindow(window->handle);
}

// The editors are outside the element tree, so a walk over elements reaches them only through
// this. They are visited from their first use on, even when no edit is open.
void DataView::for_each_owned(const std::function<void(Element*)>& visit) {
  if (cell_editor) visit(cell_editor.get());
  if (combo_editor) visit(combo_editor.get());
}

void DataView::for_each_owned_raw(void (*visit)(Element*, void*), void* context) {
  if (visit == nullptr) return;
  if (cell_editor) visit(cell_editor.get(), context);
  if (combo_editor) visit(combo_editor.get(), context);
}

// ---- overlay slots ---------------------------------------------------------------------------

void DataView::paint_overlay(RenderContext& ctx, const Theme& theme) {
  if (edit_row < 0) return;
  if (edit_is_combo && combo_editor) {
    // The bounds are computed anew on each paint, so the editor follows its cell when the grid
    // scrolls or a column is resized during the edit.
    combo_editor->bounds = cell_rect(edit_row, edit_column);
    combo_editor->paint(ctx, theme);
    combo_editor->paint_overlay(ctx, theme);
    return;
  }
  if (!cell_editor) return;
  cell_editor->bounds = cell_rect(edit_row, edit_column);
  cell_editor->paint(ctx, theme);
}

Rect DataView::popup_rect() const {
  if (edit_row < 0) return Rect{};
  if (edit_is_combo && combo_editor) return combo_editor->popup_rect();
  return cell_rect(edit_row, edit_column);
}

// Returns the editor itself, not the grid, so that it is the element found under the pointer.
// Outside the cell, or the combo's own hit area, the result is null.
Element* DataView::overlay_hit_test(int x, int y) {
  if (edit_row < 0) return nullptr;
  if (edit_is_combo && combo_editor) return combo_editor->overlay_hit_test(x, y);
  if (!cell_editor) return nullptr;
  return cell_rect(edit_row, edit_column).contains(x, y) ? cell_editor.get() : nullptr;
}

// An overlay closed from outside keeps the typed text instead of dropping it. With no edit open
// this does nothing.
void DataView::close_overlay() { commit_edit(); }

// ---- input -----------------------------------------------------------------------------------

void DataView::on_mouse_down(int x, int y, MouseButton button) {
  press(x, y, button, key_held(VK_CONTROL), key_held(VK_SHIFT));
}

void DataView::on_mouse_up(int x, int y, MouseButton button) { release(x, y, button); }

void DataView::on_double_click(int x, int y, MouseButton button) { double_click(x, y, button); }

void DataView::on_key_down(int key, int) { key_down(key, key_held(VK_CONTROL), key_held(VK_SHIFT)); }

// ---- painting --------------------------------------------------------------------------------

void DataView::draw_check_box(RenderContext& ctx, const Theme& theme, const Rect& box, int state) {
  // State 0 is an empty box, 1 a tick and 2 a bar for "some rows checked", which only the header
  // uses.
  ctx.fill_rounded_rect(box, state != 0 ? theme.accent : theme.panel_bg, 3.0f);
  ctx.stroke_rounded_rect(box, state != 0 ? theme.accent : theme.border_strong, 1.2f, 3.0f);
  const float x = static_cast<float>(box.x), y = static_cast<float>(box.y);
  const int w = box.w, h = box.h;
  if (state == 1) {
    // For a box of 16 the tick runs from (4, 8) down to (7, 11) and up to (13, 5), measured from
    // its corner.
    const int q = w / 4;
    const float mx = x + w / 2 - 1, my = y + h - q - 1;
    ctx.draw_line(x + q, y + h / 2, mx, my, theme.text_inverted, 1.5f);
    ctx.draw_line(mx, my, x + w - q + 1, y + q + 1, theme.text_inverted, 1.5f);
  } else if (state == 2) {
    // The inset is at least 3 pixels: a box 8 wide gets a bar from 3 to 5.
    const int q = std::max(w / 4, 3);
    ctx.draw_line(x + q, y + h / 2, x + w - q, y + h / 2, theme.text_inverted, 1.8f);
  }
}

void DataView::auto_fit_column(int column, const std::vector<std::wstring>& texts, RenderContext& ctx,
                               const Theme& theme) {
  // The last column is refused: with 4 columns only 0 to 2 can be fitted.
  if (column < 0 || column > column_count() - 2) return;
  const float s = scale();
  float widest = 0.0f;
  if (static_cast<std::size_t>(column) < columns.size())
    widest = ctx.measure_text(theme.font_size, columns[static_cast<std::size_t>(column)], theme.font_family, true);
  for (const auto& text : texts) widest = std::max(widest, ctx.measure_text(theme.font_size, text, theme.font_family, false));
  // Padding is added on both sides, and the minimum width wins over a narrow text. At scale 1 a
  // widest text of 80.6 gives 80 + 24 = 104.
  const int wanted = std::max(static_cast<int>(widest) + 2 * trunc_scaled(12, s), trunc_scaled(kDataViewMinColumn, s));
  std::vector<int> offsets, widths;
  layout_columns(offsets, widths);
  // resize_column_to takes the client x of the column's right edge, not a width: a grid at 10, an
  // offset of 100 and a width of 104 give 214.
  resize_column_to(column, bounds.x + offsets[static_cast<std::size_t>(column)] + wanted);
}

void DataView::prepare_unpainted(RenderContext&) {
  if (!virtual_mode) return;
  int first = 0, end = 0;
  shown_rows(first, end);
  request_range(first, end);
}

void DataView::paint(RenderContext& ctx, const Theme& theme) {
  const float s = scale();
  const int x0 = bounds.x, y0 = bounds.y, w = bounds.w, h = bounds.h;
  ctx.fill_rounded_rect(bounds, theme.panel_bg, theme.radius);
  ctx.stroke_rounded_rect(bounds, theme.border, 1.0f, theme.radius);
  const int ncols = column_count();
  if (ncols <= 0) return;
  const int hh = header_height(s);
  const int rh = row_height();
  const int view = std::max(h - hh, 0);
  const int content = rows_height(s);
  // Room for the scroll bar is taken from the columns only when the rows do not fit the view.
  const int bar = view < content ? trunc_scaled(kDataViewScrollBar, s) : 0;
  std::vector<int> offsets, widths;
  compute_columns(w - bar, offsets, widths);
  const int pad = trunc_scaled(kDataViewPad, s);
  const int chk = trunc_scaled(kDataViewCheckColumn, s);
  const int box = trunc_scaled(kDataViewCheckBox, s);

  auto paint_header = [&] {
    if (!header_visible) return;
    const Rect header{x0, y0, w, hh};
    ctx.fill_rounded_rect(header, theme.elevated_bg, theme.radius);
    ctx.draw_line(static_cast<float>(x0), static_cast<float>(y0 + hh), static_cast<float>(x0 + w),
                  static_cast<float>(y0 + hh), theme.border, 1.0f);
    ctx.push_clip(header);
    if (checkable) {
      const int checked = checked_count();
      // Zero is tested first, so a grid without rows shows an empty box. 3 checked rows out of 5
      // give the partial state.
      const int state = checked == 0 ? 0 : (checked == row_count() ? 1 : 2);
      draw_check_box(ctx, theme, Rect{(chk - box) / 2 + x0, (hh - box) / 2 + y0, box, box}, state);
    }
    for (int c = 0; c < ncols; ++c) {
      const int cw = widths[static_cast<std::size_t>(c)];
      if (cw <= 0) continue;
      const int cx = x0 + offsets[static_cast<std::size_t>(c)];
      const bool sorted = c == sort_column && sort_direction != 0;
      // Keeps the title clear of the sort arrow, which is drawn at the same cell's trailing edge.
      const int reserve = sorted ? static_cast<int>(theme.font_size * s) : 0;
      const std::wstring title = static_cast<std::size_t>(c) < columns.size() ? columns[static_cast<std::size_t>(c)] : L"";
      const int align = static_cast<std::size_t>(c) < column_align.size() ? column_align[static_cast<std::size_t>(c)] : 0;
      const painted_box_scope title_cell(ctx, Rect{cx, y0, cw, hh}, painted_box_scope::narrowed{});
      ctx.draw_text(title, Rect{cx + pad, y0, std::max(cw - 2 * pad - reserve, 0), hh}, theme.text_primary,
                    theme.font_size, theme.font_family, align == 1 || align == 2 ? align : 0, kAlignCentre, true, false);
      if (sorted)
        ctx.draw_text(sort_direction == 1 ? L"\u25B2" : L"\u25BC", Rect{cx, y0, std::max(cw - pad / 2, 0), hh},
                      theme.accent, theme.font_size - 3.0f, theme.font_family, kAlignTrailing, kAlignCentre, false,
                      false);
    }
    ctx.pop_clip();
  };
  paint_header();

  // Keeps partly scrolled rows out of the header above and the scroll bar beside them.
  ctx.push_clip(Rect{x0, y0 + hh, std::max(w - bar, 0), view});
  int first = 0, end = 0;
  shown_rows(first, end);
  if (virtual_mode) request_range(first, end);

  // The visible cells are gathered before any row is painted, because a pending auto-fit needs
  // their texts and may still change the column widths.
  struct GatheredCell {
    std::wstring text;
    uint32_t fg = 0, bg = 0;
  };
  std::vector<std::vector<GatheredCell>> gathered;
  std::vector<uint32_t> row_colours;
  for (int r = first; r < end; ++r) {
    std::vector<GatheredCell> cells(static_cast<std::size_t>(ncols));
    const int64_t rid = stored_row_id(r);
    uint32_t colour = 0;
    if (const auto it = row_styles.find(rid); rid != 0 && it != row_styles.end()) colour = it->second;
    if (virtual_mode) {
      // A row whose page has not arrived yet keeps its empty cells. For a loaded row the page's
      // colour replaces the one from row_styles, and the loop bound allows for pages with fewer or
      // more cells than the grid has columns.
      if (const RangePageRow* page_row = shown_row(r)) {
        colour = page_row->colour;
        for (std::size_t c = 0; c < cells.size() && c < page_row->cells.size(); ++c)
          cells[c] = {page_row->cells[c].text, page_row->cells[c].text_colour, page_row->cells[c].background};
      }
    } else {
      const auto& stored = rows[static_cast<std::size_t>(r)];
      for (std::size_t c = 0; c < cells.size() && c < stored.size(); ++c) cells[c].text = stored[c];
    }
    // cell_styles is ordered by row id, then column, so the walk starts at the row's first entry
    // and ends at the next id. It runs after the page's colours and replaces both, even with 0.
    // Row id 0 carries no styles.
    if (rid != 0)
      for (auto it = cell_styles.lower_bound({rid, 0}); it != cell_styles.end() && it->first.first == rid; ++it)
        if (it->first.second < ncols) {
          cells[static_cast<std::size_t>(it->first.second)].fg = it->second.text_colour;
          cells[static_cast<std::size_t>(it->first.second)].bg = it->second.background;
        }
    gathered.push_back(std::move(cells));
    row_colours.push_back(colour);
  }
  // A double click on a divider only sets this request, since measuring text needs the render
  // context. It is cleared first so that it runs once, and it measures just the title and the rows
  // in view. The widths are then recomputed for the rest of this paint.
  if (autofit_column >= 0) {
    const int column = autofit_column;
    autofit_column = -1;
    if (column < ncols) {
      std::vector<std::wstring> texts;
      for (const auto& cells : gathered) texts.push_back(cells[static_cast<std::size_t>(column)].text);
      auto_fit_column(column, texts, ctx, theme);
      compute_columns(w - bar, offsets, widths);
    }
  }
  const bool contrast = theme.high_contrast != 0;
  for (int r = first; r < end; ++r) {
    const std::size_t k = static_cast<std::size_t>(r - first);
    // The product needs 64 bits: row 100,000,000 at 28 pixels lies at 2,800,000,000, beyond an
    // int, before the scroll offset brings it back.
    const int ry = saturate_int(int64_t{r} * rh - scroll_offset + y0 + hh);
    const bool selected = is_selected(r);
    const bool hovered_row = r == hover_row;
    const Rect row_rect{x0, ry, w, rh};
    // One fill per row, in this order of rank: selection, hover, the row's own colour, stripes.
    // The stripes go by displayed position, so they keep alternating after a sort.
    if (selected) ctx.fill_rounded_rect(row_rect, theme.selected_bg, 0.0f);
    else if (hovered_row) ctx.fill_rounded_rect(row_rect, theme.hover_bg, 0.0f);
    else if (row_colours[k] != 0) ctx.fill_rounded_rect(row_rect, row_colours[k], 0.0f);
    else if (zebra && (r % 2) == 1) ctx.fill_rounded_rect(row_rect, theme.zebra_bg, 0.0f);
    if (checkable) {
      const int left = (scaled_metric(kDataViewCheckColumn, s) - box) / 2 + x0;
      draw_check_box(ctx, theme, Rect{left, (rh - box) / 2 + ry, box, box}, is_checked(r) ? 1 : 0);
    }
    for (int c = 0; c < ncols; ++c) {
      const int cw = widths[static_cast<std::size_t>(c)];
      if (cw < 1) continue;
      const int cx = x0 + offsets[static_cast<std::size_t>(c)];
      const GatheredCell& cell = gathered[k][static_cast<std::size_t>(c)];
      const bool combo = has_combo(c);
      int left = cx + pad, right = cx + cw - pad;
      Rect glyph{};
      if (combo) {
        // At scale 1 a cell 100 wide has a gap of 6 and an arrow box of 18 at 76, leaving the text
        // 12 to 76. In a very narrow cell the arrow box shrinks and the text width stops at 0.
        const int gap = std::max(static_cast<int>(std::lround(6 * s)), 1);
        const int gw = std::min(std::max(cw - gap, 0), std::max(static_cast<int>(std::lround(18 * s)), 1));
        glyph = Rect{cx + cw - gw - gap, ry, gw, rh};
        left = cx + trunc_scaled(12, s);
        right = glyph.x;
      }
      // Painted over the row's fill, so a cell with its own background keeps it even when the row
      // is selected.
      if (cell.bg != 0) ctx.fill_rounded_rect(Rect{cx, ry, cw, rh}, cell.bg, 0.0f);
      const uint32_t fg = cell.fg != 0 ? cell.fg
                          : (selected || hovered_row) && contrast ? theme.text_inverted
                                                                  : theme.text_primary;
      const int align = static_cast<std::size_t>(c) < column_align.size() ? column_align[static_cast<std::size_t>(c)] : 0;
      const painted_box_scope in_its_cell(ctx, Rect{cx, ry, cw, rh}, painted_box_scope::narrowed{});
      ctx.draw_text(cell.text, Rect{left, ry, std::max(right - left, 0), rh}, fg, theme.font_size, theme.font_family,
                    align == 1 || align == 2 ? align : 0, kAlignCentre, false, false);
      if (combo)
        ctx.draw_text(L"\u25BC", glyph, theme.accent, std::max(theme.font_size - 1.0f, 8.0f), theme.font_family,
                      kAlignCentre, kAlignCentre, false, false);
    }
    ctx.draw_line(static_cast<float>(x0), static_cast<float>(ry + rh), static_cast<float>(x0 + w),
                  static_cast<float>(ry + rh), theme.divider, 1.0f);
  }
  // drop_index names a boundary between rows, from 0 to the row count, so the line sits on the top
  // edge of that row, or below the last one.
  if (row_dragging && drop_index >= 0)
    ctx.fill_rounded_rect(Rect{x0, saturate_int(int64_t{drop_index} * rh + y0 + hh - scroll_offset - 1), w, 2},
                          theme.accent, 0.0f);
  ctx.pop_clip();
  // Drawn after the clip is lifted because these lines cross both the header and the rows.
  if (header_visible)
    for (int c = 1; c < ncols; ++c) {
      const float lx = static_cast<float>(x0 + offsets[static_cast<std::size_t>(c)]);
      ctx.draw_line(lx, static_cast<float>(y0 + 6), lx, static_cast<float>(y0 + h - 6), theme.divider, 1.0f);
    }
  if (view < content) {
    const ScrollGeometry g = scroll_geometry();
    ctx.fill_rounded_rect(Rect{g.bar_x, g.track_y, g.bar_width, g.track_height}, theme.elevated_bg, 0.0f);
    const int t = trunc_scaled(2, s);
    // On a small track the inset can use up the whole thumb, and then it is not drawn.
    const Rect thumb{g.bar_x + t, g.thumb_y + t, std::max(g.bar_width - 2 * t, 0), std::max(g.thumb_height - 2 * t, 0)};
    if (thumb.w > 0 && thumb.h > 0) ctx.fill_rounded_rect(thumb, theme.border_strong, static_cast<float>(g.bar_width / 2));
  }
}

}  // namespace mui
