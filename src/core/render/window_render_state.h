#pragma once
// A window's drawing objects and render caches, a member of mui::Window. Kept
// free of the graphics headers so that the window record does not pull them in.
#include <cstdint>
#include <memory>

#include "src/core/render/render_cache.h"

struct ID2D1DeviceContext;
struct ID2D1Bitmap1;

namespace mui {

class FramePresenter;

struct WindowRenderState {
  WindowRenderState();
  ~WindowRenderState();
  WindowRenderState(const WindowRenderState&) = delete;
  WindowRenderState& operator=(const WindowRenderState&) = delete;

  // All drawing of the window goes through this context.
  ID2D1DeviceContext* device_context = nullptr;
  // The swap chain (with the composition objects that show it, where used).
  std::unique_ptr<FramePresenter> presenter;
  // Target over back buffer 0. Where the presenter keeps its back buffer
  // from one present to the next, frames are drawn straight into it.
  ID2D1Bitmap1* swap_chain_bitmap = nullptr;
  // Persistent client-size bitmap every frame is drawn into and copied from to
  // the back buffer, for a presenter that does not keep its back buffer
  // (null otherwise); partial frames repaint only their rectangle of it.
  ID2D1Bitmap1* frame_bitmap = nullptr;
  // The process device generation these objects were made for; 0 after release.
  uint64_t device_generation = 0;
  // The next frame draws the whole client area.
  bool full_redraw_pending = false;
  // A whole frame is painted as a partial frame over the whole client area:
  // elements away from it, and children away from their clipping parent, are
  // skipped with the same margin. Off, a whole frame paints every shown
  // element: the reference the skip is checked against.
  bool cull_whole_frames = true;
  // Failed attempts to make the drawing objects since the last success, 0..8.
  int retry_count = 0;
  // Brushes and text formats shared by the window's render contexts.
  RenderCache caches;
};

}  // namespace mui
