/*
 * Turns a split's logical settings into physical rectangles, and a pointer position back into a
 * ratio. split_layout and split_ratio_at both take the divider from split_divider_thickness and
 * subtract it from the area's length, so a ratio means the same share in both. No state is kept
 * between calls. Positions are summed in 64 bits and narrowed with saturate_int at the end.
 */
#include "src/widgets/model/split_geometry.h"

#include <algorithm>
#include <cmath>

#include "src/core/layout/units.h"

namespace mui {

namespace {
constexpr int32_t kHandleThickness = 14;
constexpr float kHandleLong = 28.0f;
constexpr float kHandleShort = 14.0f;

// A rounded handle side; a value below 2 becomes 1.
int32_t handle_side(float logical, float scale) {
  const int32_t v = static_cast<int32_t>(std::lround(logical * scale));
  return v < 2 ? 1 : v;
}
}  // namespace

int32_t split_divider_thickness(const SplitSettings& s) {
  return s.handle != 0 && s.thickness < kHandleThickness ? kHandleThickness : s.thickness;
}

SplitGeometry split_layout(const Rect& area, const SplitSettings& s, float scale) {
  SplitGeometry g;
  const int64_t t = to_physical(split_divider_thickness(s), scale);
  const int64_t a = to_physical(s.first_min, scale);
  const int64_t b = to_physical(s.second_min, scale);
  const float r = s.collapsed == kSplitFirstFolded ? 0.0f : s.collapsed == kSplitSecondFolded ? 1.0f : s.ratio;
  const int64_t length = s.vertical ? area.h : area.w;
  const int64_t avail = std::max<int64_t>(0, length - t);
  // The share truncates to whole pixels: a length of 406 with a 6 pixel divider leaves 400, and a
  // ratio of 0.5 gives 200.
  int64_t n = static_cast<int64_t>(static_cast<double>(avail) * static_cast<double>(r));
  if (s.collapsed == kSplitNoneFolded) {
    n = std::max(n, a);
    // With 60 pixels available and both minimums 40, n rises to 40 and then falls to 20. With 30
    // available it becomes -10, which the clamp below turns into 0.
    if (avail - n < b) n = avail - b;
  }
  n = std::min(avail, std::max<int64_t>(0, n));
  const auto i32 = [](int64_t v) { return saturate_int(v); };
  if (s.vertical) {
    g.first = Rect{area.x, area.y, area.w, i32(n)};
    g.divider = Rect{area.x, i32(int64_t{area.y} + n), area.w, i32(t)};
    // In an area shorter than the divider, n is 0 and the divider keeps its full thickness, so the
    // second pane's length needs the floor of 0.
    g.second = Rect{area.x, i32(int64_t{area.y} + n + t), area.w, i32(std::max<int64_t>(0, int64_t{area.h} - n - t))};
  } else {
    g.first = Rect{area.x, area.y, i32(n), area.h};
    g.divider = Rect{i32(int64_t{area.x} + n), area.y, i32(t), area.h};
    g.second = Rect{i32(int64_t{area.x} + n + t), area.y, i32(std::max<int64_t>(0, int64_t{area.w} - n - t)), area.h};
  }
  if (s.handle != 0) g.handle = split_handle_rect(g.divider, s.vertical, scale);
  return g;
}

Rect split_handle_rect(const Rect& d, bool vertical, float scale) {
  const int32_t long_side = handle_side(kHandleLong, scale);
  const int32_t short_side = handle_side(kHandleShort, scale);
  const int32_t w = vertical ? std::min(long_side, d.w) : std::min(short_side, d.w);
  const int32_t h = vertical ? std::min(short_side, d.h) : std::min(long_side, d.h);
  return Rect{saturate_int(int64_t{d.x} + (int64_t{d.w} - w) / 2), saturate_int(int64_t{d.y} + (int64_t{d.h} - h) / 2),
              w, h};
}

float split_ratio_at(const Rect& area, const SplitSettings& s, float scale, int pointer) {
  const int64_t t = to_physical(split_divider_thickness(s), scale);
  const int64_t position = int64_t{pointer} - (s.vertical ? area.y : area.x);
  int64_t length = (s.vertical ? int64_t{area.h} : int64_t{area.w}) - t;
  // Keeps the divisor positive when the divider fills the area.
  if (length < 2) length = 1;
  const double ratio = static_cast<double>(position) / static_cast<double>(length);
  return static_cast<float>(std::clamp(ratio, 0.0, 1.0));
}

}  // namespace mui
