/*
 * Advances animated floats by clock time and blends colours. Each step computes progress afresh
 * from the start time instead of adding up ticks, so late or uneven ticks cause no drift, then
 * shapes it with the easing curve.
 */
#include "src/core/element/tween.h"

#include <cmath>

namespace mui {

float ease(int32_t easing, float t) {
  switch (static_cast<Easing>(easing)) {
    case Easing::Linear:
      return t;
    case Easing::InQuad:
      return t * t;
    case Easing::OutQuad:
      return 1.0f - (1.0f - t) * (1.0f - t);
    case Easing::InOutQuad: {
      if (t < 0.5f) return 2.0f * t * t;
      // The halves meet at 0.5; at t = 0.75, u is 0.5 and the result 0.875.
      const float u = 2.0f - 2.0f * t;
      return 1.0f - u * u / 2.0f;
    }
    case Easing::InCubic:
      return t * t * t;
    case Easing::OutCubic: {
      const float u = 1.0f - t;
      return 1.0f - u * u * u;
    }
    case Easing::InOutCubic: {
      if (t < 0.5f) return 4.0f * t * t * t;
      const float u = 2.0f - 2.0f * t;
      return 1.0f - u * u * u / 2.0f;
    }
    case Easing::OutBack: {
      // At t = 0.5 this gives about 1.09, already past the target.
      const float u = t - 1.0f;
      return 1.0f + 2.70158f * u * u * u + 1.70158f * u * u;
    }
  }
  return t;
}

bool Tween::step(uint64_t now_ms) {
  if (value == to) return false;
  if (duration_ms <= 0.0f) {
    value = to;
    return false;
  }
  // Unsigned difference: a start time in the future wraps to a huge elapsed
  // time and finishes the animation rather than running it backwards.
  const float t = static_cast<float>(now_ms - start_ms) / duration_ms;
  if (t >= 1.0f) {
    // Assigning the exact target lets the equality test above recognise a finished tween on later
    // ticks.
    value = to;
    return false;
  }
  const float e = t <= 0.0f ? 0.0f : ease(easing, t);
  value = from + (to - from) * e;
  return true;
}

uint32_t lerp_color(uint32_t a, uint32_t b, float t) {
  if (t <= 0.0f) return a;
  if (t >= 1.0f) return b;
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int ca = static_cast<int>((a >> shift) & 0xFF);
    const int cb = static_cast<int>((b >> shift) & 0xFF);
    // Halfway from 0 to 255 is 127.5 + 0.5, giving 128.
    const int c = ca + static_cast<int>(static_cast<float>(cb - ca) * t + 0.5f);
    out |= (static_cast<uint32_t>(c) & 0xFF) << shift;
  }
  return out;
}

}  // namespace mui
