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

// The rectangle `a` and `b` share, in `shared`; false, with `shared` left
// alone, when they share none. Computed in 64 bits like `contains`.
inline bool intersect(const Rect& a, const Rect& b, Rect& shared) {
  const int64_t left = a.x > b.x ? a.x : b.x;
  const int64_t top = a.y > b.y ? a.y : b.y;
  const int64_t right = int64_t{a.x} + a.w < int64_t{b.x} + b.w ? int64_t{a.x} + a.w : int64_t{b.x} + b.w;
  const int64_t bottom = int64_t{a.y} + a.h < int64_t{b.y} + b.h ? int64_t{a.y} + a.h : int64_t{b.y} + b.h;
  if (right <= left || bottom <= top) return false;
  shared = Rect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
                static_cast<int32_t>(bottom - top)};
  return true;
}

}  // namespace mui
