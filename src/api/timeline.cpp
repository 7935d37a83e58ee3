// Timeline exports: creation from a list of "title<TAB>description" items and
// the item operations over the pairs.
#include "src/api/export.h"
#include "src/api/frame.h"
#include "src/api/pair_list_exports.h"
#include "src/widgets/timeline.h"

namespace {
using Exports = kiv::api::PairListExports<mui::Timeline>;
}

// Forwards the timeline calls to one set of pair-list operations shared through a template.
// Creation resolves the window and then the parent, and stops at the first that is not found, so
// the shared code receives references to both. The other calls hand over window, id and arguments
// as they came. Title and description are two parts of one item, so a single index reaches both.
KIV_EXPORT(int, 0, _UI_Timeline, (HWND window, int parent_id, const wchar_t* items, int x, int y, int w, int h),
           (window, parent_id, items, x, y, w, h)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  mui::Element* parent = mui::resolve_parent(*target, parent_id);
  if (parent == nullptr) return 0;
  // The split mode makes the tab the border inside an item: "Start", a tab and "First step" give
  // the title "Start" and the description "First step".
  return Exports::create(*target, *parent, items, mui::PairSplit::AtTab, x, y, w, h);
}

// An empty timeline has a count of 0, so failure needs the separate value -1.
KIV_EXPORT(int, -1, _UI_TimelineGetItemCount, (HWND window, int id), (window, id)) {
  return Exports::count(window, id);
}

KIV_EXPORT(int, 0, _UI_TimelineGetItemTitle, (HWND window, int id, int index, wchar_t* buffer, int capacity),
           (window, id, index, buffer, capacity)) {
  // Part 0 of the pair is the title.
  return Exports::text(window, id, index, 0, buffer, capacity);
}

KIV_EXPORT(int, 0, _UI_TimelineGetItemDescription, (HWND window, int id, int index, wchar_t* buffer, int capacity),
           (window, id, index, buffer, capacity)) {
  // Part 1 of the same pair is the description; only this number differs from the title call.
  return Exports::text(window, id, index, 1, buffer, capacity);
}

KIV_EXPORT(int, 0, _UI_TimelineSetItem,
           (HWND window, int id, int index, const wchar_t* title, const wchar_t* description),
           (window, id, index, title, description)) {
  return Exports::set(window, id, index, title, description);
}

// Index 0 is a valid result for the first item, which is why failure is -1 here and 0 in the calls
// that only report success.
KIV_EXPORT(int, -1, _UI_TimelineAddItem, (HWND window, int id, const wchar_t* title, const wchar_t* description),
           (window, id, title, description)) {
  return Exports::add(window, id, title, description);
}

KIV_EXPORT(int, 0, _UI_TimelineInsertItem,
           (HWND window, int id, int index, const wchar_t* title, const wchar_t* description),
           (window, id, index, title, description)) {
  return Exports::insert(window, id, index, title, description);
}

KIV_EXPORT(int, 0, _UI_TimelineRemoveItem, (HWND window, int id, int index), (window, id, index)) {
  return Exports::remove(window, id, index);
}

KIV_EXPORT(int, 0, _UI_TimelineClear, (HWND window, int id), (window, id)) { return Exports::clear(window, id); }

KIV_EXPORT(int, -1, _UI_TimelineFindItem, (HWND window, int id, const wchar_t* text, int start, int case_sensitive),
           (window, id, text, start, case_sensitive)) {
  return Exports::find_text(window, id, text, start, case_sensitive);
}
