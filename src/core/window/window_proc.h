#pragma once
// The window procedure of every library window and the input routing it does:
// mouse, wheel, keyboard and characters to elements, keyboard focus and Tab
// order, the input method, hotkeys, the non-client hit test, and the close and
// teardown messages. UI thread only. Element behaviour is reached through the
// element's virtual operations.
#include <windows.h>

#include <functional>
#include <vector>

#include "src/core/element/element.h"

namespace mui {

class Window;

// The class procedure of "KIVWindow". Every exception that leaves the handling
// of a message is caught, logged and answered with the default handling.
LRESULT CALLBACK window_proc(HWND handle, UINT message, WPARAM wparam, LPARAM lparam);

// Shift 1, Ctrl 2, Alt 4 from the key state of the current message.
int current_modifier_mask();

// Routing, client coordinates in physical pixels.
void route_mouse_move(Window& window, int x, int y);
void route_mouse_down(Window& window, int x, int y, MouseButton button);
void route_mouse_up(Window& window, int x, int y, MouseButton button);
void route_key_down(Window& window, int key, int modifiers);

// The element under a client point: the open overlays top first, then a caption
// button of the title bar, then the tree. A pending layout runs first.
Element* element_at(Window& window, int x, int y);

// Moves keyboard focus (null clears it): blur, then focus, each of which may
// move focus again (the later move wins).
void set_focus(Window& window, Element* element);
// Tab navigation; true when focus moved.
bool move_focus(Window& window, bool backwards);
// The Tab order: shown elements that can take focus, depth first, parents
// before their children.
void collect_focusable(Element* element, std::vector<Element*>& out);
// Detaches the window's input-method context while the focused element turns
// the input method off, and associates it again afterwards.
void update_ime(Window& window, bool force);

// WM_NCHITTEST answer for a screen point.
LRESULT non_client_hit_test(Window& window, int screen_x, int screen_y);

// Binds (non-empty callback), rebinds or removes (empty) the window's hotkey
// for the exact modifier mask and virtual key.
void set_hotkey(Window& window, int modifiers, int key, std::function<void(int key, int modifiers)> callback);
// Calls the binding for exactly this key and mask; false when there is none.
bool dispatch_hotkey(Window& window, int key, int modifiers);

// Installs the window procedure of every library window (called by wire_runtime).
void install_window_procedure();

}  // namespace mui
