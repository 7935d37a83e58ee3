#include "src/core/element/element.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

#include "src/core/element/element_painter.h"
#include "src/core/element/window_services.h"
#include "src/core/layout/units.h"

namespace mui {

namespace {

// Element serials: process-wide, from 1, never repeated.
std::atomic<uint64_t> g_next_element_serial{1};

float usable_scale(float scale) { return scale > 0.0f && std::isfinite(scale) ? scale : 1.0f; }

// prepare_unpainted on every shown element of the subtree.
void prepare_unpainted_tree(Element& e, RenderContext& ctx) {
  if (!e.visible || e.hidden_by_container) return;
  e.prepare_unpainted(ctx);
  for (auto& child : e.children) prepare_unpainted_tree(*child, ctx);
}

// Measure and lay out again, then repaint everything: what a scroll change needs.
void relayout_and_repaint(Element& e) {
  WindowServices* services = window_services();
  if (!e.window || !services) return;
  services->relayout(*e.window);
  services->invalidate(*e.window);
}

}  // namespace

Element::Element() { lifetime = std::make_shared<LifetimeState>(LifetimeState{g_next_element_serial.fetch_add(1)}); }

Element::~Element() {
  // The order matters to code observing the teardown: the liveness token goes
  // before the callbacks, and children are destroyed first to last.
  text_layout_cache.reset();
  lifetime.reset();
  on_key = nullptr;
  on_number_change = nullptr;
  on_value = nullptr;
  on_change = nullptr;
  on_click = nullptr;
  tooltip.clear();
  for (auto& child : children) child.reset();
  children.clear();
}

std::wstring_view Element::type_name() const { return L"Element"; }

void Element::prepare_paint(RenderContext&) {}
void Element::prepare_unpainted(RenderContext&) {}
void Element::on_visibility_changed(bool) {}

void Element::paint(RenderContext& ctx, const Theme& theme) {
  if (ElementPainter* painter = element_painter()) painter->paint_background(*this, ctx, theme);
}

void Element::paint_overlay(RenderContext&, const Theme&) {}
Rect Element::popup_rect() const { return Rect{}; }
Rect Element::overlay_rect() const { return popup_rect(); }
Element* Element::overlay_hit_test(int, int) { return this; }
void Element::close_overlay() {}
void Element::dismiss_overlay() { close_overlay(); }
bool Element::consumes_outside_click() const { return false; }
bool Element::captures_keyboard() const { return false; }
void Element::show_at(int, int) {}
void Element::prepare_context_menu(int, int) {}
bool Element::focus_on_press(int, int) { return true; }
bool Element::can_focus() const { return false; }
bool Element::draws_own_focus() const { return false; }
bool Element::tick_animation() { return false; }

void Element::paint_tree(RenderContext& ctx, const Theme& theme, const Rect* dirty) {
  if (ElementPainter* painter = element_painter()) painter->paint_tree(*this, ctx, theme, dirty);
}

Element* Element::hit_test(int x, int y) {
  if (!visible || hidden_by_container || !bounds.contains(x, y)) return nullptr;
  if (scrollable) {
    // The whole strip right of the track's left edge belongs to the bar.
    const auto bar = scrollbar_geometry(*this, window_scale());
    if (bar && x >= bar->track_x) return enabled ? this : nullptr;
  }
  if (is_item) return enabled ? this : nullptr;
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (Element* hit = (*it)->hit_test(x, y)) return hit;
  }
  return enabled ? this : nullptr;
}

CursorKind Element::cursor_at(int, int) { return CursorKind::Default; }

void Element::on_mouse_enter() {
  hovered = true;
  invalidate_self();
}

void Element::on_mouse_leave() {
  hovered = false;
  invalidate_self();
}

void Element::on_mouse_down(int x, int y, MouseButton button) {
  if (!scrollable || button != MouseButton::Left) return;
  const auto bar = scrollbar_geometry(*this, window_scale());
  if (!bar || x < bar->track_x) return;
  const bool in_thumb = y >= bar->thumb_y && int64_t{y} < int64_t{bar->thumb_y} + bar->thumb_height;
  if (!in_thumb) {
    // Jump so that the thumb centres on the pointer, then drag from there.
    const int64_t span = int64_t{bounds.h} - bar->thumb_height;
    double f = 0.0;
    if (span > 0) f = static_cast<double>(int64_t{y} - bar->thumb_height / 2 - bounds.y) / static_cast<double>(span);
    f = std::clamp(f, 0.0, 1.0);
    scroll_offset = static_cast<int32_t>(f * bar->max_offset);
    relayout_and_repaint(*this);
  }
  drag_start_y = y;
  drag_start_offset = scroll_offset;
  scrollbar_dragging = true;
}

void Element::on_double_click(int, int, MouseButton) {}

void Element::on_mouse_up(int x, int y, MouseButton button) {
  if (scrollbar_dragging) {
    scrollbar_dragging = false;
    pressed = false;
    return;
  }
  if (pressed && button == MouseButton::Left && bounds.contains(x, y)) {
    // Any element with a click callback acts as a button for its whole subtree.
    Element* target = this;
    while (target && !target->on_click) target = target->parent;
    if (target) target->fire_callback();
  }
  // The callback may have detached this element; its memory stays valid until
  // the dispatch ends, but it must not be changed any more.
  if (lifetime) pressed = false;
}

void Element::on_mouse_move(int, int y) {
  if (!scrollbar_dragging) return;
  const auto bar = scrollbar_geometry(*this, window_scale());
  if (!bar) return;
  const int64_t span = int64_t{bounds.h} - bar->thumb_height;
  int64_t delta = 0;
  if (span > 0) delta = static_cast<int64_t>(static_cast<double>(int64_t{y} - drag_start_y) * bar->max_offset / span);
  const int64_t offset = std::clamp<int64_t>(int64_t{drag_start_offset} + delta, 0, bar->max_offset);
  scroll_offset = static_cast<int32_t>(offset);
  relayout_and_repaint(*this);
}

void Element::on_mouse_wheel(int delta) {
  if (!scrollable) {
    if (parent) parent->on_mouse_wheel(delta);
    return;
  }
  // The upper bound is applied by the next layout.
  scroll_offset = saturate_int(std::max<int64_t>(0, int64_t{scroll_offset} - delta));
  relayout_and_repaint(*this);
}

bool Element::has_own_scrollbar() const { return false; }
void Element::on_key_down(int, int) {}
void Element::on_char(wchar_t) {}
void Element::on_focus() { focused = true; }
void Element::on_blur() { focused = false; }
void Element::for_each_owned(const std::function<void(Element*)>&) {}
void Element::for_each_owned_raw(void (*)(Element*, void*), void*) {}
bool Element::wants_ime() const { return false; }
void Element::complete_request(int) {}
void Element::flush_deferred_events() {}
void Element::on_posted_request() {}
void Element::on_media_event(int, uint64_t, int, int) {}

std::unique_ptr<Element> Element::release_child(Element* child) {
  for (auto it = children.begin(); it != children.end(); ++it) {
    if (it->get() == child) {
      std::unique_ptr<Element> owned = std::move(*it);
      children.erase(it);
      owned->parent = nullptr;
      return owned;
    }
  }
  return nullptr;
}

void Element::invalidate() {
  WindowServices* services = window_services();
  if (window && services) services->invalidate(*window);
}

void Element::invalidate_self() {
  WindowServices* services = window_services();
  if (window && services) services->invalidate_rect(*window, bounds);
}

float Element::window_scale() const {
  WindowServices* services = window_services();
  if (!window || !services) return 1.0f;
  return usable_scale(services->dpi_scale(*window));
}

Rect Element::content_rect() const {
  const float s = window_scale();
  const int32_t left = to_physical(padding[EdgeLeft], s);
  const int32_t top = to_physical(padding[EdgeTop], s);
  const int32_t right = to_physical(padding[EdgeRight], s);
  const int32_t bottom = to_physical(padding[EdgeBottom], s);
  Rect r;
  r.x = saturate_int(int64_t{bounds.x} + left);
  r.y = saturate_int(int64_t{bounds.y} + top);
  r.w = saturate_int(std::max<int64_t>(0, int64_t{bounds.w} - left - right));
  r.h = saturate_int(std::max<int64_t>(0, int64_t{bounds.h} - top - bottom));
  return r;
}

bool Element::fire_callback() {
  if (!on_click) return true;
  auto call = on_click;  // the script may replace the slot while its callback runs
  std::weak_ptr<LifetimeState> alive = lifetime;
  const bool had_token = static_cast<bool>(lifetime);
  call(id);
  return had_token && !alive.expired();
}

bool Element::fire_int_callback(int value) {
  if (!on_value) return true;
  auto call = on_value;
  std::weak_ptr<LifetimeState> alive = lifetime;
  const bool had_token = static_cast<bool>(lifetime);
  call(id, value);
  return had_token && !alive.expired();
}

void Element::propagate_visibility(Element& element, bool parent_shown) {
  const bool shown = parent_shown && element.visible && !element.hidden_by_container;
  element.on_visibility_changed(shown);
  for (auto& child : element.children) propagate_visibility(*child, shown);
}

namespace {

// A subtree a whole frame leaves out, with the token that tells whether its
// root still lives when its turn comes (the preparation before it may run
// script code that destroys elements).
struct SkippedSubtree {
  Element* root;
  std::weak_ptr<Element::LifetimeState> alive;
};

// prepare_paint on the shown elements near the rectangle; the subtrees a
// whole frame leaves out are noted in `skipped` (null for a partial frame).
void prepare_near(Element& element, RenderContext& ctx, const Rect* dirty, std::vector<SkippedSubtree>* skipped) {
  if (!element.visible || element.hidden_by_container) return;
  if (!near_dirty_rect(element, dirty)) {
    if (skipped != nullptr) skipped->push_back({&element, element.lifetime});
    return;
  }
  element.prepare_paint(ctx);
  // As the painter does: the children of a clipping element show only inside
  // it, so only the part of the rectangle over it concerns them.
  Rect inside{};
  const Rect* child_dirty = dirty;
  if (dirty != nullptr && (element.scrollable || element.clips_children)) {
    if (!intersect(*dirty, element.bounds, inside)) {
      if (skipped != nullptr) {
        for (auto& child : element.children) skipped->push_back({child.get(), child->lifetime});
      }
      return;
    }
    child_dirty = &inside;
  }
  for (auto& child : element.children) prepare_near(*child, ctx, child_dirty, skipped);
}

}  // namespace

void Element::prepare_tree(Element& element, RenderContext& ctx, const Rect* dirty, bool whole_frame) {
  // What can show goes first: the work the left-out elements start (pictures
  // of a long page loading) queues behind that of the ones in view, and takes
  // what limited room there is (decoder queue, bitmap budget) after them.
  std::vector<SkippedSubtree> skipped;
  prepare_near(element, ctx, dirty, whole_frame ? &skipped : nullptr);
  for (const SkippedSubtree& subtree : skipped) {
    if (!subtree.alive.expired()) prepare_unpainted_tree(*subtree.root, ctx);
  }
}

std::optional<ScrollbarGeometry> scrollbar_geometry(const Element& e, float scale) {
  const int64_t h = e.bounds.h;
  const int64_t c = e.content_height;
  if (!e.scrollable || e.has_own_scrollbar() || c <= h || c <= 0) return std::nullopt;
  ScrollbarGeometry g;
  g.bar_width = static_cast<int32_t>(7.0f * scale);
  g.track_x = saturate_int(int64_t{e.bounds.x} + e.bounds.w - static_cast<int32_t>(2.0f * scale) - g.bar_width);
  const double thumb = std::max(36.0 * scale, static_cast<double>(h) * static_cast<double>(h) / static_cast<double>(c));
  g.thumb_height = saturate_int(static_cast<int64_t>(thumb));
  g.max_offset = saturate_int(c - h);
  int64_t along = 0;
  if (g.max_offset > 0) along = static_cast<int64_t>((static_cast<double>(h) - thumb) * e.scroll_offset / g.max_offset);
  g.thumb_y = saturate_int(int64_t{e.bounds.y} + along);
  return g;
}

bool shown_part(const Element& element, Rect& part) {
  Rect left = element.bounds;
  for (const Element* above = element.parent; above != nullptr; above = above->parent) {
    if (!(above->scrollable || above->clips_children || above->parent == nullptr)) continue;
    if (!intersect(left, above->bounds, left)) return false;
  }
  if (left.w <= 0 || left.h <= 0) return false;
  part = left;
  return true;
}

bool near_dirty_rect(const Element& e, const Rect* dirty) {
  if (!dirty) return true;
  const int64_t m = static_cast<int64_t>(28.0f * e.window_scale());
  const int64_t left = e.bounds.x, top = e.bounds.y;
  const int64_t right = left + e.bounds.w, bottom = top + e.bounds.h;
  const int64_t d_left = dirty->x, d_top = dirty->y;
  const int64_t d_right = d_left + dirty->w, d_bottom = d_top + dirty->h;
  return !(right + m <= d_left || left - m >= d_right || bottom + m <= d_top || top - m >= d_bottom);
}

}  // namespace mui
