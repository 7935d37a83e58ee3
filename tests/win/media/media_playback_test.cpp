// Media views driven through the exports while a scripted runtime raises its
// events from its own thread: the order of events after a load and a play,
// merging, the source limits, validation of seeks and volumes, replaced
// sources, adaptive probes, closing views and windows while events are in
// flight, and shutting the library down during playback.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "src/api/frame.h"
#include "src/services/media/media_events.h"
#include "src/services/media/media_source.h"
#include "src/widgets/media_view.h"
#include "tests/win/media/scripted_media.h"

// The exports, linked into this program with the runtime.
extern "C" {
// These signatures are restated by hand. C linkage leaves parameter types out of the symbol, so
// the linker cannot tell when a type here disagrees with the export's definition; change both
// together.
HWND __stdcall _UI_WindowCreateEx(const wchar_t*, int, int, int, int, int);
int __stdcall _UI_WindowClose(HWND);
int __stdcall _UI_GetLastError();
int __stdcall _UI_Destroy(HWND, int);
int __stdcall _UI_Shutdown();
int __stdcall _UI_MediaView(HWND, int, const wchar_t*, int, int, int, int);
int __stdcall _UI_MediaViewSetSource(HWND, int, const wchar_t*);
int __stdcall _UI_MediaViewPlay(HWND, int);
int __stdcall _UI_MediaViewPause(HWND, int);
int __stdcall _UI_MediaViewStop(HWND, int);
int __stdcall _UI_MediaViewSeek(HWND, int, double);
int __stdcall _UI_MediaViewSetVolume(HWND, int, double);
double __stdcall _UI_MediaViewGetVolume(HWND, int);
int __stdcall _UI_MediaViewSetMuted(HWND, int, int);
int __stdcall _UI_MediaViewGetState(HWND, int);
int __stdcall _UI_MediaViewGetErrorCode(HWND, int);
int __stdcall _UI_MediaViewGetExtendedErrorCode(HWND, int);
int __stdcall _UI_MediaViewGetSourceKind(HWND, int);
int __stdcall _UI_MediaViewGetSeekableRange(HWND, int, double*, double*);
int __stdcall _UI_MediaViewGetNaturalSize(HWND, int, int*, int*);
int __stdcall _UI_MediaViewGetReadyState(HWND, int);
int64_t __stdcall _UI_MediaViewGetDownloadBitrate(HWND, int);
int __stdcall _UI_MediaViewOnEvent(HWND, int, void(__stdcall*)(HWND, int, int));
}

namespace {

using media_test::pump_until;
using media_test::ScopedBackend;
using media_test::ScriptedPlayer;
using mui::MediaRuntimeEvents;
using mui::RuntimePlaybackState;

// The same bits as kPlainWindow in script_calls.h.
constexpr int kWindowFlags = 0x0080 | 0x0010 | 0x1000;

// What the script's handler received.
struct Received {
  HWND window = nullptr;
  int id = 0;
  // Codes of all views in order of arrival. The window and id beside them hold only the latest
  // event's, so a test with several views cannot tell from this record which view sent an earlier
  // code.
  std::vector<int> codes;
};
// Global because the handler is a plain function pointer that gets only the window, the id and the
// code. SetUp empties it, so counts start from zero in each test of the fixture.
Received g_received;

void __stdcall record_event(HWND window, int id, int code) {
  g_received.window = window;
  g_received.id = id;
  g_received.codes.push_back(code);
}

// One window with the scripted runtime installed.
class MediaPlaybackTest : public ::testing::Test {
 protected:
  // The record is cleared before the window exists, so nothing a previous test received can
  // satisfy this test's counts.
  void SetUp() override {
    g_received = Received{};
    window = _UI_WindowCreateEx(L"media", -1, -1, 480, 320, kWindowFlags);
    ASSERT_NE(window, nullptr);
  }
  // Some tests close the window or shut the library down themselves, hence the IsWindow check.
  // Closing here, not in a destructor, means the scripted backend is still installed while the
  // views come down; the pump afterwards lets posted work finish.
  void TearDown() override {
    if (IsWindow(window)) _UI_WindowClose(window);
    media_test::pump_for(20);
  }
  // Returns the new id, or 0 when creation was refused, in which case no handler is set and
  // _UI_GetLastError still holds the reason. The handler goes on only after the load has begun, so
  // tests raise their events after this call.
  int add_view(const wchar_t* source, int x = 0) {
    const int id = _UI_MediaView(window, 0, source, x, 0, 40, 30);
    if (id > 0) _UI_MediaViewOnEvent(window, id, &record_event);
    return id;
  }
  // The player made last, by whichever view. A view with a source must have been made first, since
  // back() on an empty vector is undefined.
  std::shared_ptr<ScriptedPlayer> last_player() { return runtime.backend.players.back(); }
  // Goes to the newest player at the moment of the call. After a replacement or a second view that
  // is no longer the first one, so tests that need an older player keep its pointer or its sink.
  void raise(std::function<void(MediaRuntimeEvents&)> event) { runtime.backend.raise(last_player(), std::move(event)); }
  // The count is a running total since SetUp, not the number of new codes: after waiting for 3,
  // two more need 5. It compares with >= because one pump can deliver several codes at once.
  bool pump_until_codes(std::size_t count) {
    return pump_until([&] { return g_received.codes.size() >= count; });
  }
  // Reaches the widget behind an id for state that the exports declared above do not return. Null
  // when the window is gone or the id is not a media view.
  mui::MediaView* view(int id) {
    mui::Window* w = mui::find_window(window);
    return w != nullptr ? dynamic_cast<mui::MediaView*>(w->element_by_id(id)) : nullptr;
  }

  // A member, so it is built before SetUp creates the window and destroyed after TearDown has
  // closed it; no view here outlives the backend its player came from.
  ScopedBackend runtime;
  HWND window = nullptr;
};

TEST_F(MediaPlaybackTest, EventsAfterLoadAndPlayArriveInOrder) {
  const int id = add_view(L"C:\\clips\\intro.mp4");
  ASSERT_GT(id, 0) << _UI_GetLastError();
  // The state is Opening as soon as the view is created, before the runtime has raised anything.
  EXPECT_EQ(_UI_MediaViewGetState(window, id), mui::kMediaStateOpening);
  EXPECT_EQ(_UI_MediaViewGetSourceKind(window, id), 1);
  std::shared_ptr<ScriptedPlayer> player = last_player();
  EXPECT_TRUE(player->frame_server);
  EXPECT_FALSE(player->system_controls);
  ASSERT_EQ(runtime.backend.uris.size(), 1u);
  // rfind with position 0 can match only at the start, so a result of 0 means the path was handed
  // over as a file: address.
  EXPECT_EQ(runtime.backend.uris[0].rfind(L"file:", 0), 0u) << runtime.backend.uris[0];

  raise([](MediaRuntimeEvents& e) { e.playback_state_changed(true, RuntimePlaybackState::Opening); });
  raise([](MediaRuntimeEvents& e) { e.media_opened(); });
  // Two runtime events give three codes, 1, 10 and 14, so the wait counts codes and not events.
  ASSERT_TRUE(pump_until_codes(3));
  EXPECT_EQ(_UI_MediaViewGetState(window, id), mui::kMediaStateReady);

  ASSERT_EQ(_UI_MediaViewPlay(window, id), 1);
  // The play reaches the player inside the call, with no pumping between. The Playing state is
  // checked only after the runtime has reported it.
  EXPECT_EQ(player->plays.load(), 1);
  raise([](MediaRuntimeEvents& e) { e.playback_state_changed(true, RuntimePlaybackState::Playing); });
  ASSERT_TRUE(pump_until_codes(5));
  EXPECT_EQ(g_received.codes, (std::vector<int>{1, 10, 14, 8, 13}));
  EXPECT_EQ(g_received.window, window);
  EXPECT_EQ(g_received.id, id);
  EXPECT_EQ(_UI_MediaViewGetState(window, id), mui::kMediaStatePlaying);

  // Pause while asked to pause: the state follows the runtime's Paused.
  ASSERT_EQ(_UI_MediaViewPause(window, id), 1);
  raise([](MediaRuntimeEvents& e) { e.playback_state_changed(true, RuntimePlaybackState::Paused); });
  ASSERT_TRUE(pump_until_codes(6));
  EXPECT_EQ(_UI_MediaViewGetState(window, id), mui::kMediaStatePaused);
  // The end, then a seek out of it: paused with the seek pending.
  raise([](MediaRuntimeEvents& e) { e.media_ended(); });
  ASSERT_TRUE(pump_until_codes(7));
  EXPECT_EQ(_UI_MediaViewGetState(window, id), mui::kMediaStateEnded);
  ASSERT_EQ(_UI_MediaViewSeek(window, id, 0.0), 1);
  EXPECT_EQ(_UI_MediaViewGetState(window, id), mui::kMediaStatePaused);
  // Seek completed (1009) and frames (1010) reach the view but not the script.
  raise([](MediaRuntimeEvents& e) {
    e.seek_completed();
    e.video_frame_available();
    e.buffering_started();
  });
  ASSERT_TRUE(pump_until_codes(8));
  // Pumps on after the eighth code: a seek or frame event that leaked to the script could come
  // late, and would make the size 9 or change the last code.
  media_test::pump_for(30);
  EXPECT_EQ(g_received.codes.back(), 1005);
  EXPECT_EQ(g_received.codes.size(), 8u);
}

// A handler that throws on the first event of a drain: the window procedure
// catches it, and the events behind it still arrive without a new one from
// the runtime to wake the drain again.
void __stdcall throw_on_first_event(HWND window, int id, int code) {
  // Recorded before the throw, so the failing call counts too. The size is 1 only on the first
  // call, so the handler throws once and then behaves like record_event.
  record_event(window, id, code);
  if (g_received.codes.size() == 1) throw std::runtime_error("handler failed");
}

TEST_F(MediaPlaybackTest, EventsBehindAHandlerThatThrowsStillArrive) {
  const int id = add_view(L"C:\\clips\\intro.mp4");
  ASSERT_GT(id, 0) << _UI_GetLastError();
  // Replaces the record_event handler that add_view installed.
  ASSERT_EQ(_UI_MediaViewOnEvent(window, id, &throw_on_first_event), 1);
  // Both events are raised before this thread pumps, so 10 and 14 are waiting behind the 1 whose
  // handler throws. Nothing is raised afterwards, so only the drain's own recovery can deliver
  // them.
  raise([](MediaRuntimeEvents& e) {
    e.playback_state_changed(true, RuntimePlaybackState::Opening);
    e.media_opened();
  });
  EXPECT_TRUE(pump_until_codes(3));
  EXPECT_EQ(g_received.codes, (std::vector<int>{1, 10, 14}));
  EXPECT_EQ(_UI_MediaViewGetState(window, id), mui::kMediaStateReady);
}

TEST_F(MediaPlaybackTest, AHundredPositionChangesAreDeliveredAsOne) {
  const int id = add_view(L"C:\\clips\\intro.mp4");
  ASSERT_GT(id, 0);
  raise([](MediaRuntimeEvents& e) {
    for (int i = 0; i < 100; ++i) e.position_changed();
  });
  ASSERT_TRUE(pump_until_codes(1));
  // The first 18 ends the wait above; this extra pumping gives any unmerged copies time to arrive,
  // and a second one would break the comparison with a single-element vector.
  media_test::pump_for(50);
  EXPECT_EQ(g_received.codes, std::vector<int>{18});
}

TEST_F(MediaPlaybackTest, TheNinthSourceOfAWindowIsRefusedWithCode9) {
  std::vector<int> ids;
  for (int i = 0; i < 8; ++i) {
    // Each view is 40 wide, so steps of 40 set the eight side by side, the last from 280 to 320 in
    // a window 480 wide.
    ids.push_back(add_view(L"C:\\clips\\a.mp4", i * 40));
    ASSERT_GT(ids.back(), 0) << i;
  }
  EXPECT_EQ(add_view(L"C:\\clips\\a.mp4"), 0);
  EXPECT_EQ(_UI_GetLastError(), 9);
  // A view without media counts for nothing; loading into it is refused.
  const int empty = add_view(L"");
  ASSERT_GT(empty, 0);
  EXPECT_EQ(_UI_MediaViewSetSource(window, empty, L"C:\\clips\\b.mp4"), 0);
  EXPECT_EQ(_UI_GetLastError(), 9);
  // Clearing one source frees its place.
  ASSERT_EQ(_UI_MediaViewSetSource(window, ids[0], L""), 1);
  EXPECT_EQ(_UI_MediaViewGetState(window, ids[0]), mui::kMediaStateNone);
  // The window held eight sources, clearing one left seven, and this load makes eight again. The
  // next one replaces a source at the full count and must still be accepted.
  EXPECT_EQ(_UI_MediaViewSetSource(window, empty, L"C:\\clips\\b.mp4"), 1);
  // Another source into a view that holds one takes no further place.
  EXPECT_EQ(_UI_MediaViewSetSource(window, empty, L"C:\\clips\\c.mp4"), 1);
}

TEST_F(MediaPlaybackTest, SeeksAndVolumesAreValidated) {
  const int id = add_view(L"C:\\clips\\intro.mp4");
  ASSERT_GT(id, 0);
  std::shared_ptr<ScriptedPlayer> player = last_player();
  struct SeekCase {
    double seconds;
    int result;
    int code;
  };
  // Negative and non-finite times give 7, times too large for the player give 8. At 10,000,000
  // ticks a second, 1e12 seconds is 1e19 ticks, above the 64-bit limit of about 9.22e18. The 2^63
  // case is the first value that does not fit; INT64_MAX converted to double rounds up to it, so a
  // limit check using > instead of >= would let it through.
  const SeekCase seeks[] = {
      {-0.5, 0, 7},
      {std::numeric_limits<double>::quiet_NaN(), 0, 7},
      {std::numeric_limits<double>::infinity(), 0, 7},
      {1e12, 0, 8},                                 // past the 64-bit range of positions
      {9223372036854775808.0 / 10000000.0, 0, 8},  // exactly 2^63 ticks
      {0.25, 1, 0},
  };
  for (const SeekCase& c : seeks) {
    // Reset before each case, so the position read after the loop can come only from the last,
    // accepted seek: 0.25 seconds times 10,000,000 is 2,500,000 ticks.
    player->position_ticks = -1;
    EXPECT_EQ(_UI_MediaViewSeek(window, id, c.seconds), c.result) << c.seconds;
    // The accepted case expects 0, so a successful call must also clear the code left by the
    // refused one before it.
    EXPECT_EQ(_UI_GetLastError(), c.code) << c.seconds;
  }
  EXPECT_EQ(player->position_ticks, 2500000);

  struct VolumeCase {
    double volume;
    int result;
    int code;
  };
  // The range includes 1.0 and ends right there. NaN fails every ordered comparison, so a check
  // that only asks whether the value is below 0 or above 1 would accept it. The last case differs
  // from the first, so the values read afterwards show which call took effect.
  const VolumeCase volumes[] = {{1.0, 1, 0},
                                {1.0000001, 0, 7},
                                {-0.01, 0, 7},
                                {std::numeric_limits<double>::quiet_NaN(), 0, 7},
                                {0.4, 1, 0}};
  for (const VolumeCase& c : volumes) {
    EXPECT_EQ(_UI_MediaViewSetVolume(window, id, c.volume), c.result) << c.volume;
    EXPECT_EQ(_UI_GetLastError(), c.code) << c.volume;
  }
  EXPECT_EQ(player->volume_value, 0.4);
  EXPECT_EQ(_UI_MediaViewGetVolume(window, id), 0.4);
  // A volume change reaches the script as 22.
  ASSERT_TRUE(pump_until_codes(1));
  // Two volumes were accepted, 1.0 and 0.4, yet a single 22 is expected; the refused volumes and
  // the seeks add no code.
  EXPECT_EQ(g_received.codes, std::vector<int>{22});
}

TEST_F(MediaPlaybackTest, MutedAndVolumeSetWithoutMediaApplyToTheNextPlayer) {
  const int id = add_view(L"");
  ASSERT_GT(id, 0);
  EXPECT_EQ(_UI_MediaViewPlay(window, id), 0);
  EXPECT_EQ(_UI_GetLastError(), 8);
  EXPECT_EQ(_UI_MediaViewSeek(window, id, 1.0), 0);
  EXPECT_EQ(_UI_GetLastError(), 8);
  // Any non-zero value is meant to count as muted; the 5 must arrive at the player as true.
  ASSERT_EQ(_UI_MediaViewSetMuted(window, id, 5), 1);
  ASSERT_EQ(_UI_MediaViewSetVolume(window, id, 0.3), 1);
  ASSERT_EQ(_UI_MediaViewSetSource(window, id, L"https://example.invalid/clip.mp4"), 1);
  EXPECT_TRUE(last_player()->muted_value);
  EXPECT_EQ(last_player()->volume_value, 0.3);
  // Source kinds across these tests: 1 for a local file, 2 for a plain web address, 3 for an
  // adaptive stream whose probe succeeded.
  EXPECT_EQ(_UI_MediaViewGetSourceKind(window, id), 2);
  // Starting at -1 shows that the call writes zeros even when it returns 0. The last error, 0
  // here, is what tells a size not known yet from a real failure.
  int w = -1;
  int h = -1;
  last_player()->video_width = 0;
  EXPECT_EQ(_UI_MediaViewGetNaturalSize(window, id, &w, &h), 0);  // not known yet
  EXPECT_EQ(_UI_GetLastError(), 0);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
}

TEST_F(MediaPlaybackTest, FailuresKeepTheirCategoryAndHresult) {
  const int id = add_view(L"C:\\clips\\broken.mp4");
  ASSERT_GT(id, 0);
  // Category 0 must come out as error code 6, while the HRESULT passes through unchanged.
  raise([](MediaRuntimeEvents& e) { e.media_failed(true, 0, static_cast<int32_t>(0xC00D36C4)); });
  ASSERT_TRUE(pump_until_codes(1));
  EXPECT_EQ(_UI_MediaViewGetState(window, id), mui::kMediaStateFailed);
  EXPECT_EQ(_UI_MediaViewGetErrorCode(window, id), 6);
  // The export returns a signed int, and this value has its top bit set, so it is negative until
  // cast back for the comparison.
  EXPECT_EQ(static_cast<uint32_t>(_UI_MediaViewGetExtendedErrorCode(window, id)), 0xC00D36C4u);
  EXPECT_EQ(_UI_MediaViewPlay(window, id), 0);
  EXPECT_EQ(_UI_GetLastError(), 8);
  // A new load clears the failure; a category the player knows is kept.
  ASSERT_EQ(_UI_MediaViewSetSource(window, id, L"C:\\clips\\other.mp4"), 1);
  EXPECT_EQ(_UI_MediaViewGetErrorCode(window, id), 0);
  raise([](MediaRuntimeEvents& e) { e.media_failed(true, 3, 0x1234); });
  ASSERT_TRUE(pump_until_codes(2));
  EXPECT_EQ(_UI_MediaViewGetErrorCode(window, id), 3);
  EXPECT_EQ(_UI_MediaViewGetExtendedErrorCode(window, id), 0x1234);
}

TEST_F(MediaPlaybackTest, EventsOfAReplacedSourceNeverReachTheNewOne) {
  const int id = add_view(L"C:\\clips\\first.mp4");
  ASSERT_GT(id, 0);
  std::shared_ptr<ScriptedPlayer> first = last_player();
  // Taken before the replacement closes the player. Holding the shared pointer keeps the sink
  // alive, so the test can raise on it after its session has ended.
  std::shared_ptr<MediaRuntimeEvents> old_sink = first->sink();
  // Queued before the replacement: purged with the old session.
  raise([](MediaRuntimeEvents& e) { e.media_failed(true, 2, 1); });
  ASSERT_EQ(_UI_MediaViewSetSource(window, id, L"C:\\clips\\second.mp4"), 1);
  EXPECT_TRUE(first->closed);
  // Raised after it: the closed session posts nothing.
  runtime.backend.on_runtime_thread([old_sink] { old_sink->media_failed(true, 2, 1); });
  media_test::pump_for(50);
  EXPECT_TRUE(g_received.codes.empty());
  // Opening belongs to the second source; a failure leaking from the first would show here as
  // Failed.
  EXPECT_EQ(_UI_MediaViewGetState(window, id), mui::kMediaStateOpening);
  EXPECT_EQ(mui::media_event_queue().total(), 0u);
}

TEST_F(MediaPlaybackTest, AFailedLoadKeepsThePreviousSource) {
  const int id = add_view(L"C:\\clips\\first.mp4");
  ASSERT_GT(id, 0);
  std::shared_ptr<ScriptedPlayer> first = last_player();
  // The backend now refuses sources but still makes players, so the load fails after the new
  // player exists. The old player must be closed only once the new source has succeeded.
  runtime.backend.source_failure = E_ACCESSDENIED;
  EXPECT_EQ(_UI_MediaViewSetSource(window, id, L"C:\\clips\\second.mp4"), 0);
  EXPECT_EQ(_UI_GetLastError(), 10);
  EXPECT_FALSE(first->closed);
  EXPECT_EQ(view(id)->source, L"C:\\clips\\first.mp4");
  runtime.backend.source_failure = S_OK;
  // Refused texts change nothing either.
  for (const wchar_t* refused : {L"\\\\server\\share\\a.mp4", L"//server/a.mp4", L"file://server/share/a.mp4",
                                 L"C:\\clips\\a\tb.mp4", L"ab:c.mp4"}) {
    // The refused texts are a network share in three spellings, a path with a tab in it, and a
    // colon after two letters instead of a single drive letter.
    EXPECT_EQ(_UI_MediaViewSetSource(window, id, refused), 0) << refused;
    EXPECT_EQ(_UI_GetLastError(), 10) << refused;
  }
  EXPECT_FALSE(first->closed);
  // A player that cannot be made fails the creation of a view with a source.
  runtime.backend.player_failure = E_NOINTERFACE;
  EXPECT_EQ(add_view(L"C:\\clips\\third.mp4"), 0);
  EXPECT_EQ(_UI_GetLastError(), 10);
}

TEST_F(MediaPlaybackTest, AnAdaptiveAddressPlaysOnceItsProbeCompletes) {
  // The upper-case extension followed by a query must still be recognised as adaptive, which the
  // one probe below confirms.
  const int id = add_view(L"https://example.invalid/live/index.M3U8?token=1");
  ASSERT_GT(id, 0);
  ASSERT_EQ(runtime.backend.probes.size(), 1u);
  std::shared_ptr<ScriptedPlayer> player = last_player();
  ASSERT_EQ(_UI_MediaViewPlay(window, id), 1);  // before the source exists
  // The call succeeded, but the play is only remembered: the player exists already, its source
  // does not.
  EXPECT_EQ(player->plays.load(), 0);
  auto adaptive = std::make_shared<media_test::ScriptedAdaptive>();
  adaptive->live = true;
  auto probe = runtime.backend.probes[0];
  runtime.backend.on_runtime_thread([probe, adaptive] { probe->done(adaptive, 0); });
  // Checked without pumping, so the completed probe itself must start the waiting play, on the
  // runtime's thread.
  EXPECT_EQ(player->plays.load(), 1);  // the waiting play took effect
  ASSERT_TRUE(pump_until_codes(2));
  EXPECT_EQ(g_received.codes, (std::vector<int>{8, 1007}));
  EXPECT_EQ(_UI_MediaViewGetSourceKind(window, id), 3);
  EXPECT_EQ(_UI_MediaViewGetDownloadBitrate(window, id), 1000000);
  // A failed segment download counts and keeps its error.
  runtime.backend.on_runtime_thread(
      [adaptive] { adaptive->events->adaptive_download_failed(true, 300, static_cast<int32_t>(0x80072EE7)); });
  ASSERT_TRUE(pump_until_codes(3));
  EXPECT_EQ(g_received.codes.back(), 1008);
  EXPECT_EQ(view(id)->playback.session->failed_resources.load(), 1u);
  // The 300 bytes count as received although the download failed.
  EXPECT_EQ(view(id)->playback.session->received_bytes.load(), 300u);
}

TEST_F(MediaPlaybackTest, ASourceReplacedDuringItsProbeAttachesNothingLater) {
  const int id = add_view(L"https://example.invalid/manifest.mpd#t=3");
  ASSERT_GT(id, 0);
  auto probe = runtime.backend.probes.at(0);
  ASSERT_EQ(_UI_MediaViewSetSource(window, id, L"C:\\clips\\plain.mp4"), 1);
  EXPECT_TRUE(probe->cancelled);
  // Counted after the replacement has attached its own source, so any increase below would come
  // from the cancelled probe.
  const std::size_t sources = runtime.backend.sources.size();
  // A null result would make a live view open the address as a plain source, as the second half of
  // this test shows. Here the probe was cancelled, so its late answer must add nothing.
  runtime.backend.on_runtime_thread([probe] { probe->done(nullptr, 0); });
  EXPECT_EQ(runtime.backend.sources.size(), sources);
  // A failed probe opens the address as a plain source and keeps the error.
  const int other = add_view(L"https://example.invalid/b.m3u8");
  ASSERT_GT(other, 0);
  auto failed = runtime.backend.probes.back();
  runtime.backend.on_runtime_thread([failed] { failed->done(nullptr, static_cast<int32_t>(0x80190194)); });
  EXPECT_EQ(runtime.backend.sources.size(), sources + 1);
  EXPECT_EQ(static_cast<uint32_t>(view(other)->playback.session->last_resource_error.load()), 0x80190194u);
  EXPECT_EQ(_UI_MediaViewGetSourceKind(window, other), 2);
}

TEST_F(MediaPlaybackTest, SeekableRangesSpanEveryRange) {
  const int id = add_view(L"C:\\clips\\intro.mp4");
  ASSERT_GT(id, 0);
  // In ticks: 0 to 10 seconds and 20 to 30 seconds. The export reports the first start and the
  // last end, 0 and 30, and the gap between does not show.
  last_player()->seekable = {{0, 100000000}, {200000000, 300000000}};
  double start = -1;
  double end = -1;
  ASSERT_EQ(_UI_MediaViewGetSeekableRange(window, id, &start, &end), 1);
  EXPECT_EQ(start, 0.0);
  EXPECT_EQ(end, 30.0);
  EXPECT_EQ(_UI_MediaViewGetSeekableRange(window, id, &start, nullptr), 0);
  EXPECT_EQ(_UI_GetLastError(), 4);
  EXPECT_EQ(start, 0.0);
  last_player()->seekable.clear();
  EXPECT_EQ(_UI_MediaViewGetSeekableRange(window, id, &start, &end), 0);
  EXPECT_EQ(_UI_GetLastError(), 8);
  last_player()->state = RuntimePlaybackState::Paused;
  EXPECT_EQ(_UI_MediaViewGetReadyState(window, id), 1);  // paused before the media opened
}

TEST_F(MediaPlaybackTest, ClosingViewsAndWindowsWhileEventsAreInFlightLosesNothingAndCrashesNothing) {
  const int a = add_view(L"C:\\clips\\a.mp4");
  const int b = add_view(L"C:\\clips\\b.mp4", 50);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  std::shared_ptr<ScriptedPlayer> player_a = runtime.backend.players[0];
  std::shared_ptr<ScriptedPlayer> player_b = runtime.backend.players[1];
  // The first view's sink is held because its player is closed partway through the rounds. The
  // second player's is fetched anew each round and may be null.
  std::shared_ptr<MediaRuntimeEvents> sink_a = player_a->sink();
  // The runtime keeps raising for both views while the first is destroyed.
  constexpr int kRounds = 200;  // both views' events fit the window's bucket
  runtime.backend.on_runtime_thread(
      [sink_a, player_b] {
        for (int i = 0; i < kRounds; ++i) {
          sink_a->playback_state_changed(true, i % 2 ? RuntimePlaybackState::Paused : RuntimePlaybackState::Playing);
          if (auto sink_b = player_b->sink()) sink_b->buffering_started();
          // Gives up the rest of the time slice, so the rounds interleave with the destruction
          // instead of running in one burst.
          Sleep(0);
        }
      },
      false);
  // Lets some events of both views through first, so the destruction falls among deliveries
  // already under way.
  media_test::pump_for(5);
  ASSERT_EQ(_UI_Destroy(window, a), 1);
  ASSERT_TRUE(pump_until([&] { return player_a->closed.load(); }));
  // Codes before this index may belong to either view; from here on only 1005, the second view's,
  // is allowed.
  const std::size_t at_destroy = g_received.codes.size();
  // The rounds need nothing of this thread (their events only queue): wait
  // for them to end, however long the runtime thread is held off; then every
  // event is queued, and one drain takes them all.
  runtime.backend.on_runtime_thread([] {});
  ASSERT_TRUE(pump_until([] { return mui::media_event_queue().total() == 0; }));
  media_test::pump_for(20);
  // Every event of the second view arrived; none of the first after its end.
  int buffering = 0;
  for (std::size_t i = 0; i < g_received.codes.size(); ++i) {
    if (g_received.codes[i] == 1005) ++buffering;
    if (i >= at_destroy) {
      EXPECT_EQ(g_received.codes[i], 1005) << i;
    }
  }
  // Exactly one per round: unlike position changes, buffering events are not merged, and
  // destroying the other view must not take any of them away.
  EXPECT_EQ(buffering, kRounds);
  // The window goes with events queued: its bucket goes with it.
  runtime.backend.raise(player_b, [](MediaRuntimeEvents& e) { e.buffering_ended(); });
  // This thread has not pumped since the raise, so the event is still queued when the window
  // closes.
  EXPECT_EQ(mui::media_event_queue().total(), 1u);
  _UI_WindowClose(window);
  media_test::pump_for(50);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(player_b->closed);
  EXPECT_EQ(mui::media_event_queue().total(), 0u);
  // An empty total is not enough: a bucket left behind without events would stay for each closed
  // window.
  EXPECT_EQ(mui::media_event_queue().bucket_count(), 0u);
}

TEST_F(MediaPlaybackTest, ShutdownDuringPlaybackClosesEveryPlayer) {
  const int id = add_view(L"C:\\clips\\a.mp4");
  ASSERT_GT(id, 0);
  ASSERT_EQ(_UI_MediaViewPlay(window, id), 1);
  std::shared_ptr<ScriptedPlayer> player = last_player();
  std::shared_ptr<MediaRuntimeEvents> sink = player->sink();
  // Started without waiting, so the position changes overlap the shutdown on this thread.
  runtime.backend.on_runtime_thread(
      [sink] {
        for (int i = 0; i < 5000; ++i) sink->position_changed();
      },
      false);
  EXPECT_EQ(_UI_Shutdown(), 1);
  EXPECT_TRUE(player->closed);
  EXPECT_FALSE(IsWindow(window));
  // One more event on the sink after shutdown: it must leave nothing in a queue that has no window
  // left to drain it.
  runtime.backend.on_runtime_thread([sink] { sink->media_ended(); });
  EXPECT_EQ(mui::media_event_queue().total(), 0u);
  EXPECT_EQ(mui::media_window_registry().total(), 0u);
  // The library starts again afterwards.
  window = _UI_WindowCreateEx(L"again", -1, -1, 200, 100, kWindowFlags);
  // The new handle sits in the fixture's member, so TearDown closes this window as well.
  EXPECT_NE(window, nullptr);
  EXPECT_GT(add_view(L"C:\\clips\\b.mp4"), 0);
}

TEST(MediaSourceText, PathsBecomeFileAddressesAndOthersAreRefused) {
  std::wstring from_path;
  ASSERT_TRUE(mui::normalize_media_source(L"C:\\clips\\a b.mp4", from_path));
  EXPECT_EQ(from_path.rfind(L"file:", 0), 0u) << from_path;
  std::wstring from_url;
  // Feeding the result back in must give the same text, so an address already normalised is not
  // escaped a second time.
  ASSERT_TRUE(mui::normalize_media_source(from_path.c_str(), from_url));
  EXPECT_EQ(from_url, from_path);

  // Starts non-empty to show that an empty source succeeds and clears the output.
  std::wstring out = L"x";
  EXPECT_TRUE(mui::normalize_media_source(L"", out));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(mui::normalize_media_source(L"HTTPS://Example.invalid/A.mp4", out));
  // The scheme is matched without regard to case, but the address is passed on exactly as written.
  EXPECT_EQ(out, L"HTTPS://Example.invalid/A.mp4");
  // The prefix has 10 characters, so the whole is 32768 long, the longest accepted; one more
  // character is refused.
  const std::wstring longest = L"https://h/" + std::wstring(32768 - 10, L'a');
  EXPECT_TRUE(mui::normalize_media_source(longest.c_str(), out));
  EXPECT_FALSE(mui::normalize_media_source((longest + L"a").c_str(), out));
  for (const wchar_t* refused : {L"\\\\server\\share\\a.mp4", L"//server/a.mp4", L"\\/server/a.mp4",
                                 L"file://server/share/a.mp4", L"a\x01.mp4", L"ab:c.mp4", L"1:\\a.mp4"}) {
    EXPECT_FALSE(mui::normalize_media_source(refused, out)) << refused;
    // A refusal also empties the output, so a caller that ignores the result does not go on with
    // an earlier address.
    EXPECT_TRUE(out.empty());
  }
}

}  // namespace
