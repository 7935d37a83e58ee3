#pragma once
// The floor the library's frames are measured against: a plain window drawn
// by bare Direct2D calls straight into the back buffer of a swap chain of the
// kind the library binds to its windows where there is no composition engine
// (one buffer that keeps its pixels between presents), presented with the same
// call. Every object is made once, before the timing.
#include <windows.h>
#include <d2d1_1.h>
#include <d3d11.h>
#include <dxgi1_2.h>

namespace bench {

template <class T>
void release(T*& p) {
  if (p != nullptr) p->Release();
  p = nullptr;
}

class BareSurface {
 public:
  BareSurface() = default;
  BareSurface(const BareSurface&) = delete;
  BareSurface& operator=(const BareSurface&) = delete;
  ~BareSurface() {
    if (context_ != nullptr) context_->SetTarget(nullptr);
    release(back_buffer_);
    release(context_);
    release(d2d_device_);
    release(factory_);
    release(swap_chain_);
    release(device_);
  }

  // Device (hardware, else the software rasteriser), swap chain of the given
  // size bound to `window`, Direct2D context whose target is the back buffer.
  bool create(HWND window, UINT width, UINT height) {
    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1, D3D_FEATURE_LEVEL_10_0};
    const UINT flags = D3D11_CREATE_DEVICE_BGRA_SUPPORT;
    if (FAILED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, flags, levels, 3, D3D11_SDK_VERSION,
                                 &device_, nullptr, nullptr)) &&
        FAILED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_WARP, nullptr, flags, levels, 3, D3D11_SDK_VERSION, &device_,
                                 nullptr, nullptr))) {
      return false;
    }
    IDXGIDevice* dxgi = nullptr;
    IDXGIAdapter* adapter = nullptr;
    IDXGIFactory2* dxgi_factory = nullptr;
    bool ok = SUCCEEDED(device_->QueryInterface(__uuidof(IDXGIDevice), reinterpret_cast<void**>(&dxgi))) &&
              SUCCEEDED(dxgi->GetAdapter(&adapter)) &&
              SUCCEEDED(adapter->GetParent(__uuidof(IDXGIFactory2), reinterpret_cast<void**>(&dxgi_factory)));
    DXGI_SWAP_CHAIN_DESC1 desc{};
    desc.Width = width;
    desc.Height = height;
    desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.BufferCount = 1;
    desc.Scaling = DXGI_SCALING_STRETCH;
    desc.SwapEffect = DXGI_SWAP_EFFECT_SEQUENTIAL;
    desc.AlphaMode = DXGI_ALPHA_MODE_IGNORE;
    ok = ok && SUCCEEDED(dxgi_factory->CreateSwapChainForHwnd(device_, window, &desc, nullptr, nullptr, &swap_chain_));
    D2D1_FACTORY_OPTIONS options{};
    ok = ok && SUCCEEDED(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory1), &options,
                                           reinterpret_cast<void**>(&factory_)));
    ok = ok && SUCCEEDED(factory_->CreateDevice(dxgi, &d2d_device_)) &&
         SUCCEEDED(d2d_device_->CreateDeviceContext(D2D1_DEVICE_CONTEXT_OPTIONS_NONE, &context_));
    release(dxgi_factory);
    release(adapter);
    release(dxgi);
    if (!ok) return false;
    IDXGISurface* surface = nullptr;
    if (FAILED(swap_chain_->GetBuffer(0, __uuidof(IDXGISurface), reinterpret_cast<void**>(&surface)))) return false;
    const D2D1_BITMAP_PROPERTIES1 props = D2D1::BitmapProperties1(
        D2D1_BITMAP_OPTIONS_TARGET | D2D1_BITMAP_OPTIONS_CANNOT_DRAW,
        D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96.0f, 96.0f);
    ok = SUCCEEDED(context_->CreateBitmapFromDxgiSurface(surface, &props, &back_buffer_));
    surface->Release();
    if (!ok) return false;
    context_->SetTarget(back_buffer_);
    context_->SetDpi(96.0f, 96.0f);
    return true;
  }

  ID2D1DeviceContext* context() const { return context_; }

  // The library's present of a whole frame: sync interval 1, no dirty rectangles.
  HRESULT present() {
    DXGI_PRESENT_PARAMETERS parameters{};
    return swap_chain_->Present1(1, 0, &parameters);
  }

 private:
  ID3D11Device* device_ = nullptr;
  IDXGISwapChain1* swap_chain_ = nullptr;
  ID2D1Factory1* factory_ = nullptr;
  ID2D1Device* d2d_device_ = nullptr;
  ID2D1DeviceContext* context_ = nullptr;
  ID2D1Bitmap1* back_buffer_ = nullptr;
};

// A window procedure whose paints are begun and ended as the library's are
// and draw through the `Drawer` held in the window's user data (none yet: the
// paint only validates).
template <class Drawer>
LRESULT CALLBACK bare_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    if (auto* drawer = reinterpret_cast<Drawer*>(GetWindowLongPtrW(window, GWLP_USERDATA))) drawer->draw();
    EndPaint(window, &paint);
    return 0;
  }
  if (message == WM_ERASEBKGND) return 1;
  return DefWindowProcW(window, message, wparam, lparam);
}

// A hidden frameless window of the given size at the screen's origin, of a
// class of its own, painted by `Drawer::draw` once `set_drawer` names one.
template <class Drawer>
HWND make_bare_window(const wchar_t* class_name, int width, int height) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &bare_window_procedure<Drawer>;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = class_name;
  RegisterClassW(&wc);
  return CreateWindowExW(0, class_name, class_name, WS_POPUP, 0, 0, width, height, nullptr, nullptr, wc.hInstance,
                         nullptr);
}

template <class Drawer>
void set_drawer(HWND window, Drawer* drawer) {
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(drawer));
}

}  // namespace bench
