#pragma once
// Time-driven work of a window, all on the UI thread: script timers (one
// system timer multiplexes any number of them), the 16 ms animation tick that
// advances element and overlay animations and repaints what moves, and the
// deferred element events, through which an element defers a callback until
// its own input handler has returned. Work for elements is held by id and
// lifetime serial (or by a key that the element forgets when it leaves), so
// that nothing runs for an element that has died.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "src/core/element/rect.h"

namespace mui {

class Element;
class Window;

// System timer ids of a library window.
inline constexpr unsigned kAnimationTimerId = 1;  // the 16 ms animation tick
inline constexpr unsigned kUserTimerId = 2;       // the earliest due script timer
inline constexpr unsigned kShownTimerId = 3;      // a shown window's frame, presented once more

inline constexpr int kMaxTimersPerWindow = 1024;
inline constexpr int kMinTimerIntervalMs = 10;
inline constexpr std::size_t kMaxDeferredEvents = 512;

struct TimerRecord {
  int id = 0;
  int interval_ms = 0;
  bool repeat = false;
  uint64_t due_ms = 0;    // ui_time_ms() of the next firing
  uint64_t sequence = 0;  // tells the timer apart from a later one reusing its id
  std::function<void(HWND, int)> callback;
};

// Key of a repaint-table entry: an owner (an element, or a window's own
// token for its busy ring and render retry) and two numbers the caller picks,
// so that one owner can run several independent animations.
struct RepaintKey {
  const void* owner = nullptr;
  int a = 0;
  int b = 0;
  friend bool operator==(const RepaintKey&, const RepaintKey&) = default;
};
struct RepaintKeyHash {
  std::size_t operator()(const RepaintKey& k) const noexcept {
    std::size_t h = std::hash<const void*>{}(k.owner);
    h ^= std::hash<int>{}(k.a) + 0x9e3779b9u + (h << 6) + (h >> 2);
    h ^= std::hash<int>{}(k.b) + 0x9e3779b9u + (h << 6) + (h >> 2);
    return h;
  }
};

struct TimedRepaint {
  Rect rect;            // physical client pixels
  uint64_t time_ms = 0;  // continuous: last refresh; scheduled: due time
};

struct DeferredEvent {
  int element_id = 0;
  uint64_t element_serial = 0;
  std::function<void(Element*)> action;
};

// The per-window state of this file, a member of mui::Window.
struct WindowTimers {
  std::unordered_map<int, TimerRecord> timers;
  int next_timer_id = 1;
  uint64_t timer_sequence = 1;  // never 0
  bool user_timer_armed = false;

  // Repaint this rectangle on every tick until the entry is 120 ms old.
  std::unordered_map<RepaintKey, TimedRepaint, RepaintKeyHash> continuous;
  // Repaint this rectangle once at its due time.
  std::unordered_map<RepaintKey, TimedRepaint, RepaintKeyHash> scheduled;
  // Elements whose hover, press and fade values the tick advances.
  std::unordered_set<Element*> animating;
  // An open overlay animates: the tick calls tick_animation on the overlays.
  bool overlays_animating = false;

  std::deque<DeferredEvent> deferred;
  bool deferred_posted = false;
};

// ---- script timers ------------------------------------------------------------
// Adds a timer; the id (from 1) or 0 with code 4 (no callback), 7 (interval
// not above 0), 9 (1,024 timers) or 10 (the system timer cannot be armed).
int add_timer(Window& window, int interval_ms, bool repeat, std::function<void(HWND, int)> callback);
// Removes a timer; false with code 4 when the id is not above 0 or not a timer
// of the window. A failure to re-arm the rest is logged, not reported.
bool stop_timer(Window& window, int timer_id);
// Arms system timer 2 for the earliest due timer (10 ms floor); kills it when
// no timer is left. False when the system refused.
bool arm_user_timer(Window& window);
// WM_TIMER 2: runs every due timer once.
void run_due_timers(Window& window);

// ---- animation ----------------------------------------------------------------
// Sets or kills the 16 ms animation timer as the window's state needs.
void update_animation_timer(Window& window);
// Some continuous repaint was refreshed less than 120 ms ago.
bool animations_active(const Window& window, uint64_t now_ms);
// Called by animated paints in every frame they draw.
void keep_animating(Window& window, const void* owner, int a, int b, const Rect& rect);
// One repaint of the rectangle at `due_ms`.
void schedule_animation(Window& window, const void* owner, int a, int b, const Rect& rect, uint64_t due_ms);
void cancel_animation(Window& window, const void* owner, int a, int b);
// The element's hover, press and fade values are advanced until they settle.
void add_animating_element(Window& window, Element* element);
// Overlay widgets call this when they start an animation of their own.
void set_overlays_animating(Window& window);
// WM_TIMER 1.
void on_animation_tick(Window& window);
// Advances one element's hover, press and fade values to `now_ms`; `changed`
// tells whether any value moved (its rectangle is then repainted). True while
// a tween still runs.
bool tick_element(Window& window, Element& element, uint64_t now_ms, bool& changed);

// ---- deferred element events -----------------------------------------------------
// Queues `action` for the element; it runs when WM_KIV_DEFERRED_EVENTS arrives
// and the element still exists with the same lifetime serial. False with code
// 2 (no element of this window, id below 1, or no action), 9 (512 queued) or
// 10 (the message could not be posted).
bool post_deferred(Window& window, Element* element, std::function<void(Element*)> action);
// WM_KIV_DEFERRED_EVENTS.
void run_deferred(Window& window);

// ---- teardown -----------------------------------------------------------------
// The element leaves the window: it leaves the animating set and the repaint
// tables (the title bar is keyed by its pointer too).
void forget_timed_element(Window& window, Element* element);
// WM_DESTROY: kills both system timers and empties the timer table.
void stop_window_timers(Window& window);
// Final teardown: everything above dropped without running.
void release_window_timers(Window& window);

}  // namespace mui
