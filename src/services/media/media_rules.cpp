/*
 * Holds the media logic that needs no window system. Session events enter a mutex-guarded queue
 * split into buckets by window and serial, where they are merged, evicted or refused, and a drain
 * later pops them in order. Separate pure functions turn event codes into a playback state,
 * seconds into ticks, and a video size into a rectangle. Source counts sit behind a registry's own
 * mutex, while session keys and the video byte budget are lock-free atomics. Reservations and
 * registrations that succeed must be given back by their matching call.
 */
#include "src/services/media/media_rules.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <new>

namespace mui {

// ---- event codes ----------------------------------------------------------------------

bool is_script_media_event(int code) {
  switch (code) {
    case kMediaOpening:
    case kMediaProgress:
    case kMediaFailed:
    case kMediaPlayRequested:
    case kMediaPaused:
    case kMediaOpened:
    case kMediaBuffering:
    case kMediaPlaying:
    case kMediaOpenedSecond:
    case kMediaPositionChanged:
    case kMediaEnded:
    case kMediaDurationChanged:
    case kMediaVolumeChanged:
    case kMediaBufferingStarted:
    case kMediaBufferingEnded:
    case kMediaAdaptiveChanged:
    case kMediaSegmentFailed:
      return true;
    default:
      return false;
  }
}

// A newer event of these kinds can stand in for an older one, so enqueue overwrites them in place
// and the eviction passes sacrifice them first.
bool is_mergeable_media_event(int code) {
  switch (code) {
    case kMediaProgress:
    case kMediaPositionChanged:
    case kMediaDurationChanged:
    case kMediaVolumeChanged:
    case kMediaAdaptiveChanged:
    case kMediaFrameAvailable:
      return true;
    default:
      return false;
  }
}

bool is_terminal_media_event(int code) { return code == kMediaFailed || code == kMediaEnded; }

namespace {
// Seek completion and frame arrival travel through the queue although the script handler never
// receives them. Any code outside this set is refused by enqueue.
bool is_queued_code(int code) {
  return is_script_media_event(code) || code == kMediaSeekCompleted || code == kMediaFrameAvailable;
}
}  // namespace

// ---- the event queue -------------------------------------------------------------------

MediaEventQueue::Bucket* MediaEventQueue::find(uintptr_t window, uint64_t window_serial) {
  // The caller must hold mutex_ and may use the result only while holding it, since drop can erase
  // the bucket as soon as the lock is free.
  for (Bucket& bucket : buckets_) {
    if (bucket.window == window && bucket.window_serial == window_serial) return &bucket;
  }
  return nullptr;
}

const MediaEventQueue::Bucket* MediaEventQueue::find(uintptr_t window, uint64_t window_serial) const {
  for (const Bucket& bucket : buckets_) {
    if (bucket.window == window && bucket.window_serial == window_serial) return &bucket;
  }
  return nullptr;
}

// Stops at zero, because an unsigned count that went below it would wrap and make the queue look
// full for good.
void MediaEventQueue::lower_total(std::size_t by) { total_ = by > total_ ? 0 : total_ - by; }

void MediaEventQueue::remove_at(Bucket& bucket, std::size_t index) {
  bucket.events.erase(bucket.events.begin() + static_cast<std::ptrdiff_t>(index));
  lower_total(1);
}

// Evicts the oldest mergeable event first. Failing that, an ordinary newcomer is refused, while a
// terminal one pushes out the oldest non-terminal event, or the very oldest if all are terminal.
// In a full bucket of opened, progress and so on, a new playing event removes the progress; with
// no mergeable event left, playing is dropped but failed would remove opened.
bool MediaEventQueue::make_room_in_bucket(Bucket& bucket, bool terminal) {
  auto& events = bucket.events;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (is_mergeable_media_event(events[i].code)) {
      remove_at(bucket, i);
      return true;
    }
  }
  if (!terminal) return false;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (!is_terminal_media_event(events[i].code)) {
      remove_at(bucket, i);
      return true;
    }
  }
  if (!events.empty()) remove_at(bucket, 0);
  return true;
}

// Uses the same three passes over all buckets. The search follows bucket order, not event age, so
// the victim may belong to another window than the newcomer.
bool MediaEventQueue::make_room_in_queue(bool terminal) {
  for (Bucket& bucket : buckets_) {
    for (std::size_t i = 0; i < bucket.events.size(); ++i) {
      if (is_mergeable_media_event(bucket.events[i].code)) {
        remove_at(bucket, i);
        return true;
      }
    }
  }
  if (!terminal) return false;
  for (Bucket& bucket : buckets_) {
    for (std::size_t i = 0; i < bucket.events.size(); ++i) {
      if (!is_terminal_media_event(bucket.events[i].code)) {
        remove_at(bucket, i);
        return true;
      }
    }
  }
  for (Bucket& bucket : buckets_) {
    if (!bucket.events.empty()) {
      remove_at(bucket, 0);
      return true;
    }
  }
  return true;
}

bool MediaEventQueue::enqueue(const QueuedMediaEvent& event) {
  if (!is_queued_code(event.code)) return false;
  bool post = false;
  try {
    std::lock_guard<std::mutex> lock(mutex_);
    Bucket* bucket = find(event.window, event.window_serial);
    if (bucket == nullptr) {
      Bucket fresh;
      fresh.window = event.window;
      fresh.window_serial = event.window_serial;
      buckets_.push_back(std::move(fresh));
      bucket = &buckets_.back();
    }
    if (is_mergeable_media_event(event.code)) {
      // The queued event keeps its place and takes only the new values. No wake-up is needed: a
      // bucket with events either has a message outstanding or is being drained, and end_drain
      // posts again for leftovers.
      for (QueuedMediaEvent& queued : bucket->events) {
        if (queued.element_id == event.element_id && queued.element_serial == event.element_serial &&
            queued.session_key == event.session_key && queued.code == event.code) {
          queued.a = event.a;
          queued.b = event.b;
          return true;
        }
      }
    }
    const bool terminal = is_terminal_media_event(event.code);
    // The bucket limit goes first because evicting there also lowers total_. With 4096 events in
    // all and 512 in this bucket, one eviction leaves 4095, and the second check then removes
    // nothing more.
    if (bucket->events.size() >= kMediaEventsPerWindow && !make_room_in_bucket(*bucket, terminal)) return false;
    if (total_ >= kMediaEventsInAll && !make_room_in_queue(terminal)) return false;
    // The push precedes the count and the flag, so if it throws, both still agree with the list.
    bucket->events.push_back(event);
    ++total_;
    if (!bucket->posted) {
      bucket->posted = true;
      post = true;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Runs after the lock is released. The posted flag was already set under the lock, so another
  // producer arriving in between does not send a second message.
  if (post && (poster_ == nullptr || !poster_(event.window))) {
    empty_after_failed_post(event.window, event.window_serial);
    return false;
  }
  return true;
}

// Looks the bucket up again, since it may have been dropped while the lock was free. Events other
// threads added meanwhile are discarded too, and clearing posted lets the next enqueue try a new
// message.
void MediaEventQueue::empty_after_failed_post(uintptr_t window, uint64_t window_serial) {
  std::lock_guard<std::mutex> lock(mutex_);
  Bucket* bucket = find(window, window_serial);
  if (bucket == nullptr) return;
  lower_total(bucket->events.size());
  bucket->events.clear();
  bucket->posted = false;
}

void MediaEventQueue::begin_drain(uintptr_t window, uint64_t window_serial) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Cleared before the pops, so an event that arrives after the last pop still brings its own
  // message.
  if (Bucket* bucket = find(window, window_serial)) bucket->posted = false;
}

bool MediaEventQueue::pop(uintptr_t window, uint64_t window_serial, QueuedMediaEvent* out) {
  std::lock_guard<std::mutex> lock(mutex_);
  Bucket* bucket = find(window, window_serial);
  if (bucket == nullptr || bucket->events.empty()) return false;
  *out = bucket->events.front();
  bucket->events.pop_front();
  lower_total(1);
  return true;
}

void MediaEventQueue::end_drain(uintptr_t window, uint64_t window_serial) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Bucket* bucket = find(window, window_serial);
    // If posted is set again, an event queued during the drain has already sent the next message,
    // which will also cover the leftovers.
    if (bucket == nullptr || bucket->events.empty() || bucket->posted) return;
    bucket->posted = true;
  }
  if (poster_ == nullptr || !poster_(window)) empty_after_failed_post(window, window_serial);
}

void MediaEventQueue::purge(uintptr_t window, int32_t element_id, uint64_t window_serial, uint64_t element_serial,
                            uint64_t session_key) {
  std::lock_guard<std::mutex> lock(mutex_);
  Bucket* bucket = find(window, window_serial);
  if (bucket == nullptr) return;
  const std::size_t before = bucket->events.size();
  // The serial must match as well as the id, so events of a different element under the same id
  // stay. The posted flag is not touched; a message still on its way may simply find nothing to
  // pop.
  std::erase_if(bucket->events, [&](const QueuedMediaEvent& e) {
    return e.element_id == element_id && e.element_serial == element_serial &&
           (session_key == 0 || e.session_key == session_key);
  });
  lower_total(before - bucket->events.size());
}

void MediaEventQueue::drop(uintptr_t window, uint64_t window_serial) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The predicate also adjusts total_. That works because erase_if tests each bucket exactly once.
  // A later enqueue for the same pair starts a fresh bucket.
  std::erase_if(buckets_, [&](const Bucket& bucket) {
    if (bucket.window != window || (window_serial != 0 && bucket.window_serial != window_serial)) return false;
    lower_total(bucket.events.size());
    return true;
  });
}

std::size_t MediaEventQueue::total() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return total_;
}

std::size_t MediaEventQueue::bucket_size(uintptr_t window, uint64_t window_serial) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const Bucket* bucket = find(window, window_serial);
  return bucket != nullptr ? bucket->events.size() : 0;
}

std::size_t MediaEventQueue::bucket_count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return buckets_.size();
}

// ---- playback states -------------------------------------------------------------------

void apply_media_event(PlaybackStates& s, int code) {
  // Failure is sticky: once set, every later event, even playing or ended, leaves the reported
  // state at failed.
  if (code == kMediaFailed) s.failed = true;
  if (s.failed) {
    s.reported = kMediaStateFailed;
    return;
  }
  const int r = s.requested;
  // A finished seek lets end events count again. It changes the reported state only when a pause
  // is requested.
  if (code == kMediaSeekCompleted) {
    s.ended_seek_pending = false;
    if (r == kMediaRequestPause) s.reported = kMediaStatePaused;
    return;
  }
  // While ended_seek_pending is set, an end event falls through to the switch, where no case
  // handles it, so the state stays as it was.
  if (code == kMediaEnded && !s.ended_seek_pending) {
    s.reported = kMediaStateEnded;
    return;
  }
  switch (code) {
    case kMediaOpening:
    case kMediaBuffering:
    case kMediaBufferingStarted:
      s.reported = r == kMediaRequestPause ? kMediaStatePaused : kMediaStateOpening;
      break;
    case kMediaPaused:
      // The request decides how a pause is shown. With play requested (3) it reports opening (1),
      // with loaded (2) it reports ready (2), and with anything else paused (4).
      s.reported = r == kMediaRequestPlay     ? kMediaStateOpening
                   : r == kMediaRequestLoaded ? kMediaStateReady
                                              : kMediaStatePaused;
      break;
    case kMediaOpened:
    case kMediaOpenedSecond:
      // A repeated opened event must not pull a source that is already playing back to ready.
      if (s.reported != kMediaStatePlaying) {
        s.reported = r == kMediaRequestPause ? kMediaStatePaused : kMediaStateReady;
      }
      break;
    case kMediaPlaying:
      // A playing event that arrives after the request has moved on, for example to pause, is
      // ignored.
      if (r == kMediaRequestPlay) s.reported = kMediaStatePlaying;
      break;
    case kMediaBufferingEnded:
      if (r == kMediaRequestPause) s.reported = kMediaStatePaused;
      break;
    default:
      break;
  }
}

// Writes ticks only on success. The cast truncates, so adding 0.5 first gives the nearest tick:
// 1.5 seconds becomes 15,000,000. Negative zero passes the sign test and yields 0.
bool media_seconds_to_ticks(double seconds, int64_t* ticks) {
  if (!std::isfinite(seconds) || seconds < 0.0) return false;
  // The product is rounded to a double before it is checked, on every
  // target: 32-bit x87 code would otherwise keep it in extended precision,
  // where a time that rounds to 2^63 ticks as a double passes the check by a
  // few hundred ticks and the same seek gives another answer than on x86-64.
  const volatile double product = seconds * 10000000.0;
  const double exact = product;
  // 2^63 itself does not fit a signed 64-bit position.
  if (!(exact < 9223372036854775808.0)) return false;
  *ticks = static_cast<int64_t>(exact + 0.5);
  return true;
}

// ---- sources ------------------------------------------------------------------------------

namespace {
wchar_t lower_ascii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

// Only text is folded, so prefix must already be lower case. Letters outside A to Z compare
// exactly, whatever the locale.
bool starts_with_nocase(std::wstring_view text, std::wstring_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (lower_ascii(text[i]) != prefix[i]) return false;
  }
  return true;
}

bool ends_with_nocase(std::wstring_view text, std::wstring_view suffix) {
  return text.size() >= suffix.size() && starts_with_nocase(text.substr(text.size() - suffix.size()), suffix);
}
}  // namespace

// Cutting first keeps a query from hiding or faking the extension: "a.M3U8?x=1" counts as
// adaptive, "a.mp4?f=.mpd" does not.
bool is_adaptive_media_path(std::wstring_view text) {
  const std::size_t cut = text.find_first_of(L"?#");
  const std::wstring_view path = cut == std::wstring_view::npos ? text : text.substr(0, cut);
  return ends_with_nocase(path, L".m3u8") || ends_with_nocase(path, L".mpd");
}

bool is_http_media_address(std::wstring_view text) {
  return starts_with_nocase(text, L"http://") || starts_with_nocase(text, L"https://");
}

// Each success counts one source and must be paired with one unregister_window call for the same
// pair. Reaching either limit, or running out of memory, returns false with the counts unchanged.
bool MediaWindowRegistry::register_window(uintptr_t window, uint64_t window_serial) {
  try {
    std::lock_guard<std::mutex> lock(mutex_);
    if (total_ >= kMediaSourcesInAll) return false;
    for (Entry& entry : entries_) {
      if (entry.window == window && entry.window_serial == window_serial) {
        if (entry.count >= kMediaSourcesPerWindow) return false;
        ++entry.count;
        ++total_;
        return true;
      }
    }
    entries_.push_back(Entry{window, window_serial, 1});
    ++total_;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// An unknown pair is ignored. The entry goes away with its last source, and the loop returns at
// once because erasing invalidates the iterator.
void MediaWindowRegistry::unregister_window(uintptr_t window, uint64_t window_serial) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->window != window || it->window_serial != window_serial) continue;
    if (it->count > 0) {
      --it->count;
      if (total_ > 0) --total_;
    }
    if (it->count == 0) entries_.erase(it);
    return;
  }
}

uint32_t MediaWindowRegistry::total() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return total_;
}

MediaWindowRegistry& media_window_registry() {
  // Never destroyed: media views closed while the process exits still
  // unregister after static objects are gone.
  static MediaWindowRegistry* const registry = new MediaWindowRegistry;
  return *registry;
}

namespace {
std::atomic<uint64_t> g_next_session_key{1};
std::atomic<uint64_t> g_video_bytes{0};
}  // namespace

// The compare-exchange loop refuses to step past the maximum, where a plain increment would wrap
// to 0, the key purge reads as every session. A failed exchange reloads current before the next
// try.
bool next_media_session_key(uint64_t* key) {
  uint64_t current = g_next_session_key.load();
  do {
    if (current == std::numeric_limits<uint64_t>::max()) return false;
  } while (!g_next_session_key.compare_exchange_weak(current, current + 1));
  *key = current;
  return true;
}

// ---- video frames ----------------------------------------------------------------------------

bool reserve_video_bytes(uint64_t bytes) {
  // With bytes and the amount in use both within the budget, the sum below cannot overflow. With
  // 200,000,000 bytes in use, a request for 80,000,000 is refused and nothing is reserved.
  if (bytes > kVideoFrameBudgetBytes) return false;
  uint64_t current = g_video_bytes.load();
  do {
    if (current + bytes > kVideoFrameBudgetBytes) return false;
  } while (!g_video_bytes.compare_exchange_weak(current, current + bytes));
  return true;
}

// Callers must pass the amount they reserved. Releasing more than is in use stops at zero instead
// of wrapping to a huge figure that would block later reservations.
void release_video_bytes(uint64_t bytes) {
  uint64_t current = g_video_bytes.load();
  do {
  } while (!g_video_bytes.compare_exchange_weak(current, bytes > current ? 0 : current - bytes));
}

uint64_t video_bytes_in_use() { return g_video_bytes.load(); }

// The flag separates a size of zero, which returns false with invalid cleared, from one that is
// too large. 8192 by 2048 is exactly 16,777,216 pixels and passes; 5000 by 4000 is refused
// although both sides are allowed.
bool check_video_size(uint32_t width, uint32_t height, bool* invalid) {
  if (invalid != nullptr) *invalid = false;
  if (width == 0 || height == 0) return false;
  if (width > kMaxVideoSide || height > kMaxVideoSide || uint64_t{width} * height > kMaxVideoPixels) {
    if (invalid != nullptr) *invalid = true;
    return false;
  }
  return true;
}

uint32_t frame_retry_delay_ms(uint32_t failures) {
  // Zero failures count like one. Capping the step at 6 bounds the shift: 3 failures give 16 << 2
  // = 64, and 7 or more give 1024, cut to 1000.
  const uint32_t step = std::min<uint32_t>(failures == 0 ? 0 : failures - 1, 6);
  return std::min<uint32_t>(1u << (4 + step), 1000);
}

// Compares the aspect ratios to choose which side matches the box, then centres the other. For a
// 200 by 100 video in an 800 by 600 box at the origin, contain gives 800 by 400 at y 100, and
// cover gives 1200 by 600 at x -200. Unknown fit values act as contain.
Rect fit_video_rect(const Rect& box, uint32_t video_width, uint32_t video_height, int fit) {
  Rect target = box;
  if (video_width == 0 || video_height == 0 || fit == kMediaFitStretch) return target;
  const double r = static_cast<double>(video_width) / video_height;
  // A box without height borrows the video's ratio, which avoids dividing by zero.
  const double big_r = box.h != 0 ? static_cast<double>(box.w) / box.h : r;
  double x = box.x;
  double y = box.y;
  double w = box.w;
  double h = box.h;
  if (fit == kMediaFitCover) {
    if (r <= big_r) {
      h = box.w / r;
      y -= (h - box.h) / 2.0;
    } else {
      w = r * box.h;
      x -= (w - box.w) / 2.0;
    }
  } else {
    if (r <= big_r) {
      w = r * box.h;
      x += (box.w - w) / 2.0;
    } else {
      h = box.w / r;
      y += (box.h - h) / 2.0;
    }
  }
  // Clamping comes before the cast because converting a double outside the 32-bit range is
  // undefined behaviour, and cover can enlarge a side far beyond the box. The cast drops fractions
  // towards zero, for negative positions too.
  auto clamp32 = [](double v) {
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
  };
  return Rect{clamp32(x), clamp32(y), clamp32(w), clamp32(h)};
}

}  // namespace mui
