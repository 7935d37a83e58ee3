// The media view drawn by the runtime: video frames from the scripted
// runtime with each fit and with rounded corners, and the placeholders with
// their status texts, in light and dark; and the frame copy's back-off and
// its refusal of video sizes it cannot hold.
#include <gtest/gtest.h>

#include <string>

#include "src/services/media/media_events.h"
#include "src/widgets/media_view.h"
#include "tests/support/manual_clock.h"
#include "tests/win/media/scripted_media.h"
#include "tests/win/render/render_support.h"

namespace {

using media_test::pump_until;
using media_test::ScopedBackend;
using mui::MediaRuntimeEvents;
using mui::MediaView;
using render_test::hex;
using render_test::Image;
using render_test::near_color;
using render_test::rounded_masks_clip;
using render_test::TestWindow;

constexpr uint32_t kRed = 0xFFE04040;
constexpr uint32_t kBlue = 0xFF4040E0;
constexpr uint32_t kGreen = 0xFF40C040;  // the picture's left quarter

MediaView* add_view(TestWindow& w, mui::Rect box, const wchar_t* source) {
  MediaView* view = w->root->add_child<MediaView>();
  view->requested = box;
  w->register_element(view);
  EXPECT_TRUE(view->init(source));
  return view;
}

// The player of a view (made for its current source).
std::shared_ptr<media_test::ScriptedPlayer> player_of(ScopedBackend& runtime, MediaView* view) {
  for (auto& player : runtime.backend.players) {
    if (player.get() == view->playback.session->player().get()) return player;
  }
  return nullptr;
}

// The runtime opens the media and offers a first frame.
void open_with_frame(ScopedBackend& runtime, MediaView* view) {
  auto player = player_of(runtime, view);
  runtime.backend.raise(player, [](MediaRuntimeEvents& e) {
    e.media_opened();
    e.video_frame_available();
  });
}

void gallery(int flags, const wchar_t* name) {
  ScopedBackend runtime;
  TestWindow w(flags | 0x0010, 640, 290, L"Media");  // no title bar over the views
  ASSERT_TRUE(w.window);
  const wchar_t* clip = L"C:\\clips\\gallery.mp4";
  MediaView* contain = add_view(w, {10, 10, 150, 120}, clip);
  MediaView* cover = add_view(w, {170, 10, 150, 120}, clip);
  cover->fit = mui::kMediaFitCover;
  MediaView* stretch = add_view(w, {330, 10, 150, 120}, clip);
  stretch->fit = mui::kMediaFitStretch;
  MediaView* rounded = add_view(w, {490, 10, 140, 120}, clip);
  rounded->fit = mui::kMediaFitCover;
  rounded->radius = 16;
  MediaView* empty = add_view(w, {10, 150, 140, 60}, L"");
  MediaView* failed = add_view(w, {160, 150, 140, 60}, clip);
  MediaView* opening = add_view(w, {310, 150, 140, 60}, clip);
  runtime.backend.video_tracks = 0;
  MediaView* audio = add_view(w, {460, 150, 140, 60}, L"C:\\clips\\song.mp3");
  for (MediaView* v : {contain, cover, stretch, rounded}) open_with_frame(runtime, v);
  runtime.backend.raise(player_of(runtime, failed), [](MediaRuntimeEvents& e) { e.media_failed(true, 4, 0x1); });
  runtime.backend.raise(player_of(runtime, audio), [](MediaRuntimeEvents& e) { e.media_opened(); });
  w->relayout();
  ASSERT_TRUE(pump_until([] { return mui::media_event_queue().total() == 0; }));
  const Image image = w.frame();
  ASSERT_FALSE(image.empty());
  render_test::save_png(image, name);

  const uint32_t bg = w->theme.window_bg;
  // The 16:9 picture: a green band over its left quarter, red to the middle, blue after.
  // Contain: letter-boxed in the 5:4 box (84 pixels high, 17 below its top), all of the width shown.
  EXPECT_TRUE(near_color(image.at(80, 15), bg, 8)) << hex(image.at(80, 15));
  EXPECT_TRUE(near_color(image.at(20, 70), kGreen, 16)) << hex(image.at(20, 70));
  EXPECT_TRUE(near_color(image.at(60, 70), kRed, 16)) << hex(image.at(60, 70));
  EXPECT_TRUE(near_color(image.at(150, 70), kBlue, 16)) << hex(image.at(150, 70));
  EXPECT_TRUE(near_color(image.at(80, 125), bg, 8)) << hex(image.at(80, 125));
  // Cover fills the box and stays inside it: 213 pixels wide, 31 cut on each
  // side, so the band shows 21 pixels and red starts 21 pixels into the box.
  EXPECT_TRUE(near_color(image.at(172, 12), kGreen, 16)) << hex(image.at(172, 12));
  EXPECT_TRUE(near_color(image.at(200, 70), kRed, 16)) << hex(image.at(200, 70));
  EXPECT_TRUE(near_color(image.at(318, 128), kBlue, 16)) << hex(image.at(318, 128));
  EXPECT_TRUE(near_color(image.at(165, 70), bg, 8)) << hex(image.at(165, 70));
  EXPECT_TRUE(near_color(image.at(325, 70), bg, 8)) << hex(image.at(325, 70));
  // Stretch squeezes the whole picture into the box: the band is 37 pixels wide.
  EXPECT_TRUE(near_color(image.at(332, 12), kGreen, 16)) << hex(image.at(332, 12));
  EXPECT_TRUE(near_color(image.at(360, 70), kGreen, 16)) << hex(image.at(360, 70));
  EXPECT_TRUE(near_color(image.at(375, 70), kRed, 16)) << hex(image.at(375, 70));
  EXPECT_TRUE(near_color(image.at(478, 128), kBlue, 16)) << hex(image.at(478, 128));
  // Rounded corners leave the window's colour in the corners of the box.
  EXPECT_TRUE(near_color(image.at(520, 70), kRed, 16)) << hex(image.at(520, 70));
  if (rounded_masks_clip()) {
    EXPECT_TRUE(near_color(image.at(491, 11), bg, 24)) << hex(image.at(491, 11));
  }
  EXPECT_EQ(runtime.backend.players[0]->copies.load(), 1) << "one frame drawn, one frame offered: one copy";

  // Placeholders: the elevated colour with the status text.
  struct Expect {
    MediaView* view;
    mui::BuiltinString text;
    bool error;
  };
  const Expect placeholders[] = {{empty, mui::BuiltinString::Media, false},
                                 {failed, mui::BuiltinString::MediaError, true},
                                 {opening, mui::BuiltinString::MediaLoading, false},
                                 {audio, mui::BuiltinString::Audio, false}};
  for (const Expect& e : placeholders) {
    bool error = false;
    EXPECT_EQ(e.view->placeholder_text(&error), e.text);
    EXPECT_EQ(error, e.error);
    const mui::Rect b = e.view->bounds;
    EXPECT_TRUE(near_color(image.at(b.x + 4, b.y + b.h / 2), w->theme.elevated_bg, 8)) << hex(image.at(b.x + 4, b.y + 30));
    EXPECT_TRUE(render_test::drawn_in(image, {b.x + 20, b.y + 20, b.w - 40, b.h - 40}, w->theme.elevated_bg, 40));
  }
  EXPECT_EQ(failed->playback.error_category, 4);
}

TEST(MediaRender, GalleryLight) { gallery(0x0200, L"media_light"); }
TEST(MediaRender, GalleryDark) { gallery(0x0100, L"media_dark"); }

TEST(MediaRender, FailedCopiesBackOffAndASuccessResetsIt) {
  // The back-off is measured on the library's clock, which moves only here:
  // a wait is exact, and a wait not yet over stays so however long a frame takes.
  test_support::ManualClock clock;
  ScopedBackend runtime;
  TestWindow w(0x0200, 300, 200);
  ASSERT_TRUE(w.window);
  MediaView* view = add_view(w, {10, 10, 160, 90}, L"C:\\clips\\a.mp4");
  auto player = player_of(runtime, view);
  player->copy_result = E_FAIL;
  open_with_frame(runtime, view);
  w->relayout();
  ASSERT_TRUE(pump_until([] { return mui::media_event_queue().total() == 0; }));
  w.frame();
  EXPECT_EQ(player->copies.load(), 1);
  EXPECT_EQ(view->playback.frame_failures, 1u) << "the one frame's copy failed once";
  // Five failures in a row wait 16, 32, 64, 128 and 256 ms.
  view->playback.frame_failures = 0;
  for (uint64_t expected : {16u, 32u, 64u, 128u, 256u}) {
    view->note_frame_failure(false);
    EXPECT_EQ(view->playback.retry_time - clock.now_ms(), expected);
  }
  // Within the wait a new frame is not copied.
  const int copies = player->copies.load();
  runtime.backend.raise(player, [](MediaRuntimeEvents& e) { e.video_frame_available(); });
  w.frame();
  EXPECT_EQ(player->copies.load(), copies);
  // A success resets the back-off; the same frame counter again copies nothing.
  player->copy_result = S_OK;
  view->playback.retry_time = 0;
  w.frame();
  EXPECT_EQ(player->copies.load(), copies + 1);
  EXPECT_EQ(view->playback.frame_failures, 0u);
  EXPECT_NE(view->playback.frame_bitmap, nullptr);
  w.frame();
  EXPECT_EQ(player->copies.load(), copies + 1);
  view->note_frame_failure(false);
  EXPECT_EQ(view->playback.retry_time - clock.now_ms(), 16u);
  // The wait ends at its due time: a new frame then is copied.
  runtime.backend.raise(player, [](MediaRuntimeEvents& e) { e.video_frame_available(); });
  clock.advance(15);
  w.frame();
  EXPECT_EQ(player->copies.load(), copies + 1) << "one millisecond of the wait left";
  clock.advance(1);
  w.frame();
  EXPECT_EQ(player->copies.load(), copies + 2);
}

TEST(MediaRender, AVideoTooLargeToHoldFailsTheView) {
  ScopedBackend runtime;
  runtime.backend.video_width = 9000;
  runtime.backend.video_height = 100;
  TestWindow w(0x0200, 300, 200);
  ASSERT_TRUE(w.window);
  MediaView* view = add_view(w, {10, 10, 160, 90}, L"C:\\clips\\wide.mp4");
  open_with_frame(runtime, view);
  w->relayout();
  ASSERT_TRUE(pump_until([] { return mui::media_event_queue().total() == 0; }));
  w.frame();
  EXPECT_EQ(view->playback.states.reported, mui::kMediaStateFailed);
  EXPECT_EQ(view->playback.error_category, 3);
  EXPECT_EQ(static_cast<uint32_t>(view->playback.error_hresult), 0xC00D36B4u);
  EXPECT_TRUE(view->playback.frames_disabled);
  EXPECT_EQ(view->playback.frame_bytes, 0u);
}

}  // namespace
