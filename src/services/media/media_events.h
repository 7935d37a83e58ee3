#pragma once
// The process-wide media event queue and the window procedure's part of it:
// sessions queue events from any thread, the window's WM_KIV_MEDIA_EVENTS
// message drains them on the UI thread (through the hooks installed by
// install_media_services), and the playback record purges what it no longer
// wants.
#include <windows.h>

#include <cstdint>

#include "src/services/media/media_rules.h"

namespace mui {

MediaEventQueue& media_event_queue();

// Queues (or merges, or drops) the event and wakes its window.
void enqueue_media_event(const QueuedMediaEvent& event);
// The element's events of one session (key 0: of every session).
void purge_media_events(HWND window, int32_t element_id, uint64_t window_serial, uint64_t element_serial,
                        uint64_t session_key);
// Every bucket of the window (serial 0: of every serial).
void drop_media_events(HWND window, uint64_t window_serial);

// Fills the media slots of the service hooks (called by wire_runtime).
void install_media_services();

}  // namespace mui
