#pragma once
// A row of up to 100 stars of which the first `value` are filled. Hovering
// previews the count under the pointer, a click sets it, and the arrow keys
// move it by one; each user change is reported through the value callback.
#include <cstdint>

#include "src/core/element/element.h"

namespace mui {

inline constexpr int32_t kRatingMaxStars = 100;

class Rating final : public Element {
 public:
  Rating(int32_t value, int32_t max);

  std::wstring_view type_name() const override;
  void paint(RenderContext& ctx, const Theme& theme) override;
  bool can_focus() const override;
  void on_mouse_leave() override;
  void on_mouse_up(int x, int y, MouseButton button) override;
  void on_mouse_move(int x, int y) override;
  void on_key_down(int key, int modifiers) override;

  // A value as the setters store it: at most max, and 0 for anything below 1.
  static int32_t clamp_value(int32_t value, int32_t max);
  // Sets the number of stars (1..100, checked by the caller), clamps the
  // value into it and drops the hover preview.
  void set_max(int32_t new_max);

  int32_t value = 0;
  int32_t max = 5;
  int32_t hover = -1;  // previewed star count, -1 when none

 private:
  // Width of one star in physical pixels (0 when the element is narrower than max).
  int32_t star_width() const;
  // The star count under a pointer x: 1..max.
  int32_t count_at(int x) const;
};

}  // namespace mui
