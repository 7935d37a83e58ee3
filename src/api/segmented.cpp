// Segmented controls: a bar of equal segments, one of them chosen.
#include "src/api/export.h"
#include "src/api/frame.h"
#include "src/api/item_exports.h"
#include "src/widgets/segmented.h"

namespace {

using kiv::api::ItemExports;
using Segments = ItemExports<mui::Segmented>;

// Creates segmented controls, changes the chosen segment and passes item operations on. Creation
// goes through create_list_widget, which hands the lambda the window, the parent and the list of
// segments; the lambda builds the bar, sets the selection and lets add_element place it. The item
// exports forward to ItemExports<mui::Segmented>, the same template the radio group uses, so the
// two families share one set of item rules.
constexpr int kDefaultHeight = 36;

}  // namespace

KIV_EXPORT(int, 0, _UI_Segmented,
           (HWND window, int parent_id, const wchar_t* items, int selected, int x, int y, int w, int h),
           (window, parent_id, items, selected, x, y, w, h)) {
  return kiv::api::create_list_widget(window, parent_id, items, [&](mui::Window& target, mui::Element& parent,
                                                                    std::vector<std::wstring> segments) {
    auto* bar = parent.add_child<mui::Segmented>(std::move(segments));
    // The index goes to the bar as the caller gave it, and before add_element, so the bar enters
    // the window with its selection already set.
    bar->set_selected(selected);
    // Only the height has a default: h 0 or -1 gives 36, h 20 stays 20, and w is passed on
    // whatever it is.
    return mui::add_element(&target, bar, x, y, w, h < 1 ? kDefaultHeight : h);
  });
}

KIV_EXPORT(int, 0, _UI_SegmentedSetSelected, (HWND window, int id, int index), (window, id, index)) {
  auto* bar = mui::find_element_as<mui::Segmented>(window, id);
  if (bar == nullptr) return 0;
  // The helper receives the segment count and the index; the lambda stores the index it is handed
  // and then repaints the bar.
  return kiv::api::set_selected_item(*bar, bar->items.size(), index, [&](int i) {
    bar->set_selected(i);
    bar->invalidate_self();
  });
}

KIV_EXPORT(int, -1, _UI_SegmentedGetSelected, (HWND window, int id), (window, id)) {
  auto* bar = mui::find_element_as<mui::Segmented>(window, id);
  // 0 is the first segment, so a bar that isn't found has to answer -1.
  return bar != nullptr ? bar->selected_index : -1;
}

// ---- item operations ----------------------------------------------------------------

KIV_EXPORT(int, -1, _UI_SegmentedGetItemCount, (HWND window, int id), (window, id)) { return Segments::count(window, id); }
// The buffer and its capacity go through untouched, so handling a missing buffer or a bad index is
// left to ItemExports.
KIV_EXPORT(int, 0, _UI_SegmentedGetItemText, (HWND window, int id, int index, wchar_t* buffer, int capacity),
           (window, id, index, buffer, capacity)) { return Segments::text(window, id, index, buffer, capacity); }
KIV_EXPORT(int, 0, _UI_SegmentedSetItemText, (HWND window, int id, int index, const wchar_t* text),
           (window, id, index, text)) { return Segments::set_text(window, id, index, text); }
// There is no repaint here or in the other item exports, in contrast to the selection setter
// above, which brings its own.
KIV_EXPORT(int, -1, _UI_SegmentedAddItem, (HWND window, int id, const wchar_t* text), (window, id, text)) {
  return Segments::add(window, id, text);
}
KIV_EXPORT(int, 0, _UI_SegmentedInsertItem, (HWND window, int id, int index, const wchar_t* text),
           (window, id, index, text)) { return Segments::insert(window, id, index, text); }
KIV_EXPORT(int, 0, _UI_SegmentedRemoveItem, (HWND window, int id, int index), (window, id, index)) {
  return Segments::remove(window, id, index);
}
KIV_EXPORT(int, 0, _UI_SegmentedClear, (HWND window, int id), (window, id)) { return Segments::clear(window, id); }
KIV_EXPORT(int, -1, _UI_SegmentedFindItem, (HWND window, int id, const wchar_t* text, int start, int case_sensitive),
           (window, id, text, start, case_sensitive)) {
  return Segments::find_text(window, id, text, start, case_sensitive);
}
// `enabled` is passed on as the raw int and isn't reduced to 0 or 1 first.
KIV_EXPORT(int, 0, _UI_SegmentedSetItemEnabled, (HWND window, int id, int index, int enabled),
           (window, id, index, enabled)) { return Segments::set_enabled(window, id, index, enabled); }
// Asks about one segment by index, not about the control as a whole.
KIV_EXPORT(int, 0, _UI_SegmentedGetItemEnabled, (HWND window, int id, int index), (window, id, index)) {
  return Segments::enabled(window, id, index);
}
