#pragma once

#include <cstdint>

namespace mui {

// Easing curves of an animated value, by their stored number.
enum class Easing : int32_t {
  Linear = 0,
  InQuad = 1,
  OutQuad = 2,
  InOutQuad = 3,
  InCubic = 4,
  OutCubic = 5,
  InOutCubic = 6,
  OutBack = 7,  // overshoots the target before settling
};

// ease(t) for t strictly between 0 and 1; an unknown easing number is linear.
float ease(int32_t easing, float t);

// A float that moves from `from` to `to` over `duration_ms`, started at
// `start_ms` (interface clock, ui_clock.h). To start it, set from = value, to = target,
// start_ms = now and the duration and easing; then call step() on every tick.
struct Tween {
  float value = 0.0f;
  float to = 0.0f;
  float from = 0.0f;
  uint64_t start_ms = 0;
  float duration_ms = 160.0f;
  int32_t easing = static_cast<int32_t>(Easing::OutCubic);

  // Advances value to now_ms; true while the animation still runs.
  bool step(uint64_t now_ms);
};

// Blends two ARGB colours channel by channel; t <= 0 gives a, t >= 1 gives b.
uint32_t lerp_color(uint32_t a, uint32_t b, float t);

}  // namespace mui
