// The auto-complete family: creation, the suggestion list (each edit works on
// copies that are installed in one step, which recomputes the suggestions and
// opens or closes the drop-down) and opening and closing the drop-down.
#include <windows.h>

#include <string>
#include <vector>

#include "src/api/edit_support.h"
#include "src/api/export.h"
#include "src/core/window/overlays.h"
#include "src/widgets/auto_complete.h"

namespace {

using kiv::api::fail;
using kiv::api::succeed;
using mui::AutoComplete;
using mui::LastErrorCode;

// Limits of suggestion lists, as for every item list of the library.
constexpr std::size_t kListTextLimit = 16777216;
constexpr std::size_t kItemTextLimit = 32768;
constexpr std::size_t kMaxItems = 65535;

template <class Result, class Body>
Result on_auto_complete(HWND window, int id, Result failure, Body&& body) {
  return kiv::api::on_element<AutoComplete>(window, id, failure, std::forward<Body>(body));
}

// A creation text: NULL 4; over 16,777,216 units, a piece over 32,768 units
// or over 65,535 pieces (a final "|" counting one more): 9.
bool validate_list_text(const wchar_t* text) {
  if (text == nullptr) return fail(LastErrorCode::InvalidArgument, false);
  std::size_t pieces = 1;
  std::size_t piece = 0;
  std::size_t length = 0;
  for (const wchar_t* p = text; *p != L'\0'; ++p) {
    if (++length > kListTextLimit) return fail(LastErrorCode::OutOfMemory, false);
    if (*p == L'|') {
      ++pieces;
      piece = 0;
    } else if (++piece > kItemTextLimit) {
      return fail(LastErrorCode::OutOfMemory, false);
    }
  }
  if (pieces > kMaxItems) return fail(LastErrorCode::OutOfMemory, false);
  return true;
}

// One item text: NULL 4; over 32,768 units, or a list that would hold more
// than 16,777,216 units with it in place of `replaced` units: 9.
bool validate_item_text(const AutoComplete& input, const wchar_t* text, std::size_t replaced) {
  if (text == nullptr) return fail(LastErrorCode::InvalidArgument, false);
  const std::size_t length = mui::bounded_length(text, kItemTextLimit);
  if (length > kItemTextLimit) return fail(LastErrorCode::OutOfMemory, false);
  std::size_t total = 0;
  for (const std::wstring& item : input.items) total += item.size();
  if (total + length - replaced > kListTextLimit) return fail(LastErrorCode::OutOfMemory, false);
  return true;
}

bool valid_index(const AutoComplete& input, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < input.items.size();
}

// Copies of the lists, the flags brought to the item count.
struct ListCopy {
  std::vector<std::wstring> items;
  std::vector<uint8_t> flags;
};
ListCopy snapshot(const AutoComplete& input) {
  ListCopy copy{input.items, input.enabled_flags};
  copy.flags.resize(copy.items.size(), 1);
  return copy;
}

int install(AutoComplete& input, ListCopy copy) {
  input.install_items(std::move(copy.items), std::move(copy.flags));
  return succeed(1);
}

}  // namespace

KIV_EXPORT(int, 0, _UI_AutoComplete,
           (HWND window, int parent_id, const wchar_t* items, const wchar_t* placeholder, int x, int y, int w, int h),
           (window, parent_id, items, placeholder, x, y, w, h)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr || !validate_list_text(items)) return 0;
  std::wstring hint;
  if (!mui::read_text_arg(placeholder, mui::kPlaceholderLimit, hint)) return 0;
  mui::Element* parent = mui::resolve_parent(*target, parent_id);
  if (parent == nullptr) return 0;
  AutoComplete* input = parent->add_child<AutoComplete>(hint.c_str(), items);
  return mui::add_element(target, input, x, y, w, h);
}

KIV_EXPORT(int, -1, _UI_AutoCompleteGetItemCount, (HWND window, int id), (window, id)) {
  return on_auto_complete(window, id, -1,
                          [](AutoComplete& input) { return succeed(static_cast<int>(input.items.size())); });
}

KIV_EXPORT(int, 0, _UI_AutoCompleteGetItemText, (HWND window, int id, int index, wchar_t* buffer, int capacity),
           (window, id, index, buffer, capacity)) {
  return on_auto_complete(window, id, 0, [&](AutoComplete& input) {
    if (!valid_index(input, index)) {
      if (buffer != nullptr && capacity > 0) buffer[0] = L'\0';
      return fail(LastErrorCode::OutOfRange, 0);
    }
    return mui::copy_out_string(input.items[static_cast<std::size_t>(index)], buffer, capacity);
  });
}

KIV_EXPORT(int, 0, _UI_AutoCompleteSetItemText, (HWND window, int id, int index, const wchar_t* text),
           (window, id, index, text)) {
  return on_auto_complete(window, id, 0, [&](AutoComplete& input) {
    if (!valid_index(input, index)) return fail(LastErrorCode::OutOfRange, 0);
    if (!validate_item_text(input, text, input.items[static_cast<std::size_t>(index)].size())) return 0;
    ListCopy copy = snapshot(input);
    copy.items[static_cast<std::size_t>(index)] = text;
    return install(input, std::move(copy));
  });
}

KIV_EXPORT(int, -1, _UI_AutoCompleteAddItem, (HWND window, int id, const wchar_t* text), (window, id, text)) {
  return on_auto_complete(window, id, -1, [&](AutoComplete& input) {
    if (input.items.size() >= kMaxItems) return fail(LastErrorCode::OutOfMemory, -1);
    if (!validate_item_text(input, text, 0)) return -1;
    const int index = static_cast<int>(input.items.size());
    ListCopy copy = snapshot(input);
    copy.items.emplace_back(text);
    copy.flags.push_back(1);
    install(input, std::move(copy));
    return succeed(index);
  });
}

KIV_EXPORT(int, 0, _UI_AutoCompleteInsertItem, (HWND window, int id, int index, const wchar_t* text),
           (window, id, index, text)) {
  return on_auto_complete(window, id, 0, [&](AutoComplete& input) {
    if (index < 0 || static_cast<std::size_t>(index) > input.items.size()) return fail(LastErrorCode::OutOfRange, 0);
    if (input.items.size() >= kMaxItems) return fail(LastErrorCode::OutOfMemory, 0);
    if (!validate_item_text(input, text, 0)) return 0;
    ListCopy copy = snapshot(input);
    copy.items.emplace(copy.items.begin() + index, text);
    copy.flags.insert(copy.flags.begin() + index, 1);
    return install(input, std::move(copy));
  });
}

KIV_EXPORT(int, 0, _UI_AutoCompleteRemoveItem, (HWND window, int id, int index), (window, id, index)) {
  return on_auto_complete(window, id, 0, [&](AutoComplete& input) {
    if (!valid_index(input, index)) return fail(LastErrorCode::OutOfRange, 0);
    ListCopy copy = snapshot(input);
    copy.items.erase(copy.items.begin() + index);
    copy.flags.erase(copy.flags.begin() + index);
    return install(input, std::move(copy));
  });
}

KIV_EXPORT(int, 0, _UI_AutoCompleteClear, (HWND window, int id), (window, id)) {
  return on_auto_complete(window, id, 0, [](AutoComplete& input) { return install(input, ListCopy{}); });
}

KIV_EXPORT(int, -1, _UI_AutoCompleteFindItem, (HWND window, int id, const wchar_t* text, int start, int case_sensitive),
           (window, id, text, start, case_sensitive)) {
  return on_auto_complete(window, id, -1, [&](AutoComplete& input) {
    if (text == nullptr) return fail(LastErrorCode::InvalidArgument, -1);
    if (start < 0 || static_cast<std::size_t>(start) > input.items.size()) return fail(LastErrorCode::OutOfRange, -1);
    const std::wstring wanted(text);
    for (std::size_t i = static_cast<std::size_t>(start); i < input.items.size(); ++i) {
      const std::wstring& item = input.items[i];
      const bool equal = case_sensitive != 0
                             ? item == wanted
                             : CompareStringOrdinal(item.c_str(), static_cast<int>(item.size()), wanted.c_str(),
                                                    static_cast<int>(wanted.size()), TRUE) == CSTR_EQUAL;
      if (equal) return succeed(static_cast<int>(i));
    }
    return succeed(-1);
  });
}

KIV_EXPORT(int, 0, _UI_AutoCompleteOpen, (HWND window, int id), (window, id)) {
  return on_auto_complete(window, id, 0, [](AutoComplete& input) {
    if (!input.enabled || input.items.empty()) return fail(LastErrorCode::InvalidState, 0);
    input.open_popup();
    if (input.text.empty()) {
      // Unlike typing, an empty text here offers the whole list.
      input.matches.resize(input.items.size());
      for (std::size_t i = 0; i < input.matches.size(); ++i) input.matches[i] = static_cast<int32_t>(i);
    }
    if (input.matches.empty()) return fail(LastErrorCode::InvalidState, 0);
    if (input.window == nullptr || !mui::open_overlay(*input.window, &input, nullptr)) return 0;
    input.open = true;
    input.highlight = input.next_enabled_suggestion(0, 1, false);
    input.invalidate();
    return succeed(1);
  });
}

KIV_EXPORT(int, 0, _UI_AutoCompleteClose, (HWND window, int id), (window, id)) {
  return on_auto_complete(window, id, 0, [](AutoComplete& input) {
    mui::Window* host = input.window;
    if (host != nullptr && !host->overlays.empty() && host->overlays.back() == &input) {
      if (!mui::open_overlay(*host, nullptr, nullptr)) return 0;
    } else {
      input.close_overlay();
    }
    input.invalidate();
    return succeed(1);
  });
}

KIV_EXPORT(int, 0, _UI_AutoCompleteGetOpen, (HWND window, int id), (window, id)) {
  return on_auto_complete(window, id, 0, [](AutoComplete& input) {
    return succeed(input.open && input.window != nullptr && mui::is_overlay_open(*input.window, &input) ? 1 : 0);
  });
}

KIV_EXPORT(int, 0, _UI_AutoCompleteSetItemEnabled, (HWND window, int id, int index, int enabled),
           (window, id, index, enabled)) {
  return on_auto_complete(window, id, 0, [&](AutoComplete& input) {
    if (!valid_index(input, index)) return fail(LastErrorCode::OutOfRange, 0);
    input.sync_flags();
    input.enabled_flags[static_cast<std::size_t>(index)] = enabled != 0 ? 1 : 0;
    const bool highlighted = input.highlight >= 0 && input.highlight < static_cast<int>(input.matches.size()) &&
                             input.matches[static_cast<std::size_t>(input.highlight)] == index;
    if (enabled == 0 && highlighted) input.highlight = input.next_enabled_suggestion(input.highlight + 1, 1, true);
    input.invalidate();
    return succeed(1);
  });
}

KIV_EXPORT(int, 0, _UI_AutoCompleteGetItemEnabled, (HWND window, int id, int index), (window, id, index)) {
  return on_auto_complete(window, id, 0, [&](AutoComplete& input) {
    if (!valid_index(input, index)) return fail(LastErrorCode::OutOfRange, 0);
    input.sync_flags();
    return succeed(input.item_enabled(index) ? 1 : 0);
  });
}
