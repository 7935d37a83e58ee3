#pragma once
// The media rules that do not depend on the platform: the event codes and
// which of them reach the script, the process-wide media event queue with its
// per-window buckets, merge and drop rules, the playback state machine, seek
// conversion, source-path rules, the per-window and per-process source limits,
// session keys, the video frame budget and the frame retry back-off, and how
// a video fits its box. Windows are named by their handle as an integer so
// that the rules build and are tested on every platform.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string_view>
#include <vector>

#include "src/core/element/rect.h"

namespace mui {

// ---- event codes ------------------------------------------------------------------
inline constexpr int kMediaOpening = 1;
inline constexpr int kMediaProgress = 2;
inline constexpr int kMediaFailed = 5;
inline constexpr int kMediaPlayRequested = 8;
inline constexpr int kMediaPaused = 9;
inline constexpr int kMediaOpened = 10;
inline constexpr int kMediaBuffering = 12;
inline constexpr int kMediaPlaying = 13;
inline constexpr int kMediaOpenedSecond = 14;
inline constexpr int kMediaPositionChanged = 18;
inline constexpr int kMediaEnded = 19;
inline constexpr int kMediaDurationChanged = 21;
inline constexpr int kMediaVolumeChanged = 22;
inline constexpr int kMediaBufferingStarted = 1005;
inline constexpr int kMediaBufferingEnded = 1006;
inline constexpr int kMediaAdaptiveChanged = 1007;
inline constexpr int kMediaSegmentFailed = 1008;
inline constexpr int kMediaSeekCompleted = 1009;
inline constexpr int kMediaFrameAvailable = 1010;

// Failure category of code 5 for anything that is not one of the player's own
// kinds (1 aborted, 2 network, 3 decoding, 4 source not supported).
inline constexpr int kMediaErrorOther = 6;
inline constexpr int32_t kMediaHresultFail = static_cast<int32_t>(0x80004005);
// The size of a video the library refuses to draw.
inline constexpr int32_t kMediaHresultBadVideoSize = static_cast<int32_t>(0xC00D36B4);

// The codes the script's event handler receives.
bool is_script_media_event(int code);
// Codes of which a bucket keeps one event per element, session and code.
bool is_mergeable_media_event(int code);
// Codes the drop rules keep longest (failed, ended).
bool is_terminal_media_event(int code);

// ---- the event queue -----------------------------------------------------------------
inline constexpr std::size_t kMediaEventsPerWindow = 512;
inline constexpr std::size_t kMediaEventsInAll = 4096;
inline constexpr int kMediaEventsPerDrain = 64;

struct QueuedMediaEvent {
  uintptr_t window = 0;
  int32_t element_id = 0;
  uint64_t window_serial = 0;
  uint64_t element_serial = 0;
  uint64_t session_key = 0;
  int32_t code = 0;
  int32_t a = 0;
  int32_t b = 0;
};

// Media events of every window, one bucket per (window, window serial) in
// creation order. Producers on any thread, one consumer (the UI thread). The
// mutex is held for list work only: never while the wake-up is posted.
class MediaEventQueue {
 public:
  // Posts the window's wake-up message; false when the post failed.
  using Poster = bool (*)(uintptr_t window);
  explicit MediaEventQueue(Poster poster) : poster_(poster) {}

  // Queues, merges or drops the event; posts the wake-up when the bucket had
  // none outstanding. Unknown codes are ignored. False when nothing was queued.
  bool enqueue(const QueuedMediaEvent& event);
  // A drain starts: a new event posts a new message from now on.
  void begin_drain(uintptr_t window, uint64_t window_serial);
  // The oldest event of the bucket; false when the bucket is gone or empty.
  bool pop(uintptr_t window, uint64_t window_serial, QueuedMediaEvent* out);
  // A drain ends: with events left and no message outstanding, post again.
  void end_drain(uintptr_t window, uint64_t window_serial);
  // Removes the element's events of one session (key 0: of every session).
  void purge(uintptr_t window, int32_t element_id, uint64_t window_serial, uint64_t element_serial,
             uint64_t session_key);
  // Removes the window's buckets (serial 0: of every serial).
  void drop(uintptr_t window, uint64_t window_serial);

  std::size_t total() const;
  std::size_t bucket_size(uintptr_t window, uint64_t window_serial) const;
  std::size_t bucket_count() const;

 private:
  struct Bucket {
    uintptr_t window = 0;
    uint64_t window_serial = 0;
    std::deque<QueuedMediaEvent> events;
    bool posted = false;
  };
  Bucket* find(uintptr_t window, uint64_t window_serial);
  const Bucket* find(uintptr_t window, uint64_t window_serial) const;
  // Makes room in a full bucket or a full queue; false when the event must be
  // dropped instead.
  bool make_room_in_bucket(Bucket& bucket, bool terminal);
  bool make_room_in_queue(bool terminal);
  void remove_at(Bucket& bucket, std::size_t index);
  // After a failed post: the bucket emptied so that no events wait for a
  // message that will not come.
  void empty_after_failed_post(uintptr_t window, uint64_t window_serial);
  void lower_total(std::size_t by);

  Poster poster_;
  mutable std::mutex mutex_;
  std::deque<Bucket> buckets_;
  std::size_t total_ = 0;
};

// ---- playback states ---------------------------------------------------------------
// Reported states.
inline constexpr int kMediaStateNone = 0;
inline constexpr int kMediaStateOpening = 1;
inline constexpr int kMediaStateReady = 2;
inline constexpr int kMediaStatePlaying = 3;
inline constexpr int kMediaStatePaused = 4;
inline constexpr int kMediaStateEnded = 5;
inline constexpr int kMediaStateFailed = 6;
// Requested states.
inline constexpr int kMediaRequestNone = 0;
inline constexpr int kMediaRequestLoaded = 2;
inline constexpr int kMediaRequestPlay = 3;
inline constexpr int kMediaRequestPause = 4;
inline constexpr int kMediaRequestInitFailed = 6;

struct PlaybackStates {
  int32_t requested = kMediaRequestNone;
  int32_t reported = kMediaStateNone;
  bool failed = false;
  bool ended_seek_pending = false;
};

// Moves the reported state for one delivered event of a loaded, playable source.
void apply_media_event(PlaybackStates& states, int code);

// Seconds to 100-nanosecond ticks, to the nearest tick (halves up). False for
// NaN, infinities, negative values and anything of 2^63 ticks or more.
bool media_seconds_to_ticks(double seconds, int64_t* ticks);
inline double media_ticks_to_seconds(int64_t ticks) { return static_cast<double>(ticks) / 10000000.0; }

// ---- sources --------------------------------------------------------------------------
inline constexpr std::size_t kMediaSourceLimit = 32768;  // UTF-16 units

// The part before the first '?' or '#' ends in ".m3u8" or ".mpd", any case.
bool is_adaptive_media_path(std::wstring_view text);
// "http://" or "https://", any case.
bool is_http_media_address(std::wstring_view text);

// Records holding a source: at most 8 per window (by handle and serial) and 16
// in the process.
inline constexpr uint32_t kMediaSourcesPerWindow = 8;
inline constexpr uint32_t kMediaSourcesInAll = 16;

class MediaWindowRegistry {
 public:
  bool register_window(uintptr_t window, uint64_t window_serial);
  void unregister_window(uintptr_t window, uint64_t window_serial);
  uint32_t total() const;

 private:
  struct Entry {
    uintptr_t window = 0;
    uint64_t window_serial = 0;
    uint32_t count = 0;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  uint32_t total_ = 0;
};
MediaWindowRegistry& media_window_registry();

// Process-wide keys 1, 2, 3 ...; false only once the counter is exhausted.
bool next_media_session_key(uint64_t* key);

// ---- video frames ----------------------------------------------------------------------
inline constexpr uint64_t kVideoFrameBudgetBytes = 268435456;  // 256 MiB over every media view
inline constexpr uint32_t kMaxVideoSide = 8192;
inline constexpr uint64_t kMaxVideoPixels = 16777216;
inline constexpr uint32_t kMaxFrameFailures = 16;

bool reserve_video_bytes(uint64_t bytes);
void release_video_bytes(uint64_t bytes);
uint64_t video_bytes_in_use();

// Natural video size: false for 0 sides; false with *invalid for more than
// 8192 a side or 16,777,216 pixels.
bool check_video_size(uint32_t width, uint32_t height, bool* invalid);
// Milliseconds before the next copy after `failures` failures in a row (1 ->
// 16, doubling, 1000 from the seventh on).
uint32_t frame_retry_delay_ms(uint32_t failures);

// Video fits (the view's fit field).
inline constexpr int kMediaFitContain = 0;
inline constexpr int kMediaFitCover = 1;
inline constexpr int kMediaFitStretch = 2;
// Where a video of the natural size lands in the box (stretch, or an unknown
// size: the box itself); positions and sizes truncated to whole pixels.
Rect fit_video_rect(const Rect& box, uint32_t video_width, uint32_t video_height, int fit);

}  // namespace mui
