#pragma once
// Galleries of widgets: a window of the runtime linked into the test program
// (not KIV.dll), filled with widgets in the states a test sets on them, drawn
// whole in the light and the dark theme, written as PNG files into
// gallery_png/ beside the test program for a person to look at, and read back
// for pixel checks. The window has no title bar and a DPI scale of 1, so an
// element's logical rectangle in the root is its pixel rectangle.
#include <windows.h>

#include <string>
#include <utility>

#include "src/core/element/element.h"
#include "src/core/theme/theme.h"
#include "tests/win/render/render_support.h"

namespace gallery {

using render_test::Image;

class Gallery {
 public:
  Gallery(int width, int height) : window_(0x0200 | 0x0010 | 0x1000, width, height, L"Gallery") {
    if (window_.window) window_->dpi_scale = 1.0f;
  }

  bool ready() const { return static_cast<bool>(window_.window); }
  mui::Window& window() { return *window_; }
  mui::Element& root() { return *window_->root; }
  // The theme of the last draw (light before any).
  const mui::Theme& theme() { return window_->theme; }

  // A T made from `args` at the logical rectangle under `parent` (the root by
  // default), registered with the window as a creator would.
  template <class T, class... Args>
  T* add(mui::Rect at, Args&&... args) {
    return add_to<T>(root(), at, std::forward<Args>(args)...);
  }
  template <class T, class... Args>
  T* add_to(mui::Element& parent, mui::Rect at, Args&&... args) {
    T* element = parent.add_child<T>(std::forward<Args>(args)...);
    element->requested = at;
    window_->register_element(element);
    return element;
  }

  // Lays out and draws the whole window in the light or the dark theme.
  Image draw(bool dark) {
    window_->assign_theme(dark ? mui::make_dark_theme() : mui::make_light_theme_accented(),
                          dark ? mui::kThemeModeDark : mui::kThemeModeLight);
    window_->relayout();
    return window_.frame();
  }

  struct Shots {
    Image light;
    Image dark;
    mui::Theme light_theme;
    mui::Theme dark_theme;
  };
  // Draws both themes and writes <name>_light.png and <name>_dark.png.
  Shots shoot(const std::wstring& name) {
    Shots shots;
    shots.dark = draw(true);
    shots.dark_theme = window_->theme;
    render_test::save_png(shots.dark, name + L"_dark", L"gallery_png");
    shots.light = draw(false);
    shots.light_theme = window_->theme;
    render_test::save_png(shots.light, name + L"_light", L"gallery_png");
    return shots;
  }

 private:
  render_test::TestWindow window_;
};

}  // namespace gallery
