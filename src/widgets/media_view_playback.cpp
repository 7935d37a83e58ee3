// The media view's playback record: loading and clearing sources within the
// per-window and per-process limits, closing, transport control and queries
// on the current session, and the video frame resources.
#include <dxgi.h>

#include <cmath>
#include <algorithm>
#include <limits>

#include "src/core/base/last_error.h"
#include "src/core/base/ui_clock.h"
#include "src/core/log/log.h"
#include "src/core/render/graphics_devices.h"
#include "src/core/render/render_context.h"
#include "src/services/media/media_events.h"
#include "src/services/media/media_source.h"
#include "src/services/winrt/windows_runtime.h"
#include "src/widgets/media_view.h"

namespace mui {

namespace {

uintptr_t key_of(HWND window) { return reinterpret_cast<uintptr_t>(window); }

// Clears the pointer as well, so releasing twice does nothing the second time.
template <class T>
void release(T*& p) {
  if (p != nullptr) p->Release();
  p = nullptr;
}

}  // namespace

// ---- loading --------------------------------------------------------------------------------

bool MediaView::create_session(uint64_t key, std::shared_ptr<MediaSession>* out) {
  // Cleared up front, so every failing path leaves the caller with null.
  out->reset();
  Playback& p = playback;
  // A session addresses its events by these five values, so one missing part would make them
  // undeliverable. After close_session has zeroed the identity no session can be created until
  // init sets it again.
  if (p.window == nullptr || p.element_id <= 0 || p.window_serial == 0 || p.element_serial == 0 || key == 0) {
    return false;
  }
  std::shared_ptr<MediaSession> session =
      MediaSession::create(p.window, p.element_id, p.window_serial, p.element_serial, key);
  // The new player starts with the remembered volume and muted flag, which is how settings made
  // before a load, or under an earlier source, carry over.
  const HRESULT hr = session->open_player(p.volume, p.muted);
  if (FAILED(hr)) {
    log_printf(1, L"MediaView MediaPlayer creation failed: id=%d hresult=0x%08X", p.element_id,
               static_cast<unsigned>(hr));
    session->shutdown();
    return false;
  }
  *out = std::move(session);
  return true;
}

// Builds the new session beside the current one and swaps only when its source is attached. Until
// then the record changes only in its window registration, which a failure undoes, so the old
// source plays on undisturbed.
bool MediaView::load_source(const wchar_t* text) {
  Playback& p = playback;
  if (!p.runtime_initialised) return false;
  std::wstring normalised;
  if (!normalize_media_source(text, normalised)) return false;
  const uint64_t old_key = p.session_key.load();
  uint64_t new_key = 0;
  if (!next_media_session_key(&new_key)) return false;

  // Clearing also stores a fresh key, so late events of the cleared source no longer match.
  if (normalised.empty()) {
    swap_session(nullptr, new_key, old_key);
    if (p.registered) {
      media_window_registry().unregister_window(key_of(p.window), p.window_serial);
      p.registered = false;
    }
    return true;
  }

  // The view holds one registration across successive loads. This flag marks one taken by this
  // call, so that a failed load does not give up the registration the old source still relies on.
  bool registered_here = false;
  if (!p.registered) {
    if (!media_window_registry().register_window(key_of(p.window), p.window_serial)) {
      set_last_error(LastErrorCode::OutOfMemory);
      return false;
    }
    p.registered = true;
    registered_here = true;
  }
  auto undo_registration = [&] {
    if (!registered_here) return;
    media_window_registry().unregister_window(key_of(p.window), p.window_serial);
    p.registered = false;
  };

  std::shared_ptr<MediaSession> session;
  if (!create_session(new_key, &session)) {
    // Opening the player may already have queued events under the new key, which no session will
    // ever own.
    purge_media_events(p.window, p.element_id, p.window_serial, p.element_serial, new_key);
    undo_registration();
    return false;
  }
  session->source_kind = is_http_media_address(normalised) ? kMediaSourceHttp : kMediaSourceLocal;

  MediaBackend& backend = media_backend();
  HRESULT hr = S_OK;
  bool attached = false;
  try {
    std::shared_ptr<MediaUriPort> uri;
    hr = backend.create_uri(normalised, &uri);
    // A success code without an object counts as a failure, here and for the source below.
    if (SUCCEEDED(hr) && !uri) hr = E_FAIL;
    if (SUCCEEDED(hr)) {
      // A started probe counts as attached, although the player may not have its source yet. If
      // the probe does not start, the address is tried as an ordinary source.
      if (is_adaptive_media_path(normalised) && session->start_adaptive_probe(uri)) {
        attached = true;
      } else {
        std::shared_ptr<MediaSourcePort> media_source;
        hr = backend.create_source_from_uri(*uri, &media_source);
        if (SUCCEEDED(hr) && !media_source) hr = E_FAIL;
        if (SUCCEEDED(hr)) {
          attached = session->attach_source(media_source, nullptr);
          if (!attached) hr = E_FAIL;
        }
      }
    }
  } catch (const std::bad_alloc&) {
    // Turned into a result code so that running out of memory takes the same clean-up path as a
    // refused source.
    hr = E_OUTOFMEMORY;
  }
  if (!attached) {
    log_printf(1, L"MediaView rejected source: id=%d hresult=0x%08X", p.element_id, static_cast<unsigned>(hr));
    // Shut down before the purge, so that events queued up to the shutdown are dropped too.
    session->shutdown();
    session.reset();
    purge_media_events(p.window, p.element_id, p.window_serial, p.element_serial, new_key);
    undo_registration();
    return false;
  }

  swap_session(std::move(session), new_key, old_key);
  return true;
}

void MediaView::swap_session(std::shared_ptr<MediaSession> next, uint64_t key, uint64_t old_key) {
  Playback& p = playback;
  std::shared_ptr<MediaSession> old = std::move(p.session);
  // The old session has been moved out of the record, so release_video_resources can no longer
  // reach it. Its surface must be detached here, before the texture behind it is released.
  if (old) old->set_frame_surface(nullptr);
  release_video_resources();
  p.session = std::move(next);
  // Stored before the old session shuts down: whatever that still posts carries the old key and is
  // ignored by on_media_event.
  p.session_key.store(key);
  p.has_session = p.session != nullptr;
  p.states = PlaybackStates{};
  if (p.has_session) {
    p.states.requested = kMediaRequestLoaded;
    p.states.reported = kMediaStateOpening;
  }
  p.error_category = 0;
  p.error_hresult = 0;
  // A rejected video size disables frames for one source only; the next one starts with a clean
  // count and no retry delay.
  p.frames_disabled = false;
  p.frame_failures = 0;
  p.retry_time = 0;
  p.first_copy_logged = false;
  p.first_bitmap_logged = false;
  if (old) old->shutdown();
  old.reset();
  // Comes after the shutdown to catch its last events. A zero key means no load has stored one
  // yet.
  if (old_key != 0) purge_media_events(p.window, p.element_id, p.window_serial, p.element_serial, old_key);
}

// Ends the session and returns what the view holds: frame resources, queued events, the runtime
// and the window registration. The identity is copied first because the fields are zeroed before
// the registration is returned. A second call finds the session, runtime and registration flags
// already cleared and skips those steps.
void MediaView::close_session() {
  Playback& p = playback;
  const HWND window_handle = p.window;
  const int32_t element = p.element_id;
  const uint64_t window_serial = p.window_serial;
  const uint64_t element_serial = p.element_serial;
  // Done while the session is still in the record, so its surface is detached before the texture
  // goes.
  release_video_resources();
  if (p.session) {
    p.session->shutdown();
    p.session.reset();
  }
  p.has_session = false;
  p.states.ended_seek_pending = false;
  p.states.requested = kMediaRequestNone;
  if (window_handle != nullptr) purge_media_events(window_handle, element, window_serial, element_serial, 0);
  p.window = nullptr;
  p.element_id = 0;
  p.window_serial = 0;
  p.element_serial = 0;
  p.runtime_initialised = false;
  // Comes after the session has been shut down and let go, since Windows Runtime objects should
  // not outlive the runtime on their thread. Skipped when init found the thread in another mode.
  if (p.runtime_owed) {
    winrt::uninitialize();
    p.runtime_owed = false;
  }
  if (p.registered) {
    media_window_registry().unregister_window(key_of(window_handle), window_serial);
    p.registered = false;
  }
}

// ---- control ---------------------------------------------------------------------------------

MediaPlayerPort* MediaView::loaded_player() const {
  const Playback& p = playback;
  if (!p.session || !p.has_session) return nullptr;
  // The session keeps its player until it is shut down, which only this
  // record does, on this thread.
  return p.session->player().get();
}

// A failed state bars play, pause and stop, while the queries go through loaded_player and can
// still report the failure.
bool MediaView::controllable() const { return loaded_player() != nullptr && !playback.states.failed; }

MediaPlayerPort* MediaView::controllable_player() const { return controllable() ? loaded_player() : nullptr; }

bool MediaView::play() {
  MediaPlayerPort* player = controllable_player();
  if (player == nullptr) return false;
  MediaSession& session = *playback.session;
  // Recorded before the source is checked. With no source attached yet the player is not called,
  // the wish stays in the session and the call still succeeds. 1 stands for play and 2 for pause.
  session.requested = 1;
  if (session.source_attached.load() && FAILED(player->play())) return false;
  playback.states.requested = kMediaRequestPlay;
  // Posted, not called directly, so the script's handler does not run inside its own play call.
  session.post_event(kMediaPlayRequested, 0, 0);
  return true;
}

bool MediaView::pause() {
  MediaPlayerPort* player = controllable_player();
  if (player == nullptr) return false;
  MediaSession& session = *playback.session;
  session.requested = 2;
  if (session.source_attached.load() && FAILED(player->pause())) return false;
  playback.states.requested = kMediaRequestPause;
  return true;
}

// A pause followed by a return to position 0. The request is recorded as a pause even if the
// player then refuses, and the position is left alone when the pause itself fails.
bool MediaView::stop() {
  MediaPlayerPort* player = controllable_player();
  if (player == nullptr) return false;
  MediaSession& session = *playback.session;
  session.requested = 2;
  playback.states.requested = kMediaRequestPause;
  if (session.source_attached.load()) {
    if (FAILED(player->pause()) || FAILED(player->set_position(0))) return false;
  }
  return true;
}

bool MediaView::seek(double seconds) {
  int64_t ticks = 0;
  // A time that cannot be converted is refused before the player is touched.
  if (!media_seconds_to_ticks(seconds, &ticks)) return false;
  MediaPlayerPort* player = loaded_player();
  if (player == nullptr || !playback.session->source_attached.load()) return false;
  if (FAILED(player->set_position(ticks))) return false;
  PlaybackStates& s = playback.states;
  if (s.reported == kMediaStateEnded) {
    // Out of the ended state the media counts as paused; an end reported
    // before the seek completes leaves that alone.
    s.requested = kMediaRequestPause;
    s.ended_seek_pending = true;
    s.reported = kMediaStatePaused;
  }
  return true;
}

// Returns a shared reference, which keeps the player alive for the length of the caller's query;
// loaded_player hands out a bare pointer instead.
std::shared_ptr<MediaPlayerPort> MediaView::current_player() const {
  return playback.session ? playback.session->player() : nullptr;
}

bool MediaView::change_audio(const std::function<HRESULT(MediaPlayerPort&)>& apply) {
  std::shared_ptr<MediaPlayerPort> player = current_player();
  // Without a player there is nothing to refuse the change. It succeeds, the caller stores the
  // value, and create_session passes it to the next player.
  if (player && FAILED(apply(*player))) return false;
  if (playback.session) playback.session->post_event(kMediaVolumeChanged, 0, 0);
  return true;
}

bool MediaView::set_volume(double value) {
  // NaN compares false with both bounds, so the finite test is what keeps it out.
  if (!std::isfinite(value) || value < 0.0 || value > 1.0) return false;
  if (!change_audio([value](MediaPlayerPort& player) { return player.set_volume(value); })) return false;
  // Stored only once the player has accepted it, so the remembered volume never runs ahead of the
  // audible one.
  playback.volume = value;
  return true;
}

double MediaView::volume() const {
  std::shared_ptr<MediaPlayerPort> player = current_player();
  double value = 0.0;
  // The player's own value comes first; the remembered one serves when there is no player or it
  // does not answer.
  return player && SUCCEEDED(player->volume(&value)) ? value : playback.volume;
}

bool MediaView::set_muted(bool value) {
  if (!change_audio([value](MediaPlayerPort& player) { return player.set_muted(value); })) return false;
  playback.muted = value;
  return true;
}

bool MediaView::muted() const {
  std::shared_ptr<MediaPlayerPort> player = current_player();
  bool value = false;
  return player && SUCCEEDED(player->muted(&value)) ? value : playback.muted;
}

// ---- queries -------------------------------------------------------------------------------------

double MediaView::position() const {
  std::shared_ptr<MediaPlayerPort> player = current_player();
  int64_t ticks = 0;
  // No player and a failed query both read as 0, so a caller cannot tell them from a real start
  // position.
  return player && SUCCEEDED(player->position(&ticks)) ? media_ticks_to_seconds(ticks) : 0.0;
}

double MediaView::duration() const {
  std::shared_ptr<MediaPlayerPort> player = current_player();
  int64_t ticks = 0;
  return player && SUCCEEDED(player->natural_duration(&ticks)) ? media_ticks_to_seconds(ticks) : 0.0;
}

bool MediaView::buffered_end(double* end) const {
  if (end == nullptr) return false;
  *end = 0.0;
  MediaPlayerPort* player = loaded_player();
  if (player == nullptr) return false;
  std::vector<MediaTimeRange> ranges;
  if (FAILED(player->buffered_ranges(&ranges))) return false;
  // The furthest end of all ranges, with gaps ignored: ranges ending at 4 and 9 seconds give 9.
  // With no ranges the result is 0 and still a success, unlike in seekable_range.
  double result = 0.0;
  for (const MediaTimeRange& range : ranges) {
    const double seconds = media_ticks_to_seconds(range.end);
    if (std::isfinite(seconds) && seconds >= 0.0) result = std::max(result, seconds);
  }
  *end = result;
  return true;
}

bool MediaView::seekable_range(double* start, double* end) const {
  if (start != nullptr) *start = 0.0;
  if (end != nullptr) *end = 0.0;
  if (start == nullptr || end == nullptr) return false;
  MediaPlayerPort* player = loaded_player();
  if (player == nullptr) return false;
  std::vector<MediaTimeRange> ranges;
  if (FAILED(player->seekable_ranges(&ranges)) || ranges.empty()) return false;
  // Starts at the largest double so that the first valid start replaces it. Ranges 2 to 5 and 8 to
  // 12 come out as 2 to 12, with the gap between them not reported.
  double smallest = std::numeric_limits<double>::max();
  double largest = 0.0;
  bool found_start = false;
  for (const MediaTimeRange& range : ranges) {
    const double s = media_ticks_to_seconds(range.start);
    const double e = media_ticks_to_seconds(range.end);
    if (std::isfinite(s) && s >= 0.0) {
      smallest = std::min(smallest, s);
      found_start = true;
    }
    if (std::isfinite(e) && e >= 0.0) largest = std::max(largest, e);
  }
  // Refuses when no start was valid, and also when no end was: starts at 2 with unusable ends
  // leave largest at 0, below smallest.
  if (!found_start || smallest > largest) return false;
  *start = smallest;
  *end = largest;
  return true;
}

int MediaView::network_state() const {
  MediaPlayerPort* player = loaded_player();
  if (player == nullptr) return -1;
  // Tested before the player is asked, so a failure recorded by the view outranks whatever the
  // player reports. The other results are 2 while opening or buffering, 1 otherwise, and -1
  // without a player or an answer.
  if (playback.states.failed) return 3;
  RuntimePlaybackState state = RuntimePlaybackState::None;
  if (FAILED(player->playback_state(&state))) return -1;
  return state == RuntimePlaybackState::Opening || state == RuntimePlaybackState::Buffering ? 2 : 1;
}

int MediaView::ready_state() const {
  MediaPlayerPort* player = loaded_player();
  if (player == nullptr) return -1;
  if (playback.states.failed) return 0;
  RuntimePlaybackState state = RuntimePlaybackState::None;
  if (FAILED(player->playback_state(&state))) return -1;
  switch (state) {
    case RuntimePlaybackState::Buffering: return 2;
    case RuntimePlaybackState::Playing: return 4;
    // A paused player reports 3 only once the media has opened; before that it gives 1.
    case RuntimePlaybackState::Paused: return playback.session->media_opened.load() == 1 ? 3 : 1;
    default: return 0;
  }
}

bool MediaView::natural_size(uint32_t* width, uint32_t* height, bool* invalid) const {
  // The outputs are zeroed first, so a failing call leaves no stale size. The invalid flag
  // separates a size that was refused from one that is not available yet, which pull_video_frame
  // treats very differently.
  if (width != nullptr) *width = 0;
  if (height != nullptr) *height = 0;
  if (invalid != nullptr) *invalid = false;
  std::shared_ptr<MediaPlayerPort> player = current_player();
  if (!player) return false;
  uint32_t w = 0;
  uint32_t h = 0;
  if (FAILED(player->natural_video_size(&w, &h))) return false;
  if (!check_video_size(w, h, invalid)) return false;
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
  return true;
}

bool MediaView::has_video() const { return playback.session && playback.session->has_video.load() == 1; }

void MediaView::update_state(int code) {
  // Without a player an event cannot move the state machine; the reported state falls back to
  // none.
  if (loaded_player() == nullptr) {
    playback.states.reported = kMediaStateNone;
    return;
  }
  apply_media_event(playback.states, code);
}

// ---- video frames ----------------------------------------------------------------------------------

ID2D1Bitmap1* MediaView::pull_video_frame(RenderContext& ctx) {
  // Copies the player's newest frame if there is one and returns the bitmap to draw. After a
  // passing failure it returns whatever bitmap is left, so the last picture stays up during the
  // retry delay.
  Playback& p = playback;
  if (p.frames_disabled) return nullptr;
  if (!p.session || p.session->has_video.load() != 1) return nullptr;
  std::shared_ptr<MediaPlayerPort> player = p.session->player();
  if (!player) return nullptr;
  ID2D1DeviceContext* dc = ctx.device_context();
  if (p.bitmap_context != nullptr && p.bitmap_context != dc) {
    // The window's drawing context was made anew: the bitmap belongs to the old one.
    release(p.bitmap_context);
    release(p.frame_bitmap);
    // Forces a new copy even when the frame counter has not moved, as with a paused video.
    p.last_frame = 0;
  }
  const uint64_t n = p.session->frame_counter.load();
  // No frame has arrived, or the newest is already in the bitmap.
  if (n == 0 || n == p.last_frame) return p.frame_bitmap;
  if (p.retry_time != 0 && ui_time_ms() < p.retry_time) return p.frame_bitmap;

  uint32_t width = 0;
  uint32_t height = 0;
  bool invalid = false;
  if (!natural_size(&width, &height, &invalid)) {
    note_frame_failure(invalid);
    // An invalid size has just disabled frames and released the bitmap.
    return invalid ? nullptr : p.frame_bitmap;
  }
  if (!ensure_video_surface(width, height)) {
    note_frame_failure(false);
    return p.frame_bitmap;
  }
  std::shared_ptr<MediaFrameSurfacePort> surface = p.session->frame_surface();
  if (!surface || FAILED(player->copy_frame_to_surface(*surface))) {
    note_frame_failure(false);
    return p.frame_bitmap;
  }
  IDXGISurface* dxgi = nullptr;
  if (p.frame_texture == nullptr ||
      FAILED(p.frame_texture->QueryInterface(__uuidof(IDXGISurface), reinterpret_cast<void**>(&dxgi)))) {
    note_frame_failure(false);
    return p.frame_bitmap;
  }
  if (!p.first_copy_logged) {
    p.first_copy_logged = true;
    log_printf(2, L"MediaView first frame-server copy: id=%d size=%ux%u", id, width, height);
  }
  if (!(p.bitmap_context == dc && p.frame_bitmap != nullptr)) {
    release(p.bitmap_context);
    release(p.frame_bitmap);
    // Stands as the result when there is no device context, so that case ends in the failure
    // branch below.
    HRESULT hr = E_NOINTERFACE;
    if (dc != nullptr) {
      const D2D1_BITMAP_PROPERTIES1 props = D2D1::BitmapProperties1(
          D2D1_BITMAP_OPTIONS_NONE, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED),
          96.0f, 96.0f);
      hr = dc->CreateBitmapFromDxgiSurface(dxgi, &props, &p.frame_bitmap);
    }
    if (!p.first_bitmap_logged) {
      p.first_bitmap_logged = true;
      log_printf(2, L"MediaView first D2D bitmap: hr=0x%08X bitmap=%p", static_cast<unsigned>(hr),
                 static_cast<void*>(p.frame_bitmap));
    }
    if (SUCCEEDED(hr) && p.frame_bitmap != nullptr) {
      p.bitmap_context = dc;
      // The reference keeps the old context's address from being reused, which makes the pointer
      // comparison at the top reliable.
      dc->AddRef();
    } else {
      release(p.frame_bitmap);
    }
  }
  // The bitmap holds its own reference to the surface, so this one can go whether or not a bitmap
  // was made.
  dxgi->Release();
  if (p.frame_bitmap == nullptr) {
    note_frame_failure(false);
    return nullptr;
  }
  // Recorded only after everything succeeded, so a failed frame is tried again. The counter was
  // read before the copy: if frame 8 arrives while 7 is being copied, the next paint sees 8
  // against 7 and copies once more.
  p.last_frame = n;
  p.frame_failures = 0;
  p.retry_time = 0;
  return p.frame_bitmap;
}

// Makes the texture, its byte reservation and the session's surface agree with the current device
// and the given size. It builds afresh only when one of these has changed.
bool MediaView::ensure_video_surface(uint32_t width, uint32_t height) {
  Playback& p = playback;
  if (!p.session) return false;
  try {
    if (!ensure_d3d_device()) return false;
    ID3D11Device* device = d3d_device();
    if (device == nullptr) return false;
    // This reference is either released on the way out or handed to the session as its
    // frame_device.
    device->AddRef();
    if (FAILED(device->GetDeviceRemovedReason())) {
      device->Release();
      return false;
    }
    MediaSession& session = *p.session;
    if (device == session.frame_device) {
      device->Release();
    } else {
      // A texture belongs to the device that made it, so everything built on the old device goes
      // before the new one is stored.
      release_video_resources();
      if (session.frame_device != nullptr) session.frame_device->Release();
      session.frame_device = device;
    }
    if (width == 0 || height == 0) return false;
    if (p.frame_texture != nullptr && p.frame_width == width && p.frame_height == height) return true;
    release_video_resources();
    // Widened before multiplying, so large sizes do not overflow 32 bits. At four bytes a pixel,
    // 1920 by 1080 takes 8,294,400 bytes.
    const uint64_t bytes = uint64_t{width} * height * 4;
    if (!reserve_video_bytes(bytes)) return false;
    // Noted at once, so each later failure returns the reservation through
    // release_video_resources. A refused reservation leaves the count at 0 and returns nothing.
    p.frame_bytes = bytes;
    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
    if (FAILED(session.frame_device->CreateTexture2D(&desc, nullptr, &p.frame_texture))) {
      release_video_resources();
      return false;
    }
    IDXGISurface* dxgi = nullptr;
    std::shared_ptr<MediaFrameSurfacePort> surface;
    HRESULT hr = p.frame_texture->QueryInterface(__uuidof(IDXGISurface), reinterpret_cast<void**>(&dxgi));
    if (SUCCEEDED(hr)) hr = media_backend().create_frame_surface(dxgi, &surface);
    if (dxgi != nullptr) dxgi->Release();
    if (FAILED(hr) || !surface) {
      release_video_resources();
      return false;
    }
    session.set_frame_surface(std::move(surface));
    // The size is written last; until then it is 0 by 0, so a half-built surface cannot pass the
    // reuse test above.
    p.frame_width = width;
    p.frame_height = height;
    return true;
  } catch (...) {
    // An exception becomes an ordinary failure, which the caller answers with a delayed retry.
    release_video_resources();
    return false;
  }
}

// An invalid size is final for this source: frames stay disabled and the view reports failure
// until a session swap resets the record. Any other failure only sets the time of the next
// attempt.
void MediaView::note_frame_failure(bool invalid_size) {
  Playback& p = playback;
  if (invalid_size) {
    if (!p.frames_disabled) log_printf(1, L"MediaView rejected an invalid native video size: id=%d", id);
    p.frames_disabled = true;
    p.states.failed = true;
    p.error_category = 3;
    p.error_hresult = kMediaHresultBadVideoSize;
    release_video_resources();
    p.states.reported = kMediaStateFailed;
    p.retry_time = 0;
    return;
  }
  // The count stops at its maximum, so the delay derived from it settles at a fixed value.
  if (p.frame_failures < kMaxFrameFailures) ++p.frame_failures;
  p.retry_time = ui_time_ms() + frame_retry_delay_ms(p.frame_failures);
}

void MediaView::release_video_resources() {
  Playback& p = playback;
  // The session lets go of the surface before the texture under it is released.
  if (p.session) p.session->set_frame_surface(nullptr);
  release(p.bitmap_context);
  release(p.frame_bitmap);
  release(p.frame_texture);
  release_video_bytes(p.frame_bytes);
  p.frame_bytes = 0;
  p.frame_width = 0;
  p.frame_height = 0;
  // Makes the next pull copy the current frame again, since the bitmap that held it is gone.
  p.last_frame = 0;
  // The borrowed pointer would otherwise dangle, as the bitmap behind it has just been released.
  frame = nullptr;
}

}  // namespace mui
