#pragma once
// Small arithmetic shared by the parts of the data grid's model.
#include <algorithm>
#include <cstdint>
#include <cwctype>

namespace mui::data_view_arithmetic {

// logical x scale, truncated toward zero (grab widths, minimum widths, bands).
inline int trunc_scaled(int logical, float scale) { return static_cast<int>(static_cast<float>(logical) * scale); }

inline int clamp_int(int64_t v, int64_t lo, int64_t hi) { return static_cast<int>(std::max(lo, std::min(v, hi))); }

// One UTF-16 unit with letter case ignored.
inline wchar_t fold(wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); }

}  // namespace mui::data_view_arithmetic
