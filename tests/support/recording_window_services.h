#pragma once
// Stands in for the window host in tests of element code: installed as the
// process's window services for its lifetime, it records what elements ask of
// their window. Any non-null address serves as the window; the double never
// dereferences it.
#include <vector>

#include "src/core/element/rect.h"
#include "src/core/element/window_services.h"

namespace test_support {

class RecordingWindow : public mui::WindowServices {
 public:
  RecordingWindow() { mui::set_window_services(this); }
  ~RecordingWindow() override { mui::set_window_services(nullptr); }
  RecordingWindow(const RecordingWindow&) = delete;
  RecordingWindow& operator=(const RecordingWindow&) = delete;

  mui::Window* window() { return reinterpret_cast<mui::Window*>(&token_); }

  float dpi_scale(const mui::Window&) override { return scale; }
  void invalidate(mui::Window&) override { ++repaints; }
  void invalidate_rect(mui::Window&, const mui::Rect& r) override { rects.push_back(r); }
  void relayout(mui::Window&) override { ++relayouts; }

  float scale = 1.0f;
  int repaints = 0;
  int relayouts = 0;
  std::vector<mui::Rect> rects;

 private:
  char token_ = 0;
};

}  // namespace test_support
