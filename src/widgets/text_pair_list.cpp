#include "src/widgets/text_pair_list.h"

#include "src/core/window/window.h"

namespace mui {

void TextPairList::refresh_list_size() {
  if (auto_height) requested.h = content_height();
  if (window == nullptr) return;
  window->request_repaint();
  window->invalidate();
}

VisibleRows visible_rows(const Element& element) {
  VisibleRows rows;
  if (element.window == nullptr || element.window->handle == nullptr) return rows;
  const RECT client = element.window->client_rect();
  rows.top = client.top;
  rows.bottom = client.bottom;
  return rows;
}

}  // namespace mui
