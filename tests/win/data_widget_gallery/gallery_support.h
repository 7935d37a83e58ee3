#pragma once
// Galleries of the data widgets: windows of the runtime linked into this
// program, drawn light and dark, written as PNGs beside the program
// (render_png/) and checked at key pixels.
#include <string>
#include <utility>

#include "src/core/loop/message_loop.h"
#include "tests/win/render/render_support.h"

namespace gallery {

using render_test::hex;
using render_test::Image;
using render_test::near_color;
using render_test::save_png;
using render_test::TestWindow;

constexpr int kNoTitleBar = 0x0010;
constexpr int kLight = 0x0200;
constexpr int kDark = 0x0100;

// The two themes every gallery is drawn in.
struct Look {
  const wchar_t* name;
  int flags;
};
inline constexpr Look kLooks[] = {{L"light", kLight | kNoTitleBar}, {L"dark", kDark | kNoTitleBar}};

// Makes a T under `parent` (the root when null) at the requested logical
// rectangle and registers it.
template <class T, class... Args>
T* place(TestWindow& w, mui::Rect at, mui::Element* parent, Args&&... args) {
  mui::Element* owner = parent != nullptr ? parent : w->root.get();
  T* element = owner->add_child<T>(std::forward<Args>(args)...);
  element->requested = at;
  w->register_element(element);
  return element;
}

using render_test::over;

inline void pump() {
  for (int i = 0; i < 100 && mui::pump_once() != 0; ++i) {
  }
}

// The colour at a point is the theme colour, within antialiasing.
#define EXPECT_PIXEL(image, x, y, color)              \
  EXPECT_TRUE(near_color((image).at(x, y), color, 6)) \
      << "at (" << (x) << ", " << (y) << "): " << hex((image).at(x, y)) << " not " << hex(color)

}  // namespace gallery
