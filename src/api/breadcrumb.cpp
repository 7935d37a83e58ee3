// Breadcrumbs: a navigation path of crumbs, changed by push and pop.
#include "src/api/export.h"
#include "src/api/frame.h"
#include "src/api/item_exports.h"
#include "src/widgets/breadcrumb.h"

namespace {

using kiv::api::ItemExports;
using Crumbs = ItemExports<mui::Breadcrumb>;

}  // namespace

// Creates a breadcrumb path from an item list and edits its crumbs afterwards. Creation hands the
// list text to the shared create_list_widget, which calls back with the window, the parent and the
// split items. The item calls forward unchanged to the ItemExports template, so their checks and
// results are those of the other list widgets that use it.
KIV_EXPORT(int, 0, _UI_Breadcrumb, (HWND window, int parent_id, const wchar_t* crumbs, int x, int y, int w, int h),
           (window, parent_id, crumbs, x, y, w, h)) {
  return kiv::api::create_list_widget(window, parent_id, crumbs, [&](mui::Window& target, mui::Element& parent,
                                                                     std::vector<std::wstring> items) {
    // The items arrive by value and are moved into the widget, which becomes a child of its parent
    // before add_element gives it a position and size.
    auto* path = parent.add_child<mui::Breadcrumb>(std::move(items));
    // Just the height has a default here: h = 0 or h = -5 gives kDefaultBreadcrumbHeight, h = 1 is
    // kept, and w is passed on as given.
    return mui::add_element(&target, path, x, y, w, h < 1 ? mui::kDefaultBreadcrumbHeight : h);
  });
}

// ---- item operations ----------------------------------------------------------------

KIV_EXPORT(int, -1, _UI_BreadcrumbGetItemCount, (HWND window, int id), (window, id)) { return Crumbs::count(window, id); }
KIV_EXPORT(int, 0, _UI_BreadcrumbGetItemText, (HWND window, int id, int index, wchar_t* buffer, int capacity),
           (window, id, index, buffer, capacity)) { return Crumbs::text(window, id, index, buffer, capacity); }
KIV_EXPORT(int, 0, _UI_BreadcrumbSetItemText, (HWND window, int id, int index, const wchar_t* text),
           (window, id, index, text)) { return Crumbs::set_text(window, id, index, text); }
// Push is the shared add operation under a navigation name; the crumb text goes through unchecked
// here and is left to the template.
KIV_EXPORT(int, -1, _UI_BreadcrumbPush, (HWND window, int id, const wchar_t* text), (window, id, text)) {
  return Crumbs::add(window, id, text);
}
// Pop takes no index; a crumb at a known position is taken out with _UI_BreadcrumbRemoveItem.
KIV_EXPORT(int, 0, _UI_BreadcrumbPop, (HWND window, int id), (window, id)) { return Crumbs::pop(window, id); }
KIV_EXPORT(int, 0, _UI_BreadcrumbInsertItem, (HWND window, int id, int index, const wchar_t* text),
           (window, id, index, text)) { return Crumbs::insert(window, id, index, text); }
KIV_EXPORT(int, 0, _UI_BreadcrumbRemoveItem, (HWND window, int id, int index), (window, id, index)) {
  return Crumbs::remove(window, id, index);
}
KIV_EXPORT(int, 0, _UI_BreadcrumbClear, (HWND window, int id), (window, id)) { return Crumbs::clear(window, id); }
KIV_EXPORT(int, -1, _UI_BreadcrumbFindItem, (HWND window, int id, const wchar_t* text, int start, int case_sensitive),
           (window, id, text, start, case_sensitive)) { return Crumbs::find_text(window, id, text, start, case_sensitive); }
KIV_EXPORT(int, 0, _UI_BreadcrumbSetItemEnabled, (HWND window, int id, int index, int enabled),
           (window, id, index, enabled)) { return Crumbs::set_enabled(window, id, index, enabled); }
KIV_EXPORT(int, 0, _UI_BreadcrumbGetItemEnabled, (HWND window, int id, int index), (window, id, index)) {
  return Crumbs::enabled(window, id, index);
}
