/*
 * Keeps a value inside an integer range and paints it as a bar, or paints a sweeping segment when
 * there is no known progress. The percentage and the bar width come from the same rounding helper,
 * so text and bar agree. The sweep's position is computed from the clock at each paint, with no
 * state of its own.
 */
#include "src/widgets/progress.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>

#include "src/core/base/ui_clock.h"
#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/widgets/widget_drawing.h"

namespace mui {
namespace {

// One full sweep, there and back, in milliseconds.
constexpr uint64_t kSweepMs = 1400;

// v clamped into lo..hi, scaled to `span` units of (hi - lo), rounded half up.
int64_t share_of(int64_t v, int64_t lo, int64_t hi, int64_t span) {
  const int64_t range = hi - lo;
  if (range <= 0) return 0;
  v = std::clamp(v, lo, hi);
  // Adding half the range before dividing rounds half up: 1 in 0..8 over 100 units is (100 + 4) /
  // 8 = 13.
  return ((v - lo) * span + range / 2) / range;
}

}  // namespace

Progress::Progress(int32_t initial_value) : value(initial_value) { accepts_children = false; }

std::wstring_view Progress::type_name() const { return L"Progress"; }

void Progress::set_value(int32_t new_value) { value = std::max(std::min(new_value, max), min); }

void Progress::set_range(int32_t new_min, int32_t new_max) {
  min = new_min;
  max = new_max;
  // Storing the value again clamps it to the new limits: 80 becomes 50 when the range shrinks to
  // 0..50.
  set_value(value);
}

int32_t Progress::percent() const { return static_cast<int32_t>(share_of(value, min, max, 100)); }

int32_t Progress::filled_width(int32_t width) const {
  return width <= 0 ? 0 : static_cast<int32_t>(share_of(value, min, max, width));
}

void Progress::paint(RenderContext& ctx, const Theme& theme) {
  const float s = ctx.scale();
  const Rect& r = bounds;
  // Pill radius: half the height, given in the logical units the context scales.
  const float radius = static_cast<float>(r.h) / 2.0f / s;
  ctx.fill_rounded_rect(r, background != 0 ? background : theme.border, radius);
  uint32_t bar = foreground != 0 ? foreground : theme.accent;

  if (indeterminate) {
    const double t = static_cast<double>(ui_time_ms() % kSweepMs) / static_cast<double>(kSweepMs);
    // Rises from 0 to 1 in the first half of the period and falls back in the second, so 350 ms
    // and 1050 ms both give 0.5.
    const double triangle = t < 0.5 ? 2.0 * t : 2.0 - 2.0 * t;
    const int segment = std::max(r.w * 3 / 10, scaled(24.0f, s));
    // At scale 1 a track 200 wide has a segment of 60 and a travel of 140, so 0.5 puts it 70 from
    // the left. The max keeps the travel at zero when the segment is wider than the track.
    const int x = r.x + static_cast<int>(std::max(r.w - segment, 0) * triangle);
    ctx.fill_rounded_rect(Rect{x, r.y, segment, r.h}, bar, radius);
    // Asks for further frames; the segment moves only when it is painted again.
    keep_element_animating(*this);
    return;
  }

  // A full bar turns to the success colour unless a foreground was set explicitly.
  if (value >= max && foreground == 0) bar = theme.success;
  ctx.fill_rounded_rect(Rect{r.x, r.y, filled_width(r.w), r.h}, bar, radius);
  if (!show_text) return;
  wchar_t label[16];
  std::swprintf(label, 16, L"%d%%", percent());
  const float size = std::max(9.0f, static_cast<float>(r.h) * 0.6f / s);
  ctx.draw_text(label, r, theme.text_primary, size, theme.font_family, kAlignCentre, kAlignCentre, false, false);
}

}  // namespace mui
