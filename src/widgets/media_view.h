#pragma once
// The media view: plays audio and video through a media session, draws the
// current video frame with its fit and rounded corners (or a placeholder with
// a status text), follows the media events delivered by its window, and
// passes the script's share of them to the script's handler.
//
// Its playback record ties the view to its current session: each load takes a
// fresh session key, so events of an earlier source are purged or ignored;
// the record also keeps the requested and reported states, the error, the
// volume and muted flag, and the video frame resources (a BGRA texture the
// size of the video, wrapped once as a Direct2D bitmap and refreshed by
// asking the player to copy its newest frame into it).
#include <windows.h>
#include <d2d1_1.h>
#include <d3d11.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "src/core/element/element.h"
#include "src/core/text/builtin_strings.h"
#include "src/services/media/media_rules.h"
#include "src/services/media/media_session.h"

namespace mui {

inline constexpr int kMaxMediaRadius = 8192;

class MediaView : public Element {
 public:
  struct Playback {
    explicit Playback(HWND window_handle) : window(window_handle) {}

    HWND window = nullptr;
    int32_t element_id = 0;
    uint64_t window_serial = 0;
    uint64_t element_serial = 0;
    std::shared_ptr<MediaSession> session;
    ID3D11Texture2D* frame_texture = nullptr;
    ID2D1Bitmap1* frame_bitmap = nullptr;
    ID2D1DeviceContext* bitmap_context = nullptr;
    uint32_t frame_width = 0;
    uint32_t frame_height = 0;
    uint64_t frame_bytes = 0;
    PlaybackStates states;  // requested and reported states, failed, ended seek pending
    int32_t error_category = 0;
    int32_t error_hresult = 0;
    std::atomic<uint64_t> session_key{0};
    bool runtime_initialised = false;
    bool runtime_owed = false;
    bool registered = false;
    bool has_session = false;
    bool first_copy_logged = false;
    bool first_bitmap_logged = false;
    uint64_t last_frame = 0;
    bool frames_disabled = false;
    uint32_t frame_failures = 0;
    uint64_t retry_time = 0;
    bool muted = false;
    double volume = 1.0;
  };

  MediaView();
  ~MediaView() override;

  // ---- element --------------------------------------------------------------------
  std::wstring_view type_name() const override;
  void prepare_paint(RenderContext& ctx) override;
  void paint(RenderContext& ctx, const Theme& theme) override;
  void on_media_event(int code, uint64_t session_key, int a, int b) override;

  // Identity, the Windows Runtime for this thread, and the first source.
  // False with the last error set (10 when the runtime cannot start).
  bool init(const wchar_t* source);
  // Loads (or, for an empty text, clears) the source and remembers the text;
  // the old source stays on failure.
  bool set_source(const wchar_t* text);

  // ---- loading (UI thread) ------------------------------------------------------------
  // May set last error 9 (too many sources in the window or the process).
  bool load_source(const wchar_t* text);
  void close_session();

  // ---- control and queries ----------------------------------------------------------------
  bool play();
  bool pause();
  bool stop();
  bool seek(double seconds);
  bool set_volume(double volume);
  double volume() const;
  bool set_muted(bool muted);
  bool muted() const;
  double position() const;
  double duration() const;
  bool buffered_end(double* end) const;
  bool seekable_range(double* start, double* end) const;
  int network_state() const;
  int ready_state() const;
  bool natural_size(uint32_t* width, uint32_t* height, bool* invalid) const;
  bool has_video() const;
  void update_state(int code);
  // A session exists and may be driven.
  bool controllable() const;

  // ---- video frames -------------------------------------------------------------------------
  ID2D1Bitmap1* pull_video_frame(RenderContext& ctx);
  bool ensure_video_surface(uint32_t width, uint32_t height);
  void note_frame_failure(bool invalid_size);
  void release_video_resources();

  // The placeholder's status text, and whether it shows an error.
  BuiltinString placeholder_text(bool* error) const;

  // ---- fields ---------------------------------------------------------------------------------
  Playback playback{nullptr};
  std::wstring source;  // as the script gave it
  int32_t fit = kMediaFitContain;
  int32_t radius = 0;
  std::function<void(int code)> on_event;
  bool initialised = false;
  bool first_draw_logged = false;
  ID2D1Bitmap1* frame = nullptr;  // borrowed from the playback record for one paint

 private:
  bool create_session(uint64_t key, std::shared_ptr<MediaSession>* out);
  // Puts `next` (null: none) in place of the current session under `key`,
  // starts the states, error and frame resources afresh, then ends the old
  // session and drops its queued events (those of `old_key`).
  void swap_session(std::shared_ptr<MediaSession> next, uint64_t key, uint64_t old_key);
  // The session and its player when the view may be driven, else null.
  MediaPlayerPort* controllable_player() const;
  MediaPlayerPort* loaded_player() const;
  // The current session's player, or null.
  std::shared_ptr<MediaPlayerPort> current_player() const;
  // A volume or muted change: applied to the player when there is one (false
  // when it refuses), then told to the script.
  bool change_audio(const std::function<HRESULT(MediaPlayerPort&)>& apply);
  void schedule_repaint();
  void draw_frame(RenderContext& ctx);
  void draw_placeholder(RenderContext& ctx, const Theme& theme);
};

}  // namespace mui
