#pragma once
// The process-wide graphics objects: the Direct2D, DirectWrite and imaging
// factories (made when the first window is created) and the Direct3D and
// Direct2D devices (made when the first frame is drawn), with the device
// generation that tells windows when their own drawing objects are stale.
// UI thread only, except that the Direct3D device is multithread-protected for
// the media view's own work.
#include <windows.h>
#include <d2d1_1.h>
#include <d3d11.h>
#include <dwrite.h>
#include <wincodec.h>

#include <cstdint>

namespace mui {

// Makes whichever factory is missing (Direct2D, DirectWrite, imaging); the
// result of the last step.
HRESULT create_graphics_factories();

// True when both the Direct3D and the Direct2D device exist afterwards. An
// existing device that reports itself removed is released first (and made anew).
bool ensure_d3d_device();

// Releases both devices when `generation` is 0 or still the current one, and
// moves the generation on (skipping 0). A stale generation does nothing: some
// other window already rebuilt after the same loss.
void release_graphics_devices(uint64_t generation);

// 0 before the first device; then the generation windows compare against.
uint64_t device_generation();

// Shutdown: devices released (the generation moves on when either existed),
// then the factories; COM uninitialised when the imaging factory's
// initialisation succeeded.
void release_graphics_factories();

// Borrowed pointers; null while missing.
ID2D1Factory1* d2d_factory();
IDWriteFactory* dwrite_factory();
IWICImagingFactory* wic_factory();
ID3D11Device* d3d_device();
ID2D1Device* d2d_device();

// Device-loss results: these release the process devices, any other failure
// only the window's own drawing objects.
bool is_device_loss(HRESULT hr);

// Milliseconds from the high-resolution performance counter (0 when the
// counter has no frequency).
double now_ms();

}  // namespace mui
