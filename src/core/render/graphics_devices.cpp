#include "src/core/render/graphics_devices.h"

#include <d2derr.h>
#include <d3d10.h>
#include <dxgi.h>

#include "src/core/log/log.h"
#include "src/core/render/frame_presenter.h"
#include "src/core/render/icon_font_collection.h"

namespace mui {
namespace {

ID2D1Factory1* g_d2d_factory = nullptr;
IDWriteFactory* g_dwrite_factory = nullptr;
IWICImagingFactory* g_wic_factory = nullptr;
bool g_com_init_attempted = false;
bool g_com_initialized = false;

ID3D11Device* g_d3d_device = nullptr;
ID2D1Device* g_d2d_device = nullptr;
uint64_t g_generation = 0;

template <class T>
void release(T*& p) {
  if (p != nullptr) {
    p->Release();
    p = nullptr;
  }
}

HRESULT create_d3d_device(D3D_DRIVER_TYPE driver, UINT flags, ID3D11Device** device) {
  static const D3D_FEATURE_LEVEL kLevels[] = {D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1,
                                              D3D_FEATURE_LEVEL_10_0};
  return D3D11CreateDevice(nullptr, driver, nullptr, flags, kLevels, ARRAYSIZE(kLevels), D3D11_SDK_VERSION, device,
                           nullptr, nullptr);
}

}  // namespace

HRESULT create_graphics_factories() {
  HRESULT hr = S_OK;
  if (g_d2d_factory == nullptr) {
    D2D1_FACTORY_OPTIONS options{};
    hr = D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory1), &options,
                           reinterpret_cast<void**>(&g_d2d_factory));
    if (FAILED(hr)) g_d2d_factory = nullptr;
  }
  if (g_dwrite_factory == nullptr) {
    hr = DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                             reinterpret_cast<IUnknown**>(&g_dwrite_factory));
    if (FAILED(hr)) g_dwrite_factory = nullptr;
  }
  if (g_wic_factory == nullptr) {
    if (!g_com_init_attempted) {
      g_com_init_attempted = true;
      const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
      g_com_initialized = SUCCEEDED(init);
      if (FAILED(init) && init != RPC_E_CHANGED_MODE) {
        log_printf(kLogLevelError, L"CoInitializeEx for WIC failed: 0x%08X", static_cast<unsigned>(init));
      }
    }
    hr = CoCreateInstance(CLSID_WICImagingFactory2, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IWICImagingFactory),
                          reinterpret_cast<void**>(&g_wic_factory));
    if (FAILED(hr)) g_wic_factory = nullptr;
  }
  return hr;
}

bool ensure_d3d_device() {
  if (g_d3d_device != nullptr) {
    if (FAILED(g_d3d_device->GetDeviceRemovedReason())) release_graphics_devices(g_generation);
    if (g_d3d_device != nullptr && g_d2d_device != nullptr) return true;
  }
  if (g_d2d_factory == nullptr) create_graphics_factories();
  if (g_d2d_factory == nullptr) return false;

  if (g_d3d_device == nullptr) {
    const UINT flags = D3D11_CREATE_DEVICE_BGRA_SUPPORT | D3D11_CREATE_DEVICE_VIDEO_SUPPORT;
    ID3D11Device* device = nullptr;
    if (FAILED(create_d3d_device(D3D_DRIVER_TYPE_HARDWARE, flags, &device)) &&
        FAILED(create_d3d_device(D3D_DRIVER_TYPE_WARP, flags, &device))) {
      return false;
    }
    // The media view draws with this device from its own work.
    ID3D10Multithread* multithread = nullptr;
    if (FAILED(device->QueryInterface(__uuidof(ID3D10Multithread), reinterpret_cast<void**>(&multithread)))) {
      device->Release();
      return false;
    }
    multithread->SetMultithreadProtected(TRUE);
    multithread->Release();
    g_d3d_device = device;
    if (g_generation == 0) g_generation = 1;
  }

  if (g_d2d_device == nullptr) {
    IDXGIDevice* dxgi = nullptr;
    if (FAILED(g_d3d_device->QueryInterface(__uuidof(IDXGIDevice), reinterpret_cast<void**>(&dxgi)))) return false;
    const HRESULT hr = g_d2d_factory->CreateDevice(dxgi, &g_d2d_device);
    dxgi->Release();
    if (FAILED(hr)) {
      g_d2d_device = nullptr;
      return false;
    }
  }
  return true;
}

void release_graphics_devices(uint64_t generation) {
  if (generation != 0 && generation != g_generation) return;
  // The swap-chain anchor goes last: its chain holds the device too, so the
  // device is torn down with it, after the anchor has moved the drawing
  // context onto the swap chain the device keeps for itself, which outlives
  // every unload of the device's resources.
  release(g_d2d_device);
  release(g_d3d_device);
  release_swap_chain_anchor();
  ++g_generation;
  if (g_generation == 0) g_generation = 1;
}

uint64_t device_generation() { return g_generation; }

void release_graphics_factories() {
  // Through the generation, so that every window rebuilds its device objects
  // should the library be used again.
  if (g_d2d_device != nullptr || g_d3d_device != nullptr) release_graphics_devices(0);
  // Also when the devices went earlier: a window released after a device loss
  // may have made its anchor on the old device.
  release_swap_chain_anchor();
  release(g_wic_factory);
  // The carried icon font's loaders are registered with the text factory.
  release_carried_icon_collection();
  release(g_dwrite_factory);
  release(g_d2d_factory);
  if (g_com_initialized) CoUninitialize();
  g_com_initialized = false;
  g_com_init_attempted = false;
}

ID2D1Factory1* d2d_factory() { return g_d2d_factory; }
IDWriteFactory* dwrite_factory() { return g_dwrite_factory; }
IWICImagingFactory* wic_factory() { return g_wic_factory; }
ID3D11Device* d3d_device() { return g_d3d_device; }
ID2D1Device* d2d_device() { return g_d2d_device; }

bool is_device_loss(HRESULT hr) {
  switch (static_cast<uint32_t>(hr)) {
    case 0x887A0005:  // DXGI_ERROR_DEVICE_REMOVED
    case 0x887A0006:  // DXGI_ERROR_DEVICE_HUNG
    case 0x887A0007:  // DXGI_ERROR_DEVICE_RESET
    case 0x887A0020:  // DXGI_ERROR_DRIVER_INTERNAL_ERROR
    case 0x8899000C:  // D2DERR_RECREATE_TARGET
      return true;
    default:
      return false;
  }
}

double now_ms() {
  static const LONGLONG frequency = [] {
    LARGE_INTEGER f{};
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
  }();
  if (frequency == 0) return 0.0;
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency);
}

}  // namespace mui
