#pragma once
// One playback of one source by one media view: the runtime's player, the
// source, its playback item, the adaptive stream and its probe, and the frame
// surface. The session subscribes to the runtime's events and turns each into
// a media event queued for the view's window; it never touches the view. Its
// handlers run on runtime threads and hold only a weak reference to it.
#include <windows.h>
#include <d3d11.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <shared_mutex>

#include "src/services/media/media_backend.h"

namespace mui {

// Source kinds.
inline constexpr int kMediaSourceLocal = 1;
inline constexpr int kMediaSourceHttp = 2;
inline constexpr int kMediaSourceAdaptive = 3;

class MediaSession {
 public:
  // Made shared by create(); the identity is fixed before any handler exists.
  static std::shared_ptr<MediaSession> create(HWND window, int32_t element_id, uint64_t window_serial,
                                              uint64_t element_serial, uint64_t session_key);
  ~MediaSession();
  MediaSession(const MediaSession&) = delete;
  MediaSession& operator=(const MediaSession&) = delete;

  // Activates and configures the player, disables the system's transport
  // controls (a failure there is ignored), then subscribes the handlers.
  // Answers the failing HRESULT.
  HRESULT open_player(double volume, bool muted);
  // Subscribes the player's and playback session's fourteen handlers.
  HRESULT attach_handlers();
  // Makes the playback item and sets it as the player's source; a failure
  // queues event 5 (category 6) and answers false.
  bool attach_source(const std::shared_ptr<MediaSourcePort>& source,
                     const std::shared_ptr<AdaptiveSourcePort>& adaptive);
  // Starts the adaptive stream's creation for the address; false when it
  // could not be started (the caller opens the address as a plain source).
  bool start_adaptive_probe(const std::shared_ptr<MediaUriPort>& uri);
  // Records an adaptive stream (once), subscribes its four handlers, queues 1007.
  HRESULT attach_adaptive(const std::shared_ptr<AdaptiveSourcePort>& adaptive);
  // After the source opened: an address that turned out adaptive becomes one.
  void attach_adaptive_from_source();
  // Closes the session for good: nothing is attached, subscribed or queued
  // afterwards. Safe to repeat.
  void shutdown();
  // Queues one media event for the view unless the session is closed.
  void post_event(int code, int a, int b);
  // Adds to the received bytes, saturating.
  void add_received_bytes(uint64_t bytes);

  // ---- read by the UI thread -------------------------------------------------------
  std::shared_ptr<MediaPlayerPort> player() const;
  bool closed() const;
  // Frame surface of the frame copies (UI thread).
  std::shared_ptr<MediaFrameSurfacePort> frame_surface() const;
  void set_frame_surface(std::shared_ptr<MediaFrameSurfacePort> surface);
  // The Direct3D device of the frame surface (UI thread).
  ID3D11Device* frame_device = nullptr;  // counted reference

  // Written by the handlers, read without the lock.
  std::atomic<int32_t> source_kind{0};
  std::atomic<int32_t> live{0};
  std::atomic<int32_t> media_opened{0};
  std::atomic<int32_t> has_video{0};
  std::atomic<int32_t> has_audio{0};
  std::atomic<uint64_t> download_bitrate{0};
  std::atomic<uint64_t> playback_bitrate{0};
  std::atomic<uint64_t> received_bytes{0};
  std::atomic<uint64_t> completed_resources{0};
  std::atomic<uint64_t> failed_resources{0};
  std::atomic<int32_t> last_resource_error{0};
  std::atomic<bool> adaptive_attached{false};
  std::atomic<bool> source_attached{false};
  // What the view last asked for: 0 nothing, 1 play, 2 pause.
  std::atomic<int32_t> requested{0};
  std::atomic<uint64_t> frame_counter{0};

  HWND window() const { return window_; }
  int32_t element_id() const { return element_id_; }
  uint64_t key() const { return key_; }

 private:
  MediaSession() = default;
  class Handlers;
  void on_probe_completed(const std::shared_ptr<MediaUriPort>& uri, std::shared_ptr<AdaptiveSourcePort> adaptive,
                          int32_t error);

  std::weak_ptr<MediaSession> self_;
  HWND window_ = nullptr;
  int32_t element_id_ = 0;
  uint64_t window_serial_ = 0;
  uint64_t element_serial_ = 0;
  uint64_t key_ = 0;

  mutable std::shared_mutex lock_;  // guards closed_ and the runtime objects below
  bool closed_ = false;
  std::shared_ptr<MediaPlayerPort> player_;
  std::shared_ptr<MediaSourcePort> source_;
  std::shared_ptr<MediaItemPort> item_;
  std::shared_ptr<AdaptiveSourcePort> adaptive_;
  std::shared_ptr<AdaptiveProbePort> probe_;
  std::shared_ptr<MediaFrameSurfacePort> frame_surface_;
};

}  // namespace mui
