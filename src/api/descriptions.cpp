// Description list exports: creation with a title and a list of
// "label<TAB>value" (or "label=value") items, the title, and the item
// operations over the rows.
#include <string>

#include "src/api/export.h"
#include "src/api/frame.h"
#include "src/api/pair_list_exports.h"
#include "src/widgets/descriptions.h"

namespace {
using Exports = kiv::api::PairListExports<mui::Descriptions>;
}

KIV_EXPORT(int, 0, _UI_Descriptions,
           (HWND window, int parent_id, const wchar_t* title, const wchar_t* items, int x, int y, int w, int h),
           (window, parent_id, title, items, x, y, w, h)) {
  // The window and then the parent are resolved before the texts are looked at, so a bad handle is
  // reported ahead of a bad title.
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  mui::Element* parent = mui::resolve_parent(*target, parent_id);
  if (parent == nullptr) return 0;
  std::wstring heading;
  // The title is read before the list is created, so a refused title leaves no element behind.
  if (!mui::read_text_arg(title, mui::kElementTextLimit, heading)) return 0;
  // The split mode is what lets an item be written with a tab or an equals sign; the title goes
  // along by move, as it is not needed here again.
  return Exports::create(*target, *parent, items, mui::PairSplit::AtTabOrEquals, x, y, w, h, std::move(heading));
}

KIV_EXPORT(int, 0, _UI_DescriptionsSetTitle, (HWND window, int id, const wchar_t* title), (window, id, title)) {
  mui::Descriptions* list = Exports::find(window, id);
  if (list == nullptr) return 0;
  // Read into a local first, so a refused text leaves the present title in place.
  std::wstring heading;
  if (!mui::read_text_arg(title, mui::kElementTextLimit, heading)) return 0;
  list->title = std::move(heading);
  // The shared finish step decides the answer, so a stored title still gives 0 if that step
  // reports failure.
  return Exports::finish(*list, mui::LastErrorCode::Success) ? 1 : 0;
}

KIV_EXPORT(int, 0, _UI_DescriptionsGetTitle, (HWND window, int id, wchar_t* buffer, int capacity),
           (window, id, buffer, capacity)) {
  mui::Descriptions* list = Exports::find(window, id);
  // The window and id are resolved by the shared find; a failed lookup answers 0 without touching
  // the buffer here.
  return list != nullptr ? mui::copy_out_string(list->title, buffer, capacity) : 0;
}

// An empty list has the genuine count 0, so failure is -1.
KIV_EXPORT(int, -1, _UI_DescriptionsGetItemCount, (HWND window, int id), (window, id)) {
  return Exports::count(window, id);
}

KIV_EXPORT(int, 0, _UI_DescriptionsGetItemLabel, (HWND window, int id, int index, wchar_t* buffer, int capacity),
           (window, id, index, buffer, capacity)) {
  // Each row is a pair of texts; column 0 is the label.
  return Exports::text(window, id, index, 0, buffer, capacity);
}

KIV_EXPORT(int, 0, _UI_DescriptionsGetItemValue, (HWND window, int id, int index, wchar_t* buffer, int capacity),
           (window, id, index, buffer, capacity)) {
  // Column 1 of the same pair is the value, so this and the label export differ in that number
  // alone.
  return Exports::text(window, id, index, 1, buffer, capacity);
}

KIV_EXPORT(int, 0, _UI_DescriptionsSetItem,
           (HWND window, int id, int index, const wchar_t* label, const wchar_t* value),
           (window, id, index, label, value)) {
  // Label and value are passed as two separate texts, so no separator is involved as there is at
  // creation.
  return Exports::set(window, id, index, label, value);
}

// Fails with -1, unlike the set, insert and remove exports, which fail with 0.
KIV_EXPORT(int, -1, _UI_DescriptionsAddItem, (HWND window, int id, const wchar_t* label, const wchar_t* value),
           (window, id, label, value)) {
  return Exports::add(window, id, label, value);
}

KIV_EXPORT(int, 0, _UI_DescriptionsInsertItem,
           (HWND window, int id, int index, const wchar_t* label, const wchar_t* value),
           (window, id, index, label, value)) {
  // The index is handed on unchecked; the range test belongs to the shared row code.
  return Exports::insert(window, id, index, label, value);
}

KIV_EXPORT(int, 0, _UI_DescriptionsRemoveItem, (HWND window, int id, int index), (window, id, index)) {
  return Exports::remove(window, id, index);
}

KIV_EXPORT(int, 0, _UI_DescriptionsClear, (HWND window, int id), (window, id)) { return Exports::clear(window, id); }

// Fails with -1, because 0 is the index of the first row.
KIV_EXPORT(int, -1, _UI_DescriptionsFindItem, (HWND window, int id, const wchar_t* text, int start, int case_sensitive),
           (window, id, text, start, case_sensitive)) {
  return Exports::find_text(window, id, text, start, case_sensitive);
}
