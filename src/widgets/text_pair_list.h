#pragma once
// The base of the two read-only displays of text pairs, the timeline and the
// description list: the pairs, and a height that follows them when the script
// left it to the element.
#include <cstdint>
#include <utility>

#include "src/core/element/element.h"
#include "src/widgets/model/text_pairs.h"

namespace mui {

class TextPairList : public Element {
 public:
  TextPairList(TextPairs items, bool automatic_height) : pairs(std::move(items)), auto_height(automatic_height) {}

  // The height, logical pixels, that shows every pair.
  virtual int32_t content_height() const = 0;
  // After every change of the pairs (or the title): the requested height
  // follows them when it is automatic; the layout is marked pending and the
  // whole window repainted, inside an update bracket too.
  void refresh_list_size();

  TextPairs pairs;
  bool auto_height = false;
};

// The vertical span about `element` that the clips in force let show, in its
// own units (a zoomed canvas draws it through a transform): rows outside it
// cannot be seen, so long lists skip drawing them. Empty (top past bottom)
// when none of it shows.
struct VisibleRows {
  int64_t top = INT64_MIN;
  int64_t bottom = INT64_MAX;
};
VisibleRows visible_rows(const RenderContext& ctx, const Element& element);

}  // namespace mui
