/*
 * Maps keys and pointer positions to slider values and values back to a share of the track.
 * slider_snap is the common last stage: upward steps, most downward steps and pointer positions
 * pass through it, which keeps them in range. Page keys skip it, so their targets still need
 * snapping. Nothing is stored between calls.
 */
#include "src/widgets/model/slider_values.h"

#include <algorithm>
#include <cmath>

namespace mui {

namespace {
constexpr int kKeyPageUp = 0x21;
constexpr int kKeyPageDown = 0x22;
constexpr int kKeyEnd = 0x23;
constexpr int kKeyHome = 0x24;
constexpr int kKeyLeft = 0x25;
constexpr int kKeyUp = 0x26;
constexpr int kKeyRight = 0x27;
constexpr int kKeyDown = 0x28;
}  // namespace

int32_t slider_snap(const SliderScale& scale, int64_t v) {
  if (v <= scale.min) return scale.min;
  if (v >= scale.max) return scale.max;
  const int64_t s = scale.grid();
  const int64_t r = (v - scale.min) % s;
  const int64_t down = v - r;
  // The last gap may be shorter than a step: for 0..10 by 4, the candidates around 9 are 8 and 10,
  // and the tie goes to 8.
  const int64_t up = std::min<int64_t>(down + s, scale.max);
  return static_cast<int32_t>((v - down) > (up - v) ? up : down);
}

int32_t slider_step_value(const SliderScale& scale, int32_t value, bool up) {
  if (scale.min >= scale.max) return value;
  const int64_t s = scale.grid();
  if (up) {
    if (value >= scale.max) return scale.max;
    return slider_snap(scale, int64_t{value} + s);
  }
  if (value <= scale.min) return scale.min;
  if (value == scale.max) {
    // max need not lie on the grid: step to the highest grid point below it.
    int64_t g = int64_t{scale.max} - (int64_t{scale.max} - scale.min) % s;
    // A max on the grid has remainder 0, so g would not move without this: 0..8 by 4 goes from 8
    // to 4, while 0..10 by 4 already has g = 8.
    if (g == scale.max) g = int64_t{scale.max} - s;
    return static_cast<int32_t>(std::max<int64_t>(g, scale.min));
  }
  return slider_snap(scale, int64_t{value} - s);
}

int64_t slider_page_size(const SliderScale& scale) {
  const int64_t s = scale.grid();
  const int64_t g = std::max<int64_t>((int64_t{scale.max} - scale.min + 9) / 10, 1);
  // Rounds g up to a multiple of s: 0..100 by 4 gives g = 10, then 13 - 1 = 12.
  return (g + s - 1) - ((g + s - 1) % s);
}

// Page targets can lie outside min..max, hence the 64-bit result. An ignored key leaves *target
// untouched.
bool slider_key_target(const SliderScale& scale, int32_t value, int key, int64_t* target) {
  switch (key) {
    case kKeyLeft:
    case kKeyDown:
      *target = slider_step_value(scale, value, false);
      return true;
    case kKeyRight:
    case kKeyUp:
      *target = slider_step_value(scale, value, true);
      return true;
    case kKeyPageUp:
      *target = int64_t{value} + slider_page_size(scale);
      return true;
    case kKeyPageDown:
      *target = int64_t{value} - slider_page_size(scale);
      return true;
    case kKeyHome:
      *target = scale.min;
      return true;
    case kKeyEnd:
      *target = scale.max;
      return true;
    default:
      return false;
  }
}

bool slider_value_at(const SliderScale& scale, int x, int left, int width, int32_t* value) {
  if (width <= 0 || scale.min >= scale.max) return false;
  float t = static_cast<float>(int64_t{x} - left) / static_cast<float>(width);
  // A pointer beyond either end of the track gives that end's value.
  t = std::clamp(t, 0.0f, 1.0f);
  const double span = static_cast<double>(int64_t{scale.max} - scale.min);
  *value = slider_snap(scale, int64_t{scale.min} + std::llround(span * static_cast<double>(t)));
  return true;
}

double slider_fraction(const SliderScale& scale, int32_t value) {
  // An empty range would otherwise divide by zero below.
  if (scale.max == scale.min) return 0.0;
  const double t =
      static_cast<double>(int64_t{value} - scale.min) / static_cast<double>(int64_t{scale.max} - scale.min);
  return std::clamp(t, 0.0, 1.0);
}

}  // namespace mui
