#pragma once
// What puts a window's finished frame on the screen: either a two-buffer flip
// swap chain as the content of a composition visual (where the system has the
// composition engine), or a one-buffer swap chain bound to the window itself,
// whose back buffer keeps its pixels from one present to the next. The choice
// is made once per process, on the first window that draws. The frame renderer
// only sees this interface; tests wrap the real presenter to inject failures.
#include <windows.h>
#include <d3d11.h>
#include <dxgi1_2.h>

#include <memory>

struct IDCompositionDevice;
struct IDCompositionVisual;

namespace mui {

struct PresenterRequest {
  HWND window = nullptr;
  ID3D11Device* device = nullptr;
  UINT width = 1;  // physical pixels, at least 1
  UINT height = 1;
  // A system backdrop shows through: the composition path keeps the alpha
  // channel (premultiplied); a window-bound swap chain cannot and ignores it.
  bool transparent = false;
};

class FramePresenter {
 public:
  virtual ~FramePresenter() = default;
  // Back buffer 0, on which the frame renderer makes its target bitmap.
  virtual HRESULT back_buffer(IDXGISurface** surface) = 0;
  // New buffer size (buffer count and format kept). Every target over the
  // old buffers must have been released first.
  virtual HRESULT resize(UINT width, UINT height) = 0;
  // Presents with sync interval 1; `dirty` names the one changed rectangle of
  // a partial frame, null for a whole frame.
  virtual HRESULT present(const RECT* dirty) = 0;
  // True for the composition path.
  virtual bool uses_composition() const = 0;
  // True when back buffer 0 still holds the last presented frame when the
  // next frame starts, so that frames can be drawn straight into it (a
  // partial frame redraws only its rectangle). A flip chain hands back an
  // older buffer: there frames are drawn into a bitmap of their own and copied.
  virtual bool keeps_back_buffer() const { return false; }
  // The composition device and the root visual whose content is the frame
  // (borrowed), null on the window-bound path. Visuals added under the root
  // compose above the frame: web pages are shown that way.
  virtual IDCompositionDevice* composition_device() const { return nullptr; }
  virtual IDCompositionVisual* root_visual() const { return nullptr; }
};

// Makes a presenter on the process's path: composition when the system offers
// it (decided on the first call), otherwise a swap chain bound to the window.
// A composition failure that is not a device loss settles the process on the
// window-bound path and is retried there at once.
HRESULT create_frame_presenter(const PresenterRequest& request, std::unique_ptr<FramePresenter>* out);

// Releases what a window-bound presenter keeps for the device (under Wine, a
// small swap chain its drawing context rests on while others are released),
// after moving the drawing context onto the swap chain Direct3D keeps for the
// device. The small chain holds the device, which may be torn down with it.
void release_swap_chain_anchor();

// The seam the frame renderer makes its presenters through: null restores
// create_frame_presenter. Tests install a factory that wraps the real one.
using PresenterFactory = HRESULT (*)(const PresenterRequest& request, std::unique_ptr<FramePresenter>* out);
void set_presenter_factory(PresenterFactory factory);
PresenterFactory presenter_factory();

// Whether this process presents through composition: 1 yes, 0 no, -1 not
// decided yet.
int composition_path_state();

}  // namespace mui
