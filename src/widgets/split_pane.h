#pragma once
// Two panes side by side or stacked, with a divider the user drags to change
// the ratio and double-clicks to restore its default, and an optional collapse
// handle on the divider that folds one pane away. Scripts fill the panes; the
// split pane reports nothing, a script reads the ratio and fold state back.
#include <cstdint>

#include "src/core/element/element.h"
#include "src/widgets/model/split_geometry.h"

namespace mui {

class SplitPane : public Element {
 public:
  explicit SplitPane(bool vertical);

  std::wstring_view type_name() const override;
  void layout(float scale) override;
  void paint(RenderContext& ctx, const Theme& theme) override;
  CursorKind cursor_at(int x, int y) override;
  void on_mouse_leave() override;
  void on_mouse_down(int x, int y, MouseButton button) override;
  void on_double_click(int x, int y, MouseButton button) override;
  void on_mouse_up(int x, int y, MouseButton button) override;
  void on_mouse_move(int x, int y) override;

  // Folds pane 1 or 2, or shows both (any other state); a folded pane that
  // holds the focus loses it. Lays the window out again; fires nothing.
  void set_collapsed(int32_t state);
  // Ends a running drag (the layout direction is about to change).
  void end_drag() { dragging = false; }
  // Lays the window out again and repaints it.
  void relayout_window();
  SplitSettings settings() const;

  Element* first = nullptr;   // left or top pane
  Element* second = nullptr;  // right or bottom pane
  bool vertical = false;      // stacked: first on top
  float ratio = 0.5f;
  float default_ratio = 0.5f;
  int32_t collapsed = kSplitNoneFolded;
  int32_t collapse_handle = 0;  // 0 none, 1 folds the first pane, 2 the second
  int32_t divider_thickness = 6;
  int32_t first_min = 40;
  int32_t second_min = 40;
  bool dragging = false;
  bool divider_hovered = false;
  bool handle_hovered = false;
  bool handle_pressed = false;
  Rect divider_rect;
  Rect handle_rect;

 private:
  void apply_fold_flags();
  bool in_handle(int x, int y) const { return collapse_handle != 0 && handle_rect.contains(x, y); }
};

}  // namespace mui
