// Tabs: a tab strip with one content page per tab.
#include "src/api/export.h"
#include "src/api/frame.h"
#include "src/api/item_exports.h"
#include "src/widgets/tabs.h"

namespace {

using kiv::api::ItemExports;
using TabItems = ItemExports<mui::Tabs>;

// Creates tab strips and exposes their selection, pages, header height and items by window handle
// and element id. Creation builds the widget from the title list, selects a tab and only then adds
// the element to the window. Later selection changes use the same set_selected method, and the
// item operations are forwarded to the shared TabItems template. This constant is the height given
// to tabs created without a usable one.
constexpr int kDefaultHeight = 44;

}  // namespace

KIV_EXPORT(int, 0, _UI_Tabs,
           (HWND window, int parent_id, const wchar_t* titles, int selected, int x, int y, int w, int h),
           (window, parent_id, titles, selected, x, y, w, h)) {
  return kiv::api::create_list_widget(window, parent_id, titles, [&](mui::Window& target, mui::Element& parent,
                                                                     std::vector<std::wstring> items) {
    // The titles are moved into the widget, so items is spent after this line.
    auto* tabs = parent.add_child<mui::Tabs>(std::move(items));
    // The selection is applied once the tabs hold their items and before add_element, so the
    // element enters the window with its tab already chosen.
    tabs->set_selected(selected);
    // Only the height has a fallback: h = 0 becomes 44, h = 1 stays 1, and the width is passed on
    // as given.
    return mui::add_element(&target, tabs, x, y, w, h < 1 ? kDefaultHeight : h);
  });
}

KIV_EXPORT(int, 0, _UI_TabsSetSelected, (HWND window, int id, int index), (window, id, index)) {
  auto* tabs = mui::find_element_as<mui::Tabs>(window, id);
  if (tabs == nullptr) return 0;
  return kiv::api::set_selected_item(*tabs, tabs->items.size(), index, [&](int i) {
    // The selection goes through set_selected rather than a write to selected_index, the same path
    // as at creation.
    tabs->set_selected(i);
    tabs->invalidate_self();
  });
}

KIV_EXPORT(int, -1, _UI_TabsGetSelected, (HWND window, int id), (window, id)) {
  auto* tabs = mui::find_element_as<mui::Tabs>(window, id);
  // Index 0 is the first tab, so a missing element is reported as -1.
  return tabs != nullptr ? tabs->selected_index : -1;
}

KIV_EXPORT(int, 0, _UI_TabsGetPage, (HWND window, int id, int index), (window, id, index)) {
  auto* tabs = mui::find_element_as<mui::Tabs>(window, id);
  if (tabs == nullptr) return 0;
  // With three tabs the indexes 0 to 2 pass; an empty strip refuses every index.
  if (index < 0 || static_cast<std::size_t>(index) >= tabs->items.size()) {
    mui::set_last_error(mui::LastErrorCode::OutOfRange);
    return 0;
  }
  mui::TabPage* page = tabs->get_page(index);
  // A title may be in range and still have no page. That case gets its own error code, so callers
  // can tell it from a bad index.
  if (page == nullptr) {
    mui::set_last_error(mui::LastErrorCode::InvalidState);
    return 0;
  }
  // Success is recorded explicitly, replacing an error code left by an earlier call.
  mui::set_last_error(mui::LastErrorCode::Success);
  return page->id;
}

KIV_EXPORT(int, 0, _UI_TabsSetHeaderHeight, (HWND window, int id, int height), (window, id, height)) {
  auto* tabs = mui::find_element_as<mui::Tabs>(window, id);
  if (tabs == nullptr) return 0;
  // A height of 0 is allowed, and the upper limit itself is accepted too.
  if (height < 0 || height > mui::kMaxTabsHeaderHeight) {
    mui::set_last_error(mui::LastErrorCode::OutOfRange);
    return 0;
  }
  tabs->header_height = height;
  // The height is stored even when the element has no window; only the redraw is skipped, and the
  // call still returns 1.
  if (tabs->window != nullptr) {
    // The redraw is asked of the whole window, not just of the tabs' own rectangle.
    tabs->window->request_repaint();
    tabs->window->invalidate();
  }
  return 1;
}

KIV_EXPORT(int, -1, _UI_TabsGetHeaderHeight, (HWND window, int id), (window, id)) {
  auto* tabs = mui::find_element_as<mui::Tabs>(window, id);
  return tabs != nullptr ? tabs->header_height : -1;
}

// ---- item operations ----------------------------------------------------------------

KIV_EXPORT(int, -1, _UI_TabsGetItemCount, (HWND window, int id), (window, id)) { return TabItems::count(window, id); }
KIV_EXPORT(int, 0, _UI_TabsGetItemText, (HWND window, int id, int index, wchar_t* buffer, int capacity),
           (window, id, index, buffer, capacity)) { return TabItems::text(window, id, index, buffer, capacity); }
KIV_EXPORT(int, 0, _UI_TabsSetItemText, (HWND window, int id, int index, const wchar_t* text),
           (window, id, index, text)) { return TabItems::set_text(window, id, index, text); }
KIV_EXPORT(int, -1, _UI_TabsAddItem, (HWND window, int id, const wchar_t* text), (window, id, text)) {
  return TabItems::add(window, id, text);
}
KIV_EXPORT(int, 0, _UI_TabsInsertItem, (HWND window, int id, int index, const wchar_t* text),
           (window, id, index, text)) { return TabItems::insert(window, id, index, text); }
KIV_EXPORT(int, 0, _UI_TabsRemoveItem, (HWND window, int id, int index), (window, id, index)) {
  return TabItems::remove(window, id, index);
}
KIV_EXPORT(int, 0, _UI_TabsClear, (HWND window, int id), (window, id)) { return TabItems::clear(window, id); }
KIV_EXPORT(int, -1, _UI_TabsFindItem, (HWND window, int id, const wchar_t* text, int start, int case_sensitive),
           (window, id, text, start, case_sensitive)) {
  return TabItems::find_text(window, id, text, start, case_sensitive);
}
KIV_EXPORT(int, 0, _UI_TabsSetItemEnabled, (HWND window, int id, int index, int enabled),
           (window, id, index, enabled)) { return TabItems::set_enabled(window, id, index, enabled); }
KIV_EXPORT(int, 0, _UI_TabsGetItemEnabled, (HWND window, int id, int index), (window, id, index)) {
  return TabItems::enabled(window, id, index);
}
