#pragma once
// What the overlay widgets (dialog, menus, popover, drawer) share: the look of
// a floating panel and the way a script's close request leaves the overlay
// stack. UI thread only.
#include <cstdint>

#include "src/core/element/rect.h"

namespace mui {

class Element;
class RenderContext;
class Window;
struct Theme;

// Colour of the soft shadow under every floating panel.
inline constexpr uint32_t kPopupShadowColor = 0x331A2438;

// The shared pop-up look: a drop shadow (blur 12, offset (0, 3)) around a
// rectangle filled with panel_bg, both rounded by `radius` (logical).
void paint_popup_panel(RenderContext& ctx, const Theme& theme, const Rect& rect, float radius);

// A script asks an overlay to close. The top overlay closes through the
// stack (its close_overlay runs); false with the stack's code when that
// fails. Anywhere else its close_overlay runs directly and the stack is left
// as it is.
bool close_overlay_for_script(Window& window, Element& overlay);

// Logical length times the scale, truncated toward zero: how the overlay
// widgets turn their logical metrics into physical pixels.
inline int scaled(float logical, float scale) { return static_cast<int>(logical * scale); }

}  // namespace mui
