/*
 * Connects the platform-neutral media event queue to Win32. Handles become integer keys, and the
 * queue wakes a window by posting WM_KIV_MEDIA_EVENTS to it. Producers use the free functions,
 * while the hook functions reach the same single queue through the service hooks table. A drain
 * runs as begin, pops, then end, all with the same handle and serial, because the pair selects the
 * bucket.
 */
#include "src/services/media/media_events.h"

#include "src/core/loop/service_hooks.h"
#include "src/core/window/messages.h"

namespace mui {

namespace {

bool post_wake_up(uintptr_t window) {
  // The message carries no data. Events stay in the queue, so one message can stand for many of
  // them.
  return PostMessageW(reinterpret_cast<HWND>(window), WM_KIV_MEDIA_EVENTS, 0, 0) != FALSE;
}

uintptr_t key_of(HWND window) { return reinterpret_cast<uintptr_t>(window); }

void hook_drop(HWND window, uint64_t window_serial) { drop_media_events(window, window_serial); }

void hook_begin_drain(HWND window, uint64_t window_serial) {
  media_event_queue().begin_drain(key_of(window), window_serial);
}

// Copies into the hook's own event type, without the window because the caller already named it.
// When nothing is popped, out is left untouched.
bool hook_pop(HWND window, uint64_t window_serial, MediaEvent* out) {
  QueuedMediaEvent event;
  if (!media_event_queue().pop(key_of(window), window_serial, &event)) return false;
  out->window_serial = event.window_serial;
  out->element_id = event.element_id;
  out->element_serial = event.element_serial;
  out->kind = event.code;
  out->session = event.session_key;
  out->a = event.a;
  out->b = event.b;
  return true;
}

void hook_end_drain(HWND window, uint64_t window_serial) {
  media_event_queue().end_drain(key_of(window), window_serial);
}

}  // namespace

// Never destroyed: windows still being torn down while the process exits
// drop their events after static objects are gone.
MediaEventQueue& media_event_queue() {
  static MediaEventQueue* const queue = new MediaEventQueue(&post_wake_up);
  return *queue;
}

void enqueue_media_event(const QueuedMediaEvent& event) { media_event_queue().enqueue(event); }

void purge_media_events(HWND window, int32_t element_id, uint64_t window_serial, uint64_t element_serial,
                        uint64_t session_key) {
  media_event_queue().purge(key_of(window), element_id, window_serial, element_serial, session_key);
}

void drop_media_events(HWND window, uint64_t window_serial) { media_event_queue().drop(key_of(window), window_serial); }

void install_media_services() {
  ServiceHooks& hooks = service_hooks();
  hooks.drop_media_events = &hook_drop;
  hooks.begin_media_drain = &hook_begin_drain;
  hooks.pop_media_event = &hook_pop;
  hooks.end_media_drain = &hook_end_drain;
}

}  // namespace mui
