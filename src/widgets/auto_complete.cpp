/*
 * Suggests items for the text being typed and swaps the chosen one in. Typed input goes through
 * handle_then_refresh: the base edits the text, open_popup rebuilds matches, and sync_popup puts
 * the list on the window's overlay stack or takes it off. Two kinds of index are in play:
 * highlight and the row functions count rows of the drop-down, while the values in matches are
 * positions in items, which is what is_enabled takes. So matches must be rebuilt whenever items
 * change, or its values would point at the wrong entries.
 */
#include "src/widgets/auto_complete.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>

#include "src/core/layout/popup_placement.h"
#include "src/core/render/render_context.h"
#include "src/core/text/text_utils.h"
#include "src/core/theme/theme.h"
#include "src/core/window/overlays.h"
#include "src/core/window/window.h"

namespace mui {

namespace {

constexpr uint32_t kDropdownShadow = 0x331A2438;

float scale_of(const Element& e) { return e.window_scale(); }

}  // namespace

std::wstring lowercase_copy(const std::wstring& text) {
  std::wstring out(text);
  for (wchar_t& unit : out) unit = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(unit)));
  return out;
}

AutoComplete::AutoComplete(const wchar_t* new_placeholder, const wchar_t* items_text)
    : TextEditBase(new_placeholder, L"", false) {
  // A null list is read as empty text, since a wstring_view must not be built from a null pointer.
  items = split_on_char(items_text != nullptr ? std::wstring_view(items_text) : std::wstring_view(), L'|');
  fit_enabled_flags(items.size());
}

AutoComplete::~AutoComplete() = default;

std::wstring_view AutoComplete::type_name() const { return L"AutoComplete"; }

// ---- items ------------------------------------------------------------------------------------

ItemEditContext AutoComplete::item_edit_context() {
  return ItemEditContext{this, &items, this, nullptr, -1, ItemSelectionRule::None};
}

void AutoComplete::prepare_item_edit(std::size_t new_count) {
  // At most every item matches, so this covers the worst case for the push_back calls in
  // open_popup.
  matches.reserve(new_count);
  // Opening the drop-down later then needs no allocation.
  if (!text.empty() && window != nullptr && !is_overlay_open(*window, this)) {
    window->overlays.reserve(window->overlays.size() + 1);
  }
}

void AutoComplete::settle_items(int) {
  // The flags are fitted first because the rows are tested against them later. The highlight is
  // dropped because the same row may now stand for another item.
  fit_enabled_flags(items.size());
  open_popup();
  highlight = -1;
  sync_popup();
  invalidate();
}

void AutoComplete::item_enabled_changed(int index, bool enabled, int) {
  // The highlight is a row and index is an item, so they are compared through matches.
  const bool highlighted = highlight >= 0 && highlight < static_cast<int>(matches.size()) &&
                           matches[static_cast<std::size_t>(highlight)] == index;
  // The search wraps and tries the highlighted row itself last, so the item's flag must already be
  // off when this runs. With no other selectable row the result is -1, no highlight.
  if (!enabled && highlighted) highlight = next_enabled_suggestion(highlight + 1, 1, true);
  invalidate();
}

// ---- suggestions -------------------------------------------------------------------------------

void AutoComplete::open_popup() {
  // Keeps positions in item order, disabled items included. For the items Apple, Plum and Grape
  // the text "AP" is found in "apple" and "grape", which gives {0, 2}.
  matches.clear();
  // An empty query would be found in every item, so empty text has to leave here to offer nothing.
  if (text.empty()) return;
  const std::wstring query = lowercase_copy(text);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (lowercase_copy(items[i]).find(query) != std::wstring::npos) matches.push_back(static_cast<int32_t>(i));
  }
}

void AutoComplete::sync_popup() {
  if (!matches.empty() && !text.empty()) {
    // The flag follows what open_overlay reports, so a list that could not be put on the stack
    // does not count as open; nor does one without a window.
    open = window != nullptr && open_overlay(*window, this, nullptr);
  } else {
    open = false;
    if (window != nullptr) close_overlays_above(*window, this);
  }
  invalidate();
}

int AutoComplete::visible_count() const {
  // The minimum is taken before the cast, so the int stays small however many matches there are.
  // With 9 matches 6 rows show, and the other 3 appear only once the text narrows the list.
  return static_cast<int>(std::min<std::size_t>(kMaxVisibleSuggestions, matches.size()));
}

bool AutoComplete::is_selectable(int i) const {
  if (i < 0 || i >= visible_count()) return false;
  const int item = matches[static_cast<std::size_t>(i)];
  return item >= 0 && is_enabled(item);
}

// Only the sign of step counts. At most n rows are tried, so a list of disabled rows ends with -1
// instead of looping. With 3 rows, start 3, step 1 and wrap, the search goes on at row 0, and at
// row 1 if row 0 is disabled; without wrap it gives -1.
int AutoComplete::next_enabled_suggestion(int start, int step, bool wrap) const {
  const int n = visible_count();
  if (n == 0) return -1;
  int candidate = start;
  for (int tried = 0; tried < n; ++tried) {
    if (candidate < 0 || candidate >= n) {
      if (!wrap) return -1;
      candidate = candidate < 0 ? n - 1 : 0;
    }
    if (is_selectable(candidate)) return candidate;
    candidate += step < 0 ? -1 : 1;
  }
  return -1;
}

void AutoComplete::close_dropdown() {
  open = false;
  highlight = -1;
  if (window != nullptr) close_overlays_above(*window, this);
}

void AutoComplete::choose_suggestion(int i) {
  // A read-only input keeps its text: choosing is an edit like any other.
  if (read_only) return;
  if (i < 0 || i >= static_cast<int>(matches.size())) return;
  const int item = matches[static_cast<std::size_t>(i)];
  if (item < 0 || item >= static_cast<int>(items.size()) || !is_enabled(item)) return;
  // Reached only for an enabled item that exists, so a refused choice starts no edit.
  begin_edit(EditKindOther);
  assign_text(items[static_cast<std::size_t>(item)], false);
  caret = length();
  anchor = -1;
  // Closed before the callback runs, because the callback may destroy the element; on false
  // nothing more of it may be touched.
  close_dropdown();
  if (on_change && !fire_text_callback(text)) return;
  invalidate();
}

Rect AutoComplete::dropdown_rect() const {
  const float s = scale_of(*this);
  const int row = static_cast<int>(32.0f * s);
  // The 8 is 4 pixels of space above the rows and 4 below. Three rows need 8 + 96 = 104 pixels at
  // scale 1, and 12 + 144 = 156 at scale 1.5.
  const int wanted = static_cast<int>(8.0f * s) + visible_count() * row;
  Rect client{};
  if (window != nullptr) {
    const RECT rc = window->client_rect();
    client = Rect{0, 0, std::max<int>(0, rc.right - rc.left), std::max<int>(0, rc.bottom - rc.top)};
  }
  const PopupPlacement p = place_popup(bounds, bounds.w, wanted, client, static_cast<int>(4.0f * s),
                                       static_cast<int>(6.0f * s), PopupAlignStart);
  return Rect{p.x, p.y, p.width, p.height};
}

int AutoComplete::row_at(int x, int y) const {
  const Rect drop = dropdown_rect();
  const float s = scale_of(*this);
  const int row = static_cast<int>(32.0f * s);
  // The row height and this top offset must stay equal to those in paint_overlay, or the mouse
  // would pick another row than the one drawn. At scale 1 with drop.y 100, row 0 covers 104 to 135
  // and y = 140 is row 1; the strips above and below the rows give -1.
  const int top = drop.y + static_cast<int>(4.0f * s);
  for (int i = 0; i < visible_count(); ++i) {
    const Rect r{drop.x, top + i * row, drop.w, row};
    if (r.contains(x, y)) return i;
  }
  return -1;
}

// ---- overlay ----------------------------------------------------------------------------------------

Rect AutoComplete::popup_rect() const { return open ? union_rect(bounds, dropdown_rect()) : Rect{}; }

Element* AutoComplete::overlay_hit_test(int x, int y) {
  // The input's own rectangle counts as part of the overlay, as it does in popup_rect.
  if (bounds.contains(x, y)) return this;
  const Rect drop = dropdown_rect();
  if (drop.w > 0 && drop.contains(x, y)) return this;
  return nullptr;
}

// Resets the state only; close_dropdown is the one that also works on the overlay stack.
void AutoComplete::close_overlay() {
  open = false;
  highlight = -1;
}

void AutoComplete::paint_overlay(RenderContext& ctx, const Theme& theme) {
  if (!open || matches.empty()) return;
  const float s = ctx.scale();
  const Rect drop = dropdown_rect();
  ctx.draw_shadow(drop, kDropdownShadow, 12.0f, 0.0f, 3.0f, 6.0f);
  ctx.fill_rounded_rect(drop, theme.panel_bg, 6.0f);
  ctx.stroke_rounded_rect(drop, theme.border_strong, 1.0f, 6.0f);
  const int row = static_cast<int>(32.0f * s);
  const int top = drop.y + static_cast<int>(4.0f * s);
  const int inset_x = static_cast<int>(3.0f * s);
  const int inset_y = static_cast<int>(2.0f * s);
  const int text_inset = static_cast<int>(12.0f * s);
  for (int i = 0; i < visible_count(); ++i) {
    const Rect r{drop.x, top + i * row, drop.w, row};
    const bool selectable = is_selectable(i);
    // A highlight on a row that is not selectable is not drawn.
    const bool lit = i == highlight && selectable;
    if (lit) {
      ctx.fill_rounded_rect(Rect{r.x + inset_x, r.y + inset_y, std::max(0, r.w - 2 * inset_x), std::max(0, r.h - 2 * inset_y)},
                            theme.selected_bg, 4.0f);
    }
    uint32_t color = selectable ? theme.text_primary : theme.text_disabled;
    if (lit) color = theme.high_contrast ? theme.text_inverted : theme.accent;
    const int item = matches[static_cast<std::size_t>(i)];
    const Rect text_box{r.x + text_inset, r.y, std::max(0, r.w - 2 * text_inset), r.h};
    ctx.draw_text(items[static_cast<std::size_t>(item)], text_box, color, theme.font_size, theme.font_family,
                  kAlignLeading, kAlignCentre, false, false);
  }
}

// ---- input --------------------------------------------------------------------------------------------

template <class Handle>
void AutoComplete::handle_then_refresh(Handle&& handle) {
  // Callbacks the base fires may destroy the element.
  const auto alive = weak_lifetime();
  handle();
  // Past this point members are used again, so the check has to stand directly after the handler.
  if (!lifetime_alive(alive)) return;
  open_popup();
  highlight = -1;
  sync_popup();
}

void AutoComplete::on_char(wchar_t ch) {
  // Characters that insert nothing leave the suggestions alone: CR and LF, and
  // the character the loop makes of Escape, which would open again the
  // drop-down its key has just closed. Backspace still edits.
  if ((ch < 32 && ch != 8) || ch == 127) return;
  handle_then_refresh([&] { TextEditBase::on_char(ch); });
}

void AutoComplete::on_key_down(int key, int modifiers) {
  // While the list is open these four keys belong to it and never reach the base.
  if (open && !matches.empty()) {
    const int n = visible_count();
    switch (key) {
      case VK_DOWN:
        // With no highlight, -1 + 1 starts the search at row 0.
        highlight = next_enabled_suggestion(highlight + 1, 1, true);
        invalidate();
        return;
      case VK_UP:
        // From row 0 the start is -1, which wraps to the last row; with no highlight the search
        // starts there directly.
        highlight = next_enabled_suggestion(highlight >= 0 ? highlight - 1 : n - 1, -1, true);
        invalidate();
        return;
      case VK_RETURN:
        if (highlight >= 0) {
          choose_suggestion(highlight);
        } else {
          close_dropdown();
          invalidate();
        }
        return;
      case VK_ESCAPE:
        close_dropdown();
        invalidate();
        return;
      default:
        break;
    }
  }
  // Other keys, and these four while the list is closed, go to the base. The suggestions are then
  // worked out again, which can open the list.
  handle_then_refresh([&] { TextEditBase::on_key_down(key, modifiers); });
}

void AutoComplete::on_mouse_move(int x, int y) {
  // With the button held the move belongs to the base, even over the list.
  if (pressed) {
    TextEditBase::on_mouse_move(x, y);
    return;
  }
  if (!open) return;
  const int row = row_at(x, y);
  // Off the rows the highlight stays as it was, so one set by the keys survives; a disabled row
  // clears it.
  if (row < 0) return;
  const int lit = is_selectable(row) ? row : -1;
  if (lit != highlight) {
    highlight = lit;
    invalidate();
  }
}

void AutoComplete::on_mouse_up(int x, int y, MouseButton button) {
  if (button == MouseButton::Left && open) {
    const int row = row_at(x, y);
    // row_at's -1 for a miss is refused here too.
    if (is_selectable(row)) {
      // The choice may run a callback that destroys the element, and pressed is written below.
      const auto alive = weak_lifetime();
      choose_suggestion(row);
      if (!lifetime_alive(alive)) return;
    }
  }
  pressed = false;
}

}  // namespace mui
