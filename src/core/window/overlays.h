#pragma once
// The stack of a window's open overlays (menus, lists, dialogs, drawers,
// popovers, pickers), bottom first and top last. The stack decides who gets a
// press first, what an outside press closes, who receives the keyboard and the
// painting order above the tree. Entries are not owned: the tree owns them.
// Also the tooltip a window draws for its hovered element. UI thread only.
#include <windows.h>

#include "src/core/element/rect.h"

namespace mui {

class Element;
class ITextMeasurer;
class Window;
struct Theme;

// Makes `overlay` the top of the stack, first closing (close_overlay) what
// does not belong under it: everything above it when it is already open;
// otherwise everything above the highest entry that is the anchor (or, without
// one, the overlay) or one of its ancestors. A null overlay closes only the
// top. False with code 1 when a close handler destroyed the window, 8 when
// close handlers changed the stack under it, 2 when the overlay died or
// belongs to another window.
bool open_overlay(Window& window, Element* overlay, Element* anchor);
// Closes the overlays above `overlay` and takes it off the stack without
// calling its own close_overlay (it is closing itself).
void close_overlays_above(Window& window, Element* overlay);
// Pops the top overlay and calls its dismiss_overlay. `consumed` tells whether
// the press that dismissed it goes nowhere else. False when the window died.
bool dismiss_top_overlay(Window& window, bool& consumed);
// The element of the topmost open overlay under the point, or null.
Element* overlay_hit(Window& window, int x, int y);
bool is_overlay_open(const Window& window, const Element* overlay);

// (0, 0, width, height) of the client area; all zero without a handle.
Rect client_rect(HWND handle);

// The tooltip of the window's tooltip target: its text measured on one line in
// the theme's font, padded, and placed centred below the target (above when
// there is no room, and clear of web views). Empty without a target or text.
Rect tooltip_rect(Window& window, ITextMeasurer& measurer, const Theme& theme);
// Makes `target` (null for none) the element whose tooltip the window draws.
// The tooltip lies outside its element, so the area it leaves and the area it
// takes are repainted here: what repaints the element misses them.
void set_tooltip_target(Window& window, Element* target);

}  // namespace mui
