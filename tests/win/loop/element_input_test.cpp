// Input routed to kinds of elements that scripts only get from widgets:
// elements that take the keyboard focus, and an element that, as a push
// button does, queues its click until its mouse handler has returned. The
// elements are test classes in a window of the runtime linked into this
// program (not KIV.dll); input arrives as real messages posted to the window
// and handled by pumping.
#include <gtest/gtest.h>
#include <windows.h>

#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "src/core/base/last_error.h"
#include "src/core/loop/message_loop.h"
#include "src/core/loop/task_window.h"
#include "src/core/window/timers.h"
#include "src/core/window/window.h"
#include "src/core/window/window_proc.h"
#include "tests/support/harness/real_pointer.h"

namespace {

// Each test builds a TestWindow, adds Probe elements to its tree, posts real key, mouse or wheel
// messages and pumps until they are handled. The probes append a line to this shared log for what
// reaches them, so one comparison checks both which handlers ran and in what order. Constructing a
// TestWindow empties the log, and tests empty it again after their setup so that focus lines from
// the setup don't count. Handlers run on the test's own thread while it pumps, so the log needs no
// lock.
std::vector<std::string> g_events;

// Records what reaches it; optionally takes focus, gives focus up while it
// handles a key, and queues its click the way a push button does.
class Probe : public mui::Element {
 public:
  Probe(std::string name, bool focusable) : name_(std::move(name)), focusable_(focusable) {}

  bool can_focus() const override { return focusable_; }
  void on_focus() override {
    Element::on_focus();
    g_events.push_back("focus " + name_);
  }
  void on_blur() override {
    Element::on_blur();
    g_events.push_back("blur " + name_);
  }
  // The line is logged before Escape drops the focus, so "key 27" comes ahead of the "blur" it
  // causes. The caller then finds the focus gone when this returns.
  void on_key_down(int key, int modifiers) override {
    g_events.push_back(name_ + " key " + std::to_string(key) + " " + std::to_string(modifiers));
    if (key == VK_ESCAPE && window != nullptr) mui::set_focus(*window, nullptr);
  }
  void on_mouse_wheel(int delta) override { g_events.push_back(name_ + " wheel " + std::to_string(delta)); }
  // The click is posted before the release is logged. If it ran at once instead of being queued,
  // its line would come first, so the order in the log shows the deferral.
  void on_mouse_up(int x, int y, mui::MouseButton button) override {
    if (pressed && button == mui::MouseButton::Left && bounds.contains(x, y) && window != nullptr) {
      mui::post_deferred(*window, this, [](mui::Element* element) { element->fire_callback(); });
    }
    g_events.push_back(name_ + " handled the release");
  }

 private:
  std::string name_;
  bool focusable_;
};

// SetKeyboardState replaces the thread's whole key table, so keys not listed are released and an
// empty list releases all of them. The high bit, 0x80, marks a key as down.
void hold_keys(std::initializer_list<int> keys) {
  BYTE state[256] = {};
  for (int key : keys) state[key] = 0x80;
  SetKeyboardState(state);
}

// Stops at the first round that handles nothing. The bound of 100 rounds keeps messages that renew
// themselves from hanging the test.
void pump() {
  for (int i = 0; i < 100 && mui::pump_once() != 0; ++i) {
  }
}

// A window without title bar, centred, of fixed size.
struct TestWindow {
  std::unique_ptr<mui::Window> window = std::make_unique<mui::Window>();

  TestWindow() {
    g_events.clear();
    mui::install_window_services();
    // ASSERT macros can't be used in a constructor, so the result is kept for the test to check
    // first.
    created = window->create(L"input", -1, -1, 400, 300, mui::kWindowCenter | mui::kWindowNoTitleBar |
                                                            mui::kWindowFixedSize);
  }
  ~TestWindow() {
    // The Window object is still alive during the pump, since members are destroyed only after
    // this body. The keys are released here too because a failed ASSERT in key() returns before
    // its own release.
    window->destroy();
    pump();  // takes the last-window message along
    hold_keys({});
  }

  // A null parent means the window's root. This sets only the requested rectangle; click() aims by
  // bounds, so a test that clicks calls relayout() first.
  Probe* probe(mui::Element* parent, const std::string& name, bool focusable, mui::Rect at = {0, 0, 50, 20}) {
    Probe* element = (parent != nullptr ? parent : window->root.get())->add_child<Probe>(name, focusable);
    element->requested = at;
    window->register_element(element);
    return element;
  }

  // The keys stay held until the pump is over, because the modifiers are read when the message is
  // handled, not when it is posted.
  void key(UINT message, int key, std::initializer_list<int> held = {}) {
    hold_keys(held);
    ASSERT_TRUE(PostMessageW(window->handle, message, static_cast<WPARAM>(key), 1));
    pump();
    hold_keys({});
  }

  // Only posts the press and the release, so that a test can queue something behind them before it
  // pumps.
  void click(const mui::Element& element) {
    const int x = element.bounds.x + 2, y = element.bounds.y + 2;
    ASSERT_TRUE(harness::post_pointer(window->handle, WM_LBUTTONDOWN, MK_LBUTTON, x, y));
    ASSERT_TRUE(harness::post_pointer(window->handle, WM_LBUTTONUP, 0, x, y));
  }

  bool created = false;
};

TEST(ElementInput, TabWalksTheShownFocusableElementsInTreeOrder) {
  TestWindow w;
  ASSERT_TRUE(w.created);
  Probe* a = w.probe(nullptr, "a", true);
  Probe* hidden = w.probe(nullptr, "hidden", false);
  hidden->visible = false;
  w.probe(hidden, "x", true);
  Probe* box = w.probe(nullptr, "box", false);
  Probe* c = w.probe(box, "c", true);
  Probe* d = w.probe(nullptr, "d", true);

  struct Step {
    bool backwards;
    mui::Element* focused;
    std::vector<std::string> events;
  };
  // Each step starts from the focus the one before it left. The order is a, c, d: x is skipped
  // because its parent is hidden, c is found inside the unfocusable box, and Tab from d wraps
  // round to a.
  const Step steps[] = {
      {true, d, {"focus d"}},  // nothing focused: Shift+Tab starts at the end
      {false, a, {"blur d", "focus a"}},
      {false, c, {"blur a", "focus c"}},
      {false, d, {"blur c", "focus d"}},
      {true, c, {"blur d", "focus c"}},
  };
  for (const Step& step : steps) {
    g_events.clear();
    if (step.backwards) {
      w.key(WM_KEYDOWN, VK_TAB, {VK_SHIFT});
    } else {
      w.key(WM_KEYDOWN, VK_TAB);
    }
    EXPECT_EQ(w.window->focused, step.focused);
    EXPECT_TRUE(w.window->focus_visible);
    EXPECT_EQ(g_events, step.events) << "the Tab key itself reaches no element";
  }
}

TEST(ElementInput, TabWithASingleFocusableElementGoesToThatElement) {
  TestWindow w;
  ASSERT_TRUE(w.created);
  Probe* only = w.probe(nullptr, "only", true);
  w.probe(nullptr, "plain", false);
  mui::set_focus(*w.window, only);
  g_events.clear();
  w.key(WM_KEYDOWN, VK_TAB);
  // With no other element to move to, Tab is delivered as an ordinary key: 9 is VK_TAB, 0 means no
  // modifiers.
  EXPECT_EQ(g_events, std::vector<std::string>{"only key 9 0"});
  EXPECT_EQ(w.window->focused, only);
}

TEST(ElementInput, TheKeyCallbackRunsOnlyWhileTheElementKeepsTheFocus) {
  TestWindow w;
  ASSERT_TRUE(w.created);
  Probe* e = w.probe(nullptr, "e", true);
  e->on_key = [](int id, int key, int modifiers) {
    g_events.push_back("callback " + std::to_string(id) + " " + std::to_string(key) + " " + std::to_string(modifiers));
  };
  struct Case {
    const char* name;
    int key;
    std::vector<std::string> want;
  };
  // Modifier 1 is Shift. Escape makes the probe give up the focus inside its handler, so a blur
  // stands where the callback line would be.
  const Case cases[] = {
      {"an ordinary key", 'A', {"e key 65 1", "callback " + std::to_string(e->id) + " 65 1"}},
      {"a key whose handler gives the focus up", VK_ESCAPE, {"e key 27 1", "blur e"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mui::set_focus(*w.window, e);
    g_events.clear();
    w.key(WM_KEYDOWN, c.key, {VK_SHIFT});
    EXPECT_EQ(g_events, c.want);
  }
}

TEST(ElementInput, WheelNotchesScaleWithTheWindowAndNeverVanish) {
  TestWindow w;
  ASSERT_TRUE(w.created);
  Probe* hovered = w.probe(nullptr, "hovered", false);
  struct Case {
    float scale;
    short raw;
    const char* want;
  };
  // The scaled delta is cut toward zero, 3 * 1.25 = 3.75 giving 3, but a result that would become
  // 0 keeps one unit of its sign: 1 * 0.5 gives 1.
  const Case cases[] = {
      {1.5f, 120, "hovered wheel 180"}, {1.5f, -120, "hovered wheel -180"}, {0.5f, 1, "hovered wheel 1"},
      {0.5f, -1, "hovered wheel -1"},   {1.25f, 3, "hovered wheel 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.raw << " at " << c.scale);
    w.window->dpi_scale = c.scale;
    w.window->hovered = hovered;  // the wheel goes to the hovered element wherever the pointer is
    g_events.clear();
    // The cast to WORD keeps the bits of a negative delta, so -120 travels as 0xFF88 in the high
    // word.
    ASSERT_TRUE(PostMessageW(w.window->handle, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(c.raw)), MAKELPARAM(1, 1)));
    pump();
    EXPECT_EQ(g_events, std::vector<std::string>{c.want});
  }
}

void __stdcall remove_element(void* element) {
  auto* target = static_cast<mui::Element*>(element);
  target->window->detach_element(target);
}

TEST(ElementInput, AQueuedClickArrivesAfterTheMouseHandlerReturnedIfTheElementStillLives) {
  TestWindow w;
  ASSERT_TRUE(w.created);
  Probe* button = w.probe(nullptr, "button", false, {20, 20, 80, 30});
  button->on_click = [](int id) { g_events.push_back("click " + std::to_string(id)); };
  w.window->relayout();

  w.click(*button);
  pump();
  // The press focuses the button although can_focus() is false; that only keeps it out of the Tab
  // order. The second click logs no focus line because the button already has it.
  const std::vector<std::string> delivered{"focus button", "button handled the release",
                                           "click " + std::to_string(button->id)};
  EXPECT_EQ(g_events, delivered);

  // Removed between the release and the queued click: the click is dropped.
  g_events.clear();
  w.click(*button);
  // The click is queued only when the release is handled during the pump, which puts it behind
  // this task.
  ASSERT_TRUE(mui::post_task(&remove_element, button));  // runs before the queued click
  pump();
  EXPECT_EQ(g_events, std::vector<std::string>{"button handled the release"});
}

TEST(ElementInput, TheDeferredQueueHoldsFiveHundredTwelveEventsAndSurvivesAThrowingOne) {
  TestWindow w;
  ASSERT_TRUE(w.created);
  Probe* target = w.probe(nullptr, "target", false);
  // The throwing event takes the first of the 512 places, so the loop below adds 511 more.
  ASSERT_TRUE(mui::post_deferred(*w.window, target, [](mui::Element*) -> void { throw std::runtime_error("event"); }));
  for (int i = 1; i < 512; ++i) {
    ASSERT_TRUE(mui::post_deferred(*w.window, target, [i](mui::Element*) { g_events.push_back(std::to_string(i)); }));
  }
  EXPECT_FALSE(mui::post_deferred(*w.window, target, [](mui::Element*) { g_events.push_back("513th"); }));
  EXPECT_EQ(mui::last_error(), mui::LastErrorCode::OutOfMemory);
  Probe* stranger = w.probe(nullptr, "stranger", false);
  w.window->detach_element(stranger);
  // The queue is still full here, yet the code is NoElement: a detached element is refused before
  // the room in the queue is considered.
  EXPECT_FALSE(mui::post_deferred(*w.window, stranger, [](mui::Element*) {}));
  EXPECT_EQ(mui::last_error(), mui::LastErrorCode::NoElement);

  pump();
  // Must be an ASSERT, since the loop below indexes the log up to 510. Event i belongs at index i
  // - 1, which checks the order as well.
  ASSERT_EQ(g_events.size(), 511u) << "every event after the throwing one ran, the 513th never";
  for (int i = 1; i < 512; ++i) EXPECT_EQ(g_events[static_cast<std::size_t>(i - 1)], std::to_string(i));
}

}  // namespace
