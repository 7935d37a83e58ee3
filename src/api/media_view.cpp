// Media view exports: creation and source, transport, volume and mute, state,
// time and error queries, the session's streaming figures, fit, corner radius
// and the event callback. All of them run on the UI thread.
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "src/api/export.h"
#include "src/api/frame.h"
#include "src/widgets/media_view.h"

namespace {

using mui::LastErrorCode;
using mui::MediaSession;
using mui::MediaView;

using EventFunction = void(__stdcall*)(HWND, int, int);

// Returns null when the window or id does not lead to a MediaView. Callers then return their
// failure value without calling fail(), so the code recorded by the lookup is the one the script
// sees.
MediaView* find_media(HWND window, int id) { return mui::find_element_as<MediaView>(window, id); }

// Records Success and passes the result through, so a getter can answer in one expression. It
// matters for getters whose normal answer may equal their failure value: the code is then the only
// difference.
int succeed(int result = 1) {
  mui::set_last_error(LastErrorCode::Success);
  return result;
}

// Answers 0 only, so exports whose failure value is -1 set the code themselves instead of calling
// this.
int fail(LastErrorCode code) {
  mui::set_last_error(code);
  return 0;
}

// A control operation: refused means the view is not in a state to do it.
int control(HWND window, int id, bool (MediaView::*operation)()) {
  // The operation arrives as a member pointer, which lets play, pause and stop share one path.
  // Seek takes an argument and so repeats these steps on its own. The repaint is requested only
  // after the view accepted the operation.
  MediaView* view = find_media(window, id);
  if (view == nullptr) return 0;
  if (!(view->*operation)()) return fail(LastErrorCode::InvalidState);
  view->invalidate_self();
  return succeed();
}

// A figure of the current session (0 without one); `failure` when the view
// cannot be found.
template <class Read>
auto session_figure(HWND window, int id, Read read, decltype(read(std::declval<const MediaSession&>())) failure = {})
    -> decltype(read(std::declval<const MediaSession&>())) {
  using Result = decltype(read(std::declval<const MediaSession&>()));
  // The reader's return type fixes both Result and the type of `failure`, so a plain -1 converts
  // to it. Without a session the answer is Result{} with Success: the source kind is then 0, while
  // a view that is not found gives the -1 passed in.
  MediaView* view = find_media(window, id);
  if (view == nullptr) return failure;
  mui::set_last_error(LastErrorCode::Success);
  // Binding by reference avoids a reference-count change on each query. The pointer must be tested
  // before use, because a view can exist without a session.
  const std::shared_ptr<MediaSession>& session = view->playback.session;
  return session ? read(*session) : Result{};
}

// Loads a source on a view; the code of a refused source is the loader's 9
// (too many sources) or 10.
bool apply_source(MediaView& view, const std::wstring& text, bool at_creation) {
  // Clearing the code first lets the test below tell whether init() recorded a reason of its own;
  // a code left by an earlier call would otherwise be taken for one.
  mui::set_last_error(LastErrorCode::Success);
  const bool ok = at_creation ? view.init(text.c_str()) : view.set_source(text.c_str());
  if (ok) return true;
  const LastErrorCode code = mui::last_error();
  // At creation any code that init() set is kept, and Failed fills in only when it set none. On a
  // later change only OutOfMemory survives. For example, InvalidState left by init() stays
  // InvalidState, but the same code left by set_source() becomes Failed.
  if (at_creation ? code == LastErrorCode::Success : code != LastErrorCode::OutOfMemory) {
    mui::set_last_error(LastErrorCode::Failed);
  }
  return false;
}

}  // namespace

// ---- creation and source ---------------------------------------------------------------------

KIV_EXPORT(int, 0, _UI_MediaView,
           (HWND window, int parent_id, const wchar_t* source, int x, int y, int w, int h),
           (window, parent_id, source, x, y, w, h)) {
  // Window, source text and parent are all checked before the view is built, so a refusal up to
  // that point leaves the element tree untouched.
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  std::wstring text;
  if (!mui::read_text_arg(source, mui::kMediaSourceLimit, text)) return 0;
  mui::Element* parent = mui::resolve_parent(*target, parent_id);
  if (parent == nullptr) return 0;
  MediaView* view = parent->add_child<MediaView>();
  // The view joins the window before its source is loaded. From here on, each failure of the load
  // has to take it out again.
  const int id = mui::add_element(target, view, x, y, w, h);
  if (id == 0) return 0;
  bool ok = false;
  try {
    ok = apply_source(*view, text, true);
  } catch (...) {
    // An exception during loading must not leave a half-made view in the window under an id the
    // script never received. It is detached here and the exception continues to the caller.
    mui::detach_element(target, view);
    throw;
  }
  if (!ok) {
    // The code is saved around detach_element, which may record one of its own; the script should
    // learn why the source was refused.
    const LastErrorCode code = mui::last_error();
    mui::detach_element(target, view);
    mui::set_last_error(code);
    return 0;
  }
  return succeed(id);
}

// A text refused by read_text_arg never reaches the view, so its present source and playback are
// not disturbed. No element is detached on failure here, unlike at creation: the view keeps its
// id.
KIV_EXPORT(int, 0, _UI_MediaViewSetSource, (HWND window, int id, const wchar_t* source), (window, id, source)) {
  MediaView* view = find_media(window, id);
  if (view == nullptr) return 0;
  std::wstring text;
  if (!mui::read_text_arg(source, mui::kMediaSourceLimit, text)) return 0;
  if (!apply_source(*view, text, false)) return 0;
  return succeed();
}

// Copies the view's `source` string and returns the result of copy_out_string, which is also left
// to settle the last-error code.
KIV_EXPORT(int, 0, _UI_MediaViewGetSource, (HWND window, int id, wchar_t* buffer, int capacity),
           (window, id, buffer, capacity)) {
  MediaView* view = find_media(window, id);
  if (view == nullptr) return 0;
  return mui::copy_out_string(view->source, buffer, capacity);
}

// ---- transport ---------------------------------------------------------------------------------

KIV_EXPORT(int, 0, _UI_MediaViewPlay, (HWND window, int id), (window, id)) {
  return control(window, id, &MediaView::play);
}

KIV_EXPORT(int, 0, _UI_MediaViewPause, (HWND window, int id), (window, id)) {
  return control(window, id, &MediaView::pause);
}

KIV_EXPORT(int, 0, _UI_MediaViewStop, (HWND window, int id), (window, id)) {
  return control(window, id, &MediaView::stop);
}

KIV_EXPORT(int, 0, _UI_MediaViewSeek, (HWND window, int id, double seconds), (window, id, seconds)) {
  MediaView* view = find_media(window, id);
  if (view == nullptr) return 0;
  // The isfinite test is needed beside the comparison: NaN and positive infinity both pass
  // `seconds < 0.0` as not negative. No upper limit is checked here; seek() decides whether it can
  // take the position.
  if (!std::isfinite(seconds) || seconds < 0.0) return fail(LastErrorCode::OutOfRange);
  if (!view->seek(seconds)) return fail(LastErrorCode::InvalidState);
  view->invalidate_self();
  return succeed();
}

// ---- volume and mute -----------------------------------------------------------------------------

KIV_EXPORT(int, 0, _UI_MediaViewSetVolume, (HWND window, int id, double volume), (window, id, volume)) {
  MediaView* view = find_media(window, id);
  if (view == nullptr) return 0;
  // Both ends are allowed, so 0.0 and 1.0 pass and 1.01 is refused. NaN compares false with either
  // limit and would slip through without isfinite.
  if (!std::isfinite(volume) || volume < 0.0 || volume > 1.0) return fail(LastErrorCode::OutOfRange);
  if (!view->set_volume(volume)) return fail(LastErrorCode::Failed);
  return succeed();
}

// 0.0 is both a real volume and the failure value. A script tells them apart by the last-error
// code, which is Success for a silent view.
KIV_EXPORT(double, 0.0, _UI_MediaViewGetVolume, (HWND window, int id), (window, id)) {
  MediaView* view = find_media(window, id);
  if (view == nullptr) return 0.0;
  mui::set_last_error(LastErrorCode::Success);
  return view->volume();
}

// Any nonzero value mutes, so 2 acts like 1.
KIV_EXPORT(int, 0, _UI_MediaViewSetMuted, (HWND window, int id, int muted), (window, id, muted)) {
  MediaView* view = find_media(window, id);
  if (view == nullptr) return 0;
  if (!view->set_muted(muted != 0)) return fail(LastErrorCode::Failed);
  return succeed();
}

KIV_EXPORT(int, 0, _UI_MediaViewGetMuted, (HWND window, int id), (window, id)) {
  MediaView* view = find_media(window, id);
  if (view == nullptr) return 0;
  // An unmuted view answers 0 with Success, while a view that is not found answers 0 with the code
  // of the lookup.
  return succeed(view->muted() ? 1 : 0);
}

// ---- state, time and errors ----------------------------------------------------------------------

KIV_EXPORT(int, -1, _UI_MediaViewGetState, (HWND window, int id), (window, id)) {
  MediaView* view = find_media(window, id);
  if (view == nullptr) return -1;
  // Reads the state last stored as reported in the playback record; the media engine is not asked.
  // Failure is -1, which leaves 0 free as a state.
  return succeed(view->playback.states.reported);
}

KIV_EXPORT(double, 0.0, _UI_MediaViewGetPosition, (HWND window, int id), (window, id)) {
  MediaView* view = find_media(window, id);
  if (view == nullptr) return 0.0;
  mui::set_last_error(LastErrorCode::Success);
  return view->position();
}

KIV_EXPORT(double, 0.0, _UI_MediaViewGetDuration, (HWND window, int id), (window, id)) {
  MediaView* view = find_media(window, id);
  if (view == nullptr) return 0.0;
  mui::set_last_error(LastErrorCode::Success);
  return view->duration();
}

KIV_EXPORT(double, 0.0, _UI_MediaViewGetBufferedEnd, (HWND window, int id), (window, id)) {
  MediaView* view = find_media(window, id);
  if (view == nullptr) return 0.0;
  double end = 0.0;
  // A refusal gives 0.0 with InvalidState, which separates it from a real end at 0.0, returned
  // with Success.
  if (!view->buffered_end(&end)) {
    mui::set_last_error(LastErrorCode::InvalidState);
    return 0.0;
  }
  mui::set_last_error(LastErrorCode::Success);
  return end;
}

KIV_EXPORT(int, 0, _UI_MediaViewGetSeekableRange, (HWND window, int id, double* start, double* end),
           (window, id, start, end)) {
  // The outputs are zeroed before the first check, so a caller that ignores the result does not
  // read stale values after a failed lookup. This also happens when only one pointer was given,
  // before that call is refused.
  if (start != nullptr) *start = 0.0;
  if (end != nullptr) *end = 0.0;
  MediaView* view = find_media(window, id);
  if (view == nullptr) return 0;
  // A range needs both ends, so one null pointer is enough to refuse; the natural size accepts a
  // single output.
  if (start == nullptr || end == nullptr) return fail(LastErrorCode::InvalidArgument);
  if (!view->seekable_range(start, end)) return fail(LastErrorCode::InvalidState);
  return succeed();
}

KIV_EXPORT(int, -1, _UI_MediaViewGetNetworkState, (HWND window, int id), (window, id)) {
  MediaView* view = find_media(window, id);
  if (view == nullptr) return -1;
  const int state = view->network_state();
  // A negative answer from the view means it has no state to give. It is turned into exactly -1
  // with InvalidState, since 0 and above are passed on as states.
  if (state < 0) {
    mui::set_last_error(LastErrorCode::InvalidState);
    return -1;
  }
  return succeed(state);
}

KIV_EXPORT(int, -1, _UI_MediaViewGetReadyState, (HWND window, int id), (window, id)) {
  MediaView* view = find_media(window, id);
  if (view == nullptr) return -1;
  // Follows the same rule as the network state: below zero becomes -1 with InvalidState, anything
  // else is returned with Success.
  const int state = view->ready_state();
  if (state < 0) {
    mui::set_last_error(LastErrorCode::InvalidState);
    return -1;
  }
  return succeed(state);
}

KIV_EXPORT(int, -1, _UI_MediaViewGetErrorCode, (HWND window, int id), (window, id)) {
  MediaView* view = find_media(window, id);
  if (view == nullptr) return -1;
  return succeed(view->playback.error_category);
}

// Failing HRESULT values are negative as an int, so -1 would not stand out as a marker. A missing
// view answers 0 instead, and the last-error code tells that from a stored 0.
KIV_EXPORT(int, 0, _UI_MediaViewGetExtendedErrorCode, (HWND window, int id), (window, id)) {
  MediaView* view = find_media(window, id);
  if (view == nullptr) return 0;
  return succeed(view->playback.error_hresult);
}

KIV_EXPORT(int, 0, _UI_MediaViewGetNaturalSize, (HWND window, int id, int* width, int* height),
           (window, id, width, height)) {
  if (width != nullptr) *width = 0;
  if (height != nullptr) *height = 0;
  MediaView* view = find_media(window, id);
  if (view == nullptr) return 0;
  if (width == nullptr && height == nullptr) return fail(LastErrorCode::InvalidArgument);
  uint32_t w = 0;
  uint32_t h = 0;
  // A size that is not available is no error: the result is 0 with Success, and the outputs keep
  // the zeros written above. The locals receive the unsigned values first, so a null output is
  // never handed to the view.
  if (!view->natural_size(&w, &h, nullptr)) return succeed(0);
  if (width != nullptr) *width = static_cast<int>(w);
  if (height != nullptr) *height = static_cast<int>(h);
  return succeed();
}

// ---- session figures ---------------------------------------------------------------------------------

KIV_EXPORT(int, -1, _UI_MediaViewGetSourceKind, (HWND window, int id), (window, id)) {
  // The -1 stands for a missing view only; a view without a session answers 0.
  return session_figure(window, id, [](const MediaSession& s) { return s.source_kind.load(); }, -1);
}

KIV_EXPORT(int, -1, _UI_MediaViewIsLive, (HWND window, int id), (window, id)) {
  return session_figure(window, id, [](const MediaSession& s) { return s.live.load(); }, -1);
}

KIV_EXPORT(int64_t, 0, _UI_MediaViewGetDownloadBitrate, (HWND window, int id), (window, id)) {
  // The cast makes the reader's return type int64_t, whatever type the counter has, and
  // session_figure takes its own return type from that.
  return session_figure(window, id, [](const MediaSession& s) { return static_cast<int64_t>(s.download_bitrate.load()); });
}

KIV_EXPORT(int64_t, 0, _UI_MediaViewGetPlaybackBitrate, (HWND window, int id), (window, id)) {
  return session_figure(window, id, [](const MediaSession& s) { return static_cast<int64_t>(s.playback_bitrate.load()); });
}

KIV_EXPORT(int64_t, 0, _UI_MediaViewGetReceivedBytes, (HWND window, int id), (window, id)) {
  // Each figure is loaded by its own call, so two figures fetched one after the other may belong
  // to different moments of a running session.
  return session_figure(window, id, [](const MediaSession& s) { return static_cast<int64_t>(s.received_bytes.load()); });
}

KIV_EXPORT(int64_t, 0, _UI_MediaViewGetResourceCompletedCount, (HWND window, int id), (window, id)) {
  return session_figure(window, id,
                        [](const MediaSession& s) { return static_cast<int64_t>(s.completed_resources.load()); });
}

KIV_EXPORT(int64_t, 0, _UI_MediaViewGetResourceFailureCount, (HWND window, int id), (window, id)) {
  return session_figure(window, id, [](const MediaSession& s) { return static_cast<int64_t>(s.failed_resources.load()); });
}

KIV_EXPORT(int, 0, _UI_MediaViewGetLastResourceError, (HWND window, int id), (window, id)) {
  return session_figure(window, id, [](const MediaSession& s) { return s.last_resource_error.load(); });
}

// ---- appearance and events -------------------------------------------------------------------------------

KIV_EXPORT(int, 0, _UI_MediaViewSetFit, (HWND window, int id, int fit), (window, id, fit)) {
  MediaView* view = find_media(window, id);
  if (view == nullptr) return 0;
  // The cast turns a negative number into a very large one, so a single comparison covers both
  // ends: -1 becomes 4294967295 and is refused. Accepted values run from 0 to kMediaFitStretch.
  if (static_cast<unsigned>(fit) > mui::kMediaFitStretch) return fail(LastErrorCode::OutOfRange);
  view->fit = fit;
  view->invalidate_self();
  return succeed();
}

KIV_EXPORT(int, -1, _UI_MediaViewGetFit, (HWND window, int id), (window, id)) {
  MediaView* view = find_media(window, id);
  if (view == nullptr) return -1;
  return succeed(view->fit);
}

KIV_EXPORT(int, 0, _UI_MediaViewSetRadius, (HWND window, int id, int radius), (window, id, radius)) {
  MediaView* view = find_media(window, id);
  if (view == nullptr) return 0;
  // Uses the same cast to refuse negative radii, so 0 to kMaxMediaRadius inclusive is accepted. An
  // excessive radius is refused, not reduced to the limit.
  if (static_cast<unsigned>(radius) > static_cast<unsigned>(mui::kMaxMediaRadius)) {
    return fail(LastErrorCode::OutOfRange);
  }
  view->radius = radius;
  view->invalidate_self();
  return succeed();
}

KIV_EXPORT(int, -1, _UI_MediaViewGetRadius, (HWND window, int id), (window, id)) {
  MediaView* view = find_media(window, id);
  if (view == nullptr) return -1;
  return succeed(view->radius);
}

KIV_EXPORT(int, 0, _UI_MediaViewOnEvent, (HWND window, int id, EventFunction callback), (window, id, callback)) {
  MediaView* view = find_media(window, id);
  if (view == nullptr) return 0;
  // A null callback removes the handler; any other replaces the one set before.
  if (callback == nullptr) {
    view->on_event = nullptr;
  } else {
    mui::ScriptCallback<void, int, int> script(callback, window);
    // The lambda outlives this call, so it holds copies of the wrapper and the id. It captures no
    // view pointer. The script function receives the window, the id and the event code.
    view->on_event = [script, id](int code) { script(id, code); };
  }
  return succeed();
}
