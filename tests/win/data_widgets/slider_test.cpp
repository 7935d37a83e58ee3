// The slider through KIV.dll: its exports, and drags and keys posted to its
// window with the value and commit callbacks a script binds.
#include "tests/win/data_widgets/widget_script.h"

namespace {

using namespace widgets_test;

// A 0..100 slider 200 wide at (20, 20): value v sits at x = 20 + 2v.
struct SliderFixture : ScriptWindow {
  // The base class is constructed before this member is initialised, so handle already names a
  // shown window.
  int slider = call<int>("_UI_Slider", handle, 0, 0, 0, 100, 1, 20, 20, 200, 30);
  SliderFixture() {
    call<int>("_UI_OnValue", handle, slider, &record_value);
    call<int>("_UI_SliderOnCommit", handle, slider, &record_commit);
    // Handles what creation queued before a test posts its input.
    script::settle();
  }
  int value() const { return call<int>("_UI_SliderGetValue", handle, slider); }
};

TEST(Slider, CreationAndSettersKeepTheValueOnTheGrid) {
  ScriptWindow w;
  EXPECT_EQ(call<int>("_UI_Slider", w.handle, 0, 5, 10, 9, 1, 0, 0, 100, 20), 0);
  EXPECT_EQ(last_error(), kInvalidArgument) << "max below min";
  EXPECT_EQ(call<int>("_UI_Slider", w.handle, 0, 5, 0, 10, 0, 0, 0, 100, 20), 0);
  EXPECT_EQ(last_error(), kInvalidArgument) << "step 0";
  EXPECT_EQ(call<int>("_UI_Slider", w.handle, 999, 5, 0, 10, 1, 0, 0, 100, 20), 0);
  EXPECT_EQ(last_error(), kNoElement) << "the parent is looked up first";
  // The stops are 0, 3, 6 and 9, plus the maximum 10, which is off the step.
  const int s = call<int>("_UI_Slider", w.handle, 0, 5, 0, 10, 3, 0, 0, 100, 20);
  ASSERT_GT(s, 0);
  EXPECT_EQ(call<int>("_UI_SliderGetValue", w.handle, s), 6) << "5 snaps up to 6 (nearer than 3)";
  struct Case {
    int in, want;
  };
  // Values are clamped to the range and go to the nearest stop: 4 to 3, 8 to 9, and 99 to 10. 10
  // stays 10 although it is no multiple of 3.
  for (const Case& c : {Case{-5, 0}, Case{4, 3}, Case{8, 9}, Case{10, 10}, Case{99, 10}}) {
    EXPECT_EQ(call<int>("_UI_SliderSetValue", w.handle, s, c.in), 1);
    EXPECT_EQ(call<int>("_UI_SliderGetValue", w.handle, s), c.want) << c.in;
  }
  EXPECT_EQ(call<int>("_UI_SliderSetRange", w.handle, s, 5, 5), 1) << "one value is a range";
  EXPECT_EQ(call<int>("_UI_SliderGetValue", w.handle, s), 5);
  EXPECT_EQ(call<int>("_UI_SliderSetRange", w.handle, s, 6, 5), 0);
  EXPECT_EQ(last_error(), kInvalidArgument);
  // Neither end can be -1 here, so reading 5 and 5 shows that both were written and that the
  // refused range 6..5 changed nothing.
  int lo = -1, hi = -1;
  EXPECT_EQ(call<int>("_UI_SliderGetRange", w.handle, s, &lo, &hi), 1);
  EXPECT_EQ(lo, 5);
  EXPECT_EQ(hi, 5);
  EXPECT_EQ(call<int>("_UI_SliderGetRange", w.handle, s, nullptr, &hi), 0);
  EXPECT_EQ(last_error(), kInvalidArgument);
  EXPECT_EQ(call<int>("_UI_SliderSetRange", w.handle, s, 0, 100), 1);
  // The stops are now 0, 40, 80 and 100, and the small value left from the range 5..5 is nearest
  // 0.
  EXPECT_EQ(call<int>("_UI_SliderSetStep", w.handle, s, 40), 1);
  EXPECT_EQ(call<int>("_UI_SliderGetValue", w.handle, s), 0) << "re-snapped to the new step";
  EXPECT_EQ(call<int>("_UI_SliderSetStep", w.handle, s, -1), 0);
  EXPECT_EQ(last_error(), kInvalidArgument);
  EXPECT_EQ(call<int>("_UI_SliderGetStep", w.handle, s), 40);

  // A live element of another type gives kWrongType, as opposed to kNoElement for an id that names
  // nothing.
  const int panel = call<int>("_UI_Panel", w.handle, 0, 0, 0, 10, 10);
  EXPECT_EQ(call<int>("_UI_SliderGetRange", w.handle, panel, &lo, &hi), 0);
  EXPECT_EQ(last_error(), kWrongType);
  EXPECT_EQ(call<int>("_UI_SliderSetValue", w.handle, panel, 1), 0);
  EXPECT_EQ(last_error(), kWrongType);
}

TEST(Slider, ADragReportsEveryChangeAndCommitsOnceAtTheRelease) {
  SliderFixture f;
  ASSERT_GT(f.slider, 0);
  // The press at x 70 already sets (70 - 20) / 2 = 25, and 120 gives 50. The next two moves change
  // y alone, so the value stays 50 even below the slider. 900 is clamped to 100, and the release
  // there commits once.
  f.drag(70, 30, {{120, 30}, {120, 25}, {120, 90}, {900, 30}}, 900, 30);
  EXPECT_EQ(events(), (std::vector<std::string>{"value 25", "value 50", "value 100", "commit 100"}))
      << "a move that lands on the same value reports nothing; outside the track the value is clamped";

  events().clear();
  // The value is 100 from the drag before. x 220 is its place, and 221 and 500 are clamped back to
  // it, so nothing changes.
  f.drag(220, 30, {{221, 30}}, 500, 500);
  EXPECT_TRUE(events().empty()) << "a drag that leaves the value as it was commits nothing";

  events().clear();
  f.post(WM_RBUTTONDOWN, MK_RBUTTON, 40, 30);
  f.post(WM_RBUTTONUP, 0, 40, 30);
  // post() just queues the messages; they must be handled before the empty list proves anything.
  script::settle();
  EXPECT_TRUE(events().empty()) << "only the left button drags";
  EXPECT_EQ(f.value(), 100);
}

TEST(Slider, KeysReportThroughBothCallbacks) {
  SliderFixture f;
  call<int>("_UI_SliderSetStep", f.handle, f.slider, 3);
  call<int>("_UI_SliderSetValue", f.handle, f.slider, 30);
  ASSERT_EQ(call<int>("_UI_SetFocus", f.handle, f.slider), 1);
  // With step 3, Page Up and Page Down move by 12, four steps. End reaches 100, which is off the
  // step, so Left goes back one unit to 99. The second Home and the letter change nothing and
  // report nothing.
  f.expect_keys({
      {VK_RIGHT, {"value 33", "commit 33"}},
      {VK_LEFT, {"value 30", "commit 30"}},
      {VK_PRIOR, {"value 42", "commit 42"}},
      {VK_NEXT, {"value 30", "commit 30"}},
      {VK_END, {"value 100", "commit 100"}},
      {VK_LEFT, {"value 99", "commit 99"}},
      {VK_HOME, {"value 0", "commit 0"}},
      {VK_HOME, {}},
      {'A', {}},
  });
  // Leaves 7 as the sole value, so the keys and the drag across the track have nowhere to go.
  call<int>("_UI_SliderSetRange", f.handle, f.slider, 7, 7);
  events().clear();
  f.keys({VK_RIGHT, VK_END, VK_HOME});
  f.drag(30, 30, {{200, 30}}, 200, 30);
  EXPECT_TRUE(events().empty()) << "a range of one value neither moves nor reports";
}

TEST(Slider, ACallbackThatDestroysTheSliderEndsTheDrag) {
  SliderFixture f;
  // Takes the place of the recording callback bound by the fixture, while the commit callback
  // stays bound.
  call<int>("_UI_OnValue", f.handle, f.slider, &destroy_on_value);
  // The press sets 25, and its callback destroys the slider while that press is still being
  // handled. The move and the release are already queued and arrive with the slider gone: neither
  // a value of 50 nor a commit may follow.
  f.drag(70, 30, {{120, 30}}, 120, 30);
  EXPECT_EQ(events(), std::vector<std::string>{"value 25, destroyed 1"});
  // 0 is also a valid slider value, so the error code is what shows that the element is gone.
  EXPECT_EQ(call<int>("_UI_SliderGetValue", f.handle, f.slider), 0);
  EXPECT_EQ(last_error(), kNoElement);
  // The window that held the slider outlives it.
  EXPECT_EQ(call<int>("_UI_IsAlive", f.handle), 1);
}

}  // namespace
