// The media view as an element: creation and set-up, the source text,
// painting (video frame or placeholder) and the delivery of media events. Its
// playback record's operations are in media_view_playback.cpp.
#include "src/widgets/media_view.h"

#include <cmath>

#include "src/core/base/last_error.h"
#include "src/core/base/ui_clock.h"
#include "src/core/log/log.h"
#include "src/core/render/render_context.h"
#include "src/core/text/builtin_strings.h"
#include "src/core/theme/theme.h"
#include "src/core/window/timers.h"
#include "src/core/window/window.h"
#include "src/services/winrt/windows_runtime.h"

namespace mui {

namespace {
// The thread already runs under another apartment model. init accepts this, but such a call must
// not be balanced by an uninitialise.
constexpr HRESULT kChangedMode = static_cast<HRESULT>(0x80010106);  // RPC_E_CHANGED_MODE
}  // namespace

MediaView::MediaView() { accepts_children = false; }

MediaView::~MediaView() {
  // The handler goes first, so nothing that happens while the session closes can reach the script.
  on_event = nullptr;
  source.clear();
  close_session();
}

std::wstring_view MediaView::type_name() const { return L"MediaView"; }

// Records the identity first, because create_session refuses a session while any part of it is
// zero. A first source that fails to load makes the result false but leaves the view initialised,
// so a later set_source can still work.
bool MediaView::init(const wchar_t* initial_source) {
  if (initialised) return true;
  playback.window = window != nullptr ? window->handle : nullptr;
  playback.element_id = id;
  playback.window_serial = window != nullptr ? window->serial() : 0;
  playback.element_serial = lifetime_serial();
  if (!playback.runtime_initialised) {
    const HRESULT hr = winrt::initialize_single_threaded();
    if (FAILED(hr) && hr != kChangedMode) {
      playback.states.failed = true;
      playback.error_category = kMediaErrorOther;
      playback.error_hresult = static_cast<int32_t>(hr);
      playback.states.requested = kMediaRequestInitFailed;
      playback.states.reported = kMediaStateFailed;
      set_last_error(LastErrorCode::Failed);
      return false;
    }
    // S_OK and S_FALSE both count as success, and each needs one matching uninitialise, which
    // close_session makes.
    playback.runtime_owed = SUCCEEDED(hr);
    playback.states = PlaybackStates{};
    playback.error_category = 0;
    playback.error_hresult = 0;
    playback.runtime_initialised = true;
  }
  initialised = true;
  if (initial_source != nullptr && initial_source[0] != L'\0') return set_source(initial_source);
  return true;
}

bool MediaView::set_source(const wchar_t* text) {
  if (!initialised) return false;
  if (!load_source(text)) return false;
  // Reached only after the load succeeded, so the text keeps naming the source in use. Null is
  // stored as an empty text.
  source = text != nullptr ? text : L"";
  first_draw_logged = false;
  if (playback.window != nullptr) InvalidateRect(playback.window, nullptr, FALSE);
  return true;
}

// Fetches the frame ahead of paint, which only chooses between drawing it and drawing the
// placeholder.
void MediaView::prepare_paint(RenderContext& ctx) { frame = pull_video_frame(ctx); }

void MediaView::schedule_repaint() {
  if (window == nullptr) return;
  const uint64_t serial = lifetime_serial();
  // The timer calls take the serial as two ints: 0x100000002 becomes low 2 and high 1. All three
  // calls must pass the same halves to mean the same element.
  const int low = static_cast<int>(serial & 0xFFFFFFFFu);
  const int high = static_cast<int>(serial >> 32);
  if (playback.states.reported == kMediaStatePlaying && has_video() && !playback.frames_disabled) {
    // While a failed frame waits for its retry, one wake-up at that time replaces continuous
    // repainting.
    if (playback.retry_time != 0 && playback.retry_time > ui_time_ms()) {
      schedule_animation(*window, this, low, high, bounds, playback.retry_time);
    } else {
      keep_animating(*window, this, low, high, bounds);
    }
  } else {
    cancel_animation(*window, this, low, high);
  }
}

void MediaView::paint(RenderContext& ctx, const Theme& theme) {
  schedule_repaint();
  if (frame != nullptr) {
    draw_frame(ctx);
  } else {
    draw_placeholder(ctx, theme);
  }
}

void MediaView::draw_frame(RenderContext& ctx) {
  const float scale = ctx.scale() > 0.0f ? ctx.scale() : 1.0f;
  // Rounded to the nearest pixel: radius 5 at scale 1.5 gives 7.5 + 0.5, so 8.
  const int physical_radius = radius >= 1 ? static_cast<int>(radius * scale + 0.5f) : 0;
  uint32_t width = 0;
  uint32_t height = 0;
  bool invalid = false;
  // An unknown size goes to the fit calculation as 0 by 0, not as a half-filled pair.
  if (!natural_size(&width, &height, &invalid)) width = height = 0;
  const Rect target = fit_video_rect(bounds, width, height, fit);

  // A covering video never paints outside the element: the axis-aligned clip
  // also holds where the graphics system draws layers without their masks.
  const bool clip = fit == kMediaFitCover;
  const bool layer = physical_radius >= 1;
  if (clip) ctx.push_clip(bounds);
  if (layer) ctx.push_rounded_clip(bounds, static_cast<float>(physical_radius));
  const bool first = !first_draw_logged;
  if (first) log_printf(2, L"MediaView first D2D draw begin: id=%d", id);
  const D2D1_RECT_F dest = D2D1::RectF(static_cast<float>(target.x), static_cast<float>(target.y),
                                       static_cast<float>(target.x) + static_cast<float>(target.w),
                                       static_cast<float>(target.y) + static_cast<float>(target.h));
  // A device context allows the high-quality cubic filter; a plain render target only has the
  // linear one.
  if (ID2D1DeviceContext* dc = ctx.device_context()) {
    dc->DrawBitmap(frame, &dest, 1.0f, D2D1_INTERPOLATION_MODE_HIGH_QUALITY_CUBIC, nullptr, nullptr);
  } else if (ID2D1RenderTarget* rt = ctx.render_target()) {
    rt->DrawBitmap(frame, &dest, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
  }
  if (first) {
    first_draw_logged = true;
    log_printf(2, L"MediaView first D2D draw end: id=%d", id);
  }
  // Popped in the reverse order of the pushes, as Direct2D requires of nested clips and layers.
  if (layer) ctx.pop_layer();
  if (clip) ctx.pop_clip();
}

void MediaView::draw_placeholder(RenderContext& ctx, const Theme& theme) {
  const float scale = ctx.scale() > 0.0f ? ctx.scale() : 1.0f;
  const int physical_radius = radius >= 1 ? static_cast<int>(radius * scale + 0.5f) : 0;
  // The rounded pixel radius is divided by the scale again, so the corner matches the one
  // draw_frame clips to: 8 pixels at scale 1.5 become 5.33. A radius below 1 falls back to 6.
  const float corner = radius < 1 ? 6.0f : static_cast<float>(physical_radius) / scale;
  ctx.fill_rounded_rect(bounds, theme.elevated_bg, corner);
  ctx.stroke_rounded_rect(bounds, theme.border, 1.0f, corner);

  bool error = false;
  const BuiltinString text_id = placeholder_text(&error);
  const uint32_t color = error ? theme.danger : theme.text_secondary;
  const std::wstring text = window != nullptr ? get_builtin_string(window->locale, text_id)
                                              : builtin_string_text(static_cast<int>(text_id), false);
  ctx.draw_text(text, bounds, color, theme.font_size, theme.font_family, kAlignCentre, kAlignCentre, false, false);
}

BuiltinString MediaView::placeholder_text(bool* error) const {
  *error = false;
  const MediaSession* session = playback.session.get();
  const bool tracks_unknown = session != nullptr && session->media_opened.load() == 0;
  const bool video = session != nullptr && session->has_video.load() == 1;
  const bool audio = session != nullptr && session->has_audio.load() == 1;
  // The order of the tests decides the text. An empty source wins over any leftover state, and a
  // failure wins over loading. Known video still reads as loading, because the placeholder is only
  // drawn while there is no frame; the audio text needs the tracks to be known and no video among
  // them.
  if (source.empty()) return BuiltinString::Media;
  if (playback.states.reported == kMediaStateFailed) {
    *error = true;
    return BuiltinString::MediaError;
  }
  if (playback.states.reported == kMediaStateOpening || video || tracks_unknown) return BuiltinString::MediaLoading;
  if (audio) return BuiltinString::Audio;
  return BuiltinString::Media;
}

void MediaView::on_media_event(int code, uint64_t session_key, int a, int b) {
  // Key 0 never matches, so an event without a session is dropped even before the first load.
  if (session_key == 0 || session_key != playback.session_key.load()) return;
  if (code == kMediaFailed) {
    // Categories outside 1 to 5 are folded into the general one.
    playback.error_category = a >= 1 && a <= 5 ? a : kMediaErrorOther;
    playback.error_hresult = b;
    log_printf(1, L"MediaView MediaPlayer error: id=%d category=%d hresult=0x%08X", id, playback.error_category,
               static_cast<unsigned>(playback.error_hresult));
  }
  // The state is brought up to date before the handler runs, so a script that queries the view
  // from inside it sees the state after the event.
  update_state(code);
  if (window != nullptr) window->invalidate_rect(bounds);
  if (code >= 0 && is_script_media_event(code) && on_event) {
    // A copy: the script may replace or clear its handler, or destroy the
    // view, from inside the call.
    std::function<void(int)> handler = on_event;
    // The last statement on purpose: the view may no longer exist when the handler returns.
    handler(code);
  }
}

}  // namespace mui
