#pragma once
// Helpers of the rendering tests: real windows driven through the frame
// renderer, pixel read-back of the frame bitmap or of an off-screen canvas,
// and PNG files of what was drawn for a person to look at.
#include <windows.h>
#include <d2d1_1.h>
#include <wincodec.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "src/core/element/panel.h"
#include "src/core/render/frame_renderer.h"
#include "src/core/render/graphics_devices.h"
#include "src/core/render/render_context.h"
#include "src/core/window/window.h"
#include "src/wiring/runtime_wiring.h"
#include "src/core/window/window_proc.h"
#include "tests/support/picture_files.h"

namespace render_test {

// Pixels as 0xAARRGGBB (premultiplied, as the frame bitmap holds them).
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  bool empty() const { return pixels.empty(); }
};

inline int channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

// Colours equal within `tolerance` per channel.
inline bool near_color(uint32_t a, uint32_t b, int tolerance = 2) {
  for (int shift : {0, 8, 16, 24}) {
    if (std::abs(channel(a, shift) - channel(b, shift)) > tolerance) return false;
  }
  return true;
}

// `top` (straight alpha) drawn over the opaque `bottom`, as the frame holds it.
inline uint32_t over(uint32_t top, uint32_t bottom) {
  const uint32_t a = top >> 24;
  uint32_t out = 0xFF000000u;
  for (int shift : {0, 8, 16}) {
    const uint32_t t = (top >> shift) & 0xFF;
    const uint32_t b = (bottom >> shift) & 0xFF;
    out |= ((t * a + b * (255u - a) + 127u) / 255u) << shift;
  }
  return out;
}

// Some pixel of the rectangle differs from `background` by more than
// `tolerance` per channel: something was drawn there.
inline bool drawn_in(const Image& image, mui::Rect r, uint32_t background, int tolerance) {
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x)
      if (!near_color(image.at(x, y), background, tolerance)) return true;
  return false;
}

inline std::string hex(uint32_t v) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%08X", v);
  return buffer;
}

// Copies a bitmap of the device context's device into memory.
inline Image read_back(ID2D1DeviceContext* dc, ID2D1Bitmap1* bitmap) {
  Image image;
  if (dc == nullptr || bitmap == nullptr) return image;
  const D2D1_SIZE_U size = bitmap->GetPixelSize();
  const D2D1_BITMAP_PROPERTIES1 props = D2D1::BitmapProperties1(
      D2D1_BITMAP_OPTIONS_CPU_READ | D2D1_BITMAP_OPTIONS_CANNOT_DRAW,
      D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96.0f, 96.0f);
  ID2D1Bitmap1* cpu = nullptr;
  if (FAILED(dc->CreateBitmap(size, nullptr, 0, &props, &cpu))) return image;
  D2D1_MAPPED_RECT mapped{};
  if (SUCCEEDED(cpu->CopyFromBitmap(nullptr, bitmap, nullptr)) && SUCCEEDED(cpu->Map(D2D1_MAP_OPTIONS_READ, &mapped))) {
    image.width = static_cast<int>(size.width);
    image.height = static_cast<int>(size.height);
    image.pixels.resize(static_cast<size_t>(size.width) * size.height);
    for (UINT32 y = 0; y < size.height; ++y) {
      std::memcpy(&image.pixels[static_cast<size_t>(y) * size.width], mapped.bits + static_cast<size_t>(y) * mapped.pitch,
                  size.width * 4);
    }
    cpu->Unmap();
  }
  cpu->Release();
  return image;
}

// What the window's last frame drew.
inline Image capture(mui::Window& window) {
  return read_back(window.render.device_context, mui::window_frame_bitmap(window));
}

// Writes the image as a PNG into a folder beside the test program
// (render_png/ unless another is named).
inline void save_png(const Image& image, const std::wstring& name, const std::wstring& folder = L"render_png") {
  if (image.empty()) return;
  CreateDirectoryW(folder.c_str(), nullptr);
  if (!picture_files::write_pixels(folder + L"\\" + name + L".png", image.width, image.height, image.pixels,
                                   GUID_WICPixelFormat32bppPBGRA, GUID_ContainerFormatPng,
                                   GUID_WICPixelFormat32bppBGRA)) {
    ADD_FAILURE() << "could not write the PNG";
  }
}

// A library window driven by the tests, torn down at the end of the scope.
struct TestWindow {
  std::unique_ptr<mui::Window> window;

  explicit TestWindow(int flags = 0x0200, int w = 480, int h = 320, const wchar_t* title = L"Render") {
    // The runtime wired as in the DLL, so messages reach the class procedure.
    mui::wire_runtime();
    if (mui::window_hooks().window_proc != &mui::window_proc) ADD_FAILURE() << "window procedure not installed";
    window = std::make_unique<mui::Window>();
    if (!window->create(title, -1, -1, w, h, flags)) window.reset();
  }
  ~TestWindow() {
    if (window) window->destroy();
  }
  mui::Window* operator->() { return window.get(); }
  mui::Window& operator*() { return *window; }

  mui::Panel* panel(mui::Rect requested, uint32_t background) {
    auto* p = window->root->add_child<mui::Panel>();
    p->requested = requested;
    p->background = background;
    window->register_element(p);
    return p;
  }

  Image frame(const RECT* dirty = nullptr) {
    mui::render_frame(*window, dirty);
    return capture(*window);
  }
};

// Draws what the window has invalidated as the next partial frame would (a
// hidden window keeps no update region: show it first); `updated` gets the
// rectangle drawn.
inline Image partial_frame(TestWindow& w, RECT* updated) {
  *updated = RECT{};
  GetUpdateRect(w->handle, updated, FALSE);
  ValidateRect(w->handle, nullptr);
  return w.frame(updated);
}

// The pixels of two images of one size that differ by more than `tolerance`
// in a channel, leaving out those inside `except` when one is given.
inline int differing_pixels(const Image& a, const Image& b, int tolerance = 2, const mui::Rect* except = nullptr) {
  if (a.pixels.size() != b.pixels.size()) return static_cast<int>(std::max(a.pixels.size(), b.pixels.size()));
  int differing = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    const int x = static_cast<int>(i % static_cast<std::size_t>(a.width));
    const int y = static_cast<int>(i / static_cast<std::size_t>(a.width));
    if (except != nullptr && except->contains(x, y)) continue;
    differing += near_color(a.pixels[i], b.pixels[i], tolerance) ? 0 : 1;
  }
  return differing;
}

// An off-screen target on the shared device, for the drawing primitives.
class Canvas {
 public:
  Canvas(int width, int height) {
    if (!mui::ensure_d3d_device()) return;
    if (FAILED(mui::d2d_device()->CreateDeviceContext(D2D1_DEVICE_CONTEXT_OPTIONS_NONE, &dc_))) return;
    const D2D1_BITMAP_PROPERTIES1 props = D2D1::BitmapProperties1(
        D2D1_BITMAP_OPTIONS_TARGET, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96.0f,
        96.0f);
    dc_->CreateBitmap(D2D1::SizeU(width, height), nullptr, 0, &props, &target_);
    dc_->SetTarget(target_);
    dc_->SetDpi(96.0f, 96.0f);
  }
  ~Canvas() {
    cache.clear();
    if (dc_) dc_->SetTarget(nullptr);
    if (target_) target_->Release();
    if (dc_) dc_->Release();
  }
  bool ready() const { return target_ != nullptr; }

  // Clears to white, draws with a context of the given scale, reads back.
  template <class Draw>
  Image draw(float scale, Draw&& draw_fn) {
    dc_->BeginDraw();
    dc_->SetTransform(D2D1::IdentityMatrix());
    dc_->Clear(D2D1::ColorF(1, 1, 1, 1));
    {
      mui::RenderContext ctx(scale, dc_, mui::dwrite_factory(), &cache);
      draw_fn(ctx);
    }
    const HRESULT hr = dc_->EndDraw();
    EXPECT_TRUE(SUCCEEDED(hr)) << hex(static_cast<uint32_t>(hr));
    return read_back(dc_, target_);
  }

  mui::RenderCache cache;

 private:
  ID2D1DeviceContext* dc_ = nullptr;
  ID2D1Bitmap1* target_ = nullptr;
};

// Whether the graphics system honours a layer's rounded mask (Wine draws
// layers without their masks).
inline bool rounded_masks_clip() {
  Canvas canvas(40, 40);
  if (!canvas.ready()) return false;
  const Image image = canvas.draw(1.0f, [](mui::RenderContext& ctx) {
    ctx.push_rounded_clip(mui::Rect{0, 0, 40, 40}, 20.0f);
    ctx.fill_rounded_rect(mui::Rect{0, 0, 40, 40}, 0xFF000000, 0.0f);
    ctx.pop_layer();
  });
  return !image.empty() && near_color(image.at(1, 1), 0xFFFFFFFF, 8);
}

// Adds a `T` made from `args` under `parent` at `at`, registered with the
// window as a script-created element is.
template <class T, class... Args>
T* add_to(TestWindow& w, mui::Element& parent, mui::Rect at, Args&&... args) {
  T* element = parent.add_child<T>(std::forward<Args>(args)...);
  element->requested = at;
  w->register_element(element);
  return element;
}
// The same under the window's root.
template <class T, class... Args>
T* add(TestWindow& w, mui::Rect at, Args&&... args) {
  return add_to<T>(w, *w->root, at, std::forward<Args>(args)...);
}

}  // namespace render_test
