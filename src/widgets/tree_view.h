#pragma once
// The tree view element: a hierarchy of text nodes shown as indented rows that
// expand and collapse, are selected one at a time or in groups and reordered
// by dragging. Its state and rules are mui::TreeViewModel's; this class adds
// what needs the platform: painting, the keyboard state of Ctrl and Shift, and
// the double click deferred through the window's event queue.
#include <string_view>

#include "src/widgets/tree_view_model.h"

namespace mui {

class TreeView final : public TreeViewModel {
 public:
  std::wstring_view type_name() const override;
  // The rows on screen only: the cost of a frame does not grow with the tree.
  void paint(RenderContext& ctx, const Theme& theme) override;
  void on_double_click(int x, int y, MouseButton button) override;
  void on_mouse_up(int x, int y, MouseButton button) override;
  void on_key_down(int key, int modifiers) override;
};

}  // namespace mui
