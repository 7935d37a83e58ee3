#pragma once
// A horizontal progress bar: a pill-shaped track, a bar whose width follows
// the value within an integer range, an optional percentage text, and an
// indeterminate mode in which a segment sweeps back and forth. It takes no
// input and fires nothing; scripts drive it through its exports.
#include <cstdint>

#include "src/core/element/element.h"

namespace mui {

class Progress final : public Element {
 public:
  explicit Progress(int32_t initial_value);

  std::wstring_view type_name() const override;
  void paint(RenderContext& ctx, const Theme& theme) override;

  // Stores the value clamped into min..max.
  void set_value(int32_t new_value);
  // Stores a range with min < max (the caller checks) and clamps the value into it.
  void set_range(int32_t new_min, int32_t new_max);
  // The value as a whole percentage of the range, rounded half up (0 for an empty range).
  int32_t percent() const;
  // The width of the filled bar for a track `width` pixels wide, rounded half up.
  int32_t filled_width(int32_t width) const;

  int32_t value = 0;
  int32_t min = 0;
  int32_t max = 100;
  bool indeterminate = false;
  bool show_text = false;
};

}  // namespace mui
