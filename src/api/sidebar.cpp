// Sidebars: a vertical navigation list of entries with optional glyphs.
#include "src/api/export.h"
#include "src/api/frame.h"
#include "src/api/item_exports.h"
#include "src/widgets/sidebar.h"

namespace {

using kiv::api::ItemExports;
using Entries = ItemExports<mui::Sidebar>;

}  // namespace

// Creates sidebars and gives outside callers access to them through a window handle and an element
// id. Creation goes through create_list_widget, which calls back with the window, the parent and
// the entry texts; the callback builds the widget and settles its size. Selection changes pass
// through set_selected_item, while the item operations are forwarded with their arguments
// unchanged to the shared Entries template.
KIV_EXPORT(int, 0, _UI_Sidebar, (HWND window, int parent_id, const wchar_t* entries, int x, int y, int w, int h),
           (window, parent_id, entries, x, y, w, h)) {
  return kiv::api::create_list_widget(window, parent_id, entries, [&](mui::Window& target, mui::Element& parent,
                                                                      std::vector<std::wstring> items) {
    // The texts are moved into the new element, so items must not be read after this line.
    auto* sidebar = parent.add_child<mui::Sidebar>(std::move(items));
    // A height of zero or less means automatic. The flag is kept on the element, and the same test
    // below picks the first height.
    sidebar->auto_height = h <= 0;
    // Width and height fall back separately: w = 0 with h = 300 gives the default width and a
    // fixed height of 300. The automatic height is asked of the sidebar itself, so the element has
    // to exist with its entries first.
    return mui::add_element(&target, sidebar, x, y, w <= 0 ? mui::kDefaultSidebarWidth : w,
                            h <= 0 ? sidebar->auto_height_value() : h);
  });
}

KIV_EXPORT(int, 0, _UI_SidebarSetSelected, (HWND window, int id, int index), (window, id, index)) {
  auto* sidebar = mui::find_element_as<mui::Sidebar>(window, id);
  if (sidebar == nullptr) return 0;
  // The helper gets the current entry count next to the requested index. The callback stores the
  // index the helper hands it, not the caller's own argument.
  return kiv::api::set_selected_item(*sidebar, sidebar->entries.size(), index, [&](int i) {
    sidebar->selected_index = i;
    sidebar->invalidate_self();
  });
}

KIV_EXPORT(int, -1, _UI_SidebarGetSelected, (HWND window, int id), (window, id)) {
  auto* sidebar = mui::find_element_as<mui::Sidebar>(window, id);
  // Index 0 is the first entry, so a sidebar that cannot be found is reported as -1.
  return sidebar != nullptr ? sidebar->selected_index : -1;
}

// ---- item operations ----------------------------------------------------------------

KIV_EXPORT(int, -1, _UI_SidebarGetItemCount, (HWND window, int id), (window, id)) { return Entries::count(window, id); }
KIV_EXPORT(int, 0, _UI_SidebarGetItemText, (HWND window, int id, int index, wchar_t* buffer, int capacity),
           (window, id, index, buffer, capacity)) { return Entries::text(window, id, index, buffer, capacity); }
KIV_EXPORT(int, 0, _UI_SidebarSetItemText, (HWND window, int id, int index, const wchar_t* text),
           (window, id, index, text)) { return Entries::set_text(window, id, index, text); }
KIV_EXPORT(int, -1, _UI_SidebarAddItem, (HWND window, int id, const wchar_t* text), (window, id, text)) {
  return Entries::add(window, id, text);
}
KIV_EXPORT(int, 0, _UI_SidebarInsertItem, (HWND window, int id, int index, const wchar_t* text),
           (window, id, index, text)) { return Entries::insert(window, id, index, text); }
KIV_EXPORT(int, 0, _UI_SidebarRemoveItem, (HWND window, int id, int index), (window, id, index)) {
  return Entries::remove(window, id, index);
}
KIV_EXPORT(int, 0, _UI_SidebarClear, (HWND window, int id), (window, id)) { return Entries::clear(window, id); }
KIV_EXPORT(int, -1, _UI_SidebarFindItem, (HWND window, int id, const wchar_t* text, int start, int case_sensitive),
           (window, id, text, start, case_sensitive)) {
  return Entries::find_text(window, id, text, start, case_sensitive);
}
KIV_EXPORT(int, 0, _UI_SidebarSetItemEnabled, (HWND window, int id, int index, int enabled),
           (window, id, index, enabled)) { return Entries::set_enabled(window, id, index, enabled); }
KIV_EXPORT(int, 0, _UI_SidebarGetItemEnabled, (HWND window, int id, int index), (window, id, index)) {
  return Entries::enabled(window, id, index);
}
