#pragma once

#include <cstdint>

namespace mui {

// Integer rectangle. Element bounds are physical (client) pixels, requested
// rectangles logical pixels; the type is the same.
struct Rect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t w = 0;
  int32_t h = 0;

  // Half-open: the right and bottom edges are outside. Computed in 64 bits so
  // that rectangles near the int limits do not wrap.
  bool contains(int px, int py) const {
    return px >= x && py >= y && int64_t{px} < int64_t{x} + w && int64_t{py} < int64_t{y} + h;
  }

  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace mui
