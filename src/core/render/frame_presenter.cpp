#include "src/core/render/frame_presenter.h"

#include <dcomp.h>
#include <dwmapi.h>

#include "src/core/platform/system_library.h"

#include "src/core/render/graphics_devices.h"

namespace mui {
namespace {

template <class T>
void release(T*& p) {
  if (p != nullptr) {
    p->Release();
    p = nullptr;
  }
}

// -1 undecided, 0 window-bound swap chains, 1 composition.
int g_composition_path = -1;
PresenterFactory g_factory = nullptr;

using CreateCompositionDevice = HRESULT(WINAPI*)(IDXGIDevice*, REFIID, void**);

// The composition engine's entry point, looked up once; the library does not
// link against it, so it loads on systems (and emulators) without it.
CreateCompositionDevice composition_entry_point() {
  static const CreateCompositionDevice entry = [] {
    HMODULE module = load_system_library(L"dcomp.dll");
    if (module == nullptr) return CreateCompositionDevice{nullptr};
    return reinterpret_cast<CreateCompositionDevice>(GetProcAddress(module, "DCompositionCreateDevice"));
  }();
  return entry;
}

// Whether the desktop composes windows. Where it does not (systems before
// Windows 8 without their desktop composition, emulators), a window keeps its
// redirection surface, and a window-bound chain can present by copying.
bool desktop_composes() {
  BOOL composing = FALSE;
  return SUCCEEDED(DwmIsCompositionEnabled(&composing)) && composing != FALSE;
}

// A composition chain, and a window-bound chain on a composing desktop
// (whose windows have no redirection surface), flip between two buffers. A
// kept chain has one buffer that is copied to the window at each present and
// keeps its pixels, so frames need no copy of their own on the way to the
// screen.
DXGI_SWAP_CHAIN_DESC1 swap_chain_desc(const PresenterRequest& request, bool keep_alpha, bool kept) {
  DXGI_SWAP_CHAIN_DESC1 desc{};
  desc.Width = request.width > 0 ? request.width : 1;
  desc.Height = request.height > 0 ? request.height : 1;
  desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
  desc.Stereo = FALSE;
  desc.SampleDesc.Count = 1;
  desc.SampleDesc.Quality = 0;
  desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
  desc.BufferCount = kept ? 1 : 2;
  desc.Scaling = DXGI_SCALING_STRETCH;
  desc.SwapEffect = kept ? DXGI_SWAP_EFFECT_SEQUENTIAL : DXGI_SWAP_EFFECT_FLIP_SEQUENTIAL;
  desc.AlphaMode = keep_alpha ? DXGI_ALPHA_MODE_PREMULTIPLIED : DXGI_ALPHA_MODE_IGNORE;
  desc.Flags = 0;
  return desc;
}

// The device's DXGI interface and the factory that made its adapter.
HRESULT dxgi_objects(ID3D11Device* device, IDXGIDevice** dxgi_device, IDXGIFactory2** factory) {
  *dxgi_device = nullptr;
  *factory = nullptr;
  if (device == nullptr) return E_POINTER;
  HRESULT hr = device->QueryInterface(__uuidof(IDXGIDevice), reinterpret_cast<void**>(dxgi_device));
  if (FAILED(hr)) return hr;
  IDXGIAdapter* adapter = nullptr;
  hr = (*dxgi_device)->GetAdapter(&adapter);
  if (SUCCEEDED(hr)) {
    hr = adapter->GetParent(__uuidof(IDXGIFactory2), reinterpret_cast<void**>(factory));
    adapter->Release();
  }
  if (FAILED(hr)) {
    release(*dxgi_device);
    *factory = nullptr;
  }
  return hr;
}

// ---- the drawing context's resting place --------------------------------------------
//
// Under Wine, Direct3D draws through one OpenGL context per thread, shared by
// every swap chain of the device. The context remembers the swap chain it last
// drew to and keeps that pointer when the swap chain is freed; the next
// resource unload that takes the context without a target of its own then
// reads the freed swap chain, which faults once its memory has gone (seen on
// loaded machines, as windows closed). A swap chain's own buffers are unloaded
// that way while it is freed, on Direct3D's worker thread, so the context must
// not be on a swap chain when that swap chain is released. Before a window's
// swap chain is released, a clear of a small swap chain that lives as long as
// the device (the anchor) moves the context there. Before the anchor itself is
// released, the context moves to the swap chain Direct3D keeps for the device
// itself, which goes last, with the device. Windows' own Direct3D needs none
// of this, and there nothing is done.

bool running_on_wine() {
  static const bool wine = [] {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
  }();
  return wine;
}

constexpr wchar_t kAnchorClassName[] = L"KIVSwapChainAnchor";
// What the clears that move the drawing context write; nothing shows them.
constexpr float kRestingClear[4] = {0.0f, 0.0f, 0.0f, 0.0f};

struct SwapChainAnchor {
  ID3D11Device* device = nullptr;  // the device it was made on; not a reference of its own
  HWND window = nullptr;
  HINSTANCE class_instance = nullptr;
  IDXGISwapChain1* chain = nullptr;
  ID3D11RenderTargetView* view = nullptr;
};
SwapChainAnchor g_anchor;

// Moves the drawing context of `device` onto the swap chain Direct3D keeps for
// the device: a clear makes a small texture the context's target, releasing
// the texture leaves the context without one, and a flush then takes the
// context without a target, which puts it on the device's own swap chain.
void rest_on_device_swap_chain(ID3D11Device* device) {
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = 1;
  desc.Height = 1;
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
  desc.SampleDesc.Count = 1;
  desc.Usage = D3D11_USAGE_DEFAULT;
  desc.BindFlags = D3D11_BIND_RENDER_TARGET;
  ID3D11Texture2D* texture = nullptr;
  if (FAILED(device->CreateTexture2D(&desc, nullptr, &texture))) return;
  ID3D11DeviceContext* context = nullptr;
  device->GetImmediateContext(&context);
  ID3D11RenderTargetView* view = nullptr;
  if (context != nullptr && SUCCEEDED(device->CreateRenderTargetView(texture, nullptr, &view))) {
    context->ClearRenderTargetView(view, kRestingClear);
    view->Release();
  }
  texture->Release();
  if (context != nullptr) {
    context->Flush();
    context->Release();
  }
}

void drop_anchor() {
  // The anchor's chain holds its device, so the device is still whole here.
  if (g_anchor.chain != nullptr) rest_on_device_swap_chain(g_anchor.device);
  release(g_anchor.view);
  release(g_anchor.chain);
  if (g_anchor.window != nullptr) DestroyWindow(g_anchor.window);
  g_anchor.window = nullptr;
  g_anchor.device = nullptr;
}

// Makes the anchor for `device`: a hidden 8x8 window and a one-buffer chain on
// it. False when any part fails; the caller then goes on without it.
bool make_anchor(ID3D11Device* device) {
  const HINSTANCE instance = library_module();
  if (g_anchor.class_instance == nullptr) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = instance;
    wc.lpszClassName = kAnchorClassName;
    if (RegisterClassExW(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    g_anchor.class_instance = instance;
  }
  g_anchor.window = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kAnchorClassName, L"", WS_POPUP, 0, 0, 8,
                                    8, nullptr, nullptr, instance, nullptr);
  if (g_anchor.window == nullptr) return false;
  g_anchor.device = device;
  IDXGIDevice* dxgi = nullptr;
  IDXGIFactory2* factory = nullptr;
  HRESULT hr = dxgi_objects(device, &dxgi, &factory);
  if (SUCCEEDED(hr)) {
    PresenterRequest request;
    request.window = g_anchor.window;
    request.device = device;
    request.width = 8;
    request.height = 8;
    const DXGI_SWAP_CHAIN_DESC1 desc = swap_chain_desc(request, false, true);
    hr = factory->CreateSwapChainForHwnd(device, g_anchor.window, &desc, nullptr, nullptr, &g_anchor.chain);
    if (FAILED(hr)) g_anchor.chain = nullptr;
    factory->Release();
    dxgi->Release();
  }
  ID3D11Texture2D* buffer = nullptr;
  if (SUCCEEDED(hr)) hr = g_anchor.chain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&buffer));
  if (SUCCEEDED(hr)) {
    hr = device->CreateRenderTargetView(buffer, nullptr, &g_anchor.view);
    if (FAILED(hr)) g_anchor.view = nullptr;
    buffer->Release();
  }
  if (FAILED(hr)) {
    drop_anchor();
    return false;
  }
  return true;
}

// Moves the device's drawing context onto the anchor, before a window-bound
// swap chain of `device` is released.
void rest_drawing_context(ID3D11Device* device) {
  if (device == nullptr || !running_on_wine()) return;
  if (g_anchor.device != device) {
    drop_anchor();
    if (!make_anchor(device)) return;
  }
  ID3D11DeviceContext* context = nullptr;
  device->GetImmediateContext(&context);
  if (context == nullptr) return;
  context->ClearRenderTargetView(g_anchor.view, kRestingClear);
  context->Release();
}

class SwapChainPresenter : public FramePresenter {
 public:
  ~SwapChainPresenter() override {
    if (swap_chain_ != nullptr && composition_ == nullptr) {
      ID3D11Device* device = nullptr;
      if (SUCCEEDED(swap_chain_->GetDevice(__uuidof(ID3D11Device), reinterpret_cast<void**>(&device)))) {
        rest_drawing_context(device);
        device->Release();
      }
    }
    // Swap chain first, then the composition objects that showed it.
    release(swap_chain_);
    release(visual_);
    release(target_);
    release(composition_);
  }

  HRESULT back_buffer(IDXGISurface** surface) override {
    return swap_chain_->GetBuffer(0, __uuidof(IDXGISurface), reinterpret_cast<void**>(surface));
  }

  HRESULT resize(UINT width, UINT height) override {
    return swap_chain_->ResizeBuffers(0, width > 0 ? width : 1, height > 0 ? height : 1, DXGI_FORMAT_UNKNOWN, 0);
  }

  HRESULT present(const RECT* dirty) override {
    DXGI_PRESENT_PARAMETERS parameters{};
    RECT rect{};
    if (dirty != nullptr) {
      rect = *dirty;
      parameters.DirtyRectsCount = 1;
      parameters.pDirtyRects = &rect;
    }
    return swap_chain_->Present1(1, 0, &parameters);
  }

  bool uses_composition() const override { return composition_ != nullptr; }
  bool keeps_back_buffer() const override { return kept_; }
  IDCompositionDevice* composition_device() const override { return composition_; }
  IDCompositionVisual* root_visual() const override { return composition_ != nullptr ? visual_ : nullptr; }

  HRESULT create_for_window(const PresenterRequest& request) {
    IDXGIDevice* dxgi = nullptr;
    IDXGIFactory2* factory = nullptr;
    HRESULT hr = dxgi_objects(request.device, &dxgi, &factory);
    if (FAILED(hr)) return hr;
    // The window is made without a redirection surface; a composing
    // desktop shows it only through a flip chain.
    kept_ = !desktop_composes();
    const DXGI_SWAP_CHAIN_DESC1 desc = swap_chain_desc(request, false, kept_);
    hr = factory->CreateSwapChainForHwnd(request.device, request.window, &desc, nullptr, nullptr, &swap_chain_);
    if (FAILED(hr)) {
      swap_chain_ = nullptr;
      kept_ = false;
    }
    factory->Release();
    dxgi->Release();
    return hr;
  }

  HRESULT create_for_composition(const PresenterRequest& request, CreateCompositionDevice create_device) {
    IDXGIDevice* dxgi = nullptr;
    IDXGIFactory2* factory = nullptr;
    HRESULT hr = dxgi_objects(request.device, &dxgi, &factory);
    if (FAILED(hr)) return hr;
    const DXGI_SWAP_CHAIN_DESC1 desc = swap_chain_desc(request, request.transparent, false);
    hr = factory->CreateSwapChainForComposition(request.device, &desc, nullptr, &swap_chain_);
    if (FAILED(hr)) swap_chain_ = nullptr;
    if (SUCCEEDED(hr)) {
      hr = create_device(dxgi, __uuidof(IDCompositionDevice), reinterpret_cast<void**>(&composition_));
      if (FAILED(hr)) composition_ = nullptr;
    }
    if (SUCCEEDED(hr)) hr = composition_->CreateTargetForHwnd(request.window, TRUE, &target_);
    if (SUCCEEDED(hr)) hr = composition_->CreateVisual(&visual_);
    if (SUCCEEDED(hr)) hr = visual_->SetContent(swap_chain_);
    if (SUCCEEDED(hr)) hr = target_->SetRoot(visual_);
    if (SUCCEEDED(hr)) hr = composition_->Commit();
    factory->Release();
    dxgi->Release();
    return hr;
  }

 private:
  IDXGISwapChain1* swap_chain_ = nullptr;
  IDCompositionDevice* composition_ = nullptr;
  IDCompositionTarget* target_ = nullptr;
  IDCompositionVisual* visual_ = nullptr;
  // A one-buffer chain that keeps its pixels between presents.
  bool kept_ = false;
};

}  // namespace

HRESULT create_frame_presenter(const PresenterRequest& request, std::unique_ptr<FramePresenter>* out) {
  out->reset();
  if (request.device == nullptr || request.window == nullptr) return E_INVALIDARG;

  if (g_composition_path != 0) {
    const CreateCompositionDevice entry = composition_entry_point();
    HRESULT hr = E_NOTIMPL;
    if (entry != nullptr) {
      auto presenter = std::make_unique<SwapChainPresenter>();
      hr = presenter->create_for_composition(request, entry);
      if (SUCCEEDED(hr)) {
        g_composition_path = 1;
        *out = std::move(presenter);
        return hr;
      }
    }
    // Once composition has worked it stays the path; a device loss decides nothing.
    if (g_composition_path == 1 || is_device_loss(hr)) return hr;
    g_composition_path = 0;
  }

  auto presenter = std::make_unique<SwapChainPresenter>();
  const HRESULT hr = presenter->create_for_window(request);
  if (SUCCEEDED(hr)) *out = std::move(presenter);
  return hr;
}

void release_swap_chain_anchor() {
  drop_anchor();
  if (g_anchor.class_instance != nullptr &&
      (UnregisterClassW(kAnchorClassName, g_anchor.class_instance) || GetLastError() == ERROR_CLASS_DOES_NOT_EXIST)) {
    g_anchor.class_instance = nullptr;
  }
}

void set_presenter_factory(PresenterFactory factory) { g_factory = factory; }
PresenterFactory presenter_factory() { return g_factory != nullptr ? g_factory : &create_frame_presenter; }
int composition_path_state() { return g_composition_path; }

}  // namespace mui
