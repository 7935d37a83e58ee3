#pragma once
// The seam between media sessions and the player behind them. Each port
// stands for one object of the platform's media runtime (the player with its
// playback session, a URI, a media source, a playback item, an adaptive
// stream, a pending adaptive probe, a frame surface); the session calls them
// in the runtime's order and keeps every rule of its own (locking, events,
// states, limits) on its side of the seam. The platform's backend reaches the
// Windows Runtime classes by name; tests install a scripted backend that
// raises the runtime's events from a thread of its own.
//
// Every operation answers an HRESULT (S_OK or a failure code); ports may be
// used from any thread, and events arrive on any thread, each at most once
// per runtime event.
#include <windows.h>
#include <dxgi.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mui {

// Playback states as the runtime reports them.
enum class RuntimePlaybackState : int32_t { None = 0, Opening = 1, Buffering = 2, Playing = 3, Paused = 4 };

// A time range in 100-nanosecond ticks.
struct MediaTimeRange {
  int64_t start = 0;
  int64_t end = 0;
};

// The runtime's events, as a session's handler object receives them. Any
// thread; implementations never throw.
class MediaRuntimeEvents {
 public:
  virtual ~MediaRuntimeEvents() = default;
  // The player.
  virtual void media_opened() = 0;
  virtual void media_ended() = 0;
  // `read` false when the event's arguments could not be read.
  virtual void media_failed(bool read, int32_t error, int32_t extended_error) = 0;
  virtual void seek_completed() = 0;
  virtual void buffering_started() = 0;
  virtual void buffering_ended() = 0;
  virtual void video_frame_available() = 0;
  // The playback session; `read` false when the state could not be read.
  virtual void playback_state_changed(bool read, RuntimePlaybackState state) = 0;
  virtual void position_changed() = 0;
  virtual void natural_duration_changed() = 0;
  virtual void buffering_progress_changed() = 0;
  virtual void download_progress_changed() = 0;
  virtual void buffered_ranges_changed() = 0;
  virtual void seekable_ranges_changed() = 0;
  // The media source finished opening; `error` is the extended error of a
  // failed open, 0 for none.
  virtual void source_opened(int32_t error) = 0;
  // The adaptive stream.
  virtual void download_bitrate_changed(uint64_t bitrate) = 0;
  virtual void playback_bitrate_changed(uint64_t bitrate) = 0;
  // `has_statistics` false when the arguments carry no statistics.
  virtual void adaptive_download_completed(bool has_statistics, uint64_t content_bytes) = 0;
  virtual void adaptive_download_failed(bool has_statistics, uint64_t content_bytes, int32_t error) = 0;
};

class MediaUriPort {
 public:
  virtual ~MediaUriPort() = default;
};

class AdaptiveSourcePort {
 public:
  virtual ~AdaptiveSourcePort() = default;
  virtual HRESULT read_info(bool* live, uint64_t* download_bitrate, uint64_t* playback_bitrate) = 0;
  // DownloadBitrateChanged, PlaybackBitrateChanged, DownloadCompleted and
  // DownloadFailed, in this order.
  virtual HRESULT subscribe(const std::shared_ptr<MediaRuntimeEvents>& events) = 0;
};

class MediaSourcePort {
 public:
  virtual ~MediaSourcePort() = default;
  virtual HRESULT subscribe_open_completed(const std::shared_ptr<MediaRuntimeEvents>& events) = 0;
  // The source's adaptive stream, null when it has none.
  virtual HRESULT adaptive_source(std::shared_ptr<AdaptiveSourcePort>* out) = 0;
};

class MediaItemPort {
 public:
  virtual ~MediaItemPort() = default;
  virtual HRESULT track_counts(uint32_t* audio, uint32_t* video) = 0;
};

class AdaptiveProbePort {
 public:
  virtual ~AdaptiveProbePort() = default;
  virtual void cancel() = 0;
};

// A frame surface wrapping the library's texture, target of frame copies.
class MediaFrameSurfacePort {
 public:
  virtual ~MediaFrameSurfacePort() = default;
};

// The player and its playback session.
class MediaPlayerPort {
 public:
  virtual ~MediaPlayerPort() = default;
  // AutoPlay off, the volume and muted flag, frame-server mode on.
  virtual HRESULT configure(double volume, bool muted) = 0;
  // The system's transport controls off.
  virtual HRESULT disable_system_controls() = 0;
  // The player's seven events, then the playback session's seven.
  virtual HRESULT subscribe(const std::shared_ptr<MediaRuntimeEvents>& events) = 0;
  virtual HRESULT set_source(MediaItemPort& item) = 0;
  virtual HRESULT play() = 0;
  virtual HRESULT pause() = 0;
  virtual HRESULT set_volume(double volume) = 0;
  virtual HRESULT volume(double* out) = 0;
  virtual HRESULT set_muted(bool muted) = 0;
  virtual HRESULT muted(bool* out) = 0;
  virtual HRESULT position(int64_t* ticks) = 0;
  virtual HRESULT set_position(int64_t ticks) = 0;
  virtual HRESULT natural_duration(int64_t* ticks) = 0;
  virtual HRESULT playback_state(RuntimePlaybackState* out) = 0;
  virtual HRESULT natural_video_size(uint32_t* width, uint32_t* height) = 0;
  virtual HRESULT buffered_ranges(std::vector<MediaTimeRange>* out) = 0;
  virtual HRESULT seekable_ranges(std::vector<MediaTimeRange>* out) = 0;
  // Copies the newest video frame into the surface.
  virtual HRESULT copy_frame_to_surface(MediaFrameSurfacePort& surface) = 0;
  // Ends the player; no event follows.
  virtual void close() = 0;
};

// The completion of an adaptive probe: the adaptive stream, or null with the
// error (0 when unknown or cancelled).
using AdaptiveProbeDone = std::function<void(std::shared_ptr<AdaptiveSourcePort> adaptive, int32_t error)>;

class MediaBackend {
 public:
  virtual ~MediaBackend() = default;
  virtual HRESULT create_player(std::shared_ptr<MediaPlayerPort>* out) = 0;
  virtual HRESULT create_uri(const std::wstring& text, std::shared_ptr<MediaUriPort>* out) = 0;
  virtual HRESULT create_source_from_uri(MediaUriPort& uri, std::shared_ptr<MediaSourcePort>* out) = 0;
  virtual HRESULT create_source_from_adaptive(AdaptiveSourcePort& adaptive, std::shared_ptr<MediaSourcePort>* out) = 0;
  virtual HRESULT create_item(MediaSourcePort& source, std::shared_ptr<MediaItemPort>* out) = 0;
  // Starts the adaptive stream's creation; `done` runs once on any thread
  // unless the probe is cancelled first.
  virtual HRESULT start_adaptive_probe(MediaUriPort& uri, AdaptiveProbeDone done,
                                       std::shared_ptr<AdaptiveProbePort>* out) = 0;
  // Wraps a texture's DXGI surface as a frame surface.
  virtual HRESULT create_frame_surface(IDXGISurface* surface, std::shared_ptr<MediaFrameSurfacePort>* out) = 0;
};

// The backend in force: the platform's unless a test installed another.
MediaBackend& media_backend();
// Installs a backend (null restores the platform's). UI thread, with no media
// view alive.
void set_media_backend(MediaBackend* backend);
// The platform's backend over the Windows Runtime media classes.
MediaBackend& windows_runtime_media_backend();

}  // namespace mui
