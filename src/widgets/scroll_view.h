#pragma once
// A container that shows one content element, a plain column the script
// fills, and scrolls it vertically. Painting, the scroll bar, the wheel and
// the bar's drag are the element base's handling of a scrollable element.
#include "src/core/element/element.h"

namespace mui {

class ScrollView : public Element {
 public:
  ScrollView();

  std::wstring_view type_name() const override;
  // Sizes the content to at least the view's height and places it at the
  // clamped scroll offset.
  void layout(float scale) override;

  Element* content = nullptr;  // the only child, owned through `children`
};

}  // namespace mui
