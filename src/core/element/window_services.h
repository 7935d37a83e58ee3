#pragma once

#include "src/core/element/rect.h"

namespace mui {

class Window;

// What an element asks of the window that owns it. The window host installs
// one implementation for the process (set_window_services); the element code
// stays free of the platform's window API, and tests install a recording
// double. Every call names the element's window, which is never null.
class WindowServices {
 public:
  virtual ~WindowServices() = default;

  // Physical pixels per logical pixel; the element code treats a value that is
  // not a positive finite number as 1.0.
  virtual float dpi_scale(const Window& window) = 0;
  // Repaint of the whole client area (nothing when the window has no handle).
  virtual void invalidate(Window& window) = 0;
  // Repaint of one physical rectangle (the window widens it for shadows and rings).
  virtual void invalidate_rect(Window& window, const Rect& rect) = 0;
  // Measure and lay out the whole tree again (deferred inside an update bracket).
  virtual void relayout(Window& window) = 0;
};

// Installs the process-wide services (null: elements behave as if they had no
// window). Installed once on the UI thread before the first window exists.
void set_window_services(WindowServices* services);
WindowServices* window_services();

}  // namespace mui
