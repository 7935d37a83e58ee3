#pragma once
// A 14-px strip between two columns of the designer's main window with a thin
// divider line and a collapse grip in its middle; a click on the grip folds or
// unfolds the column (through the element's on_click). It looks like a split
// pane's divider but resizes nothing.
#include "src/core/element/element.h"

namespace mui {

class SplitHandle : public Element {
 public:
  std::wstring_view type_name() const override;
  void paint(RenderContext& ctx, const Theme& theme) override;
  // Only the grip takes presses; beside it they fall through to the parent.
  Element* hit_test(int x, int y) override;
  CursorKind cursor_at(int x, int y) override;

  bool horizontal = false;  // false: a vertical divider between columns
  int direction = -1;       // where the grip's chevron points
};

}  // namespace mui
