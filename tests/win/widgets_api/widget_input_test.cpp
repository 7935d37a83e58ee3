// Real mouse and key input to widgets made through KIV.dll, posted to the
// window and handled by pumping the library's queue: what each input does,
// which callbacks arrive in which order, that each arrives once and on the UI
// thread, and that a callback which destroys its own element is survived.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/harness/export_cases.h"
#include "tests/support/harness/posted_input.h"
#include "tests/support/harness/window_fixture.h"

namespace {

using namespace harness;

// Shared log of all the callbacks below. They are plain function pointers without a fixture
// pointer, so what they see goes through globals, which the fixture's constructor resets and
// take_events() empties.
std::vector<std::string> g_events;
DWORD g_ui_thread = 0;
bool g_off_thread = false;
// Set this before pumping: destroy_in_task reads it when the task runs, not when it is posted.
int g_destroy_id = 0;  // the element a destroying callback removes

// The thread check sits here because each callback in this file records through it. A wrong thread
// only sets a flag, which the fixture's destructor turns into a test failure.
void record(const std::string& event) {
  if (GetCurrentThreadId() != g_ui_thread) g_off_thread = true;
  g_events.push_back(event);
}

void __stdcall on_click(HWND, int id) { record("click " + std::to_string(id)); }
void __stdcall on_value(HWND, int id, int value) { record("value " + std::to_string(id) + " " + std::to_string(value)); }
void __stdcall on_task(void*) { record("task"); }
// A task carries a single pointer, which is used for the window, so the element's id comes from
// g_destroy_id.
void __stdcall destroy_in_task(void* window) {
  record("destroy " + std::to_string(g_destroy_id));
  call("_UI_Destroy", {arg_ptr(window), arg_int(g_destroy_id)});
}
// Records before destroying, so the log shows that the callback ran whatever the destruction then
// does.
void __stdcall destroying_click(HWND window, int id) {
  record("click " + std::to_string(id));
  call("_UI_Destroy", {arg_ptr(window), arg_int(id)});
}
void __stdcall destroying_value(HWND window, int id, int value) {
  record("value " + std::to_string(id) + " " + std::to_string(value));
  call("_UI_Destroy", {arg_ptr(window), arg_int(id)});
}

class WidgetInput : public testing::Test {
 protected:
  // window_ is created in the initialiser list, before the log and flag are reset, so nothing
  // recorded during creation reaches a test. The pump then handles what creation left in the
  // queue, before a widget exists.
  WidgetInput() : window_(kPlainWindowFlags, -1, -1, 400, 300) {
    g_events.clear();
    g_ui_thread = GetCurrentThreadId();
    g_off_thread = false;
    pump();
  }
  // Runs before window_ is destroyed, so the thread check covers the callbacks that arrived up to
  // this point.
  ~WidgetInput() override {
    EXPECT_FALSE(g_off_thread) << "a callback ran off the UI thread";
    hold_keys({});
  }

  HWND w() const { return window_.get(); }

  // Creates through `name` with (window, parent 0, middle..., x, y, width, height).
  int make(const char* name, std::vector<Arg> middle, int x, int y, int width, int height) {
    const int id = call_id(name, join(join({arg_ptr(w()), arg_int(0)}, middle), bounds_args(x, y, width, height)));
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void.
    // After a failure the test carries on with the bad id.
    EXPECT_GT(id, 0) << name;
    return id;
  }
  // Both callbacks write to the same log, so a test that registers both also checks their order.
  // Switch one off where only the other matters.
  void listen(int id, bool clicks = true, bool values = true) {
    if (clicks) call("_UI_OnClick", {arg_ptr(w()), arg_int(id), arg_ptr(reinterpret_cast<const void*>(&on_click))});
    if (values) call("_UI_OnValue", {arg_ptr(w()), arg_int(id), arg_ptr(reinterpret_cast<const void*>(&on_value))});
  }
  // Pumps before returning, so callbacks queued by the release have run as well. Tests that need
  // something queued behind the click call post_click themselves and pump later.
  void click(int x, int y) {
    post_click(w(), x, y);
    pump();
  }
  // A failed ASSERT leaves only this helper, not the test that called it.
  void focus(int id) { ASSERT_EQ(call("_UI_SetFocus", {arg_ptr(w()), arg_int(id)}), 1) << last_error(); }
  int get(const char* name, int id) { return static_cast<int>(call(name, {arg_ptr(w()), arg_int(id)})); }
  // Swapping empties the log, so each check sees only the events since the previous one, and an
  // event left over from an earlier step fails the next check.
  std::vector<std::string> take_events() {
    std::vector<std::string> events;
    events.swap(g_events);
    return events;
  }
  // Must build the same text as record() gets in the callbacks. Static, so that the captureless
  // lambdas in the destruction test can call it without a fixture object.
  static std::string click_of(int id) { return "click " + std::to_string(id); }
  static std::string value_of(int id, int value) { return "value " + std::to_string(id) + " " + std::to_string(value); }

 private:
  ScopedWindow window_;
};

TEST_F(WidgetInput, ThreeStateCheckboxCyclesAndReportsClickThenValue) {
  const int box = make("_UI_Checkbox", {arg_ptr(L"Sync"), arg_int(0)}, 10, 10, 150, 24);
  listen(box);
  ASSERT_EQ(call("_UI_CheckboxSetThreeState", {arg_ptr(w()), arg_int(box), arg_int(1)}), 1);
  // Starting from 0, the three clicks go to 1, 2 and back to 0, with the click reported before the
  // value each time.
  for (int i = 0; i < 3; ++i) click(15, 20);
  EXPECT_EQ(take_events(), (std::vector<std::string>{click_of(box), value_of(box, 1), click_of(box), value_of(box, 2),
                                                     click_of(box), value_of(box, 0)}));
  // Three-state off: an indeterminate box becomes checked on the next click.
  ASSERT_EQ(call("_UI_CheckboxSetState", {arg_ptr(w()), arg_int(box), arg_int(2)}), 1);
  ASSERT_EQ(call("_UI_CheckboxSetThreeState", {arg_ptr(w()), arg_int(box), arg_int(0)}), 1);
  // Set again now that three-state is off, so the click starts from 2. The expected 1 tells the
  // modes apart: in the cycle above, 2 was followed by 0.
  ASSERT_EQ(call("_UI_CheckboxSetState", {arg_ptr(w()), arg_int(box), arg_int(2)}), 1);
  click(15, 20);
  EXPECT_EQ(take_events(), (std::vector<std::string>{click_of(box), value_of(box, 1)})) << "the setters fired nothing";
}

TEST_F(WidgetInput, TogglesIgnoreReleasesOutsideAndOtherButtons) {
  const int toggle = make("_UI_Switch", {arg_ptr(L"Wi-Fi"), arg_int(0)}, 10, 10, 150, 24);
  listen(toggle);
  // The press at (15, 20) is on the switch, which spans x 10 to 159 and y 10 to 33; the release at
  // (300, 200) is well outside it.
  post_drag_click(w(), 15, 20, 300, 200);
  post_mouse(w(), WM_RBUTTONDOWN, 15, 20);
  post_mouse(w(), WM_RBUTTONUP, 15, 20);
  pump();
  EXPECT_TRUE(take_events().empty());
  // An empty log alone would not rule out a silent change of state.
  EXPECT_EQ(get("_UI_SwitchGetChecked", toggle), 0);
  click(15, 20);
  click(15, 20);
  EXPECT_EQ(take_events(), (std::vector<std::string>{click_of(toggle), value_of(toggle, 1), click_of(toggle),
                                                     value_of(toggle, 0)}));
}

TEST_F(WidgetInput, EnterSpaceAndCtrlSpaceToggleAnEnabledElementOnly) {
  const int box = make("_UI_Checkbox", {arg_ptr(L"Keys"), arg_int(0)}, 10, 10, 150, 24);
  const int toggle = make("_UI_ToggleButton", {arg_ptr(L"Bold"), arg_int(0)}, 10, 50, 100, 30);
  listen(box);
  listen(toggle);
  focus(box);
  // Four keys but three toggles: Space gives 1, Ctrl+Space 0 and Enter 1, while 'A' does nothing.
  press_key(w(), VK_SPACE);
  press_key(w(), VK_SPACE, {VK_CONTROL});
  press_key(w(), VK_RETURN);
  press_key(w(), 'A');
  EXPECT_EQ(take_events(), (std::vector<std::string>{click_of(box), value_of(box, 1), click_of(box), value_of(box, 0),
                                                     click_of(box), value_of(box, 1)}));
  ASSERT_EQ(call("_UI_SetEnabled", {arg_ptr(w()), arg_int(box), arg_int(0)}), 1);
  press_key(w(), VK_SPACE);
  click(15, 20);
  EXPECT_TRUE(take_events().empty()) << "a disabled check box ignores keys and clicks";
  // A toggle button reports through the value callback only.
  focus(toggle);
  // Enter turns it on and the click turns it off. listen() registered a click callback for it too,
  // so the missing click events are part of the check.
  press_key(w(), VK_RETURN);
  click(20, 60);
  EXPECT_EQ(take_events(), (std::vector<std::string>{value_of(toggle, 1), value_of(toggle, 0)}));
}

TEST_F(WidgetInput, AButtonClickArrivesAfterTheInputHandlerReturned) {
  const int button = make("_UI_Button", {arg_ptr(L"OK"), arg_int(1)}, 10, 10, 100, 30);
  listen(button, true, false);
  // The click is queued behind what was already posted when the release was
  // handled: a task posted after the release runs first.
  post_click(w(), 20, 20);
  // Press, release and task are all queued before the first is handled. If the release called the
  // callback directly, the log would start with the click instead of the task.
  ASSERT_EQ(call("_UI_PostTask", {arg_ptr(reinterpret_cast<const void*>(&on_task)), arg_ptr(nullptr)}), 1);
  pump();
  EXPECT_EQ(take_events(), (std::vector<std::string>{"task", click_of(button)}));

  post_drag_click(w(), 20, 20, 200, 200);
  pump();
  EXPECT_TRUE(take_events().empty()) << "released outside";

  focus(button);
  press_key(w(), VK_RETURN);
  press_key(w(), VK_SPACE, {VK_SHIFT});
  EXPECT_EQ(take_events(), (std::vector<std::string>{click_of(button), click_of(button)}));

  // The button still had the focus from the key presses above when it starts loading, so the Enter
  // below is aimed at it.
  ASSERT_EQ(call("_UI_ButtonSetLoading", {arg_ptr(w()), arg_int(button), arg_int(1)}), 1);
  EXPECT_EQ(call("_UI_SetFocus", {arg_ptr(w()), arg_int(button)}), 0) << "a loading button takes no focus";
  click(20, 20);
  press_key(w(), VK_RETURN);
  EXPECT_TRUE(take_events().empty()) << "a loading button ignores presses and keys";
}

TEST_F(WidgetInput, AButtonRemovedBeforeItsQueuedClickRunsGivesNoClick) {
  const int button = make("_UI_Button", {arg_ptr(L"Go"), arg_int(0)}, 10, 10, 100, 30);
  listen(button, true, false);
  g_destroy_id = button;
  post_click(w(), 20, 20);
  // The queue holds press, release, task. Handling the release queues the click behind the task,
  // so the element is already destroyed when the click's turn comes.
  ASSERT_EQ(call("_UI_PostTask", {arg_ptr(reinterpret_cast<const void*>(&destroy_in_task)), arg_ptr(w())}), 1);
  pump();
  EXPECT_EQ(take_events(), (std::vector<std::string>{"destroy " + std::to_string(button)}));
}

TEST_F(WidgetInput, RatingsTakeClicksAndArrowKeys) {
  const int rating = make("_UI_Rate", {arg_int(0), arg_int(5)}, 10, 10, 100, 20);
  listen(rating, false, true);
  // Five marks share 100 pixels from x = 10, so each is 20 wide: 10 and 29 fall in the first, 30
  // starts the second and 109 is the last pixel of the fifth. The second click shows that an
  // unchanged value is reported again.
  click(10, 15);
  click(29, 15);
  click(30, 15);
  click(109, 15);
  EXPECT_EQ(take_events(), (std::vector<std::string>{value_of(rating, 1), value_of(rating, 1), value_of(rating, 2),
                                                     value_of(rating, 5)}));
  focus(rating);
  // The last click left the value at 5: Right stays at 5, Left gives 4 and Down gives 3.
  press_key(w(), VK_RIGHT);
  press_key(w(), VK_LEFT);
  press_key(w(), VK_DOWN);
  EXPECT_EQ(take_events(), (std::vector<std::string>{value_of(rating, 5), value_of(rating, 4), value_of(rating, 3)}))
      << "Right at the maximum reports the maximum again";
  ASSERT_EQ(call("_UI_RateSetValue", {arg_ptr(w()), arg_int(rating), arg_int(0)}), 1);
  // The setter adds no event. Left at the minimum reports 0 again, then Up gives 1.
  press_key(w(), VK_LEFT);
  press_key(w(), VK_UP);
  EXPECT_EQ(take_events(), (std::vector<std::string>{value_of(rating, 0), value_of(rating, 1)}));
  ASSERT_EQ(call("_UI_SetEnabled", {arg_ptr(w()), arg_int(rating), arg_int(0)}), 1);
  press_key(w(), VK_RIGHT);
  EXPECT_TRUE(take_events().empty()) << "a disabled rating ignores the arrow keys";
}

TEST_F(WidgetInput, ATagClosesFromItsCloseMarkAfterTheClickCallback) {
  const int tag = make("_UI_Tag", {arg_ptr(L"filter"), arg_int(1), arg_int(1)}, 10, 10, 100, 24);
  listen(tag, true, false);
  click(20, 20);
  EXPECT_EQ(take_events(), std::vector<std::string>{click_of(tag)});
  EXPECT_EQ(get("_UI_IsVisible", tag), 1) << "a click on the body leaves the tag shown";
  // The press is on the close mark, but the release is outside the tag, so it neither clicks nor
  // closes.
  post_drag_click(w(), 105, 20, 300, 200);
  pump();
  EXPECT_TRUE(take_events().empty());
  EXPECT_EQ(get("_UI_IsVisible", tag), 1);
  click(105, 20);  // within the rightmost 18 pixels
  EXPECT_EQ(take_events(), std::vector<std::string>{click_of(tag)});
  EXPECT_EQ(get("_UI_IsVisible", tag), 0) << "the close mark hides the tag";
}

TEST_F(WidgetInput, AnAccordionTogglesFromItsHeaderOnly) {
  const int accordion = make("_UI_Accordion", {arg_ptr(L"More"), arg_int(1)}, 10, 10, 200, 200);
  listen(accordion, false, true);
  // The accordion starts expanded, so this point lies in its open body, 140 pixels below its top.
  // The next click, 20 pixels below the top, hits the header and collapses it, hence the value 0.
  click(50, 150);  // in the children's area
  EXPECT_TRUE(take_events().empty());
  click(50, 30);
  EXPECT_EQ(take_events(), std::vector<std::string>{value_of(accordion, 0)});
  EXPECT_EQ(get("_UI_AccordionGetExpanded", accordion), 0);
  focus(accordion);
  press_key(w(), VK_SPACE);
  EXPECT_EQ(take_events(), std::vector<std::string>{value_of(accordion, 1)});
  ASSERT_EQ(call("_UI_SetEnabled", {arg_ptr(w()), arg_int(accordion), arg_int(0)}), 1);
  click(50, 30);
  EXPECT_TRUE(take_events().empty()) << "a disabled accordion ignores header releases";
}

TEST_F(WidgetInput, ClicksOnPlainElementsReachTheNearestAncestorWithACallback) {
  const int card = make("_UI_Card", {arg_ptr(L"Card"), arg_ptr(L"")}, 10, 10, 200, 150);
  // Created directly because make() always passes parent 0, and this text must be a child of the
  // card.
  const int text = call_id("_UI_Text", join({arg_ptr(w()), arg_int(card), arg_ptr(L"inside")}, bounds_args(0, 0, 100, 24)));
  ASSERT_GT(text, card);
  const int link = make("_UI_Link", {arg_ptr(L"never opened"), arg_ptr(L"javascript:alert(1)")}, 10, 200, 150, 24);
  // The text gets no callback, so a click on it has to be reported with the card's id. The link
  // has its own and reports itself.
  listen(card, true, false);
  listen(link, true, false);
  click(40, 70);  // on the text, below the card's title
  click(20, 210);
  EXPECT_EQ(take_events(), (std::vector<std::string>{click_of(card), click_of(link)}));
}

TEST_F(WidgetInput, CallbacksThatDestroyTheirOwnElementAreSurvived) {
  const auto* click_destroys = reinterpret_cast<const void*>(&destroying_click);
  const auto* value_destroys = reinterpret_cast<const void*>(&destroying_value);
  struct Case {
    const char* what;
    const char* creator;
    std::vector<Arg> middle;
    bool by_click;
    // A function of the id, because the id is known only once the element has been made inside the
    // loop.
    std::vector<std::string> (*expected)(int id);
  };
  const Case cases[] = {
      {"check box, in its click callback", "_UI_Checkbox", {arg_ptr(L"x"), arg_int(0)}, true,
       [](int id) { return std::vector<std::string>{click_of(id)}; }},
      {"switch, in its value callback", "_UI_Switch", {arg_ptr(L"x"), arg_int(0)}, false,
       [](int id) { return std::vector<std::string>{value_of(id, 1)}; }},
      {"button, in its deferred click", "_UI_Button", {arg_ptr(L"x"), arg_int(0)}, true,
       [](int id) { return std::vector<std::string>{click_of(id)}; }},
      {"closable tag, before it would hide", "_UI_Tag", {arg_ptr(L"x"), arg_int(0), arg_int(1)}, true,
       [](int id) { return std::vector<std::string>{click_of(id)}; }},
      {"rating", "_UI_Rate", {arg_int(0), arg_int(5)}, false,
       [](int id) { return std::vector<std::string>{value_of(id, 5)}; }},
      {"accordion", "_UI_Accordion", {arg_ptr(L"x"), arg_int(1)}, false,
       [](int id) { return std::vector<std::string>{value_of(id, 0)}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int id = make(c.creator, c.middle, 10, 10, 100, 30);
    // Only the callback that destroys is registered, so the expected log holds that one event and
    // nothing from the other kind.
    call(c.by_click ? "_UI_OnClick" : "_UI_OnValue",
         {arg_ptr(w()), arg_int(id), arg_ptr(c.by_click ? click_destroys : value_destroys)});
    // One point serves all the cases: it is in the tag's rightmost 18 pixels (92 to 109), in the
    // accordion's header, and in the fifth mark of the rating, since (105 - 10) / 20 = 4 counting
    // from 0. The shared position works because each element is gone before the next is made.
    click(105, 20);
    click(105, 20);  // the element is gone: nothing more arrives
    EXPECT_EQ(take_events(), c.expected(id));
    EXPECT_EQ(get("_UI_IsVisible", id), 0);
    // A hidden element also gives 0 for visibility, as the closed tag does above. The error code
    // is what shows that this one no longer exists.
    EXPECT_EQ(last_error(), 2) << "the element is gone";
    // The window itself must outlive its element, and the next case needs it.
    EXPECT_EQ(call("_UI_IsAlive", {arg_ptr(w())}), 1);
  }
}

}  // namespace
