// The auto-complete family: creation, the suggestion list (the item
// operations every list widget shares; settling an edit recomputes the
// suggestions and opens or closes the drop-down) and opening and closing the
// drop-down.
#include <windows.h>

#include <string>
#include <vector>

#include "src/api/edit_support.h"
#include "src/api/export.h"
#include "src/api/item_exports.h"
#include "src/core/window/overlays.h"
#include "src/widgets/auto_complete.h"

namespace {

using kiv::api::fail;
using kiv::api::succeed;
using mui::AutoComplete;
using mui::LastErrorCode;
using Items = kiv::api::ItemExports<AutoComplete>;

// Binds the shared element helper to this widget type. Bodies run with the resolved AutoComplete;
// `failure` also fixes the result type, so each body must return that same type.
template <class Result, class Body>
Result on_auto_complete(HWND window, int id, Result failure, Body&& body) {
  return kiv::api::on_element<AutoComplete>(window, id, failure, std::forward<Body>(body));
}

}  // namespace

KIV_EXPORT(int, 0, _UI_AutoComplete,
           (HWND window, int parent_id, const wchar_t* items, const wchar_t* placeholder, int x, int y, int w, int h),
           (window, parent_id, items, placeholder, x, y, w, h)) {
  // Window, item list, placeholder and parent are all checked before add_child runs, so a refused
  // argument leaves the element tree unchanged.
  mui::Window* target = mui::find_window(window);
  if (target == nullptr || !mui::validate_item_list(items)) return 0;
  std::wstring hint;
  if (!mui::read_text_arg(placeholder, mui::kPlaceholderLimit, hint)) return 0;
  mui::Element* parent = mui::resolve_parent(*target, parent_id);
  if (parent == nullptr) return 0;
  // The list goes in as the raw string that validate_item_list accepted above, while the
  // placeholder goes in as the copy read_text_arg filled under its length limit.
  AutoComplete* input = parent->add_child<AutoComplete>(hint.c_str(), items);
  return mui::add_element(target, input, x, y, w, h);
}

KIV_EXPORT(int, -1, _UI_AutoCompleteGetItemCount, (HWND window, int id), (window, id)) {
  return Items::count(window, id);
}

KIV_EXPORT(int, 0, _UI_AutoCompleteGetItemText, (HWND window, int id, int index, wchar_t* buffer, int capacity),
           (window, id, index, buffer, capacity)) {
  return Items::text(window, id, index, buffer, capacity);
}

KIV_EXPORT(int, 0, _UI_AutoCompleteSetItemText, (HWND window, int id, int index, const wchar_t* text),
           (window, id, index, text)) {
  return Items::set_text(window, id, index, text);
}

KIV_EXPORT(int, -1, _UI_AutoCompleteAddItem, (HWND window, int id, const wchar_t* text), (window, id, text)) {
  return Items::add(window, id, text);
}

KIV_EXPORT(int, 0, _UI_AutoCompleteInsertItem, (HWND window, int id, int index, const wchar_t* text),
           (window, id, index, text)) {
  return Items::insert(window, id, index, text);
}

KIV_EXPORT(int, 0, _UI_AutoCompleteRemoveItem, (HWND window, int id, int index), (window, id, index)) {
  return Items::remove(window, id, index);
}

KIV_EXPORT(int, 0, _UI_AutoCompleteClear, (HWND window, int id), (window, id)) { return Items::clear(window, id); }

KIV_EXPORT(int, -1, _UI_AutoCompleteFindItem, (HWND window, int id, const wchar_t* text, int start, int case_sensitive),
           (window, id, text, start, case_sensitive)) {
  return Items::find_text(window, id, text, start, case_sensitive);
}

KIV_EXPORT(int, 0, _UI_AutoCompleteOpen, (HWND window, int id), (window, id)) {
  return on_auto_complete(window, id, 0, [](AutoComplete& input) {
    // A disabled input or an empty list is refused before anything on the widget changes. It also
    // guarantees that the whole-list branch below produces at least one match.
    if (!input.enabled || input.items.empty()) return fail(LastErrorCode::InvalidState, 0);
    // Has to come before the matches are looked at: the empty-text branch overwrites them
    // afterwards, and for any other text they are used as they stand after this call.
    input.open_popup();
    if (input.text.empty()) {
      // Unlike typing, an empty text here offers the whole list.
      input.matches.resize(input.items.size());
      // Entries of `matches` are indices into `items`, so the whole list is the identity mapping:
      // three items give 0, 1, 2.
      for (std::size_t i = 0; i < input.matches.size(); ++i) input.matches[i] = static_cast<int32_t>(i);
    }
    // Reached with no matches only when the input holds text that no suggestion fits, because an
    // empty text has just been given every item.
    if (input.matches.empty()) return fail(LastErrorCode::InvalidState, 0);
    // The null test comes first because the window is dereferenced for the overlay call. The flag
    // and the highlight below are set only once the overlay has really opened.
    if (input.window == nullptr || !mui::open_overlay(*input.window, &input, nullptr)) return 0;
    input.open = true;
    // Chosen last, since the search for an enabled suggestion depends on the final contents of
    // `matches`.
    input.highlight = input.next_enabled_suggestion(0, 1, false);
    input.invalidate();
    return succeed(1);
  });
}

KIV_EXPORT(int, 0, _UI_AutoCompleteClose, (HWND window, int id), (window, id)) {
  return on_auto_complete(window, id, 0, [](AutoComplete& input) {
    mui::Window* host = input.window;
    // The window's overlay list is closed through only when this input is its last entry; a null
    // overlay passed to open_overlay then does the closing. The emptiness test must precede
    // back(), which is undefined on an empty vector.
    if (host != nullptr && !host->overlays.empty() && host->overlays.back() == &input) {
      if (!mui::open_overlay(*host, nullptr, nullptr)) return 0;
    } else {
      // Taken when the input has no window, no overlay is open, or another one is last in the
      // list. Only this input's own state is closed then, which leaves the other overlay alone,
      // and closing an input that is already closed still returns 1.
      input.close_overlay();
    }
    input.invalidate();
    return succeed(1);
  });
}

KIV_EXPORT(int, 0, _UI_AutoCompleteGetOpen, (HWND window, int id), (window, id)) {
  return on_auto_complete(window, id, 0, [](AutoComplete& input) {
    // The flag alone does not count as open: the input must also belong to a window that still
    // lists it as an open overlay. A closed drop-down is a successful answer of 0, the same number
    // an unresolved id returns.
    return succeed(input.open && input.window != nullptr && mui::is_overlay_open(*input.window, &input) ? 1 : 0);
  });
}

KIV_EXPORT(int, 0, _UI_AutoCompleteSetItemEnabled, (HWND window, int id, int index, int enabled),
           (window, id, index, enabled)) {
  return Items::set_enabled(window, id, index, enabled);
}

KIV_EXPORT(int, 0, _UI_AutoCompleteGetItemEnabled, (HWND window, int id, int index), (window, id, index)) {
  return Items::enabled(window, id, index);
}
