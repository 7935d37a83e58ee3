/*
 * Names the panel type and hands its painting to the current element painter; without one, nothing
 * is drawn.
 */
#include "src/core/element/panel.h"

#include "src/core/element/element_painter.h"

namespace mui {

std::wstring_view Panel::type_name() const { return L"Panel"; }

void Panel::paint(RenderContext& ctx, const Theme& theme) {
  if (ElementPainter* painter = element_painter()) painter->paint_panel(*this, ctx, theme);
}

}  // namespace mui
