/*
 * Runs a window's time-driven work on two system timers and one posted message. Script timers
 * share one system timer armed for the earliest due time; run_due_timers calls what is due and
 * arms it again. The animation timer ticks while some source still needs frames: on_animation_tick
 * advances the tweens, gathers the area to repaint and lets the timer stop when nothing is left.
 * Deferred element events collect in a queue that a single message drains. Callbacks may destroy
 * the window, so the loops that run them test a weak lifetime, and forget_timed_element must drop
 * an element's pointers before it is freed.
 */
#include "src/core/window/timers.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <vector>

#include "src/core/base/last_error.h"
#include "src/core/base/ui_clock.h"
#include "src/core/element/element.h"
#include "src/core/log/log.h"
#include "src/core/loop/service_hooks.h"
#include "src/core/window/messages.h"
#include "src/core/window/window.h"

namespace mui {

namespace {

// How long a continuous repaint outlives its latest keep_animating call. At 16 ms a tick that is
// about seven ticks, so whoever animates must renew it more often than that.
constexpr uint64_t kContinuousRepaintLifeMs = 120;
constexpr UINT kAnimationIntervalMs = 16;
constexpr float kHoverInMs = 500.0f;
constexpr float kHoverOutMs = 100.0f;
constexpr float kPressMs = 120.0f;

WindowTimers& state(Window& window) { return window.timing; }
const WindowTimers& state(const Window& window) { return window.timing; }

// Ids stay positive: after INT_MAX the count goes on at 1, as 0 is the failure result of
// add_timer.
int next_id_after(int id) { return id == INT_MAX ? 1 : id + 1; }

// Restarts a linear tween from `current` towards `target` when its target changed.
void retarget(Tween& tween, float current, float target, uint64_t now, float duration) {
  // An unchanged target leaves the tween running, which is why this can be called on every tick. A
  // new target starts from the current value, so a reversal halfway does not jump.
  if (tween.to == target) return;
  tween.value = current;
  tween.from = current;
  tween.to = target;
  tween.start_ms = now;
  tween.duration_ms = duration;
  tween.easing = static_cast<int32_t>(Easing::Linear);
}

// Left, top, right, bottom accumulator of the area a tick repaints.
struct Area {
  int64_t left = 0, top = 0, right = 0, bottom = 0;
  bool any = false;
  void add(const Rect& r) {
    if (r.w <= 0 || r.h <= 0) return;
    // The far edges are summed in 64 bits, because x + w can exceed the range of int. `any` tells
    // an empty area from one that starts at the origin.
    const int64_t l = r.x, t = r.y, rr = int64_t{r.x} + r.w, b = int64_t{r.y} + r.h;
    if (!any) {
      left = l, top = t, right = rr, bottom = b;
      any = true;
      return;
    }
    left = std::min(left, l), top = std::min(top, t), right = std::max(right, rr), bottom = std::max(bottom, b);
  }
};

LONG clamp_long(int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, LONG_MIN, LONG_MAX)); }

bool is_open_overlay(const Window& window, const Element* element) {
  return std::find(window.overlays.begin(), window.overlays.end(), element) != window.overlays.end();
}

}  // namespace

// ---- script timers ------------------------------------------------------------------

int add_timer(Window& window, int interval_ms, bool repeat, std::function<void(HWND, int)> callback) {
  WindowTimers& t = state(window);
  if (interval_ms <= 0) {
    set_last_error(LastErrorCode::OutOfRange);
    return 0;
  }
  if (!callback) {
    set_last_error(LastErrorCode::InvalidArgument);
    return 0;
  }
  if (t.timers.size() >= static_cast<std::size_t>(kMaxTimersPerWindow)) {
    set_last_error(LastErrorCode::OutOfMemory);
    return 0;
  }
  int id = t.next_timer_id < 1 ? 1 : t.next_timer_id;
  // With n ids in use, n + 1 candidates must include a free one. If 1, 2 and 3 are taken and the
  // search starts at 1, it steps three times and ends on 4.
  for (std::size_t tries = 0; tries <= t.timers.size() && t.timers.count(id) != 0; ++tries) id = next_id_after(id);
  if (t.timers.count(id) != 0) {
    set_last_error(LastErrorCode::OutOfMemory);
    return 0;
  }
  t.next_timer_id = next_id_after(id);
  if (t.timer_sequence == 0) t.timer_sequence = 1;
  TimerRecord record;
  record.id = id;
  record.interval_ms = std::max(interval_ms, kMinTimerIntervalMs);
  record.repeat = repeat;
  // Sets this timer apart from an earlier one with the same id; run_due_timers compares it before
  // calling.
  record.sequence = t.timer_sequence++;
  record.due_ms = ui_time_ms() + static_cast<uint64_t>(record.interval_ms);
  record.callback = std::move(callback);
  t.timers.emplace(id, std::move(record));
  // The record has to be in the table first, since arming looks for the earliest due time there. A
  // failed arming has killed the system timer, so after the record is removed the rest are armed
  // again.
  if (!arm_user_timer(window)) {
    t.timers.erase(id);
    arm_user_timer(window);
    set_last_error(LastErrorCode::Failed);
    return 0;
  }
  set_last_error(LastErrorCode::Success);
  return id;
}

bool stop_timer(Window& window, int timer_id) {
  WindowTimers& t = state(window);
  if (timer_id <= 0 || t.timers.erase(timer_id) == 0) {
    set_last_error(LastErrorCode::InvalidArgument);
    return false;
  }
  // The timer is already gone, so a failure here concerns the remaining ones and is logged without
  // failing the stop.
  if (!arm_user_timer(window)) {
    log_printf(kLogLevelError, L"KIV: 停止 Timer %d 后无法重新布防剩余 Timer。", timer_id);
  }
  set_last_error(LastErrorCode::Success);
  return true;
}

// Calling SetTimer again with the same id replaces the previous wait, so one system timer serves
// the whole table and this can be called after any change to it.
bool arm_user_timer(Window& window) {
  WindowTimers& t = state(window);
  if (window.handle == nullptr || t.timers.empty()) {
    if (t.user_timer_armed && window.handle != nullptr) KillTimer(window.handle, kUserTimerId);
    t.user_timer_armed = false;
    return true;
  }
  uint64_t earliest = UINT64_MAX;
  for (const auto& entry : t.timers) earliest = std::min(earliest, entry.second.due_ms);
  const uint64_t now = ui_time_ms();
  UINT elapse = kMinTimerIntervalMs;
  // Compared before subtracting, since an overdue time would wrap around in unsigned arithmetic;
  // such a timer gets the minimum wait. With now 1000 and earliest 5000 the wait is 4000. A wait
  // beyond INT_MAX is cut to it: that wake-up finds nothing due and arms again.
  if (earliest > now + kMinTimerIntervalMs) {
    const uint64_t wait = earliest - now;
    elapse = wait > static_cast<uint64_t>(INT_MAX) ? static_cast<UINT>(INT_MAX) : static_cast<UINT>(wait);
  }
  if (SetTimer(window.handle, kUserTimerId, elapse, nullptr) == 0) {
    // A failed call can leave an earlier wait running, which would contradict the cleared flag.
    KillTimer(window.handle, kUserTimerId);
    t.user_timer_armed = false;
    return false;
  }
  t.user_timer_armed = true;
  return true;
}

void run_due_timers(Window& window) {
  const auto alive = window.weak_lifetime();
  const HWND handle = window.handle;
  const uint64_t now = ui_time_ms();
  // Callbacks may add and stop timers, so the round works from ids and sequences instead of map
  // iterators. Timers added during the round are not in the list and wait for a later one.
  std::vector<std::pair<int, uint64_t>> due;
  for (const auto& entry : state(window).timers) {
    if (entry.second.due_ms <= now) due.emplace_back(entry.first, entry.second.sequence);
  }
  try {
    for (const auto& [id, sequence] : due) {
      if (alive.expired()) return;
      auto& timers = state(window).timers;
      const auto found = timers.find(id);
      // Stopped by an earlier callback, or stopped and its id reused.
      if (found == timers.end() || found->second.sequence != sequence) continue;
      // A copy, because the callback may stop its own timer and thereby destroy the stored
      // function while it runs.
      auto call = found->second.callback;
      if (found->second.repeat) {
        // Rescheduled before the call, so a message loop inside the callback does not find the
        // timer still due. The next time counts from now and missed periods are not made up: with
        // interval 100 and due time 1000, a run at 1350 sets 1450.
        found->second.due_ms = ui_time_ms() + static_cast<uint64_t>(found->second.interval_ms);
      } else {
        timers.erase(found);
      }
      call(handle, id);
    }
  } catch (...) {
    // Arms the timer before the exception travels on; otherwise the timers not yet called would
    // lose their wake-up.
    if (!alive.expired()) arm_user_timer(window);
    throw;
  }
  if (alive.expired()) return;
  if (!arm_user_timer(window) && !state(window).timers.empty()) {
    log_printf(kLogLevelError, L"KIV: 用户 Timer 派发后无法布防下一次唤醒。");
  }
}

// ---- animation ------------------------------------------------------------------------

bool animations_active(const Window& window, uint64_t now_ms) {
  for (const auto& entry : state(window).continuous) {
    // Unsigned subtraction: now_ms must not be earlier than the stamps, or the entry looks long
    // expired.
    if (now_ms - entry.second.time_ms <= kContinuousRepaintLifeMs) return true;
  }
  return false;
}

void update_animation_timer(Window& window) {
  const WindowTimers& t = state(window);
  const ServiceHooks& hooks = service_hooks();
  const bool needed = animations_active(window, ui_time_ms()) ||
                      (hooks.notifications_showing && hooks.notifications_showing(window)) || t.overlays_animating ||
                      !t.animating.empty() || !t.scheduled.empty() || window.pressed_ticks || window.perf_hud ||
                      window.busy;
  if (window.handle == nullptr) {
    window.animation_timer_armed = 0;
    return;
  }
  // The system timer is touched only when the need changes. Setting it on every call would restart
  // the 16 ms wait, and frequent callers could keep putting the tick off.
  if (needed && !window.animation_timer_armed) {
    if (SetTimer(window.handle, kAnimationTimerId, kAnimationIntervalMs, nullptr) != 0) window.animation_timer_armed = 1;
  } else if (!needed && window.animation_timer_armed) {
    KillTimer(window.handle, kAnimationTimerId);
    window.animation_timer_armed = 0;
  }
}

void keep_animating(Window& window, const void* owner, int a, int b, const Rect& rect) {
  const RepaintKey key{owner, a, b};
  // A key sits in one of the two tables at a time, so the latest request replaces an earlier one
  // of the other kind.
  state(window).scheduled.erase(key);
  state(window).continuous[key] = TimedRepaint{rect, ui_time_ms()};
  update_animation_timer(window);
}

void schedule_animation(Window& window, const void* owner, int a, int b, const Rect& rect, uint64_t due_ms) {
  const RepaintKey key{owner, a, b};
  state(window).continuous.erase(key);
  // One repaint, made by the first tick at or after due_ms; the tick then erases the entry.
  state(window).scheduled[key] = TimedRepaint{rect, due_ms};
  update_animation_timer(window);
}

void cancel_animation(Window& window, const void* owner, int a, int b) {
  const RepaintKey key{owner, a, b};
  state(window).continuous.erase(key);
  state(window).scheduled.erase(key);
  update_animation_timer(window);
}

void add_animating_element(Window& window, Element* element) {
  if (element == nullptr || element->window != &window) return;
  state(window).animating.insert(element);
  update_animation_timer(window);
}

void set_overlays_animating(Window& window) {
  state(window).overlays_animating = true;
  update_animation_timer(window);
}

// The result tells whether a tween still runs, while `changed` tells whether this step needs a
// repaint; either can be true without the other. The caller drops the element from the animating
// set on false.
bool tick_element(Window& window, Element& e, uint64_t now, bool& changed) {
  changed = false;
  // A hidden element is dropped with its progress values left where they are.
  if (!e.visible || e.hidden_by_container) return false;
  bool running = false;

  const float hover_target = window.hovered == &e ? 1.0f : 0.0f;
  retarget(e.hover_tween, e.hover_progress, hover_target, now,
           hover_target > e.hover_progress ? kHoverInMs : kHoverOutMs);
  running |= e.hover_tween.step(now);
  if (e.hover_tween.value != e.hover_progress) {
    e.hover_progress = e.hover_tween.value;
    // An element that looks the same at any hover progress needs no frame.
    changed = e.shows_hover();
  }

  if (e.press_scale) {
    retarget(e.press_tween, e.press_progress, e.pressed ? 1.0f : 0.0f, now, kPressMs);
    running |= e.press_tween.step(now);
    if (e.press_tween.value != e.press_progress) {
      e.press_progress = e.press_tween.value;
      changed = true;
    }
  }

  if (e.fading_in && e.opacity < 1.0f) {
    if (e.fade_tween.to != 1.0f) {
      // Time for the rest of the way to full opacity: a rate of 0.2 gives 33.3 / 0.2 = 166.5 ms,
      // and a rate of 0 or less gives 160 ms.
      const float duration = e.fade_rate > 0.0f ? 33.3f / e.fade_rate : 160.0f;
      retarget(e.fade_tween, e.opacity, 1.0f, now, duration);
    }
    const bool fading = e.fade_tween.step(now);
    if (e.fade_tween.value != e.opacity) {
      e.opacity = e.fade_tween.value;
      changed = true;
    }
    if (e.opacity >= 1.0f) {
      e.opacity = 1.0f;
      // The finished fade no longer asks for frames, though hover or press may still keep the
      // element running.
      e.fading_in = false;
    } else {
      running |= fading;
    }
  }

  return running;
}

// Each source is advanced in turn and `changed` records that one of them ran out, so that the need
// for the timer is worked out again near the end. The repaint comes last and uses the state the
// ticks have left.
void on_animation_tick(Window& window) {
  WindowTimers& t = state(window);
  const auto alive = window.weak_lifetime();
  const uint64_t now = ui_time_ms();
  const float s = window.dpi_scale > 0.0f ? window.dpi_scale : 1.0f;
  bool changed = false;
  Area repaint;

  for (auto it = t.continuous.begin(); it != t.continuous.end();) {
    if (now - it->second.time_ms > kContinuousRepaintLifeMs) {
      it = t.continuous.erase(it);
      changed = true;
    } else {
      ++it;
    }
  }
  for (auto it = t.scheduled.begin(); it != t.scheduled.end();) {
    if (it->second.time_ms <= now) {
      // The area is taken before the entry is erased, as this is the one frame it asked for.
      repaint.add(it->second.rect);
      it = t.scheduled.erase(it);
      changed = true;
    } else {
      ++it;
    }
  }
  Rect last_stack;
  bool notifications_expired = false;
  if (const auto expire = service_hooks().expire_notifications) {
    notifications_expired = expire(window, now, &last_stack);
    changed |= notifications_expired;
  }

  const bool overlays_ticked = t.overlays_animating;
  if (overlays_ticked) {
    bool any = false;
    // By index: an overlay may close itself (or open another) while it ticks.
    for (std::size_t i = 0; i < window.overlays.size(); ++i) {
      Element* overlay = window.overlays[i];
      // An overlay that closed itself during its tick no longer counts as running. The lifetime
      // test comes before the stack is searched, because the stack belongs to the window.
      if (overlay->tick_animation() && !alive.expired() && is_open_overlay(window, overlay)) any = true;
      if (alive.expired()) return;
    }
    if (!any) {
      t.overlays_animating = false;
      changed = true;
    }
  }

  if (!t.animating.empty()) {
    // A copy, since the loop erases from the set it would otherwise be walking.
    const std::vector<Element*> elements(t.animating.begin(), t.animating.end());
    for (Element* e : elements) {
      bool keep = false;
      if (e->window == &window) {
        bool moved = false;
        keep = tick_element(window, *e, now, moved);
        if (moved) repaint.add(e->bounds);
      }
      if (!keep) t.animating.erase(e);
    }
    if (t.animating.empty()) changed = true;
  }

  const bool ticks_pressed = window.pressed_ticks;
  if (ticks_pressed) {
    if (window.pressed == nullptr || !window.pressed->tick_animation()) window.pressed_ticks = false;
    if (alive.expired()) return;
  }

  // ticks_pressed holds the flag from before the tick, so the timer is also reconsidered when the
  // pressed element has just finished.
  if (changed || ticks_pressed) update_animation_timer(window);

  if (window.handle == nullptr) return;
  // Uses the overlay flag from the start of the tick, so the last frame of an animation that has
  // just ended is still painted.
  if (overlays_ticked || window.perf_hud) {
    InvalidateRect(window.handle, nullptr, FALSE);
    return;
  }
  for (const auto& entry : t.continuous) repaint.add(entry.second.rect);
  if (window.pressed_ticks && window.pressed != nullptr) repaint.add(window.pressed->bounds);
  if (notifications_expired) repaint.add(last_stack);
  if (!repaint.any) return;
  // Widens the area so that drawing slightly outside the collected bounds is repainted too. At
  // scale 1.5 the margin is 18 pixels, and an area from 100 to 200 becomes 82 to 218.
  const int64_t grow = static_cast<int64_t>(12.0f * s);
  RECT rc{clamp_long(repaint.left - grow), clamp_long(repaint.top - grow), clamp_long(repaint.right + grow),
          clamp_long(repaint.bottom + grow)};
  InvalidateRect(window.handle, &rc, FALSE);
}

// ---- deferred element events ----------------------------------------------------------

bool post_deferred(Window& window, Element* element, std::function<void(Element*)> action) {
  WindowTimers& t = state(window);
  if (element == nullptr || element->window != &window || element->id < 1 || !action) {
    set_last_error(LastErrorCode::NoElement);
    return false;
  }
  if (t.deferred.size() >= kMaxDeferredEvents) {
    set_last_error(LastErrorCode::OutOfMemory);
    return false;
  }
  // Stores the id and lifetime serial instead of the pointer, so the element may be freed while
  // the event waits.
  t.deferred.push_back(DeferredEvent{element->id, element->lifetime_serial(), std::move(action)});
  // One message serves the whole queue. If posting fails, the event just added is taken back, as
  // nothing would come to run it.
  if (!t.deferred_posted) {
    if (window.handle == nullptr || !PostMessageW(window.handle, WM_KIV_DEFERRED_EVENTS, 0, 0)) {
      t.deferred.pop_back();
      set_last_error(LastErrorCode::Failed);
      return false;
    }
    t.deferred_posted = true;
  }
  set_last_error(LastErrorCode::Success);
  return true;
}

void run_deferred(Window& window) {
  const auto alive = window.weak_lifetime();
  std::deque<DeferredEvent> batch;
  // The queue is emptied and the flag cleared before any action runs. An event posted by an action
  // therefore goes into the new queue with a message of its own, and this loop stays finite.
  batch.swap(state(window).deferred);
  state(window).deferred_posted = false;
  for (DeferredEvent& event : batch) {
    if (alive.expired()) return;
    Element* element = window.element_by_id(event.element_id);
    // The serial differs when the id now belongs to another element, and the event is then
    // dropped.
    if (element == nullptr || element->lifetime_serial() != event.element_serial) continue;
    try {
      event.action(element);
    } catch (...) {
      log_printf(kLogLevelError, L"Deferred element event threw (id=%d)", event.element_id);
    }
  }
}

// ---- teardown -------------------------------------------------------------------------

void forget_timed_element(Window& window, Element* element) {
  WindowTimers& t = state(window);
  // Deferred events need no cleaning here: they hold an id and a serial, which run_deferred
  // checks.
  t.animating.erase(element);
  for (auto* table : {&t.continuous, &t.scheduled}) {
    for (auto it = table->begin(); it != table->end();) {
      it = it->first.owner == element ? table->erase(it) : std::next(it);
    }
  }
}

// KillTimer does not remove a WM_TIMER message already in the queue. If one still arrives,
// run_due_timers finds an empty table and does nothing.
void stop_window_timers(Window& window) {
  WindowTimers& t = state(window);
  if (window.handle != nullptr) {
    if (window.animation_timer_armed) KillTimer(window.handle, kAnimationTimerId);
    if (t.user_timer_armed) KillTimer(window.handle, kUserTimerId);
  }
  window.animation_timer_armed = 0;
  t.user_timer_armed = false;
  t.timers.clear();
}

void release_window_timers(Window& window) {
  stop_window_timers(window);
  window.notifications = WindowNotifications{};
  WindowTimers& t = state(window);
  t.continuous.clear();
  t.scheduled.clear();
  t.animating.clear();
  t.overlays_animating = false;
  // Waiting events are discarded without being run. A message still under way finds an empty
  // queue.
  t.deferred.clear();
  t.deferred_posted = false;
}

}  // namespace mui
