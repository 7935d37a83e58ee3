/*
 * Converts between logical and physical pixels without integer overflow. Both conversions compute
 * in double and end in one rounding helper, which tests the limits before it casts; clamp_size
 * uses the logical-to-physical one to apply logical limits to a physical size.
 */
#include "src/core/layout/units.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mui {

namespace {

constexpr double kIntMax = std::numeric_limits<int32_t>::max();
constexpr double kIntMin = std::numeric_limits<int32_t>::min();

double usable_scale(float scale) { return scale > 0.0f && std::isfinite(scale) ? scale : 1.0; }

int32_t round_saturated(double d) {
  // Casting an out-of-range double to an integer is undefined, so both ends are handled before the
  // cast.
  if (d >= kIntMax) return std::numeric_limits<int32_t>::max();
  if (d <= kIntMin) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(std::round(d));  // halves away from zero
}

}  // namespace

int32_t saturate_int(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

int32_t to_physical(int32_t value, float scale) { return round_saturated(value * usable_scale(scale)); }

int32_t to_logical(int32_t value, float scale) { return round_saturated(value / usable_scale(scale)); }

int32_t clamp_size(int32_t value, float scale, int32_t min_logical, int32_t max_logical) {
  const int32_t mn = to_physical(std::max(min_logical, 0), scale);
  const int32_t r = std::max({value, 0, mn});
  if (max_logical <= 0) return r;
  const int32_t mx_raw = to_physical(max_logical, scale);
  // A positive maximum can still round to 0, as 1 does at scale 0.25; it then sets no limit.
  if (mx_raw <= 0) return r;
  // For value 500, scale 1.5 and limits 100 and 200, mn is 150 and mx_raw 300, giving 300; a
  // maximum of 80 becomes 120, is raised to 150 and gives 150.
  return std::min(std::max(mx_raw, mn), r);
}

}  // namespace mui
