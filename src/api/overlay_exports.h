#pragma once
// The close and open-state exports of the overlay widgets a script can close
// (menus, context menus, popovers, pickers), written once. Each widget has an
// `open` flag and leaves the overlay stack through close_overlay_for_script.
#include <windows.h>

#include "src/api/frame.h"
#include "src/core/window/overlays.h"
#include "src/widgets/overlay_support.h"

namespace kiv::api {

template <class Widget>
struct OverlayExports {
  // The top overlay closes through the stack (0 with the stack's code when
  // that fails); one lower down closes by itself. Repaints.
  static int close(HWND window, int id) {
    Widget* widget = mui::find_element_as<Widget>(window, id);
    if (widget == nullptr) return 0;
    mui::Window& owner = *widget->window;
    if (!mui::close_overlay_for_script(owner, *widget)) return 0;
    owner.invalidate();
    mui::set_last_error(mui::LastErrorCode::Success);
    return 1;
  }

  // 1 while open and on the window's overlay stack.
  static int is_open(HWND window, int id) {
    Widget* widget = mui::find_element_as<Widget>(window, id);
    if (widget == nullptr) return 0;
    return widget->open && mui::is_overlay_open(*widget->window, widget) ? 1 : 0;
  }
};

}  // namespace kiv::api
