/*
 * Maps pointer positions and keys to snapped values through the slider model functions, then
 * reports and draws the result. A drag runs from on_mouse_down through moves to on_mouse_up, with
 * dragging and moved as its state. Each callback may destroy the element, so its result is checked
 * before members are used again.
 */
#include "src/widgets/slider.h"

#include <memory>

#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/widgets/paint_units.h"

namespace mui {

Slider::Slider(int32_t initial, int32_t lower, int32_t upper, int32_t grid) : min(lower), max(upper), step(grid) {
  value = slider_snap(slider_scale(), initial);
  paints_hover = true;
}

Slider::~Slider() { on_commit = nullptr; }

std::wstring_view Slider::type_name() const { return L"Slider"; }

bool Slider::fire_commit() {
  if (!on_commit) return true;
  auto call = on_commit;  // the script may replace the slot while its callback runs
  // The weak pointer does not keep the element alive; it expires with the lifetime token, which
  // tells whether the callback destroyed the element. Without a token to begin with, the answer is
  // false too.
  std::weak_ptr<LifetimeState> alive = lifetime;
  const bool had_token = static_cast<bool>(lifetime);
  call(id, value);
  return had_token && !alive.expired();
}

bool Slider::set_from_x(int x) {
  int32_t next = value;
  // An unchanged value returns early, so moves within one grid step report nothing and leave moved
  // unset.
  if (!slider_value_at(slider_scale(), x, bounds.x, bounds.w, &next) || next == value) return true;
  value = next;
  moved = true;
  if (!fire_int_callback(value)) return false;
  invalidate();
  return true;
}

void Slider::on_mouse_down(int x, int, MouseButton button) {
  if (button != MouseButton::Left) return;
  dragging = true;
  moved = false;
  set_from_x(x);
}

void Slider::on_mouse_move(int x, int) {
  if (dragging) set_from_x(x);
}

void Slider::on_mouse_up(int, int, MouseButton button) {
  if (button != MouseButton::Left) return;
  // The release position does not matter: a lost capture (-1, -1) also ends a drag.
  const bool commit = dragging && moved;
  // The drag state is reset before the commit, since the element may be gone after it.
  dragging = false;
  moved = false;
  pressed = false;
  if (commit) fire_commit();
}

void Slider::on_key_down(int key, int) {
  // The range is computed in 64 bits: max 2147483647 with min -1 would overflow int32_t.
  if (!enabled || int64_t{max} - min <= 0) return;
  int64_t target = 0;
  if (!slider_key_target(slider_scale(), value, key, &target)) return;
  const int32_t next = slider_snap(slider_scale(), target);
  if (next == value) return;
  value = next;
  if (!fire_int_callback(value)) return;
  if (!fire_commit()) return;
  invalidate();
}

void Slider::paint(RenderContext& ctx, const Theme& theme) {
  const float s = ctx.scale();
  const Rect& r = bounds;
  const int32_t th = scaled(4.0f, s);
  const Rect track{r.x, r.y + (r.h - th) / 2, r.w, th};
  const float track_radius = logical_of(ctx, static_cast<float>(th / 2));
  ctx.fill_rounded_rect(track, theme.border, track_radius);

  const double t = slider_fraction(slider_scale(), value);
  const int32_t filled = static_cast<int32_t>(r.w * t);
  ctx.fill_rounded_rect(Rect{r.x, track.y, filled, th}, theme.accent, track_radius);

  // The knob's radius goes from 8 logical pixels at hover_progress 0 to 10 at 1.
  const int32_t knob = static_cast<int32_t>((2.0f * hover_progress + 8.0f) * s);
  const float cx = static_cast<float>(r.x + filled);
  const float cy = static_cast<float>(track.y + th / 2);
  ctx.fill_circle(cx, cy, logical_of(ctx, static_cast<float>(knob)), theme.accent);
  // The inner circle is 2 physical pixels smaller in radius, which leaves an accent ring.
  ctx.fill_circle(cx, cy, logical_of(ctx, static_cast<float>(knob - 2)), theme.text_inverted);
}

}  // namespace mui
