#pragma once
// A window a script makes (_UI_WindowCreateEx), at a DPI scale of its own,
// drawn whole or in part through the frame renderer as WM_PAINT draws it,
// and read back from the bitmap that frames are drawn into.
#include <windows.h>
#include <d2d1_1.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "src/api/frame.h"
#include "src/core/loop/message_loop.h"
#include "src/core/render/frame_renderer.h"
#include "src/core/window/window.h"
#include "tests/win/gallery/reference_pictures.h"
#include "tests/win/gallery/script_exports.h"
#include "tests/win/render/render_support.h"

namespace gallery {

// What the frame bitmap holds where a partial frame has not drawn.
inline constexpr uint32_t kUndrawn = 0xFFFF00FF;

// Handles what is queued, timers included, until nothing has come for a
// while (pictures decoded, long texts laid out in the background), or for
// at most `most_ms` while something keeps turning.
inline void settle(DWORD most_ms = 600) {
  const DWORD start = GetTickCount();
  DWORD quiet_since = start;
  while (GetTickCount() - start < most_ms) {
    if (mui::pump_once() != 0) {
      quiet_since = GetTickCount();
    } else if (GetTickCount() - quiet_since >= 120) {
      return;
    } else {
      Sleep(5);
    }
  }
}

// A whole frame, as a paint of the whole client area draws it.
inline render_test::Image whole_frame(mui::Window& window) {
  mui::render_frame(window, nullptr);
  return render_test::capture(window);
}

// A frame of the rectangle alone, as a paint of that rectangle draws it,
// over a frame bitmap that holds kUndrawn everywhere beforehand.
inline render_test::Image partial_frame(mui::Window& window, const RECT& dirty) {
  if (!mui::ensure_render_target(window)) return {};
  ID2D1DeviceContext* dc = window.render.device_context;
  dc->SetTarget(mui::window_frame_bitmap(window));
  dc->BeginDraw();
  dc->Clear(D2D1::ColorF(kUndrawn & 0xFFFFFF, 1.0f));
  dc->EndDraw();
  mui::render_frame(window, &dirty);
  return render_test::capture(window);
}

// A partial frame of `dirty` shows inside it what the whole frame `whole`
// shows, leaving out the `ignored` rectangles, and draws nothing outside it.
inline testing::AssertionResult repaints_alike(mui::Window& window, const render_test::Image& whole,
                                               const RECT& dirty, const std::vector<mui::Rect>& ignored) {
  const render_test::Image part = partial_frame(window, dirty);
  const mui::Rect inside{dirty.left, dirty.top, dirty.right - dirty.left, dirty.bottom - dirty.top};
  const Difference d = compare(part, whole, ignored, &inside);
  std::ostringstream where;
  where << "rectangle (" << inside.x << ", " << inside.y << ") " << inside.w << " x " << inside.h;
  if (d.fails()) return testing::AssertionFailure() << where.str() << ": " << d.describe();
  int outside = 0;
  for (int y = 0; y < part.height; ++y)
    for (int x = 0; x < part.width; ++x)
      if (!inside_any({inside}, x, y) && part.at(x, y) != kUndrawn) ++outside;
  if (outside > 0) return testing::AssertionFailure() << where.str() << ": " << outside << " pixels drawn outside it";
  return testing::AssertionSuccess();
}

// Checks a partial frame of each rectangle; the message lists those that
// fail, and the first failing frame is written as
// gallery_out/<name>_part.png for a look.
inline testing::AssertionResult repaint_each_alike(const std::string& name, mui::Window& window,
                                                   const render_test::Image& whole,
                                                   const std::vector<RECT>& rects,
                                                   const std::vector<mui::Rect>& ignored) {
  std::string failures;
  for (const RECT& dirty : rects) {
    const testing::AssertionResult alike = repaints_alike(window, whole, dirty, ignored);
    if (alike) continue;
    if (failures.empty()) {
      CreateDirectoryW(L"gallery_out", nullptr);
      write_frame_png(L"gallery_out\\" + std::wstring(name.begin(), name.end()) + L"_part.png", render_test::capture(window));
    }
    failures += std::string("\n  ") + alike.message();
  }
  if (failures.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << name << " repainted in parts (gallery_out/" << name << "_part.png):" << failures;
}

// Rectangles of every shape within `width` x `height`, the same on every run.
inline std::vector<RECT> random_rects(int width, int height, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<RECT> rects;
  for (int i = 0; i < 6; ++i) {
    const int w = 8 + static_cast<int>(random() % static_cast<uint32_t>(width / 2));
    const int h = 8 + static_cast<int>(random() % static_cast<uint32_t>(height / 2));
    const int x = static_cast<int>(random() % static_cast<uint32_t>(width - w));
    const int y = static_cast<int>(random() % static_cast<uint32_t>(height - h));
    rects.push_back(RECT{x, y, x + w, y + h});
  }
  return rects;
}

class ScriptWindow {
 public:
  // A window without a title bar whose client area is `w` x `h` logical
  // pixels at `scale`.
  ScriptWindow(bool dark, float scale, int w, int h) {
    const int flags = (dark ? mui::kWindowDark : mui::kWindowLight) | mui::kWindowNoTitleBar | mui::kWindowFixedSize;
    handle_ = _UI_WindowCreateEx(L"Gallery", 0, 0, w, h, flags);
    window_ = handle_ != nullptr ? mui::find_window(handle_) : nullptr;
    if (window_ == nullptr || std::fabs(scale - window_->dpi_scale) < 0.01f) return;
    // As the system tells a window moved to a monitor of another scale.
    const int dpi = static_cast<int>(std::lround(scale * 96.0f));
    RECT r{0, 0, static_cast<LONG>(std::lround(w * scale)), static_cast<LONG>(std::lround(h * scale))};
    SendMessageW(handle_, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&r));
  }
  ~ScriptWindow() {
    if (handle_ != nullptr && IsWindow(handle_)) _UI_WindowClose(handle_);
  }
  ScriptWindow(const ScriptWindow&) = delete;
  ScriptWindow& operator=(const ScriptWindow&) = delete;

  bool ready() const { return window_ != nullptr; }
  HWND handle() const { return handle_; }
  mui::Window& window() { return *window_; }

  // The laid-out rectangle of an element, in frame pixels.
  mui::Rect bounds_of(int id) {
    window_->relayout();
    const mui::Element* element = window_->element_by_id(id);
    return element != nullptr ? element->bounds : mui::Rect{};
  }

  render_test::Image whole() { return whole_frame(*window_); }
  render_test::Image partial(const RECT& dirty) { return partial_frame(*window_, dirty); }

 private:
  HWND handle_ = nullptr;
  mui::Window* window_ = nullptr;
};

}  // namespace gallery
