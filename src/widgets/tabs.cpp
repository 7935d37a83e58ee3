/*
 * Keeps a strip of tab headers and a lazily filled list of pages, one slot per title. Selection
 * and item changes lead to sync_pages, which hides every page but the selected one, and layout
 * gives the pages the area below the strip. Header positions exist only after a paint: paint
 * records them, index_at reads them and forget_item_geometry drops them. The slots are plain
 * pointers to children, so a slot must be emptied whenever its page leaves the element.
 */
#include "src/widgets/tabs.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <utility>

#include "src/core/base/last_error.h"
#include "src/core/icons/icon_glyphs.h"
#include "src/core/layout/units.h"
#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/core/window/window.h"
#include "src/core/window/window_proc.h"

namespace mui {

namespace {

bool holds(const Element* ancestor, const Element* element) {
  for (const Element* e = element; e != nullptr; e = e->parent) {
    if (e == ancestor) return true;
  }
  return false;
}

}  // namespace

TabPage::TabPage() {
  layout_kind = LayoutColumn;
  gap = 8;
  clips_children = true;
  internal_part = true;
}

std::wstring_view TabPage::type_name() const { return L"TabPage"; }

Tabs::Tabs(std::vector<std::wstring> titles) : SingleSelectBase(std::move(titles)) {
  accepts_children = false;
  clips_children = true;
  // A null slot means that the page has not been requested yet; the other methods skip such slots.
  pages.assign(items.size(), nullptr);
}

std::wstring_view Tabs::type_name() const { return L"Tabs"; }

ItemEditContext Tabs::item_edit_context() {
  ItemEditContext ctx = SingleSelectBase::item_edit_context();
  // The page slots join the base context as a column, so that item edits can keep each page with
  // its title.
  ctx.column = &page_column_;
  return ctx;
}

bool Tabs::before_item_removed(int index) {
  const auto slot = static_cast<std::size_t>(index);
  if (slot >= pages.size() || pages[slot] == nullptr) return true;
  // The page is detached while its slot still identifies it, and the slot is cleared only on
  // success. On failure the error is set, false is returned and the slot stays as it was.
  if (window == nullptr || !window->detach_element(pages[slot])) {
    set_last_error(LastErrorCode::NoElement);
    return false;
  }
  pages[slot] = nullptr;
  return true;
}

void Tabs::before_items_cleared() {
  if (window != nullptr) window->detach_children(this);
  std::fill(pages.begin(), pages.end(), nullptr);
}

bool Tabs::forget_item_geometry() {
  // Old positions would match the wrong titles after an edit, so index_at finds no tab until the
  // next paint.
  header_lefts.clear();
  header_widths.clear();
  sync_pages();
  return true;
}

void Tabs::on_selection_changed(int, int) { sync_pages(); }

TabPage* Tabs::get_page(int index) {
  if (window == nullptr || index < 0 || static_cast<std::size_t>(index) >= pages.size()) return nullptr;
  if (TabPage* page = pages[static_cast<std::size_t>(index)]) return page;
  std::unique_ptr<TabPage> made(new (std::nothrow) TabPage);
  if (!made) return nullptr;
  TabPage* page = made.get();
  page->parent = this;
  page->window = window;
  try {
    // From here on the children list owns the page, so each later failure has to release it again.
    // The slot is filled only after registration has succeeded, which keeps failed pages out of
    // the list.
    children.push_back(std::move(made));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  int id = 0;
  try {
    id = window->register_element(page);
  } catch (...) {
    release_child(page);
    throw;
  }
  if (id == 0) {
    release_child(page);
    return nullptr;
  }
  pages[static_cast<std::size_t>(index)] = page;
  // Sets the new page's hidden flag, since the page may belong to a tab that is not selected.
  sync_pages();
  return page;
}

void Tabs::sync_pages() {
  pages.resize(items.size(), nullptr);
  bool focus_hidden = false;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    TabPage* page = pages[i];
    if (page == nullptr) continue;
    const bool hide = static_cast<int>(i) != selected_index;
    if (hide && window != nullptr && holds(page, window->focused)) focus_hidden = true;
    page->hidden_by_container = hide;
  }
  if (window == nullptr) return;
  // The focus moves after the loop, when all the hidden flags are settled. A disabled tabs element
  // does not take it, so the focus is then cleared.
  if (focus_hidden) set_focus(*window, enabled ? this : nullptr);
  window->request_repaint();
  window->invalidate();
}

int Tabs::header_extent(float scale) const {
  const int hh = to_physical(header_height, scale);
  // A header of 40 at scale 1.5 wants 60 pixels; in an element 50 high it gets 50 and the pages
  // get none.
  return std::max(0, std::min(hh, bounds.h));
}

void Tabs::layout(float scale) {
  const int e = header_extent(scale);
  const Rect area{bounds.x, bounds.y + e, bounds.w, std::max(bounds.h - e, 0)};
  for (TabPage* page : pages) {
    // Hidden pages receive their bounds too, but only shown ones lay out their content.
    if (page != nullptr) page->bounds = area;
  }
  for (TabPage* page : pages) {
    if (page != nullptr && page->visible && !page->hidden_by_container) page->layout(scale);
  }
}

int Tabs::index_at(int x, int y) {
  const int e = header_extent(window_scale());
  if (y < bounds.y || y >= bounds.y + e) return -1;
  const std::vector<int>& widths = header_widths.widths;
  for (std::size_t i = 0; i < header_lefts.size() && i < widths.size(); ++i) {
    // The left edge belongs to the tab and the right edge to its neighbour: with widths 80 and 100
    // from 0, x = 80 hits the second tab.
    if (x >= header_lefts[i] && x < header_lefts[i] + widths[i]) return static_cast<int>(i);
  }
  return -1;
}

void Tabs::paint(RenderContext& ctx, const Theme& theme) {
  const float s = ctx.scale();
  const int e = header_extent(s);
  // Cleared before the early return, so that a strip without height leaves no headers to hit.
  header_lefts.clear();
  if (e == 0) return;
  const int t = std::max(static_cast<int>(s), 1);
  ctx.fill_rounded_rect(Rect{bounds.x, bounds.y + e - t, bounds.w, t}, theme.border, 0.0f);
  const int pad = static_cast<int>(18.0f * s);
  const int underline = std::max(static_cast<int>(2.5f * s), 2);
  const int glyph_room = static_cast<int>(24.0f * s);
  fit_enabled_flags(items.size());

  // In a title with a tab character only the part after it is measured, and fixed room is added
  // for the rest. At scale 1 a label 50 wide needs 50 + 36 = 86, or 110 with that room.
  const std::vector<int>& widths = header_widths.get(items, theme, s, [&](std::size_t i) {
    const std::wstring& title = items[i];
    const std::size_t tab = title.find(L'\t');
    const std::wstring label = tab == std::wstring::npos ? title : title.substr(tab + 1);
    const int measured = static_cast<int>(ctx.measure_text(theme.font_size, label, theme.font_family, false));
    return measured + 2 * pad + (tab == std::wstring::npos ? 0 : glyph_room);
  });
  header_lefts.reserve(items.size());
  int cursor = bounds.x;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const int index = static_cast<int>(i);
    const int width = widths[i];
    header_lefts.push_back(cursor);
    uint32_t color = theme.text_disabled;
    if (enabled && is_enabled(index)) {
      color = index == selected_index ? theme.accent : index == hovered_index ? theme.text_primary : theme.text_secondary;
    }
    const Rect title{cursor, bounds.y, width, e};
    const painted_box_scope in_its_title(ctx, title, painted_box_scope::narrowed{});
    draw_icon_glyph(ctx, theme, title, items[i], color, kAlignCentre, index == selected_index);
    if (index == selected_index) {
      ctx.fill_rounded_rect(Rect{cursor + pad, bounds.y + e - underline, width - 2 * pad, underline}, theme.accent, 0.0f);
    }
    cursor += width;
  }
}

}  // namespace mui
