/*
 * Turns the runtime's player, source and adaptive stream callbacks into events queued for one
 * view's window, and holds the runtime objects of that playback until shutdown. After create() and
 * open_player(), a caller either hands a source to attach_source() or starts a probe, whose
 * completion builds the source and attaches it. Callbacks arrive in Handlers, which locks a weak
 * reference, updates the atomic fields and calls post_event(). The mutex lock_ guards closed_ and
 * the runtime objects: methods copy or move a pointer under it and call the runtime after
 * releasing it. Once shutdown() has set closed_, post_event() queues nothing and a source or probe
 * that arrives late is dropped.
 */
#include "src/services/media/media_session.h"

#include <limits>
#include <mutex>
#include <utility>

#include "src/services/media/media_events.h"
#include "src/services/media/media_rules.h"

namespace mui {

// The object every runtime subscription holds: a weak reference to the
// session, so that a late event of a closed or destroyed session does nothing.
// Failures inside a handler never reach the runtime.
class MediaSession::Handlers final : public MediaRuntimeEvents {
 public:
  explicit Handlers(std::weak_ptr<MediaSession> session) : session_(std::move(session)) {}

  void media_opened() override {
    run([](MediaSession& s) {
      s.media_opened = 1;
      // Only the pointer copy happens under the shared lock. attach_adaptive(), reached further
      // down, takes lock_ exclusively, and a shared_mutex must not be locked again by a thread
      // that already holds it.
      std::shared_ptr<MediaItemPort> item;
      {
        std::shared_lock lock(s.lock_);
        if (!s.closed_) item = s.item_;
      }
      if (item) {
        uint32_t audio = 0;
        uint32_t video = 0;
        // Tracks that cannot be read end the handler without events.
        if (FAILED(item->track_counts(&audio, &video))) return;
        s.has_audio = audio > 0 ? 1 : 0;
        s.has_video = video > 0 ? 1 : 0;
      }
      // Runs before the opened events, so when the source turns out to be adaptive here,
      // kMediaAdaptiveChanged is queued ahead of kMediaOpened and source_kind is already right
      // when the view handles it.
      s.attach_adaptive_from_source();
      s.post_event(kMediaOpened, 0, 0);
      s.post_event(kMediaOpenedSecond, 0, 0);
    });
  }
  void media_ended() override { post(kMediaEnded); }
  void media_failed(bool read, int32_t error, int32_t extended_error) override {
    run([&](MediaSession& s) {
      // With unreadable arguments both values are meaningless, so a generic failure is queued. A
      // readable error of 0 becomes kMediaErrorOther, while its extended error still passes
      // through unchanged.
      if (!read) {
        s.post_event(kMediaFailed, kMediaErrorOther, kMediaHresultFail);
      } else {
        s.post_event(kMediaFailed, error == 0 ? kMediaErrorOther : error, extended_error);
      }
    });
  }
  void seek_completed() override { post(kMediaSeekCompleted); }
  void buffering_started() override { post(kMediaBufferingStarted); }
  void buffering_ended() override { post(kMediaBufferingEnded); }
  void video_frame_available() override {
    run([](MediaSession& s) {
      s.frame_counter.fetch_add(1);
      // While play is the last request, frames only raise the counter and no event is queued per
      // frame. With nothing or a pause requested, each new frame is announced, for example the one
      // shown after a seek while paused.
      if (s.requested.load() != 1) s.post_event(kMediaFrameAvailable, 0, 0);
    });
  }
  void playback_state_changed(bool read, RuntimePlaybackState state) override {
    if (!read) return;
    switch (state) {
      case RuntimePlaybackState::Opening: post(kMediaOpening); break;
      case RuntimePlaybackState::Buffering: post(kMediaBuffering); break;
      case RuntimePlaybackState::Playing: post(kMediaPlaying); break;
      case RuntimePlaybackState::Paused: post(kMediaPaused); break;
      default: break;
    }
  }
  void position_changed() override { post(kMediaPositionChanged); }
  void natural_duration_changed() override { post(kMediaDurationChanged); }
  void buffering_progress_changed() override { post(kMediaProgress); }
  void download_progress_changed() override { post(kMediaProgress); }
  void buffered_ranges_changed() override { post(kMediaProgress); }
  void seekable_ranges_changed() override { post(kMediaAdaptiveChanged); }
  void source_opened(int32_t error) override {
    run([&](MediaSession& s) {
      // An error of 0 leaves the last recorded one in place, so a clean open does not erase an
      // earlier probe error.
      if (error != 0) s.last_resource_error = error;
      s.attach_adaptive_from_source();
    });
  }
  void download_bitrate_changed(uint64_t bitrate) override {
    run([&](MediaSession& s) {
      s.download_bitrate = bitrate;
      s.post_event(kMediaAdaptiveChanged, 0, 0);
    });
  }
  void playback_bitrate_changed(uint64_t bitrate) override {
    run([&](MediaSession& s) {
      s.playback_bitrate = bitrate;
      s.post_event(kMediaAdaptiveChanged, 0, 0);
    });
  }
  void adaptive_download_completed(bool has_statistics, uint64_t content_bytes) override {
    run([&](MediaSession& s) {
      // The resource counts as completed even without statistics; only the byte total then misses
      // it.
      if (has_statistics) s.add_received_bytes(content_bytes);
      s.completed_resources.fetch_add(1);
      s.post_event(kMediaAdaptiveChanged, 0, 0);
    });
  }
  void adaptive_download_failed(bool has_statistics, uint64_t content_bytes, int32_t error) override {
    run([&](MediaSession& s) {
      if (has_statistics) s.add_received_bytes(content_bytes);
      s.failed_resources.fetch_add(1);
      s.last_resource_error = error;
      s.post_event(kMediaSegmentFailed, 0, 0);
    });
  }

 private:
  // The locked pointer keeps the session alive until work returns. If every other owner lets go
  // meanwhile, the destructor runs here, on the runtime's thread. An empty lock means the session
  // is gone, and work is skipped.
  template <class Work>
  void run(Work&& work) noexcept {
    try {
      std::shared_ptr<MediaSession> session = session_.lock();
      if (session) work(*session);
    } catch (...) {
      // A handler never throws back into the runtime.
    }
  }
  void post(int code) {
    run([code](MediaSession& s) { s.post_event(code, 0, 0); });
  }

  std::weak_ptr<MediaSession> session_;
};

std::shared_ptr<MediaSession> MediaSession::create(HWND window, int32_t element_id, uint64_t window_serial,
                                                   uint64_t element_serial, uint64_t session_key) {
  // The constructor is private, so make_shared cannot reach it. self_ has to be set before
  // anything subscribes, because each Handlers object is built from it and an empty one would
  // silence every callback.
  std::shared_ptr<MediaSession> session(new MediaSession());
  session->self_ = session;
  session->window_ = window;
  session->element_id_ = element_id;
  session->window_serial_ = window_serial;
  session->element_serial_ = element_serial;
  session->key_ = session_key;
  return session;
}

// shutdown() already releases frame_device and nulls it. The second check catches a device stored
// after an earlier shutdown(), which the repeated call skips because closed_ is set.
MediaSession::~MediaSession() {
  shutdown();
  if (frame_device != nullptr) frame_device->Release();
}

HRESULT MediaSession::open_player(double volume, bool muted) {
  std::shared_ptr<MediaPlayerPort> player;
  HRESULT hr = media_backend().create_player(&player);
  if (FAILED(hr)) return hr;
  if (!player) return E_FAIL;
  {
    // Stored before configure(), so that a player whose setup fails is still closed by shutdown().
    std::unique_lock lock(lock_);
    player_ = player;
  }
  hr = player->configure(volume, muted);
  if (FAILED(hr)) return hr;
  (void)player->disable_system_controls();  // the session plays without them
  return attach_handlers();
}

HRESULT MediaSession::attach_handlers() {
  std::shared_ptr<MediaPlayerPort> player = this->player();
  if (!player) return E_FAIL;
  return player->subscribe(std::make_shared<Handlers>(self_));
}

// Failing steps throw their HRESULT to the handler at the end, which queues it as the event's last
// value; other exceptions, such as a failed allocation, queue a generic one. A null source, a
// closed session or a missing player answers false without an event.
bool MediaSession::attach_source(const std::shared_ptr<MediaSourcePort>& source,
                                 const std::shared_ptr<AdaptiveSourcePort>& adaptive) {
  if (!source) return false;
  HRESULT hr = S_OK;
  try {
    std::shared_ptr<MediaItemPort> item;
    hr = media_backend().create_item(*source, &item);
    if (SUCCEEDED(hr) && !item) hr = E_FAIL;
    if (FAILED(hr)) throw hr;
    std::shared_ptr<MediaPlayerPort> player;
    {
      std::unique_lock lock(lock_);
      if (closed_) return false;
      source_ = source;
      item_ = item;
      player = player_;
    }
    if (!player) return false;
    // Subscribed before the player receives the item, so that an open started by set_source()
    // finds its handler in place.
    hr = source->subscribe_open_completed(std::make_shared<Handlers>(self_));
    if (FAILED(hr)) throw hr;
    if (adaptive) {
      hr = attach_adaptive(adaptive);
      if (FAILED(hr)) throw hr;
    }
    hr = player->set_source(*item);
    if (FAILED(hr)) throw hr;
    // Set before requested is read. If a caller stores requested first and then tests
    // source_attached, at least one side sees the other's write, so a play asked for at this
    // moment is not lost.
    source_attached = true;
    // A play or pause asked for before the source existed takes effect now.
    const int32_t wanted = requested.load();
    if (wanted == 1) hr = player->play();
    if (wanted == 2) hr = player->pause();
    if (FAILED(hr)) throw hr;
    return true;
  } catch (HRESULT failure) {
    post_event(kMediaFailed, kMediaErrorOther, static_cast<int32_t>(failure));
  } catch (...) {
    post_event(kMediaFailed, kMediaErrorOther, kMediaHresultFail);
  }
  return false;
}

bool MediaSession::start_adaptive_probe(const std::shared_ptr<MediaUriPort>& uri) {
  if (!uri) return false;
  try {
    std::weak_ptr<MediaSession> weak = self_;
    // The callback holds the session weakly, so a slow probe does not keep it alive. It holds the
    // address strongly, because on_probe_completed() needs it to open a plain source.
    AdaptiveProbeDone done = [weak, uri](std::shared_ptr<AdaptiveSourcePort> adaptive, int32_t error) {
      try {
        if (std::shared_ptr<MediaSession> session = weak.lock()) {
          session->on_probe_completed(uri, std::move(adaptive), error);
        }
      } catch (...) {
      }
    };
    std::shared_ptr<AdaptiveProbePort> probe;
    if (FAILED(media_backend().start_adaptive_probe(*uri, std::move(done), &probe)) || !probe) return false;
    {
      std::unique_lock lock(lock_);
      if (!closed_) {
        probe_ = probe;
        return true;
      }
    }
    // The session was closed while the probe was starting. shutdown() never saw this probe, so it
    // is cancelled here.
    probe->cancel();
    return false;
  } catch (...) {
    return false;
  }
}

void MediaSession::on_probe_completed(const std::shared_ptr<MediaUriPort>& uri,
                                      std::shared_ptr<AdaptiveSourcePort> adaptive, int32_t error) {
  bool was_closed = false;
  {
    std::unique_lock lock(lock_);
    was_closed = closed_;
    probe_.reset();
  }
  if (was_closed) return;
  // A failed probe does not end the playback: its error is kept for the view, and with no adaptive
  // stream the same address is opened as a plain source.
  if (error != 0) last_resource_error = error;
  HRESULT hr = S_OK;
  std::shared_ptr<MediaSourcePort> source;
  if (adaptive) {
    hr = media_backend().create_source_from_adaptive(*adaptive, &source);
  } else {
    hr = media_backend().create_source_from_uri(*uri, &source);
  }
  if (SUCCEEDED(hr) && !source) hr = E_FAIL;
  if (FAILED(hr)) {
    post_event(kMediaFailed, kMediaErrorOther, static_cast<int32_t>(hr));
    return;
  }
  attach_source(source, adaptive);
}

HRESULT MediaSession::attach_adaptive(const std::shared_ptr<AdaptiveSourcePort>& adaptive) {
  if (adaptive_attached.load() || !adaptive) return S_OK;
  bool is_live = false;
  uint64_t download = 0;
  uint64_t playback = 0;
  HRESULT hr = adaptive->read_info(&is_live, &download, &playback);
  if (FAILED(hr)) return hr;
  {
    std::unique_lock lock(lock_);
    // Checked again because read_info() ran without the lock. The probe path and the opened
    // handlers may both get this far, and only the first to take the lock records its stream and
    // subscribes; the other answers S_OK.
    if (closed_ || adaptive_attached.load()) return S_OK;
    adaptive_ = adaptive;
    source_kind = kMediaSourceAdaptive;
    live = is_live ? 1 : 0;
    download_bitrate = download;
    playback_bitrate = playback;
    adaptive_attached = true;
  }
  hr = adaptive->subscribe(std::make_shared<Handlers>(self_));
  if (FAILED(hr)) return hr;
  post_event(kMediaAdaptiveChanged, 0, 0);
  return S_OK;
}

void MediaSession::attach_adaptive_from_source() {
  if (adaptive_attached.load()) return;
  try {
    std::shared_ptr<MediaSourcePort> source;
    {
      std::shared_lock lock(lock_);
      if (!closed_) source = source_;
    }
    if (!source) return;
    std::shared_ptr<AdaptiveSourcePort> adaptive;
    if (FAILED(source->adaptive_source(&adaptive))) return;
    (void)attach_adaptive(adaptive);
  } catch (...) {
  }
}

void MediaSession::shutdown() {
  std::shared_ptr<AdaptiveProbePort> probe;
  std::shared_ptr<MediaPlayerPort> player;
  std::shared_ptr<MediaFrameSurfacePort> surface;
  std::shared_ptr<AdaptiveSourcePort> adaptive;
  std::shared_ptr<MediaItemPort> item;
  std::shared_ptr<MediaSourcePort> source;
  ID3D11Device* device = nullptr;
  {
    // closed_ is set and the pointers are taken in one exclusive section, so only the first caller
    // gets them. Later calls return at once.
    std::unique_lock lock(lock_);
    if (closed_) return;
    closed_ = true;
    probe = std::move(probe_);
    player = std::move(player_);
    surface = std::move(frame_surface_);
    adaptive = std::move(adaptive_);
    item = std::move(item_);
    source = std::move(source_);
    device = frame_device;
    frame_device = nullptr;
  }
  // The runtime references are released outside the lock, in reverse order of
  // their making; the player is closed before it goes.
  surface.reset();
  adaptive.reset();
  item.reset();
  source.reset();
  if (probe) probe->cancel();
  if (player) player->close();
  if (device != nullptr) device->Release();
  player.reset();
  probe.reset();
}

void MediaSession::post_event(int code, int a, int b) {
  // Held until the event is queued. shutdown() needs the lock exclusively, so it waits for an
  // event being queued, and none can follow once it has set closed_.
  std::shared_lock lock(lock_);
  if (closed_ || window_ == nullptr || element_id_ <= 0 || window_serial_ == 0 || element_serial_ == 0 || key_ == 0) {
    return;
  }
  QueuedMediaEvent event;
  event.window = reinterpret_cast<uintptr_t>(window_);
  event.element_id = element_id_;
  event.window_serial = window_serial_;
  event.element_serial = element_serial_;
  event.session_key = key_;
  event.code = code;
  event.a = a;
  event.b = b;
  enqueue_media_event(event);
}

// Compare and swap loop that stops at the maximum. With 10 left below it, adding 25 stores the
// maximum; 100 plus 50 stores 150. A failed exchange reloads current, so the sum is worked out
// anew.
void MediaSession::add_received_bytes(uint64_t bytes) {
  uint64_t current = received_bytes.load();
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  while (!received_bytes.compare_exchange_weak(current, bytes > kMax - current ? kMax : current + bytes)) {
  }
}

// Returns a counted copy, so the port object outlives a shutdown() on another thread, though its
// player may then already be closed.
std::shared_ptr<MediaPlayerPort> MediaSession::player() const {
  std::shared_lock lock(lock_);
  return player_;
}

bool MediaSession::closed() const {
  std::shared_lock lock(lock_);
  return closed_;
}

std::shared_ptr<MediaFrameSurfacePort> MediaSession::frame_surface() const {
  std::shared_lock lock(lock_);
  return frame_surface_;
}

void MediaSession::set_frame_surface(std::shared_ptr<MediaFrameSurfacePort> surface) {
  std::shared_ptr<MediaFrameSurfacePort> old;
  {
    std::unique_lock lock(lock_);
    // A closed session refuses a new surface but still accepts null. The old one is destroyed with
    // `old`, after the lock has been released.
    if (closed_ && surface) return;
    old = std::move(frame_surface_);
    frame_surface_ = std::move(surface);
  }
}

}  // namespace mui
