#pragma once
// A window's frame: its drawing objects (device context, presenter, target
// and frame bitmaps), what one frame draws and in which order (tree,
// overlays, tooltip, notifications, busy layer, performance overlay, border),
// partial frames, and recovery from failures and lost devices. UI thread only.
#include <windows.h>

#include <memory>
#include <string>

#include "src/core/element/rect.h"

struct ID2D1Bitmap1;
struct IDCompositionDevice;
struct IDCompositionVisual;

namespace mui {

class Element;
class RenderContext;
class Window;
struct Theme;

// Makes or validates the window's drawing objects; false when it could not
// (a retry is then scheduled).
bool ensure_render_target(Window& window);
// Resizes the buffers to the client area (size and DPI changes).
void resize_render_target(Window& window);
// Releases the window's drawing objects and empties its brush cache.
void release_render_target(Window& window);
// Releases the window's objects, the process devices too for a device-loss
// result of `generation`, and schedules a retry.
void handle_render_failure(Window& window, HRESULT hr, uint64_t generation);
// A repaint of the whole window after 16, 32 ... 512, 1000, 1000 ms; at most
// 8 in a row, after which only an invalidation from elsewhere tries again.
void schedule_render_retry(Window& window);
void clear_render_retry(Window& window);

// Draws and presents one frame. `dirty` null (or covering the client area)
// draws the whole frame; a smaller rectangle repaints only that part.
void render_frame(Window& window, const RECT* dirty);
// Presents the frame last drawn again, as it stands, without drawing: false
// when there is none to present or it no longer shows the window (a layout or
// a whole frame is pending), and then a frame must be drawn instead.
bool present_last_frame(Window& window);

// A measuring context for layout and text measurement requests, over the
// window's scale and render caches (it draws nothing).
std::unique_ptr<RenderContext> make_measuring_context(Window& window);

// The window's composition device and the root visual its frames are the
// content of (borrowed): null before its first frame, after its drawing
// objects were released, and when the window presents without composition.
IDCompositionDevice* window_composition_device(Window& window);
IDCompositionVisual* window_root_visual(Window& window);

// A system backdrop shows through the window: frames are transparent and whole.
bool backdrop_active(const Window& window);
// The bitmap the window's frames are drawn into, which keeps the last frame's
// pixels: the back buffer where the presenter keeps it, else the frame bitmap.
// Frosted backgrounds blur what it holds; captures read it. Null before the
// first frame and after the drawing objects were released.
ID2D1Bitmap1* window_frame_bitmap(Window& window);

// Whether something drawn above the element tree (an open overlay, the
// tooltip, the notifications, the busy layer, the performance overlay) covers
// part of the rectangle.
bool rect_under_overlay(Window& window, const Rect& rect, RenderContext& ctx, const Theme& theme);

// The performance overlay's text and rectangle.
std::wstring perf_hud_text(const Window& window);
Rect perf_hud_rect(Window& window, RenderContext& ctx, const Theme& theme);

// Joins the rectangles of shown web views of the subtree into `out`; `found`
// tells whether any was joined (the first one sets the rectangle).
void collect_webview_rect(Element& element, Rect* out, bool* found);

// The in-window notification stack, drawn above the tree, the overlays and
// the tooltip. The notification widget fills these (through wire_runtime).
struct NotificationLayer {
  void (*paint)(Window& window, RenderContext& ctx, const Theme& theme) = nullptr;
  // The stack's current rectangle; false when nothing is shown.
  bool (*bounds)(const Window& window, Rect* out) = nullptr;
};
NotificationLayer& notification_layer();

// Installs the renderer's window hooks (called by wire_runtime).
void install_render_hooks();

}  // namespace mui
