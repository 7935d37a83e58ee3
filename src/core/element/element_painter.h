#pragma once

#include "src/core/element/rect.h"

namespace mui {

class Element;
class Panel;
class RenderContext;
struct Theme;

// Draws what the element base and the panel draw: the tree walk with culling,
// opacity layers, press shrink, clipping, scroll bar and focus ring, the base
// background, and the panel's fill and border. The rendering code installs the
// implementation (set_element_painter); the element code only dispatches to it,
// so it builds without the graphics API. Without a painter nothing is drawn.
class ElementPainter {
 public:
  virtual ~ElementPainter() = default;

  virtual void paint_tree(Element& element, RenderContext& ctx, const Theme& theme, const Rect* dirty) = 0;
  virtual void paint_background(Element& element, RenderContext& ctx, const Theme& theme) = 0;
  virtual void paint_panel(Panel& panel, RenderContext& ctx, const Theme& theme) = 0;
};

void set_element_painter(ElementPainter* painter);
ElementPainter* element_painter();

}  // namespace mui
