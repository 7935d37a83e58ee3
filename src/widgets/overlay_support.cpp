/*
 * Paints the panel that floating widgets share and closes an overlay on request, either through
 * the window's stack or directly.
 */
#include "src/widgets/overlay_support.h"

#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/core/window/overlays.h"
#include "src/core/window/window.h"

namespace mui {

void paint_popup_panel(RenderContext& ctx, const Theme& theme, const Rect& rect, float radius) {
  ctx.draw_shadow(rect, kPopupShadowColor, 12.0f, 0.0f, 3.0f, radius);
  ctx.fill_rounded_rect(rect, theme.panel_bg, radius);
}

bool close_overlay_for_script(Window& window, Element& overlay) {
  // Passing null as the overlay to open asks the stack to close its top entry.
  if (!window.overlays.empty() && window.overlays.back() == &overlay) return open_overlay(window, nullptr, nullptr);
  overlay.close_overlay();
  return true;
}

}  // namespace mui
