#pragma once
// A collapsible section: a header line with a chevron and a bold title above a
// column of child elements. Expanded, it takes its full height and shows its
// children; collapsed, it shrinks to the header and hides them. Changes the
// user makes are reported through the value callback (1 expanded, 0 collapsed).
#include <string>

#include "src/core/element/element.h"

namespace mui {

// Height of the header band, logical pixels.
inline constexpr int32_t kAccordionHeaderHeight = 46;

class Accordion final : public Element {
 public:
  // `height` is the requested height used while expanded.
  Accordion(std::wstring title_text, bool expanded, int32_t height);

  std::wstring_view type_name() const override;
  // Children are shown exactly while the accordion is expanded.
  void layout(float scale) override;
  void paint(RenderContext& ctx, const Theme& theme) override;
  bool can_focus() const override;
  bool draws_own_focus() const override;
  Element* hit_test(int x, int y) override;
  void on_mouse_leave() override;
  void on_mouse_up(int x, int y, MouseButton button) override;
  void on_mouse_move(int x, int y) override;
  void on_key_down(int key, int modifiers) override;

  // Stores the state, sets the requested height (expanded height or the
  // header's), lays the window out again and repaints it. Fires nothing.
  void set_expanded(bool on);

  std::wstring title;
  bool expanded = true;
  bool header_hovered = false;
  int32_t expanded_height = 0;

 private:
  // The point lies in the header band of the laid-out rectangle.
  bool in_header(int x, int y) const;
  // A user's change: flips the state and reports it.
  void toggle_by_user();
};

}  // namespace mui
