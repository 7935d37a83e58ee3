// A paint or a callback that throws is caught at the window procedure (or
// the task window); the loop must come out of it as it went in: at the top
// level, taking posted tasks, input and timers, with no press or close left
// half done.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "src/api/frame.h"
#include "src/core/loop/message_loop.h"
#include "src/core/loop/task_window.h"
#include "src/core/window/registry.h"
#include "src/core/window/timers.h"
#include "tests/support/harness/real_pointer.h"
#include "tests/win/render/render_support.h"

namespace {

using render_test::TestWindow;

// A panel whose paint throws while armed.
class ThrowingPaintPanel : public mui::Panel {
 public:
  void paint(mui::RenderContext& ctx, const mui::Theme& theme) override {
    ++paints;
    if (armed) throw std::runtime_error("paint failed");
    Panel::paint(ctx, theme);
  }
  bool armed = false;
  int paints = 0;
};

std::vector<std::string> g_ran;

void __stdcall record_task(void* what) { g_ran.emplace_back(static_cast<const char*>(what)); }
void __stdcall throwing_task(void*) { throw std::runtime_error("task failed"); }

// A destructor the fault skipped: a system dispatcher that swallows a fault
// unwinds the frames above it without running their destructors. The scope
// is opened and never closed.
alignas(mui::DispatchScope) unsigned char g_skipped_scope[sizeof(mui::DispatchScope)];
void __stdcall scope_left_open_task(void*) { new (g_skipped_scope) mui::DispatchScope(); }

bool has(const std::string& what) {
  for (const std::string& ran : g_ran) {
    if (ran == what) return true;
  }
  return false;
}

// Pumps as a script's own loop does, outside any callback, until `what` ran
// or two seconds passed.
bool pump_until(const std::string& what) {
  for (int i = 0; i < 400 && !has(what); ++i) {
    mui::pump_once();
    if (!has(what)) Sleep(5);
  }
  return has(what);
}

struct Fixture {
  TestWindow w{0x0200 | 0x0010};  // light, no title bar over the panels
  ThrowingPaintPanel* painter = nullptr;
  mui::Panel* button = nullptr;

  Fixture() {
    if (!w.window) return;
    painter = w->root->add_child<ThrowingPaintPanel>();
    mui::add_element(w.window.get(), painter, 10, 10, 80, 40);
    button = w->root->add_child<mui::Panel>();
    mui::add_element(w.window.get(), button, 120, 10, 80, 40);
    w->show();
    UpdateWindow(w->handle);
  }

  // Posts a press and release on the middle of the button.
  void click_button() {
    const float s = w->dpi_scale;
    const LPARAM at = MAKELPARAM(static_cast<int>(160 * s), static_cast<int>(30 * s));
    harness::post_pointer(w->handle, WM_MOUSEMOVE, 0, at);
    harness::post_pointer(w->handle, WM_LBUTTONDOWN, MK_LBUTTON, at);
    harness::post_pointer(w->handle, WM_LBUTTONUP, 0, at);
  }
};

TEST(ThrowingHandlers, TheLoopStillTakesTasksInputAndTimersAfterwards) {
  const struct Case {
    const char* name;
    // Makes the handler throw and drives the loop until it has thrown.
    std::function<void(Fixture&)> throw_once;
  } cases[] = {
      {"paint",
       [](Fixture& f) {
         f.painter->armed = true;
         const int before = f.painter->paints;
         f.w->invalidate();
         for (int i = 0; i < 200 && f.painter->paints == before; ++i) {
           mui::pump_once();
           Sleep(5);
         }
         EXPECT_GT(f.painter->paints, before) << "the paint ran and threw";
         f.painter->armed = false;
       }},
      {"click callback",
       [](Fixture& f) {
         f.button->on_click = [](int) { throw std::runtime_error("click failed"); };
         f.click_button();
         mui::post_task(&record_task, const_cast<char*>("clicked"));
         EXPECT_TRUE(pump_until("clicked"));
         EXPECT_FALSE(f.button->pressed) << "the press ended with the release";
         EXPECT_EQ(f.w->pressed, nullptr);
       }},
      {"timer callback",
       [](Fixture& f) {
         ASSERT_NE(mui::add_timer(*f.w, 10, false, [](HWND, int) {
           g_ran.emplace_back("timer threw");
           throw std::runtime_error("timer failed");
         }), 0);
         EXPECT_TRUE(pump_until("timer threw"));
       }},
      {"before-close callback",
       [](Fixture& f) {
         f.w->on_before_close = [](HWND, int) -> int { throw std::runtime_error("before close failed"); };
         PostMessageW(f.w->handle, WM_CLOSE, 0, 0);
         mui::post_task(&record_task, const_cast<char*>("close asked"));
         EXPECT_TRUE(pump_until("close asked"));
         EXPECT_TRUE(IsWindow(f.w->handle));
         EXPECT_EQ(f.w->closing, 0) << "a later close must still be heard";
         f.w->on_before_close = nullptr;
       }},
      {"posted task", [](Fixture&) { ASSERT_TRUE(mui::post_task(&throwing_task, nullptr)); }},
      {"scope left open by a swallowed fault",
       [](Fixture&) { ASSERT_TRUE(mui::post_task(&scope_left_open_task, nullptr)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    ASSERT_NE(f.painter, nullptr);
    g_ran.clear();
    c.throw_once(f);
    for (int i = 0; i < 5; ++i) mui::pump_once();
    EXPECT_EQ(mui::dispatch_depth(), 0) << "back at the top level";

    // A task, a click and a timer, all of which a nested pump would hold back.
    f.button->on_click = [](int) { g_ran.emplace_back("click"); };
    ASSERT_NE(mui::add_timer(*f.w, 10, false, [](HWND, int) { g_ran.emplace_back("timer"); }), 0);
    ASSERT_TRUE(mui::post_task(&record_task, const_cast<char*>("task")));
    f.click_button();
    EXPECT_TRUE(pump_until("task"));
    EXPECT_TRUE(pump_until("click"));
    EXPECT_TRUE(pump_until("timer"));

    // The window paints again, and a close is still put to the script.
    const int before = f.painter->paints;
    f.w->invalidate();
    UpdateWindow(f.w->handle);
    EXPECT_GT(f.painter->paints, before);
    f.w->on_before_close = [](HWND, int) {
      g_ran.emplace_back("asked to close");
      return 0;  // keeps the window
    };
    SendMessageW(f.w->handle, WM_CLOSE, 0, 0);
    EXPECT_TRUE(has("asked to close"));
    EXPECT_TRUE(IsWindow(f.w->handle));
  }
}

}  // namespace
