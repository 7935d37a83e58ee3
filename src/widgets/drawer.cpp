/*
 * Slides a container panel in and out over a scrim. One value, progress, sets both the panel's
 * position, through panel_rect, and the scrim's strength. open and begin_close go through the
 * overlay stack and set a new target; tick_animation then advances the slide, lays the children
 * out again at the new position and, when a slide out ends, hides the drawer and calls
 * close_overlays_above. shown stays true until then, while opening tells which way the slide goes.
 * close_overlay hides the drawer at once, without a slide.
 */
#include "src/widgets/drawer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "src/core/base/ui_clock.h"
#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/core/window/overlays.h"
#include "src/core/window/timers.h"
#include "src/core/window/window.h"
#include "src/widgets/overlay_support.h"

namespace mui {

namespace {

int round_to_int(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

Drawer::Drawer(std::wstring title_text, int side_value, int size_value)
    : side(side_value), size(size_value), title(std::move(title_text)) {
  layout_kind = LayoutColumn;
  gap = 10;
  // The 58 keeps the children below the 50-pixel header that paint_overlay draws, with 8 to spare.
  padding = {16, 58, 16, 16};
  progress.duration_ms = 160.0f;
  progress.easing = static_cast<int32_t>(Easing::OutCubic);
}

std::wstring_view Drawer::type_name() const { return L"Drawer"; }

Rect Drawer::panel_rect() const {
  if (window == nullptr) return Rect{};
  const float s = window_scale();
  const Rect client = client_rect(window->handle);
  const int W = std::max(0, client.w);
  const int top = window->has_title_bar ? static_cast<int>(static_cast<float>(window->title_bar_height) * s) : 0;
  const int H = std::max(0, client.h - top);
  int extent = std::max(0, round_to_int(static_cast<double>(size) * s));
  extent = std::min(extent, side == DrawerLeft || side == DrawerRight ? W : H);
  // The part still off screen: an extent of 300 at progress 0.25 hides 225, so a left drawer sits
  // at x = -225.
  const int hidden = round_to_int((1.0 - progress.value) * extent);
  switch (side) {
    case DrawerLeft: return Rect{-hidden, top, extent, H};
    case DrawerRight: return Rect{W - extent + hidden, top, extent, H};
    case DrawerTop: return Rect{0, top - hidden, W, extent};
    default: return Rect{0, top + H - extent + hidden, W, extent};
  }
}

Rect Drawer::popup_rect() const { return shown ? panel_rect() : Rect{}; }

Rect Drawer::overlay_rect() const {
  if (!shown || window == nullptr || window->handle == nullptr) return Rect{};
  return client_rect(window->handle);
}

void Drawer::set_children_visible(bool shown_now) {
  for (auto& child : children) child->visible = shown_now;
}

void Drawer::layout(float scale) {
  set_children_visible(shown);
  if (!shown) return;
  bounds = panel_rect();
  Element::layout(scale);
}

void Drawer::arrange() {
  if (window == nullptr) return;
  bounds = panel_rect();
  set_children_visible(shown);
  // The window's measuring pass skips the hidden drawer, so its children are
  // measured here before the column arranges them.
  if (window_hooks().make_measurer != nullptr) {
    if (std::unique_ptr<ITextMeasurer> measurer = window_hooks().make_measurer(*window)) {
      for (auto& child : children) child->measure(*measurer, window->theme, window->dpi_scale);
    }
  }
  layout(window->dpi_scale);
}

void Drawer::animate_to(float target, float full_duration_ms) {
  // Already bound for this target; starting again would stretch the slide.
  if (progress.to == target) return;
  const uint64_t now = ui_time_ms();
  progress.from = progress.value;
  progress.to = target;
  progress.start_ms = now;
  // The time shrinks with the distance left: closing from 0.5 takes 180 * 0.5 = 90 ms, and from
  // 0.25 the 70 ms minimum instead of 45.
  progress.duration_ms = std::max(70.0f, full_duration_ms * std::fabs(target - progress.value));
  progress.easing = static_cast<int32_t>(Easing::OutCubic);
}

bool Drawer::open() {
  if (window == nullptr || !open_overlay(*window, this, nullptr)) return false;
  shown = true;
  opening = true;
  animate_to(1.0f, 220.0f);
  if (progress.value != 1.0f) set_overlays_animating(*window);
  arrange();
  update_animation_timer(*window);
  invalidate();
  return true;
}

bool Drawer::begin_close() {
  if (window == nullptr || !shown) return true;
  // Keeps the drawer on the stack (or puts it back) while it slides out, and
  // closes whatever was opened above it.
  if (!open_overlay(*window, this, nullptr)) return false;
  opening = false;
  animate_to(0.0f, 180.0f);
  set_overlays_animating(*window);
  invalidate();
  return true;
}

void Drawer::dismiss_overlay() {
  if (!shown) return;
  // Read before begin_close clears it, so a second outside press during the slide out reports
  // nothing more.
  const bool was_opening = opening;
  begin_close();
  if (was_opening && on_value) fire_int_callback(0);
}

void Drawer::close_overlay() {
  if (!shown) return;
  shown = false;
  opening = false;
  // Puts the tween back to fully out, so the next open slides in from the edge.
  progress.value = progress.to = progress.from = 0.0f;
  progress.start_ms = 0;
  set_children_visible(false);
  invalidate();
}

bool Drawer::tick_animation() {
  if (!shown || window == nullptr) return false;
  const bool running = progress.step(ui_time_ms());
  bounds = panel_rect();
  Element::layout(window->dpi_scale);
  if (running) return true;
  // A finished slide in leaves the drawer shown and on the stack; only a finished slide out goes
  // on to the lines below.
  if (opening) return false;
  // Cleared before the stack is unwound, so a close_overlay call on this drawer returns at once.
  shown = false;
  set_children_visible(false);
  close_overlays_above(*window, this);
  return false;
}

void Drawer::settings_changed() {
  if (shown) arrange();
  invalidate();
}

Element* Drawer::overlay_hit_test(int x, int y) {
  if (!panel_rect().contains(x, y)) return nullptr;
  // Last to first, the reverse of the painting order, so the child drawn on top gets the point.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (!(*it)->visible) continue;
    if (Element* hit = (*it)->hit_test(x, y)) return hit;
  }
  return this;
}

void Drawer::paint(RenderContext&, const Theme&) {}

void Drawer::paint_overlay(RenderContext& ctx, const Theme& theme) {
  if (!shown || window == nullptr) return;
  const float s = ctx.scale();
  // Fades with the slide up to 102 of 255, or 40%; halfway in it is 51.
  const uint32_t alpha = static_cast<uint32_t>(std::lround(std::clamp(progress.value, 0.0f, 1.0f) * 102.0f));
  ctx.fill_rounded_rect(client_rect(window->handle), alpha << 24, 0.0f);

  const Rect panel = panel_rect();
  // The shadow is offset toward the middle of the window, away from the edge the drawer is
  // attached to.
  float dx = 0.0f, dy = 0.0f;
  switch (side) {
    case DrawerLeft: dx = 3.0f; break;
    case DrawerRight: dx = -3.0f; break;
    case DrawerTop: dy = 3.0f; break;
    default: dy = -3.0f; break;
  }
  ctx.draw_shadow(panel, kPopupShadowColor, 12.0f, dx, dy, 0.0f);
  ctx.fill_rounded_rect(panel, theme.panel_bg, 0.0f);
  const int header = scaled(50, s);
  ctx.draw_text(title, Rect{panel.x + scaled(18, s), panel.y, panel.w - scaled(36, s), header}, theme.text_primary,
                theme.font_size + 3.0f, theme.font_family, kAlignLeading, kAlignCentre, true, false);
  const float line_y = static_cast<float>(panel.y + header);
  ctx.draw_line(static_cast<float>(panel.x), line_y, static_cast<float>(panel.x + panel.w), line_y,
                theme.window_border, 1.0f);
  for (auto& child : children) {
    if (child->visible) child->paint_tree(ctx, theme, nullptr);
  }
}

}  // namespace mui
