#pragma once

#include <cstdint>

namespace mui {

// 64-bit value clamped into the int32 range.
int32_t saturate_int(int64_t value);

// Logical to physical pixels: value x scale, rounded half away from zero,
// saturated at the int32 limits. A scale that is 0, negative, infinite or NaN
// acts as 1.0.
int32_t to_physical(int32_t value, float scale);
// Physical to logical pixels: value / scale with the same rounding and rules.
int32_t to_logical(int32_t value, float scale);

// A physical size kept within logical limits: at least 0 and the minimum; at
// most the maximum when that is positive (a maximum below the minimum acts as
// the minimum).
int32_t clamp_size(int32_t value, float scale, int32_t min_logical, int32_t max_logical);

}  // namespace mui
