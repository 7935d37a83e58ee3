// The media rules without the platform: the event queue's buckets, merging,
// drop rules and wake-ups; the playback state machine; seeking; source paths;
// the source limits; the frame budget and back-off; and video fits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "src/services/media/media_rules.h"

namespace {

using mui::QueuedMediaEvent;

// Wake-ups the queue asked for, per window; a window in `refuse` fails them.
struct Posts {
  // Holds accepted wake-ups only, so its size is the number of posts that got through.
  std::vector<uintptr_t> sent;
  // 0 refuses nothing here, because the tests number their windows from 1.
  uintptr_t refuse = 0;
};
// Global because the queue is given a plain function pointer, which cannot carry a fixture object
// along.
Posts g_posts;

// Stands in for the platform's post call. Returning false tells the queue that no wake-up is
// coming for that window.
bool record_post(uintptr_t window) {
  if (window == g_posts.refuse) return false;
  g_posts.sent.push_back(window);
  return true;
}

class MediaQueueTest : public ::testing::Test {
 protected:
  // g_posts outlives each fixture object, so it is reset here; otherwise counts and a leftover
  // refusal would leak into the next test.
  void SetUp() override { g_posts = Posts{}; }
  // The window serial is derived as 100 + window, which is why the tests pass 101 for window 1 and
  // 109 for window 9. The queue looks buckets up by both numbers, so a changed formula here breaks
  // those literals.
  static QueuedMediaEvent event(int code, uintptr_t window = 1, int element = 5, uint64_t key = 7) {
    QueuedMediaEvent e;
    e.window = window;
    e.window_serial = 100 + window;
    e.element_id = element;
    e.element_serial = 50;
    e.session_key = key;
    e.code = code;
    return e;
  }
  // Runs one whole drain: begin, pop until the limit or an empty bucket, end. The size test stands
  // before pop in the condition, so reaching at_most does not take an extra event out and lose it.
  // Calling end_drain matters even after an early stop, because that is where the queue asks for
  // another wake-up if events remain.
  std::vector<int> drain_codes(uintptr_t window = 1, int at_most = 100000) {
    std::vector<int> codes;
    queue.begin_drain(window, 100 + window);
    QueuedMediaEvent e;
    while (static_cast<int>(codes.size()) < at_most && queue.pop(window, 100 + window, &e)) codes.push_back(e.code);
    queue.end_drain(window, 100 + window);
    return codes;
  }
  mui::MediaEventQueue queue{&record_post};
};

// Position changes with the same window, element, session and code share one queue slot. The later
// values overwrite the waiting event, so after a = 0 to 99 the single pop returns 99, and no
// second wake-up is needed.
TEST_F(MediaQueueTest, AHundredPositionChangesLeaveOneEventAndOneWakeUp) {
  for (int i = 0; i < 100; ++i) {
    QueuedMediaEvent e = event(mui::kMediaPositionChanged);
    e.a = i;
    queue.enqueue(e);
  }
  EXPECT_EQ(queue.total(), 1u);
  EXPECT_EQ(g_posts.sent.size(), 1u);
  QueuedMediaEvent out;
  ASSERT_TRUE(queue.pop(1, 101, &out));
  EXPECT_EQ(out.a, 99);  // the newest values win
}

// The first four events differ in session, element or code, so none of them merge. The two
// identical playing events stay separate because their code is not mergeable, which makes 4 + 2 =
// 6.
TEST_F(MediaQueueTest, MergingKeepsSessionsElementsAndCodesApart) {
  queue.enqueue(event(mui::kMediaPositionChanged, 1, 5, 7));
  queue.enqueue(event(mui::kMediaPositionChanged, 1, 5, 8));  // another session
  queue.enqueue(event(mui::kMediaPositionChanged, 1, 6, 7));  // another element
  queue.enqueue(event(mui::kMediaProgress, 1, 5, 7));         // another code
  queue.enqueue(event(mui::kMediaPlaying, 1, 5, 7));          // not mergeable
  queue.enqueue(event(mui::kMediaPlaying, 1, 5, 7));
  EXPECT_EQ(queue.total(), 6u);
}

// Refusal comes before any wake-up is posted, so an unknown code leaves neither an event nor a
// post behind.
TEST_F(MediaQueueTest, UnknownCodesAreNeverQueued) {
  for (int code : {0, 3, 4, 6, 7, 11, 15, 20, 23, 1004, 1011, -1}) EXPECT_FALSE(queue.enqueue(event(code))) << code;
  EXPECT_EQ(queue.total(), 0u);
  EXPECT_TRUE(g_posts.sent.empty());
}

// A bucket holds 512 events. With nothing mergeable to give up, an ordinary newcomer is refused,
// while a terminal one replaces a waiting event; the total therefore stays at 512 and the end is
// last in line.
TEST_F(MediaQueueTest, AFullBucketDropsNewEventsUnlessTheyAreTerminal) {
  for (int i = 0; i < 512; ++i) queue.enqueue(event(mui::kMediaPlaying));
  EXPECT_FALSE(queue.enqueue(event(mui::kMediaBufferingStarted)));
  EXPECT_EQ(queue.total(), 512u);
  // An end pushes out the oldest event that is not terminal.
  EXPECT_TRUE(queue.enqueue(event(mui::kMediaEnded)));
  EXPECT_EQ(queue.total(), 512u);
  std::vector<int> codes = drain_codes();
  ASSERT_EQ(codes.size(), 512u);
  EXPECT_EQ(codes.back(), mui::kMediaEnded);
}

// One playing, one duration change and 510 paused events make exactly 512. The playing event is
// older, but the duration change goes first because a mergeable event is preferred as the victim.
// That also lets a non-terminal newcomer in, unlike in a bucket without mergeable events.
TEST_F(MediaQueueTest, AFullBucketGivesUpItsOldestMergeableEventFirst) {
  queue.enqueue(event(mui::kMediaPlaying));
  queue.enqueue(event(mui::kMediaDurationChanged));
  for (int i = 0; i < 510; ++i) queue.enqueue(event(mui::kMediaPaused));
  EXPECT_TRUE(queue.enqueue(event(mui::kMediaBufferingStarted)));
  std::vector<int> codes = drain_codes();
  ASSERT_EQ(codes.size(), 512u);
  EXPECT_EQ(codes[0], mui::kMediaPlaying);
  EXPECT_EQ(codes[1], mui::kMediaPaused);  // the duration change made room
  EXPECT_EQ(codes.back(), mui::kMediaBufferingStarted);
}

// Failures do not merge, so 512 of them fill the bucket with a = 0 to 511. When there is no
// non-terminal event to give up, the oldest terminal one goes, and the first pop then returns a =
// 1.
TEST_F(MediaQueueTest, ABucketOfTerminalEventsGivesUpItsOldest) {
  for (int i = 0; i < 512; ++i) {
    QueuedMediaEvent e = event(mui::kMediaFailed);
    e.a = i;
    queue.enqueue(e);
  }
  QueuedMediaEvent last = event(mui::kMediaEnded);
  EXPECT_TRUE(queue.enqueue(last));
  QueuedMediaEvent first;
  queue.begin_drain(1, 101);
  ASSERT_TRUE(queue.pop(1, 101, &first));
  EXPECT_EQ(first.a, 1);  // event 0 made room
}

TEST_F(MediaQueueTest, TheWholeQueueHoldsAtMost4096Events) {
  // Eight windows of 512 non-mergeable events fill the queue.
  for (uintptr_t w = 1; w <= 8; ++w) {
    for (int i = 0; i < 512; ++i) queue.enqueue(event(mui::kMediaPlaying, w));
  }
  EXPECT_EQ(queue.total(), 4096u);
  // Window 9 has no events of its own, so this refusal comes from the total limit and not from the
  // limit of one bucket.
  EXPECT_FALSE(queue.enqueue(event(mui::kMediaPaused, 9)));
  EXPECT_EQ(queue.bucket_size(9, 109), 0u);
  // A failure takes the place of the first non-terminal event of the first bucket.
  EXPECT_TRUE(queue.enqueue(event(mui::kMediaFailed, 9)));
  EXPECT_EQ(queue.total(), 4096u);
  EXPECT_EQ(queue.bucket_size(1, 101), 511u);
  EXPECT_EQ(queue.bucket_size(9, 109), 1u);
}

// Each bucket gets 511 playing events and one progress event, so 8 x 512 fills the queue. The
// search for a victim looks past the 511 older playing events of window 1 to its progress event,
// and the ordinary paused event gets in.
TEST_F(MediaQueueTest, AFullQueueGivesUpTheFirstMergeableEvent) {
  for (uintptr_t w = 1; w <= 8; ++w) {
    for (int i = 0; i < 511; ++i) queue.enqueue(event(mui::kMediaPlaying, w));
    queue.enqueue(event(mui::kMediaProgress, w));
  }
  EXPECT_TRUE(queue.enqueue(event(mui::kMediaPaused, 9)));
  EXPECT_EQ(queue.total(), 4096u);
  EXPECT_EQ(queue.bucket_size(1, 101), 511u);
}

// A wake-up is posted when none is pending for the bucket, so 100 events cost one post. The first
// drain takes 64 and leaves 36, and ending it posts again. The second drain empties the bucket and
// posts nothing, so the next event has to post for itself.
TEST_F(MediaQueueTest, OneWakeUpPerDrainAndARepostWhenEventsRemain) {
  for (int i = 0; i < 100; ++i) queue.enqueue(event(mui::kMediaPlaying));
  EXPECT_EQ(g_posts.sent.size(), 1u);
  EXPECT_EQ(drain_codes(1, mui::kMediaEventsPerDrain).size(), 64u);
  EXPECT_EQ(g_posts.sent.size(), 2u);  // 36 left: the drain posted again
  EXPECT_EQ(drain_codes(1, mui::kMediaEventsPerDrain).size(), 36u);
  EXPECT_EQ(g_posts.sent.size(), 2u);
  queue.enqueue(event(mui::kMediaPaused));
  EXPECT_EQ(g_posts.sent.size(), 3u);
}

// Without a wake-up nothing would come to drain the bucket, so a refused post discards its events
// and reports failure. The refused post is not recorded, hence a single entry after the retry.
TEST_F(MediaQueueTest, AFailedWakeUpEmptiesTheBucket) {
  g_posts.refuse = 2;
  EXPECT_FALSE(queue.enqueue(event(mui::kMediaPlaying, 2)));
  EXPECT_EQ(queue.total(), 0u);
  g_posts.refuse = 0;
  EXPECT_TRUE(queue.enqueue(event(mui::kMediaPlaying, 2)));  // the next event posts anew
  EXPECT_EQ(g_posts.sent.size(), 1u);
}

// The arguments are window, element, window serial, element serial and session key. Key 7 removes
// just the first event; key 0 matches any session and takes the element's other one. Element
// serial 51 does not match the stored 50, so the last purge changes nothing.
TEST_F(MediaQueueTest, PurgeTakesOneSessionOrAllOfAnElement) {
  queue.enqueue(event(mui::kMediaPlaying, 1, 5, 7));
  queue.enqueue(event(mui::kMediaPaused, 1, 5, 8));
  queue.enqueue(event(mui::kMediaPaused, 1, 6, 7));
  queue.purge(1, 5, 101, 50, 7);
  EXPECT_EQ(queue.total(), 2u);
  queue.purge(1, 5, 101, 50, 0);
  EXPECT_EQ(queue.total(), 1u);
  queue.purge(1, 6, 101, 51, 0);  // another life of the element: untouched
  EXPECT_EQ(queue.total(), 1u);
}

// Serial 101 drops one life of window 1 and leaves the bucket with serial 999. Serial 0 matches
// any life of the window, so the second call removes that one too and only window 2's bucket is
// left.
TEST_F(MediaQueueTest, DropRemovesTheWindowsBuckets) {
  queue.enqueue(event(mui::kMediaPlaying, 1));
  queue.enqueue(event(mui::kMediaPlaying, 2));
  QueuedMediaEvent other_life = event(mui::kMediaPlaying, 1);
  other_life.window_serial = 999;
  queue.enqueue(other_life);
  queue.drop(1, 101);
  EXPECT_EQ(queue.total(), 2u);
  queue.drop(1, 0);
  EXPECT_EQ(queue.total(), 1u);
  EXPECT_EQ(queue.bucket_count(), 1u);
}

// The two sets overlap without one containing the other: 1010 can be merged but is not a script
// code, 5 is a script code that does not merge, and 1009 is in neither set.
TEST(MediaEventCodes, ScriptCodesAndMergeableCodes) {
  for (int code : {1, 2, 5, 8, 9, 10, 12, 13, 14, 18, 19, 21, 22, 1005, 1006, 1007, 1008}) {
    EXPECT_TRUE(mui::is_script_media_event(code)) << code;
  }
  for (int code : {0, 3, 1009, 1010}) EXPECT_FALSE(mui::is_script_media_event(code)) << code;
  for (int code : {2, 18, 21, 22, 1007, 1010}) EXPECT_TRUE(mui::is_mergeable_media_event(code)) << code;
  for (int code : {1, 5, 19, 1009}) EXPECT_FALSE(mui::is_mergeable_media_event(code)) << code;
}

// ---- states --------------------------------------------------------------------------

TEST(PlaybackStates, EventsMoveTheReportedState) {
  // The reported state depends on the request as well as on the event. Code 10 replaces a reported
  // 1 with the requested state but leaves a reported 3 alone. Code 13 reports 3 only if 3 was
  // requested. Code 9 gives 1 while 3 is requested and otherwise falls back to the request, as in
  // {4, 3, 9, 4}.
  struct Case {
    int requested;
    int reported_before;
    int code;
    int reported_after;
  };
  const Case cases[] = {
      {2, 1, 10, 2},  {2, 1, 14, 2},  {4, 1, 10, 4},  {2, 3, 10, 3},  // opened
      {3, 2, 13, 3},  {4, 2, 13, 2},  {2, 2, 13, 2},                  // playing only when asked
      {3, 3, 9, 1},   {2, 3, 9, 2},   {4, 3, 9, 4},                   // paused
      {3, 3, 12, 1},  {4, 3, 12, 4},  {3, 3, 1, 1},   {3, 3, 1005, 1},  // buffering, opening
      {4, 3, 1006, 4}, {3, 1, 1006, 1},                                // buffering ended
      {3, 3, 19, 5},                                                  // ended
      {3, 3, 18, 3},  {3, 3, 2, 3},   {3, 3, 8, 3},   {3, 3, 1010, 3},  // no change
      {4, 5, 1009, 4}, {3, 2, 1009, 2},                               // seek completed
  };
  for (const Case& c : cases) {
    // Each row starts from a new object, so a failed or ended_seek_pending flag cannot carry over
    // from an earlier row.
    mui::PlaybackStates s;
    s.requested = c.requested;
    s.reported = c.reported_before;
    mui::apply_media_event(s, c.code);
    EXPECT_EQ(s.reported, c.reported_after) << "R=" << c.requested << " code " << c.code;
  }
}

// The failed flag acts as a latch: 3 is still requested, so a playing event would normally report
// 3, but the state stays at 6.
TEST(PlaybackStates, AFailureHoldsUntilTheNextLoad) {
  mui::PlaybackStates s;
  s.requested = 3;
  s.reported = 3;
  mui::apply_media_event(s, mui::kMediaFailed);
  EXPECT_TRUE(s.failed);
  EXPECT_EQ(s.reported, 6);
  mui::apply_media_event(s, mui::kMediaPlaying);
  EXPECT_EQ(s.reported, 6);
}

// While ended_seek_pending is set, an end event is ignored, so it cannot overwrite the state the
// seek is about to leave. Completing the seek clears the flag, and the next end reports 5 as
// usual.
TEST(PlaybackStates, AnEndBeforeTheSeekCompletesLeavesTheSeekAlone) {
  mui::PlaybackStates s;
  s.requested = 4;
  s.reported = 4;
  s.ended_seek_pending = true;
  mui::apply_media_event(s, mui::kMediaEnded);
  EXPECT_EQ(s.reported, 4);
  mui::apply_media_event(s, mui::kMediaSeekCompleted);
  EXPECT_FALSE(s.ended_seek_pending);
  mui::apply_media_event(s, mui::kMediaEnded);
  EXPECT_EQ(s.reported, 5);
}

// One second is 10,000,000 ticks, so 0.25 s gives 2,500,000 and 0.00000005 s is half a tick, which
// becomes 1.
TEST(MediaSeek, SecondsBecomeTheNearestTickWithinTheSigned64BitRange) {
  int64_t ticks = -1;
  EXPECT_TRUE(mui::media_seconds_to_ticks(0.25, &ticks));
  EXPECT_EQ(ticks, 2500000);
  EXPECT_TRUE(mui::media_seconds_to_ticks(0.00000005, &ticks));  // half a tick rounds up
  EXPECT_EQ(ticks, 1);
  EXPECT_TRUE(mui::media_seconds_to_ticks(0.0, &ticks));
  EXPECT_EQ(ticks, 0);
  // Besides negative and non-finite input, 1e12 s is refused because it would be 1e19 ticks,
  // beyond the signed 64-bit limit of about 9.22e18. The 2^63 case needs a strict comparison,
  // since the largest int64_t itself rounds up to 2^63 when converted to double.
  for (double refused : {-0.5, std::nan(""), std::numeric_limits<double>::infinity(), 1e12,
                         // exactly 2^63 ticks: one past the largest position
                         9223372036854775808.0 / 10000000.0}) {
    EXPECT_FALSE(mui::media_seconds_to_ticks(refused, &ticks)) << refused;
  }
  // 9.2e18 ticks still fit. Checking the sign catches a conversion that wrapped to a negative
  // number.
  EXPECT_TRUE(mui::media_seconds_to_ticks(9.2e11, &ticks));
  EXPECT_GT(ticks, 0);
}

// ---- sources and limits ----------------------------------------------------------------

TEST(MediaSources, AdaptivePathsAreTheManifestEndingsBeforeQueryAndFragment) {
  // The query or fragment is cut off before the ending is compared, so list.m3u8 inside a query
  // does not count. The ending ignores case and must include its dot: .mpd alone matches, while a
  // path that ends in /m3u8 does not.
  struct Case {
    const wchar_t* text;
    bool adaptive;
  };
  const Case cases[] = {
      {L"https://host/live/index.M3U8?token=1", true}, {L"https://host/manifest.mpd#t=10", true},
      {L"https://host/video.mp4?x=list.m3u8", false},  {L"C:\\clips\\a.m3u8", true},
      {L"https://host/a.mpd.mp4", false},              {L"", false},
      {L".mpd", true},                                  {L"https://host/m3u8", false},
  };
  for (const Case& c : cases) EXPECT_EQ(mui::is_adaptive_media_path(c.text), c.adaptive) << c.text;
  EXPECT_TRUE(mui::is_http_media_address(L"HTTPS://x"));
  EXPECT_FALSE(mui::is_http_media_address(L"ftp://x"));
}

// Slots are counted per window and serial pair, with a second limit over all pairs. 8 + 1 + 7 = 16
// fills the total while window 2 still has a slot of its own, so window 3 is refused by the total
// limit until one source is released.
TEST(MediaSources, EightSourcesAWindowAndSixteenInAll) {
  mui::MediaWindowRegistry registry;
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(registry.register_window(1, 11));
  EXPECT_FALSE(registry.register_window(1, 11));
  EXPECT_TRUE(registry.register_window(1, 12));  // another life of the handle
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(registry.register_window(2, 21));
  EXPECT_EQ(registry.total(), 16u);
  EXPECT_FALSE(registry.register_window(3, 31));
  registry.unregister_window(1, 11);
  EXPECT_TRUE(registry.register_window(3, 31));
  registry.unregister_window(9, 99);  // unknown: nothing
  EXPECT_EQ(registry.total(), 16u);
}

// Key 0 must stay unused because MediaEventQueue::purge takes it to mean any session.
TEST(MediaSources, SessionKeysAreUniqueAndNonZero) {
  uint64_t a = 0;
  uint64_t b = 0;
  ASSERT_TRUE(mui::next_media_session_key(&a));
  ASSERT_TRUE(mui::next_media_session_key(&b));
  EXPECT_NE(a, 0u);
  EXPECT_GT(b, a);
}

// ---- frames ------------------------------------------------------------------------------

TEST(VideoFrames, TheBudgetHoldsEight4kFrames) {
  const uint64_t frame = 3840ull * 2160 * 4;
  EXPECT_EQ(frame, 33177600u);
  // The byte count is shared by the whole process, so the test compares with the value it found
  // instead of assuming zero.
  const uint64_t before = mui::video_bytes_in_use();
  int reserved = 0;
  while (mui::reserve_video_bytes(frame)) ++reserved;
  EXPECT_GE(reserved, 8);
  // Gives back exactly what the loop obtained. The count returns to its start only if the failed
  // call that ended the loop reserved nothing.
  mui::release_video_bytes(frame * reserved);
  EXPECT_EQ(mui::video_bytes_in_use(), before);
  EXPECT_FALSE(mui::reserve_video_bytes(mui::kVideoFrameBudgetBytes + 1));
}

// Both the side length and the area are limited. 8192 x 2048 is 16,777,216 pixels and passes,
// while 4097 x 4097 is 16,785,409 and fails although each side is short enough. A zero side fails
// too, but without the invalid flag, so callers can tell a missing size from an oversized one.
TEST(VideoFrames, NaturalSizeLimits) {
  struct Case {
    uint32_t w, h;
    bool ok, invalid;
  };
  const Case cases[] = {{8192, 2048, true, false}, {8193, 1, false, true}, {4097, 4097, false, true},
                        {9000, 100, false, true},  {0, 100, false, false}, {1920, 1080, true, false}};
  for (const Case& c : cases) {
    bool invalid = false;
    EXPECT_EQ(mui::check_video_size(c.w, c.h, &invalid), c.ok) << c.w << "x" << c.h;
    EXPECT_EQ(invalid, c.invalid) << c.w << "x" << c.h;
  }
}

// The argument is the number of failures so far, starting at 1. The delay is 16 ms doubled for
// each further failure: the sixth gives 512, and the seventh would give 1024 but is capped at
// 1000.
TEST(VideoFrames, FailedCopiesBackOffUpToOneSecond) {
  const uint32_t expected[] = {16, 32, 64, 128, 256, 512, 1000, 1000, 1000};
  for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(mui::frame_retry_delay_ms(i + 1), expected[i]) << i + 1;
}

// The box is 2:1. Contain scales 400x100 by 0.5 to 200x50 and centres it at y = 20 + (100 - 50) /
// 2 = 45. Cover keeps the full height, so the same video is 400 wide and starts at x = 10 - (400 -
// 200) / 2 = -90, outside the box; whoever draws it has to clip.
TEST(VideoFrames, FitsPlaceTheVideoInItsBox) {
  const mui::Rect box{10, 20, 200, 100};
  struct Case {
    uint32_t w, h;
    int fit;
    mui::Rect expected;
  };
  const Case cases[] = {
      {400, 100, mui::kMediaFitContain, {10, 45, 200, 50}},    // wider: bars above and below
      {100, 100, mui::kMediaFitContain, {60, 20, 100, 100}},   // narrower: bars left and right
      {400, 100, mui::kMediaFitCover, {-90, 20, 400, 100}},    // wider: cut left and right
      {100, 100, mui::kMediaFitCover, {10, -30, 200, 200}},    // narrower: cut above and below
      {400, 100, mui::kMediaFitStretch, {10, 20, 200, 100}},
      {0, 0, mui::kMediaFitContain, {10, 20, 200, 100}},       // unknown size: the box
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mui::fit_video_rect(box, c.w, c.h, c.fit), c.expected) << c.w << "x" << c.h << " fit " << c.fit;
  }
}

}  // namespace
