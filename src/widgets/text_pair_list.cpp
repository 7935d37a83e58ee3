#include "src/widgets/text_pair_list.h"

#include <algorithm>
#include <climits>

#include "src/core/render/render_context.h"
#include "src/core/window/window.h"

namespace mui {

void TextPairList::refresh_list_size() {
  if (auto_height) requested.h = content_height();
  if (window == nullptr) return;
  window->request_repaint();
  window->invalidate();
}

VisibleRows visible_rows(const RenderContext& ctx, const Element& element) {
  // Rows may run past the element's own box (a fixed height shorter than
  // the list), so only the clips cut the span, not the box.
  const Rect all{element.bounds.x, INT32_MIN / 2, std::max(element.bounds.w, 1), INT32_MAX};
  Rect shown{};
  if (!ctx.shown_part(all, shown)) return VisibleRows{INT64_MAX, INT64_MIN};
  return VisibleRows{shown.y, int64_t{shown.y} + shown.h};
}

}  // namespace mui
