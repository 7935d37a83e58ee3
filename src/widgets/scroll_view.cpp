/*
 * Stacks the script's elements in one inner column and, at layout, slides that column up by the
 * scroll offset.
 */
#include "src/widgets/scroll_view.h"

#include <algorithm>

#include "src/core/layout/units.h"

namespace mui {

namespace {
constexpr int32_t kContentGap = 8;
}

ScrollView::ScrollView() {
  accepts_children = false;
  scrollable = true;
  clips_children = true;
  content = add_child<Element>();
  content->layout_kind = LayoutColumn;
  content->gap = kContentGap;
  content->internal_part = true;
}

std::wstring_view ScrollView::type_name() const { return L"ScrollView"; }

void ScrollView::layout(float scale) {
  if (content == nullptr) {
    content_height = 0;
    return;
  }
  content_height = std::max(bounds.h, to_physical(content->measured_h, scale));
  // A view 300 high over content of 500 limits the offset to 200, so a stale 250 is pulled back
  // after the content shrinks.
  scroll_offset = std::clamp(scroll_offset, 0, std::max(0, content_height - bounds.h));
  content->bounds = Rect{bounds.x, saturate_int(int64_t{bounds.y} - scroll_offset), bounds.w, content_height};
  content->layout(scale);
}

}  // namespace mui
