#pragma once
// A pill-shaped label outlined in one of five colours, optionally with a
// close mark at its right end. A click reports through the click callback; a
// click on the close mark then hides the tag.
#include <cstdint>
#include <string>

#include "src/core/element/element.h"

namespace mui {

// Colour variants: default, primary, success, warning, danger.
inline constexpr int32_t kTagVariantLast = 4;

class Tag final : public Element {
 public:
  Tag(std::wstring label, int32_t variant, bool closable);

  std::wstring_view type_name() const override;
  void paint(RenderContext& ctx, const Theme& theme) override;
  void on_mouse_leave() override;
  void on_mouse_up(int x, int y, MouseButton button) override;
  void on_mouse_move(int x, int y) override;

  // The tag's own label; the element's text is not shown.
  std::wstring label;
  int32_t variant = 0;
  bool closable = false;
  bool close_hover = false;

 private:
  // The point lies in the close mark (the rightmost 18 logical pixels) of a
  // closable tag.
  bool in_close_mark(int x, int y) const;
};

}  // namespace mui
