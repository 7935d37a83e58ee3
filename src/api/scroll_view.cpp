// Scroll view exports, and the scroll exports that work on every element
// whose scrollable flag is set. Positions and ranges are logical pixels.
#include <algorithm>
#include <cstdint>

#include "src/api/export.h"
#include "src/api/frame.h"
#include "src/api/widget_exports.h"
#include "src/core/layout/units.h"
#include "src/widgets/scroll_view.h"

namespace {

using mui::Element;
using mui::LastErrorCode;

// The element when it scrolls (code 5 otherwise), laid out first so that its
// content height is current.
Element* find_scrollable(HWND window, int id) {
  Element* element = mui::find_element(window, id);
  if (element == nullptr) return nullptr;
  if (!element->scrollable) {
    mui::set_last_error(LastErrorCode::WrongType);
    return nullptr;
  }
  // An element without a window is returned as it stands, with the sizes it last had.
  if (element->window != nullptr) element->window->relayout();
  return element;
}

// In physical pixels: content 900 high in a view of 300 gives 600, and content 200 high gives 0
// instead of -100. The result must not go below 0, because std::clamp in scroll_to needs its upper
// limit to be at least the lower one.
int32_t scroll_range(const Element& e) { return std::max(0, e.content_height - e.bounds.h); }

// Stores a physical offset, lays out again and repaints the window.
void scroll_to(Element& e, int64_t offset) {
  // The offset arrives as 64 bits and is narrowed only after the clamp, when it is sure to fit.
  e.scroll_offset = static_cast<int32_t>(std::clamp<int64_t>(offset, 0, scroll_range(e)));
  // Without a window the offset is still stored; there is just nothing to lay out or repaint.
  if (e.window == nullptr) return;
  e.window->relayout();
  e.window->invalidate();
}

}  // namespace

KIV_EXPORT(int, 0, _UI_ScrollView, (HWND window, int parent_id, int x, int y, int w, int h),
           (window, parent_id, x, y, w, h)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  const int id = mui::add_widget<mui::ScrollView>(*target, parent_id, x, y, w, h);
  if (id == 0) return 0;
  // add_widget returns only the id, so the view is fetched back to reach its content element. The
  // cast holds because that id was just given to a ScrollView.
  auto* view = static_cast<mui::ScrollView*>(target->element_by_id(id));
  // The content needs an id of its own, which _UI_ScrollGetContent hands to scripts. If it can't
  // get one, the view is detached again, so that no view without a usable content stays behind.
  if (target->register_element(view->content) == 0) {
    mui::detach_element(target, view);
    return mui::fail_with(LastErrorCode::OutOfMemory, 0);
  }
  return id;
}

KIV_EXPORT(int, 0, _UI_ScrollGetContent, (HWND window, int id), (window, id)) {
  mui::ScrollView* view = mui::find_element_as<mui::ScrollView>(window, id);
  return view != nullptr && view->content != nullptr ? view->content->id : 0;
}

KIV_EXPORT(int, 0, _UI_ScrollSetPosition, (HWND window, int id, int position), (window, id, position)) {
  Element* e = find_scrollable(window, id);
  if (e == nullptr) return 0;
  // Only a negative position is refused. One past the end is clamped by scroll_to, and the call
  // answers 1.
  if (position < 0) return mui::fail_with(LastErrorCode::OutOfRange, 0);
  scroll_to(*e, mui::to_physical(position, e->window_scale()));
  return 1;
}

KIV_EXPORT(int, -1, _UI_ScrollGetPosition, (HWND window, int id), (window, id)) {
  Element* e = find_scrollable(window, id);
  // 0 is the top, so failure has to be -1.
  return e != nullptr ? mui::to_logical(e->scroll_offset, e->window_scale()) : -1;
}

KIV_EXPORT(int, 0, _UI_ScrollBy, (HWND window, int id, int delta), (window, id, delta)) {
  Element* e = find_scrollable(window, id);
  if (e == nullptr) return 0;
  // Both terms are physical pixels. The offset is widened before the addition, so a large delta
  // can't overflow; offset 100 with a physical delta of -300 gives -200, which scroll_to turns
  // into 0.
  scroll_to(*e, int64_t{e->scroll_offset} + mui::to_physical(delta, e->window_scale()));
  return 1;
}

KIV_EXPORT(int, -1, _UI_ScrollGetRange, (HWND window, int id), (window, id)) {
  Element* e = find_scrollable(window, id);
  return e != nullptr ? mui::to_logical(scroll_range(*e), e->window_scale()) : -1;
}

KIV_EXPORT(int, 0, _UI_ScrollCanScroll, (HWND window, int id), (window, id)) {
  Element* e = find_scrollable(window, id);
  // Content exactly as high as the view doesn't scroll and answers 0, the same as a failed lookup.
  return e != nullptr && e->content_height > e->bounds.h ? 1 : 0;
}

KIV_EXPORT(int, 0, _UI_ScrollToBottom, (HWND window, int id), (window, id)) {
  Element* e = find_scrollable(window, id);
  if (e == nullptr) return 0;
  // find_scrollable has just laid the window out, so this range includes content added since the
  // last paint. When everything fits the range is 0, and the call still answers 1.
  scroll_to(*e, scroll_range(*e));
  return 1;
}
