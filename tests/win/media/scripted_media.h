/*
 * Tests steer the library from both ends here. The backend's create_* calls copy its current
 * settings into new in-memory ports and keep the players, sources and probes in public vectors,
 * where a test can find them and change their fields or read their counters. Events flow the other
 * way: raise queues a closure for the worker thread, which takes the player's sink and calls it,
 * and pump_until then lets the test thread handle the messages that result. Frame copies run on
 * the caller's thread, from create_frame_surface to copy_frame_to_surface.
 */
#pragma once
// A scripted stand-in for the platform's media runtime: players, sources,
// items, adaptive streams and probes that keep their state in memory, and a
// thread of its own on which the tests raise the runtime's events, as the
// real runtime raises them on its threads. Frame copies fill the library's
// texture with a test picture: a band over the left quarter, then the rest of
// the left half and the right half in two other colours.
#include <windows.h>
#include <d3d11.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "src/core/window/registry.h"
#include "src/services/media/media_backend.h"

namespace media_test {

class ScriptedMediaBackend;

struct ScriptedPlayer final : mui::MediaPlayerPort {
  // Guards events and item only. The counters and closed are atomic; the other fields are plain,
  // so set them while no other thread uses the player.
  std::mutex mutex;
  std::shared_ptr<mui::MediaRuntimeEvents> events;
  std::shared_ptr<mui::MediaItemPort> item;
  double volume_value = 0.0;
  bool muted_value = false;
  bool frame_server = false;
  bool system_controls = true;
  int64_t position_ticks = 0;
  int64_t duration_ticks = 0;
  // play and pause only count their calls; the state changes only when a test sets it.
  mui::RuntimePlaybackState state = mui::RuntimePlaybackState::None;
  uint32_t video_width = 0;
  uint32_t video_height = 0;
  std::vector<mui::MediaTimeRange> buffered;
  std::vector<mui::MediaTimeRange> seekable;
  std::atomic<int> plays{0};
  std::atomic<int> pauses{0};
  std::atomic<int> copies{0};
  std::atomic<bool> closed{false};
  // A failing value is returned from each frame copy before the surface is touched, and the
  // attempt is still counted.
  HRESULT copy_result = S_OK;
  uint32_t left = 0xFFE04040;   // frame colours, ARGB
  uint32_t right = 0xFF4040E0;
  uint32_t band = 0xFF40C040;   // the left quarter

  HRESULT configure(double volume, bool muted) override {
    volume_value = volume;
    muted_value = muted;
    frame_server = true;
    return S_OK;
  }
  HRESULT disable_system_controls() override {
    system_controls = false;
    return S_OK;
  }
  HRESULT subscribe(const std::shared_ptr<mui::MediaRuntimeEvents>& e) override {
    std::lock_guard<std::mutex> lock(mutex);
    events = e;
    return S_OK;
  }
  HRESULT set_source(mui::MediaItemPort& source_item) override {
    std::lock_guard<std::mutex> lock(mutex);
    // An alias of an empty shared_ptr: it points at the caller's item without owning it, so item
    // is valid only as long as the caller keeps the item alive.
    item = std::shared_ptr<mui::MediaItemPort>(std::shared_ptr<void>(), &source_item);
    return S_OK;
  }
  HRESULT play() override {
    ++plays;
    return S_OK;
  }
  HRESULT pause() override {
    ++pauses;
    return S_OK;
  }
  HRESULT set_volume(double v) override {
    volume_value = v;
    return S_OK;
  }
  HRESULT volume(double* out) override {
    *out = volume_value;
    return S_OK;
  }
  HRESULT set_muted(bool m) override {
    muted_value = m;
    return S_OK;
  }
  HRESULT muted(bool* out) override {
    *out = muted_value;
    return S_OK;
  }
  HRESULT position(int64_t* ticks) override {
    *ticks = position_ticks;
    return S_OK;
  }
  HRESULT set_position(int64_t ticks) override {
    position_ticks = ticks;
    return S_OK;
  }
  HRESULT natural_duration(int64_t* ticks) override {
    *ticks = duration_ticks;
    return S_OK;
  }
  HRESULT playback_state(mui::RuntimePlaybackState* out) override {
    *out = state;
    return S_OK;
  }
  HRESULT natural_video_size(uint32_t* w, uint32_t* h) override {
    *w = video_width;
    *h = video_height;
    return S_OK;
  }
  HRESULT buffered_ranges(std::vector<mui::MediaTimeRange>* out) override {
    *out = buffered;
    return S_OK;
  }
  HRESULT seekable_ranges(std::vector<mui::MediaTimeRange>* out) override {
    *out = seekable;
    return S_OK;
  }
  // Defined below ScriptedSurface, because the body needs that type complete.
  HRESULT copy_frame_to_surface(mui::MediaFrameSurfacePort& surface) override;
  void close() override {
    closed = true;
    std::lock_guard<std::mutex> lock(mutex);
    // Events raised from now on find no sink and do nothing. A closure that fetched the sink
    // earlier holds its own reference and can still deliver.
    events.reset();
  }
  // The events sink while the player is open (null after close).
  std::shared_ptr<mui::MediaRuntimeEvents> sink() {
    // The lock covers only the copying of the pointer. The event is then raised without it, so a
    // handler may call close() without deadlocking on this mutex.
    std::lock_guard<std::mutex> lock(mutex);
    return events;
  }
};

struct ScriptedUri final : mui::MediaUriPort {
  std::wstring text;
};

struct ScriptedAdaptive final : mui::AdaptiveSourcePort {
  std::shared_ptr<mui::MediaRuntimeEvents> events;
  bool live = false;
  HRESULT read_info(bool* is_live, uint64_t* download, uint64_t* playback) override {
    *is_live = live;
    *download = 1000000;
    *playback = 800000;
    return S_OK;
  }
  HRESULT subscribe(const std::shared_ptr<mui::MediaRuntimeEvents>& e) override {
    events = e;
    return S_OK;
  }
};

struct ScriptedSource final : mui::MediaSourcePort {
  std::wstring uri;
  std::shared_ptr<mui::MediaRuntimeEvents> events;
  std::shared_ptr<ScriptedAdaptive> adaptive;
  HRESULT subscribe_open_completed(const std::shared_ptr<mui::MediaRuntimeEvents>& e) override {
    events = e;
    return S_OK;
  }
  // Succeeds with a null result for a source made from a URI, since only
  // create_source_from_adaptive sets the field.
  HRESULT adaptive_source(std::shared_ptr<mui::AdaptiveSourcePort>* out) override {
    *out = adaptive;
    return S_OK;
  }
};

struct ScriptedItem final : mui::MediaItemPort {
  uint32_t audio = 1;
  uint32_t video = 1;
  HRESULT track_counts(uint32_t* a, uint32_t* v) override {
    *a = audio;
    *v = video;
    return S_OK;
  }
};

struct ScriptedProbe final : mui::AdaptiveProbePort {
  // Kept for the test to call: no code here runs it, and cancel() only sets the flag, so a
  // completion that arrives after a cancel can be played too.
  mui::AdaptiveProbeDone done;
  std::atomic<bool> cancelled{false};
  void cancel() override { cancelled = true; }
};

struct ScriptedSurface final : mui::MediaFrameSurfacePort {
  ID3D11Texture2D* texture = nullptr;
  ~ScriptedSurface() override {
    // Gives back the reference that QueryInterface took in create_frame_surface.
    if (texture) texture->Release();
  }
};

inline HRESULT ScriptedPlayer::copy_frame_to_surface(mui::MediaFrameSurfacePort& surface) {
  ++copies;
  if (FAILED(copy_result)) return copy_result;
  // The cast holds because create_frame_surface makes only ScriptedSurface objects.
  ID3D11Texture2D* texture = static_cast<ScriptedSurface&>(surface).texture;
  D3D11_TEXTURE2D_DESC desc{};
  texture->GetDesc(&desc);
  std::vector<uint32_t> pixels(static_cast<size_t>(desc.Width) * desc.Height);
  for (UINT y = 0; y < desc.Height; ++y) {
    // With a width of 320, x 0 to 79 is band, 80 to 159 left and 160 to 319 right. The divisions
    // round down, so a width of 150 gives a band of 37 pixels, and a width below 4 has none.
    for (UINT x = 0; x < desc.Width; ++x) pixels[y * desc.Width + x] = x < desc.Width / 4 ? band : x < desc.Width / 2 ? left : right;
  }
  ID3D11Device* device = nullptr;
  texture->GetDevice(&device);
  ID3D11DeviceContext* context = nullptr;
  device->GetImmediateContext(&context);
  // The rows are tightly packed at 4 bytes a pixel, hence the pitch. The call has taken its copy
  // of the pixels when it returns, so the local vector may go.
  context->UpdateSubresource(texture, 0, nullptr, pixels.data(), desc.Width * 4, 0);
  context->Release();
  device->Release();
  return S_OK;
}

class ScriptedMediaBackend final : public mui::MediaBackend {
 public:
  ScriptedMediaBackend() : thread_([this] { run(); }) {}
  ~ScriptedMediaBackend() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    // run() returns only once the queue is empty, so work queued before this point still runs,
    // while the members it may use exist.
    thread_.join();
  }

  // Runs `work` on the backend's own thread; `wait` blocks until it ran.
  void on_runtime_thread(std::function<void()> work, bool wait = true) {
    // Shared with the closure, because without wait this function returns before the work has run.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      work_.push_back([work = std::move(work), finished] {
        work();
        *finished = true;
      });
    }
    // The wait below only sleeps. Called with wait from the runtime thread itself it would never
    // end, and work that sends a message synchronously to a window of the waiting thread would
    // block both threads.
    wake_.notify_all();
    while (wait && !*finished) Sleep(1);
  }
  // Raises events on the player's sink from the runtime thread.
  void raise(const std::shared_ptr<ScriptedPlayer>& player,
             std::function<void(mui::MediaRuntimeEvents&)> event, bool wait = true) {
    on_runtime_thread(
        [player, event] {
          // The sink is looked up when the work runs, not when it is queued, so an event still
          // queued when the player closes is dropped.
          if (auto sink = player->sink()) event(*sink);
        },
        wait);
  }

  HRESULT create_player(std::shared_ptr<mui::MediaPlayerPort>* out) override {
    if (FAILED(player_failure)) return player_failure;
    auto player = std::make_shared<ScriptedPlayer>();
    player->video_width = video_width;
    player->video_height = video_height;
    // This reference keeps the player readable after the library has let go of it. A failed
    // creation returns earlier and records nothing.
    players.push_back(player);
    *out = player;
    return S_OK;
  }
  HRESULT create_uri(const std::wstring& text, std::shared_ptr<mui::MediaUriPort>* out) override {
    auto uri = std::make_shared<ScriptedUri>();
    uri->text = text;
    uris.push_back(text);
    *out = uri;
    return S_OK;
  }
  HRESULT create_source_from_uri(mui::MediaUriPort& uri, std::shared_ptr<mui::MediaSourcePort>* out) override {
    if (FAILED(source_failure)) return source_failure;
    auto source = std::make_shared<ScriptedSource>();
    source->uri = static_cast<ScriptedUri&>(uri).text;
    sources.push_back(source);
    *out = source;
    return S_OK;
  }
  HRESULT create_source_from_adaptive(mui::AdaptiveSourcePort& adaptive,
                                      std::shared_ptr<mui::MediaSourcePort>* out) override {
    auto source = std::make_shared<ScriptedSource>();
    // Non-owning, as in ScriptedPlayer::set_source: the adaptive source must outlive its use
    // through this one. source_failure is not consulted on this path.
    source->adaptive = std::shared_ptr<ScriptedAdaptive>(std::shared_ptr<void>(),
                                                         &static_cast<ScriptedAdaptive&>(adaptive));
    sources.push_back(source);
    *out = source;
    return S_OK;
  }
  HRESULT create_item(mui::MediaSourcePort&, std::shared_ptr<mui::MediaItemPort>* out) override {
    auto item = std::make_shared<ScriptedItem>();
    // Counts are fixed at creation: setting video_tracks to 0 affects only items made afterwards.
    item->audio = audio_tracks;
    item->video = video_tracks;
    *out = item;
    return S_OK;
  }
  HRESULT start_adaptive_probe(mui::MediaUriPort&, mui::AdaptiveProbeDone done,
                               std::shared_ptr<mui::AdaptiveProbePort>* out) override {
    auto probe = std::make_shared<ScriptedProbe>();
    probe->done = std::move(done);
    // The start succeeds at once and the probe stays pending until a test calls its done.
    probes.push_back(probe);
    *out = probe;
    return S_OK;
  }
  HRESULT create_frame_surface(IDXGISurface* surface, std::shared_ptr<mui::MediaFrameSurfacePort>* out) override {
    auto port = std::make_shared<ScriptedSurface>();
    // On failure the texture pointer stays null, so the port's destructor releases nothing.
    HRESULT hr = surface->QueryInterface(__uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&port->texture));
    if (FAILED(hr)) return hr;
    *out = port;
    return S_OK;
  }

  // Settings of what is made next, and what was made.
  HRESULT player_failure = S_OK;
  HRESULT source_failure = S_OK;
  uint32_t audio_tracks = 1;
  uint32_t video_tracks = 1;
  uint32_t video_width = 320;
  uint32_t video_height = 180;
  // In creation order and not covered by mutex_, so don't read these lists while another thread
  // may be creating objects.
  std::vector<std::shared_ptr<ScriptedPlayer>> players;
  std::vector<std::shared_ptr<ScriptedSource>> sources;
  std::vector<std::shared_ptr<ScriptedProbe>> probes;
  std::vector<std::wstring> uris;

 private:
  void run() {
    for (;;) {
      std::function<void()> next;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !work_.empty(); });
        // Reached with an empty queue only when stopping; otherwise the wait would have gone on.
        if (work_.empty()) return;
        next = std::move(work_.front());
        work_.pop_front();
      }
      // Runs outside the lock, so the work may itself queue more work.
      next();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> work_;
  bool stopping_ = false;
  // Declared last: the thread starts in the constructor and uses the mutex, queue and flag above,
  // which must be initialised first.
  std::thread thread_;
};

// Installs a scripted backend for one scope.
struct ScopedBackend {
  ScriptedMediaBackend backend;
  ScopedBackend() { mui::set_media_backend(&backend); }
  // Unregisters before the backend member is destroyed. Declare this object ahead of the windows
  // that use it, so that they are destroyed first.
  ~ScopedBackend() { mui::set_media_backend(nullptr); }
};

// Dispatches this thread's messages until `done` holds or the time is up,
// freeing destroyed elements and windows between messages as the library's
// loop does.
template <class Done>
bool pump_until(Done done, DWORD timeout_ms = 5000) {
  const ULONGLONG end = GetTickCount64() + timeout_ms;
  for (;;) {
    MSG msg;
    // The condition and the deadline are looked at only once the queue is empty.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      mui::flush_deferred_deletes();
    }
    mui::flush_deferred_deletes();
    // Tested before the deadline, so even a timeout of 0 gives the condition one chance after the
    // pending messages.
    if (done()) return true;
    if (GetTickCount64() > end) return false;
    Sleep(1);
  }
}

inline void pump_for(DWORD ms) {
  // The condition never holds, so this pumps for the full time and the false result is expected.
  pump_until([] { return false; }, ms);
}

}  // namespace media_test
