/*
 * Draws a row of stars and turns pointer positions and arrow keys into a star count. The stored
 * value and the hover preview are separate: mouse moves touch hover, while releases and keys touch
 * value and report it. Both mouse paths check star_width before count_at, which divides by it.
 */
#include "src/widgets/rating.h"

#include <windows.h>

#include <algorithm>

#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"

namespace mui {
namespace {

constexpr wchar_t kFilledStar[] = L"\x2605";
constexpr wchar_t kEmptyStar[] = L"\x2606";

}  // namespace

Rating::Rating(int32_t initial_value, int32_t stars) : value(clamp_value(initial_value, stars)), max(stars) {
  accepts_children = false;
}

std::wstring_view Rating::type_name() const { return L"Rating"; }

// With 5 stars, 7 becomes 5 and -3 becomes 0.
int32_t Rating::clamp_value(int32_t v, int32_t stars) {
  v = std::min(v, stars);
  return v < 1 ? 0 : v;
}

void Rating::set_max(int32_t new_max) {
  max = new_max;
  value = std::min(value, max);
  hover = -1;
}

int32_t Rating::star_width() const { return max > 0 ? bounds.w / max : 0; }

int32_t Rating::count_at(int x) const {
  // With bounds.x 10, width 103 and 5 stars, a star is 20 wide: x 55 gives 45 / 20 = 2, so count
  // 3. In the leftover strip, x 112 gives 5 + 1, which the next line caps at 5.
  const int64_t q = std::max<int64_t>(0, (int64_t{x} - bounds.x) / star_width());
  return static_cast<int32_t>(std::min<int64_t>(q + 1, max));
}

bool Rating::can_focus() const { return enabled; }

void Rating::on_mouse_move(int x, int) {
  if (star_width() <= 0) return;
  const int32_t count = count_at(x);
  if (count == hover) return;
  hover = count;
  invalidate_self();
}

void Rating::on_mouse_leave() {
  if (hover != -1) {
    hover = -1;
    invalidate();
  }
  Element::on_mouse_leave();
}

void Rating::on_mouse_up(int x, int y, MouseButton button) {
  // A click sets 1..max, never 0.
  if (pressed && button == MouseButton::Left && bounds.contains(x, y) && star_width() > 0) {
    value = count_at(x);
    // False means the element did not survive its callback, so pressed must not be touched
    // afterwards.
    if (!fire_int_callback(value)) return;
  }
  pressed = false;
  invalidate();
}

void Rating::on_key_down(int key, int) {
  if (!enabled) return;
  if (key == VK_LEFT || key == VK_DOWN) {
    if (value > 0) --value;
  } else if (key == VK_RIGHT || key == VK_UP) {
    if (value < max) ++value;
  } else {
    return;
  }
  // Reported even when the value was already at its end.
  if (fire_int_callback(value)) invalidate();
}

void Rating::paint(RenderContext& ctx, const Theme& theme) {
  const int32_t c = star_width();
  // The preview wins over the value while the pointer is on the stars.
  const int32_t shown = hover >= 0 ? hover : value;
  const float size = static_cast<float>(bounds.h) / ctx.scale() * 0.82f;
  for (int32_t i = 0; i < max; ++i) {
    const Rect cell{bounds.x + i * c, bounds.y, c, bounds.h};
    ctx.draw_text(i < shown ? kFilledStar : kEmptyStar, cell, i < shown ? theme.warning : theme.border_strong, size,
                  theme.font_family, kAlignCentre, kAlignCentre, false, false);
  }
}

}  // namespace mui
