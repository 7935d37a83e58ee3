#pragma once
// The integer arithmetic of the slider: snapping to its grid, one step by an
// arrow key, the page of the page keys and the value under the pointer. Done
// in 64 bits throughout, so that max - min and value + step cannot overflow.
#include <cstdint>

namespace mui {

// A slider's range and grid; `step` below 1 acts as 1.
struct SliderScale {
  int32_t min = 0;
  int32_t max = 0;
  int32_t step = 1;

  int64_t grid() const { return step > 1 ? step : 1; }
};

// The value on the grid min, min + step, ... (or max itself) nearest to v,
// within [min, max]; a value exactly half-way goes down.
int32_t slider_snap(const SliderScale& scale, int64_t v);

// One arrow-key step from `value`: up to the next grid point (or max), down to
// the previous one; one step down from max lands on the highest grid point
// below max. A range of one value does not move.
int32_t slider_step_value(const SliderScale& scale, int32_t value, bool up);

// The distance of Page Up and Page Down: a tenth of the range (rounded up, at
// least 1), rounded up to a whole number of steps.
int64_t slider_page_size(const SliderScale& scale);

// The key's new value before snapping, or false for a key the slider ignores
// (virtual keys: arrows, Page Up/Down, Home, End).
bool slider_key_target(const SliderScale& scale, int32_t value, int key, int64_t* target);

// The snapped value for a pointer at `x` over a track that starts at `left`
// and is `width` wide; false when the track has no width or the range no span.
bool slider_value_at(const SliderScale& scale, int x, int left, int width, int32_t* value);

// Share of the track left of the value, 0..1 (0 for a range of one value).
double slider_fraction(const SliderScale& scale, int32_t value);

}  // namespace mui
