// The message loop, idle callbacks, posted tasks, timers, closing and
// shutdown, driven through KIV.dll as a script drives it. The cases share one
// process and so one UI thread: they run in file order, each closes its
// windows, and the shutdown cases come last.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/harness/real_pointer.h"
#include "tests/win/loop/script_calls.h"

namespace {

using script::call;
using script::last_error;

constexpr int kWrongThread = 3;
constexpr int kInvalidArgument = 4;
constexpr int kOutOfRange = 7;
constexpr int kInvalidState = 8;
constexpr int kLimit = 9;

std::vector<std::string> g_log;
HWND g_window = nullptr;

void __stdcall quit_task(void* code) { call<void>("_UI_Quit", static_cast<int>(reinterpret_cast<intptr_t>(code))); }
void __stdcall close_task(void* window) { call<int>("_UI_WindowClose", static_cast<HWND>(window)); }

int post(void(__stdcall* task)(void*), intptr_t parameter) {
  return call<int>("_UI_PostTask", task, reinterpret_cast<void*>(parameter));
}

void __stdcall quit_then_pump_task(void*) {
  call<void>("_UI_Quit", 4);
  g_log.push_back("nested pump " + std::to_string(call<int>("_UI_PumpOnce")));
}

// A repeating timer that ends the loop with `code` on its second firing, so
// that one message is handled in between.
int g_guard_fired = 0;
int g_guard_code = 0;
void __stdcall guard_timer(HWND window, int id) {
  if (++g_guard_fired == 2) {
    call<int>("_UI_TimerStop", window, id);
    call<void>("_UI_Quit", g_guard_code);
  }
}
void start_guard(HWND window, int interval_ms, int code) {
  g_guard_fired = 0;
  g_guard_code = code;
  ASSERT_NE(call<int>("_UI_TimerStart", window, interval_ms, &guard_timer, 1), 0);
}

TEST(Loop, BeforeAnyWindowTheAnyThreadExportsReportNoUiThread) {
  call<int>("_UI_SetLogLevel", -1);  // leaves code 7 behind
  EXPECT_EQ(post(&quit_task, 0), 0);
  EXPECT_EQ(last_error(), kWrongThread);
  call<void>("_UI_Quit", 1);
  EXPECT_EQ(last_error(), kWrongThread);
  EXPECT_EQ(call<int>("_UI_Shutdown"), 1);
  EXPECT_EQ(last_error(), 0);
  EXPECT_EQ(post(nullptr, 0), 0);
  EXPECT_EQ(last_error(), kInvalidArgument);
}

TEST(Loop, QuitEndsRunWithItsExitCodeFromAnyThread) {
  HWND window = script::create_window();
  ASSERT_NE(window, nullptr);

  call<int>("_UI_SetLogLevel", -1);
  call<void>("_UI_Quit", 5);
  EXPECT_EQ(last_error(), kOutOfRange) << "a quit on the UI thread sets nothing";
  EXPECT_EQ(call<int>("_UI_Run"), 5);

  std::thread worker([] { call<void>("_UI_Quit", 9); });
  worker.join();
  EXPECT_EQ(call<int>("_UI_Run"), 9);

  // A quit taken by a pump inside a callback ends the outer loop too.
  ASSERT_EQ(post(&quit_then_pump_task, 0), 1);
  g_log.clear();
  EXPECT_EQ(call<int>("_UI_Run"), 4);
  EXPECT_EQ(g_log, std::vector<std::string>{"nested pump -1"});

  call<int>("_UI_WindowClose", window);
  script::settle();
}

// Registered on the replacement window: ends the loop with 3.
void __stdcall replace_window_task(void* old_window) {
  call<int>("_UI_WindowClose", static_cast<HWND>(old_window));
  g_window = script::create_window();
  post(&quit_task, 3);
}

TEST(Loop, ClosingTheLastWindowEndsTheLoopUnlessAnotherWasMade) {
  HWND window = script::create_window();
  ASSERT_EQ(post(&close_task, reinterpret_cast<intptr_t>(window)), 1);
  EXPECT_EQ(call<int>("_UI_Run"), 0);
  EXPECT_EQ(call<int>("_UI_IsAlive", window), 0);

  window = script::create_window();
  ASSERT_EQ(post(&replace_window_task, reinterpret_cast<intptr_t>(window)), 1);
  EXPECT_EQ(call<int>("_UI_Run"), 3) << "the last-window message was read while a new window existed";
  EXPECT_EQ(call<int>("_UI_IsAlive", g_window), 1);
  call<int>("_UI_WindowClose", g_window);
  script::settle();
}

// ---- idle callbacks ------------------------------------------------------------------

struct IdleCase {
  const char* name;
  int returns;        // what the callback returns
  bool rearm;         // sets itself again during the call
  bool remove;        // removes itself during the call
  int quit_at;        // ends the loop with 1 on this call (0 = never)
  int want_calls;
  int want_exit;      // 1: the callback ended the loop; 99: the guard timer did
  // Called once, then once more after each message: want_calls is the least
  // (the guard's timer), and any other message the system sends meanwhile may
  // add one call each, never more.
  bool per_message = false;
};
const IdleCase* g_idle = nullptr;
int g_idle_calls = 0;

int __stdcall idle_callback(HWND window) {
  ++g_idle_calls;
  if (g_idle->rearm) call<int>("_UI_OnIdle", window, &idle_callback);
  if (g_idle->remove) call<int>("_UI_OnIdle", window, nullptr);
  if (g_idle_calls == g_idle->quit_at) call<void>("_UI_Quit", 1);
  return g_idle->returns;
}

// Messages the loop took off this thread's queue.
int g_messages_taken = 0;
LRESULT CALLBACK count_taken_messages(int code, WPARAM removal, LPARAM message) {
  if (code == HC_ACTION && removal == PM_REMOVE) ++g_messages_taken;
  return CallNextHookEx(nullptr, code, removal, message);
}

TEST(Loop, IdleCallbacksStopReArmAndBoundTheWait) {
  const IdleCase cases[] = {
      {"0 stops it", 0, false, false, 0, 1, 99},
      {"a negative value counts as 0", -5, false, false, 0, 1, 99},
      {"removed inside: its value is ignored", 50, false, true, 0, 1, 99},
      {"set again inside: called again at once", 0, true, false, 5, 5, 1},
      {"a delay: called again without any message", 20, false, false, 5, 5, 1},
      {"a huge delay is still a delay: called after the next message", 100000, false, false, 0, 2, 99, true},
  };
  for (const IdleCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_idle = &c;
    g_idle_calls = 0;
    HWND window = script::create_window();
    start_guard(window, 300, 99);
    ASSERT_EQ(call<int>("_UI_OnIdle", window, &idle_callback), 1);
    g_messages_taken = 0;
    HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, &count_taken_messages, nullptr, GetCurrentThreadId());
    EXPECT_EQ(call<int>("_UI_Run"), c.want_exit);
    if (hook != nullptr) UnhookWindowsHookEx(hook);
    if (c.per_message) {
      EXPECT_GE(g_idle_calls, c.want_calls);
      EXPECT_LE(g_idle_calls, 1 + g_messages_taken) << "called again without a message";
    } else {
      EXPECT_EQ(g_idle_calls, c.want_calls);
    }
    call<int>("_UI_OnIdle", window, nullptr);
    call<int>("_UI_WindowClose", window);
    script::settle();
  }
}

// ---- posted tasks ----------------------------------------------------------------------

constexpr int kPostingThreads = 8;
constexpr int kPostsPerThread = 10000;
constexpr int kAllPosts = kPostingThreads * kPostsPerThread;

std::vector<std::atomic<int>> g_runs(kAllPosts);
std::atomic<int> g_ran{0};
std::atomic<int> g_off_ui_thread{0};
DWORD g_ui_thread = 0;

void __stdcall counting_task(void* parameter) {
  const auto index = reinterpret_cast<intptr_t>(parameter);
  g_runs[static_cast<std::size_t>(index)].fetch_add(1);
  if (GetCurrentThreadId() != g_ui_thread) g_off_ui_thread.fetch_add(1);
  if (g_ran.fetch_add(1) + 1 == kAllPosts) call<void>("_UI_Quit", 0);
}

TEST(Loop, TasksPostedFromManyThreadsRunOnceEachOnTheUiThread) {
  HWND window = script::create_window();
  g_ui_thread = GetCurrentThreadId();
  std::atomic<int> refused_with_other_code{0};
  std::vector<std::thread> posters;
  for (int t = 0; t < kPostingThreads; ++t) {
    posters.emplace_back([t, &refused_with_other_code] {
      for (int i = 0; i < kPostsPerThread; ++i) {
        const intptr_t index = static_cast<intptr_t>(t) * kPostsPerThread + i;
        // A full queue refuses a post (code 3); the post is then repeated, so
        // that every task is accepted exactly once.
        while (post(&counting_task, index) != 1) {
          if (last_error() != kWrongThread) refused_with_other_code.fetch_add(1);
          Sleep(1);
        }
      }
    });
  }
  start_guard(window, 60000, 99);
  EXPECT_EQ(call<int>("_UI_Run"), 0);
  for (std::thread& poster : posters) poster.join();
  EXPECT_EQ(g_ran.load(), kAllPosts);
  EXPECT_EQ(g_off_ui_thread.load(), 0);
  EXPECT_EQ(refused_with_other_code.load(), 0);
  int not_once = 0;
  for (const auto& runs : g_runs) not_once += runs.load() != 1;
  EXPECT_EQ(not_once, 0);
  call<int>("_UI_WindowClose", window);
  script::settle();
}

bool g_forged_ran = false;
void __stdcall forged_task(void*) { g_forged_ran = true; }

TEST(Loop, TaskMessagesTheLibraryDidNotPostAreDropped) {
  HWND window = script::create_window();
  // The library's own task window (this program may hold one of its own too).
  HWND task_window = nullptr;
  while ((task_window = FindWindowExW(HWND_MESSAGE, task_window, L"KIV_TaskWindow", nullptr)) != nullptr &&
         reinterpret_cast<HMODULE>(GetClassLongPtrW(task_window, GCLP_HMODULE)) != script::library()) {
  }
  ASSERT_NE(task_window, nullptr);
  // What a record of the library looks like, made by someone else.
  struct {
    void(__stdcall* callback)(void*);
    void* parameter;
    uint32_t token;
  } fake{&forged_task, nullptr, 1};
  for (LPARAM token : {LPARAM{0}, LPARAM{1}, LPARAM{12345}}) {
    ASSERT_TRUE(PostMessageW(task_window, WM_APP + 0x45, reinterpret_cast<WPARAM>(&fake), token));
  }
  ASSERT_TRUE(PostMessageW(task_window, WM_APP + 0x45, 0, 0));
  ASSERT_EQ(post(&quit_task, 6), 1);
  EXPECT_EQ(call<int>("_UI_Run"), 6) << "a real task posted after the forged ones still runs";
  EXPECT_FALSE(g_forged_ran);
  call<int>("_UI_WindowClose", window);
  script::settle();
}

// ---- timers ----------------------------------------------------------------------------

std::vector<std::string> g_timer_log;
int g_repeats = 0;

void __stdcall noop_timer(HWND, int) {}
void __stdcall one_shot_timer(HWND window, int id) {
  const int stopped = call<int>("_UI_TimerStop", window, id);
  g_timer_log.push_back("one-shot stop " + std::to_string(stopped) + " code " + std::to_string(last_error()));
}
void __stdcall repeating_timer(HWND window, int id) {
  if (++g_repeats == 3) {
    g_timer_log.push_back("repeat stop " + std::to_string(call<int>("_UI_TimerStop", window, id)));
    post(&quit_task, 2);
  }
}

TEST(Loop, TimersCheckTheirArgumentsKeepTheirLimitAndFire) {
  HWND window = script::create_window();
  struct BadStart {
    HWND window;
    int interval;
    void(__stdcall* callback)(HWND, int);
    int code;
  };
  const BadStart bad[] = {
      {window, 0, &noop_timer, kOutOfRange},
      {window, -1, &noop_timer, kOutOfRange},
      {window, 10, nullptr, kInvalidArgument},
      {reinterpret_cast<HWND>(0x7FFE1235), 10, &noop_timer, 1},
  };
  for (const BadStart& b : bad) {
    EXPECT_EQ(call<int>("_UI_TimerStart", b.window, b.interval, b.callback, 1), 0);
    EXPECT_EQ(last_error(), b.code);
  }

  std::vector<int> ids;
  for (int i = 0; i < 1024; ++i) ids.push_back(call<int>("_UI_TimerStart", window, 1000000, &noop_timer, 1));
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 0), 0);
  EXPECT_EQ(call<int>("_UI_TimerStart", window, 1000000, &noop_timer, 1), 0);
  EXPECT_EQ(last_error(), kLimit);
  for (int id : ids) EXPECT_EQ(call<int>("_UI_TimerStop", window, id), 1);
  for (int id : {ids.front(), 0, -3}) {
    EXPECT_EQ(call<int>("_UI_TimerStop", window, id), 0);
    EXPECT_EQ(last_error(), kInvalidArgument);
  }

  g_timer_log.clear();
  g_repeats = 0;
  EXPECT_NE(call<int>("_UI_TimerStart", window, 1, &one_shot_timer, 0), 0);
  EXPECT_NE(call<int>("_UI_TimerStart", window, 1, &repeating_timer, 1), 0);
  EXPECT_EQ(call<int>("_UI_Run"), 2);
  // The one-shot timer was gone before its callback ran; the repeating one
  // fired three times and stopped itself.
  const std::vector<std::string> want{"one-shot stop 0 code 4", "repeat stop 1"};
  EXPECT_EQ(g_timer_log, want);
  call<int>("_UI_WindowClose", window);
  script::settle();
}

// ---- closing ----------------------------------------------------------------------------

int g_before_close_calls = 0;
int g_close_calls = 0;
int __stdcall before_close(HWND window, int) {
  ++g_before_close_calls;
  SendMessageW(window, WM_CLOSE, 0, 0);  // a second request meanwhile is ignored
  return g_before_close_calls == 1 ? 0 : 1;
}
void __stdcall on_close(HWND) { ++g_close_calls; }

std::vector<std::string> g_observed;
void __stdcall window_observer(HWND window) { g_observed.push_back(window == g_window ? "window" : "other window"); }
void __stdcall element_observer(HWND, int id) { g_observed.push_back("element " + std::to_string(id)); }

TEST(Loop, BeforeCloseCanKeepTheWindowAndObserversSeeEveryRemoval) {
  HWND window = script::create_window();
  g_window = window;
  ASSERT_EQ(call<int>("_UI_OnBeforeClose", window, &before_close), 1);
  ASSERT_EQ(call<int>("_UI_OnClose", window, &on_close), 1);
  ASSERT_EQ(call<int>("_UI_SetLifecycleObservers", window, &window_observer, &element_observer), 1);
  const int panel = call<int>("_UI_Panel", window, 0, 0, 0, 100, 100);
  const int child = call<int>("_UI_Panel", window, panel, 0, 0, 50, 50);
  const int grandchild = call<int>("_UI_Panel", window, child, 0, 0, 10, 10);
  ASSERT_GT(grandchild, 0);

  EXPECT_EQ(call<int>("_UI_Destroy", window, panel), 1);
  const std::vector<std::string> removed{"element " + std::to_string(panel), "element " + std::to_string(child),
                                         "element " + std::to_string(grandchild)};
  EXPECT_EQ(g_observed, removed) << "parents first";
  EXPECT_EQ(call<int>("_UI_SetText", window, child, L"x"), 0);
  EXPECT_EQ(last_error(), 2);
  EXPECT_EQ(call<int>("_UI_Destroy", window, 0), 0);
  EXPECT_EQ(last_error(), 5);

  g_observed.clear();
  EXPECT_EQ(call<int>("_UI_WindowClose", window), 1);
  EXPECT_EQ(call<int>("_UI_IsAlive", window), 1) << "the first request was refused";
  EXPECT_EQ(g_before_close_calls, 1);
  EXPECT_EQ(g_close_calls, 0);
  EXPECT_EQ(call<int>("_UI_WindowClose", window), 1);
  EXPECT_EQ(call<int>("_UI_IsAlive", window), 0);
  EXPECT_EQ(g_before_close_calls, 2);
  EXPECT_EQ(g_close_calls, 1);
  EXPECT_EQ(g_observed, std::vector<std::string>{"window"});
  script::settle();
}

TEST(Loop, AModalWindowDisablesItsOwnerUntilItCloses) {
  HWND owner = script::create_window();
  HWND first = script::create_window();
  HWND second = script::create_window();
  ASSERT_EQ(call<int>("_UI_WindowShowModal", first, owner), 1);
  ASSERT_EQ(call<int>("_UI_WindowShowModal", second, owner), 1);
  EXPECT_FALSE(IsWindowEnabled(owner));
  call<int>("_UI_WindowClose", first);
  EXPECT_FALSE(IsWindowEnabled(owner)) << "the other modal window still holds it";
  call<int>("_UI_WindowClose", second);
  EXPECT_TRUE(IsWindowEnabled(owner));
  call<int>("_UI_WindowClose", owner);
  script::settle();
}

// ---- input routing ------------------------------------------------------------------------
// Input arrives as real messages posted to the window and handled by pumping;
// the script's callbacks record what they were given, in order.

std::vector<std::string> g_input;
std::vector<std::pair<int, std::string>> g_names;  // element id -> name in g_input

std::string name_of(int id) {
  for (const auto& [known, name] : g_names) {
    if (known == id) return name;
  }
  return "element " + std::to_string(id);
}

void __stdcall record_click(HWND window, int id) { g_input.push_back(window == g_window ? name_of(id) : "other window"); }

void __stdcall record_hotkey(HWND window, int key, int modifiers) {
  g_input.push_back((window == g_window ? "hotkey " : "other window ") + std::to_string(key) + " " +
                    std::to_string(modifiers));
}

void post_mouse(HWND window, UINT message, POINT at, WPARAM wparam = 0) {
  ASSERT_TRUE(harness::post_pointer(window, message, wparam, script::client_point(window, at.x, at.y)));
}

void post_click(HWND window, POINT down, POINT up) {
  post_mouse(window, WM_LBUTTONDOWN, down, MK_LBUTTON);
  post_mouse(window, WM_LBUTTONUP, up);
}

// Holds exactly these keys down in the thread's keyboard state (the modifier
// mask of a key message is read from it).
void hold_keys(std::initializer_list<int> keys) {
  BYTE state[256] = {};
  for (int key : keys) state[key] = 0x80;
  SetKeyboardState(state);
}

// A window without title bar holding panels `a` and `b` with click callbacks
// and `inner`, a panel inside `a` without one.
struct ClickFixture {
  HWND window = script::create_window();
  int a = call<int>("_UI_Panel", window, 0, 10, 10, 100, 100);
  int inner = call<int>("_UI_Panel", window, a, 10, 10, 30, 30);
  int b = call<int>("_UI_Panel", window, 0, 200, 10, 100, 100);

  ClickFixture() {
    g_window = window;
    g_input.clear();
    g_names = {{a, "a"}, {inner, "inner"}, {b, "b"}};
    call<int>("_UI_OnClick", window, a, &record_click);
    call<int>("_UI_OnClick", window, b, &record_click);
  }
  ~ClickFixture() {
    call<int>("_UI_WindowClose", window);
    script::settle();
  }
};

void __stdcall destroying_click(HWND window, int id) {
  g_input.push_back(name_of(id) + " destroys itself: " + std::to_string(call<int>("_UI_Destroy", window, id)));
}

TEST(Loop, ClicksGoToThePressedElementOrItsNearestAncestorWithACallback) {
  ClickFixture f;
  ASSERT_GT(f.b, 0);
  struct Case {
    const char* name;
    std::vector<std::pair<POINT, POINT>> clicks;  // press and release points
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"pressed and released on a", {{{50, 80}, {60, 90}}}, {"a"}},
      {"on the inner panel: its parent's callback", {{{25, 25}, {25, 25}}}, {"a"}},
      {"released over b: the release goes to a, outside it", {{{50, 50}, {250, 50}}}, {}},
      {"pressed where no element has a callback", {{{150, 250}, {50, 50}}}, {}},
      {"several clicks, in the order given", {{{250, 50}, {250, 50}}, {{50, 50}, {50, 50}}, {{260, 60}, {260, 60}}},
       {"b", "a", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_input.clear();
    for (const auto& [down, up] : c.clicks) post_click(f.window, down, up);
    script::settle();
    EXPECT_EQ(g_input, c.want);
  }

  // A callback that removes its own element; later clicks there reach nothing.
  ASSERT_EQ(call<int>("_UI_OnClick", f.window, f.b, &destroying_click), 1);
  g_input.clear();
  post_click(f.window, {250, 50}, {250, 50});
  post_click(f.window, {250, 50}, {250, 50});
  script::settle();
  EXPECT_EQ(g_input, std::vector<std::string>{"b destroys itself: 1"});
  // An emptied slot: the click does nothing.
  ASSERT_EQ(call<int>("_UI_OnClick", f.window, f.a, nullptr), 1);
  g_input.clear();
  post_click(f.window, {50, 50}, {50, 50});
  script::settle();
  EXPECT_TRUE(g_input.empty());
}

TEST(Loop, TheWheelScrollsTheHoveredElementsScrollingAncestor) {
  HWND window = script::create_window();
  // Shown, so that the real pointer lies on it: the hover the wheel goes to
  // ends once the system finds the pointer off the window.
  call<int>("_UI_WindowShow", window);
  g_window = window;
  g_names.clear();
  // A column on the root fills the window and scrolls: six rows of 100 with
  // gaps of 8 in a window 300 high.
  const int column = call<int>("_UI_Column", window, 0, 0, 0, 0, 0);
  for (int i = 1; i <= 6; ++i) {
    const int row = call<int>("_UI_Panel", window, column, 0, 0, 380, 100);
    g_names.emplace_back(row, "row " + std::to_string(i));
    call<int>("_UI_OnClick", window, row, &record_click);
  }
  const POINT at{50, 50};
  struct Step {
    int notches;  // positive: away from the user (up)
    const char* hit;
  };
  const Step steps[] = {{0, "row 1"}, {-1, "row 2"}, {1, "row 1"}, {1, "row 1"}, {-2, "row 3"}};
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << step.notches << " notches");
    g_input.clear();
    post_mouse(window, WM_MOUSEMOVE, at);  // the wheel goes to the hovered element
    for (int i = 0; i < std::abs(step.notches); ++i) {
      const short delta = static_cast<short>(step.notches > 0 ? WHEEL_DELTA : -WHEEL_DELTA);
      post_mouse(window, WM_MOUSEWHEEL, at, MAKEWPARAM(0, static_cast<WORD>(delta)));
    }
    post_click(window, at, at);
    script::settle();
    EXPECT_EQ(g_input, std::vector<std::string>{step.hit});
  }
  call<int>("_UI_WindowClose", window);
  script::settle();
}

TEST(Loop, HotkeysMatchTheExactModifiersHeldWithTheKey) {
  HWND window = script::create_window();
  g_window = window;
  const struct {
    int modifiers, key;
  } bindings[] = {{2, 'S'}, {3, 'S'}, {4, VK_F5}, {6, VK_F5}};
  for (const auto& binding : bindings) {
    ASSERT_EQ(call<int>("_UI_RegisterHotkey", window, binding.modifiers, binding.key, &record_hotkey), 1);
  }
  struct Case {
    const char* name;
    std::initializer_list<int> held;
    UINT message;
    int key;
    std::vector<std::string> want;
  };
  const std::string s = std::to_string('S');
  const std::string f5 = std::to_string(VK_F5);
  const Case cases[] = {
      {"Ctrl+S", {VK_CONTROL}, WM_KEYDOWN, 'S', {"hotkey " + s + " 2"}},
      {"Ctrl+Shift+S is a binding of its own", {VK_CONTROL, VK_SHIFT}, WM_KEYDOWN, 'S', {"hotkey " + s + " 3"}},
      {"S alone", {}, WM_KEYDOWN, 'S', {}},
      {"Alt+S has no binding", {VK_MENU}, WM_KEYDOWN, 'S', {}},
      {"Alt+F5 arrives as a system key, which hotkeys never see", {VK_MENU}, WM_SYSKEYDOWN, VK_F5, {}},
      {"Ctrl+Alt+F5", {VK_CONTROL, VK_MENU}, WM_KEYDOWN, VK_F5, {"hotkey " + f5 + " 6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_input.clear();
    hold_keys(c.held);
    ASSERT_TRUE(PostMessageW(window, c.message, static_cast<WPARAM>(c.key), 1));
    script::settle();
    hold_keys({});
    EXPECT_EQ(g_input, c.want);
  }
  // Bound with NULL: removed; Ctrl+Shift+S stays bound.
  ASSERT_EQ(call<int>("_UI_RegisterHotkey", window, 2, 'S', nullptr), 1);
  g_input.clear();
  for (std::initializer_list<int> held : {std::initializer_list<int>{VK_CONTROL}, {VK_CONTROL, VK_SHIFT}}) {
    hold_keys(held);
    ASSERT_TRUE(PostMessageW(window, WM_KEYDOWN, 'S', 1));
    script::settle();
  }
  hold_keys({});
  EXPECT_EQ(g_input, std::vector<std::string>{"hotkey " + s + " 3"});
  call<int>("_UI_WindowClose", window);
  script::settle();
}

void __stdcall record_key(HWND window, int id, int key, int modifiers) {
  g_input.push_back((window == g_window ? name_of(id) : "other window") + " key " + std::to_string(key) + " " +
                    std::to_string(modifiers));
}

TEST(Loop, KeysGoToTheElementAPressFocusedThenToItsKeyCallback) {
  ClickFixture f;
  ASSERT_EQ(call<int>("_UI_OnKey", f.window, f.a, &record_key), 1);
  ASSERT_EQ(call<int>("_UI_RegisterHotkey", f.window, 2, 'S', &record_hotkey), 1);
  post_click(f.window, {50, 50}, {50, 50});  // a press gives the panel the focus
  script::settle();
  struct Case {
    const char* name;
    std::initializer_list<int> held;
    int key;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"Shift+A", {VK_SHIFT}, 'A', {"a key 65 1"}},
      {"Ctrl+Shift+B", {VK_CONTROL, VK_SHIFT}, 'B', {"a key 66 3"}},
      {"Ctrl+S is the hotkey's alone", {VK_CONTROL}, 'S', {"hotkey 83 2"}},
      {"Tab with nothing that Tab can focus goes to the focused element", {}, VK_TAB, {"a key 9 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_input.clear();
    hold_keys(c.held);
    ASSERT_TRUE(PostMessageW(f.window, WM_KEYDOWN, static_cast<WPARAM>(c.key), 1));
    script::settle();
    hold_keys({});
    EXPECT_EQ(g_input, c.want);
  }
  // A press on b moves the focus there; b has no key callback.
  post_click(f.window, {250, 50}, {250, 50});
  g_input.clear();
  ASSERT_TRUE(PostMessageW(f.window, WM_KEYDOWN, 'A', 1));
  script::settle();
  EXPECT_EQ(g_input, std::vector<std::string>{"b"}) << "only b's click";
}

// The click on `a` pumps from inside its callback while a click on `b`, a key
// bound to a hotkey and a task wait behind a message the nested pump handles.
void __stdcall log_and_quit_task(void* code) {
  g_input.push_back("task");
  call<void>("_UI_Quit", static_cast<int>(reinterpret_cast<intptr_t>(code)));
}
void __stdcall pumping_click(HWND window, int id) {
  g_input.push_back(name_of(id) + " begins");
  PostMessageW(window, WM_APP + 0x43, 0, 0);  // images ready: not input, handled at once
  post_click(window, {250, 50}, {250, 50});
  PostMessageW(window, WM_KEYDOWN, VK_F6, 1);
  post(&log_and_quit_task, 7);
  g_input.push_back("nested pump " + std::to_string(call<int>("_UI_PumpOnce")));
  g_input.push_back(name_of(id) + " ends");
}

TEST(Loop, APumpInsideACallbackLeavesInputAndTasksForTheOuterLoop) {
  ClickFixture f;
  ASSERT_EQ(call<int>("_UI_OnClick", f.window, f.a, &pumping_click), 1);
  ASSERT_EQ(call<int>("_UI_RegisterHotkey", f.window, 0, VK_F6, &record_hotkey), 1);
  post_click(f.window, {50, 50}, {50, 50});
  EXPECT_EQ(call<int>("_UI_Run"), 7);
  const std::vector<std::string> want{"a begins", "nested pump 1",          "a ends",
                                      "b",        "hotkey " + std::to_string(VK_F6) + " 0", "task"};
  EXPECT_EQ(g_input, want);
}

// Callbacks that run without the library's loop below them: a click that a
// modal loop of the system hands over (sent here), and an element observer
// that _UI_Destroy calls. They are callbacks all the same.
struct InsideCallback {
  int shutdown = -1;
  int shutdown_code = -1;
};
InsideCallback g_inside;
void try_shutdown_inside() {
  g_inside.shutdown = call<int>("_UI_Shutdown");
  g_inside.shutdown_code = last_error();
}
void __stdcall destroying_pumping_click(HWND window, int id) {
  call<int>("_UI_Destroy", window, id);
  PostMessageW(window, WM_KEYDOWN, VK_F7, 1);
  call<int>("_UI_PumpOnce");
  g_input.push_back("pumped");
  try_shutdown_inside();
}
void __stdcall shutting_observer(HWND, int) { try_shutdown_inside(); }

TEST(Loop, CallbacksReachedOutsideTheLoopStillHoldTheirWindowAndElements) {
  ClickFixture f;
  hold_keys({});
  ASSERT_EQ(call<int>("_UI_OnClick", f.window, f.b, &destroying_pumping_click), 1);
  ASSERT_EQ(call<int>("_UI_RegisterHotkey", f.window, 0, VK_F7, &record_hotkey), 1);
  const LPARAM at = script::client_point(f.window, 250, 50);
  harness::put_real_pointer(f.window, POINT{LOWORD(at), HIWORD(at)});
  SendMessageW(f.window, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(f.window, WM_LBUTTONUP, 0, at);
  EXPECT_EQ(g_inside.shutdown, 0);
  EXPECT_EQ(g_inside.shutdown_code, kInvalidState);
  EXPECT_EQ(call<int>("_UI_IsAlive", f.window), 1);
  script::settle();
  const std::vector<std::string> want{"pumped", "hotkey " + std::to_string(VK_F7) + " 0"};
  EXPECT_EQ(g_input, want) << "the pump inside the click left the key for the outer pump";

  g_inside = {};
  ASSERT_EQ(call<int>("_UI_SetLifecycleObservers", f.window, nullptr, &shutting_observer), 1);
  EXPECT_EQ(call<int>("_UI_Destroy", f.window, f.a), 1);
  EXPECT_EQ(g_inside.shutdown, 0);
  EXPECT_EQ(g_inside.shutdown_code, kInvalidState);
  EXPECT_EQ(call<int>("_UI_IsAlive", f.window), 1);
  ASSERT_EQ(call<int>("_UI_SetLifecycleObservers", f.window, nullptr, nullptr), 1);
}

// ---- messages the system makes anew --------------------------------------------------

// A window whose timer message and pointer moves are slower to handle than
// they come due: each handling sleeps past the timer's period, and each
// move posted as `kKeepsMoving` finds the pointer moved again once handled.
// `cap` ends both after that many handlings, so that a pump that never
// returns fails instead of hanging. Every message handled is recorded.
constexpr WPARAM kKeepsMoving = 0x8000;  // no button or key flag of a real move
struct Renewing {
  std::vector<UINT> handled;
  int timers = 0;
  int moves = 0;
  static constexpr int cap = 40;
};
Renewing g_renewing;

LRESULT CALLBACK renewing_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_TIMER:
      if (wparam != 7) break;
      g_renewing.handled.push_back(message);
      Sleep(25);
      if (++g_renewing.timers == Renewing::cap) KillTimer(window, 7);
      return 0;
    case WM_MOUSEMOVE:
      g_renewing.handled.push_back(message);
      if (wparam != kKeepsMoving) return 0;
      Sleep(25);
      if (++g_renewing.moves < Renewing::cap) PostMessageW(window, WM_MOUSEMOVE, kKeepsMoving, lparam + 1);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      g_renewing.handled.push_back(message);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// One pump handles every message queued when it began, moves of one window
// included; a timer or pointer move that came due again while it ran waits
// for the next pump, so that the pump returns.
TEST(Loop, APumpHandlesWhatWasQueuedAndLeavesWhatCameDueAgainToTheNextPump) {
  script::settle();
  WNDCLASSW type{};
  type.lpfnWndProc = &renewing_proc;
  type.hInstance = GetModuleHandleW(nullptr);
  type.lpszClassName = L"KivTestRenewing";
  RegisterClassW(&type);
  using Handled = std::vector<UINT>;
  struct Case {
    const char* name;
    void (*start)(HWND);
    Handled first_pump;   // everything handled after the first pump
    Handled second_pump;  // ... and after the second
  };
  const Case cases[] = {
      {"timer that keeps coming due", [](HWND w) { ASSERT_NE(SetTimer(w, 7, 1, nullptr), 0u); },
       {WM_TIMER}, {WM_TIMER, WM_TIMER}},
      {"pointer that keeps moving",
       [](HWND w) { ASSERT_TRUE(PostMessageW(w, WM_MOUSEMOVE, kKeepsMoving, 0)); },
       {WM_MOUSEMOVE}, {WM_MOUSEMOVE, WM_MOUSEMOVE}},
      {"move, press, move, release",
       [](HWND w) {
         ASSERT_TRUE(PostMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5)));
         ASSERT_TRUE(PostMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)));
         ASSERT_TRUE(PostMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(9, 5)));
         ASSERT_TRUE(PostMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(9, 5)));
       },
       {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP},
       {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_renewing = {};
    HWND window = CreateWindowExW(0, L"KivTestRenewing", L"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    c.start(window);
    Sleep(30);  // the timer is due (the system makes its period at least 10 ms)
    EXPECT_GE(call<int>("_UI_PumpOnce"), static_cast<int>(c.first_pump.size()));
    EXPECT_EQ(g_renewing.handled, c.first_pump);
    Sleep(30);
    call<int>("_UI_PumpOnce");
    EXPECT_EQ(g_renewing.handled, c.second_pump) << "the next pump handles what came due again";
    KillTimer(window, 7);
    DestroyWindow(window);
    script::settle();
  }
  UnregisterClassW(L"KivTestRenewing", GetModuleHandleW(nullptr));
}

// ---- slow messages ----------------------------------------------------------------------

void __stdcall slow_task(void*) { Sleep(1100); }

std::string read_file(const std::wstring& path) {
  std::string text;
  if (FILE* file = _wfopen(path.c_str(), L"rb")) {
    char chunk[4096];
    for (std::size_t n; (n = fread(chunk, 1, sizeof(chunk), file)) > 0;) text.append(chunk, n);
    fclose(file);
  }
  return text;
}

std::wstring temp_path(const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  return std::wstring(folder) + name;
}

TEST(Loop, AMessageHandledForASecondOrMoreIsLoggedOnceAsAnError) {
  const std::wstring log_path = temp_path(L"kiv_slow_message.log");
  ASSERT_EQ(call<int>("_UI_EnableLog", log_path.c_str()), 1);
  HWND window = script::create_window();
  ASSERT_EQ(post(&slow_task, 0), 1);
  ASSERT_EQ(post(&quit_task, 0), 1);
  EXPECT_EQ(call<int>("_UI_Run"), 0);
  call<int>("_UI_EnableLog", nullptr);
  const std::string text = read_file(log_path);
  std::size_t lines = 0;
  for (std::size_t at = text.find("msg=0x8045 wParam="); at != std::string::npos;
       at = text.find("msg=0x8045 wParam=", at + 1)) {
    ++lines;
    const std::size_t line_start = text.rfind('\n', at) + 1;
    EXPECT_EQ(text.substr(line_start + 13, 3), " E]") << "an error line: " << text.substr(line_start, 40);
  }
  EXPECT_EQ(lines, 1u) << text;
  call<int>("_UI_WindowClose", window);
  script::settle();
}

// ---- shutdown and another UI thread ---------------------------------------------------------

int g_shutdown_inside = -1;
int g_shutdown_inside_code = -1;
bool g_late_task_ran = false;
void __stdcall shutdown_inside_task(void*) {
  g_shutdown_inside = call<int>("_UI_Shutdown");
  g_shutdown_inside_code = last_error();
  call<void>("_UI_Quit", 0);
}
void __stdcall late_task(void*) { g_late_task_ran = true; }

TEST(Loop, ShutdownRefusesInsideCallbacksAndOffThreadThenHandsTheUiThreadOver) {
  const std::wstring log_path = temp_path(L"kiv_loop_test.log");
  ASSERT_EQ(call<int>("_UI_EnableLog", log_path.c_str()), 1);

  HWND window = script::create_window();
  ASSERT_EQ(post(&shutdown_inside_task, 0), 1);
  EXPECT_EQ(call<int>("_UI_Run"), 0);
  EXPECT_EQ(g_shutdown_inside, 0);
  EXPECT_EQ(g_shutdown_inside_code, kInvalidState);
  EXPECT_EQ(call<int>("_UI_IsAlive", window), 1);

  struct {
    int shutdown = -1, shutdown_code = -1, show = -1, show_code = -1, posted = -1;
  } worker_saw;
  std::thread([&] {
    worker_saw.shutdown = call<int>("_UI_Shutdown");
    worker_saw.shutdown_code = last_error();
    worker_saw.show = call<int>("_UI_WindowShow", window);  // misuse: not the UI thread
    worker_saw.show_code = last_error();
    worker_saw.posted = post(&late_task, 0);
  }).join();
  EXPECT_EQ(worker_saw.shutdown, 0);
  EXPECT_EQ(worker_saw.shutdown_code, kWrongThread);
  EXPECT_EQ(worker_saw.show, 0);
  EXPECT_EQ(worker_saw.show_code, kWrongThread);
  EXPECT_EQ(worker_saw.posted, 1);

  EXPECT_EQ(call<int>("_UI_Shutdown"), 1);
  EXPECT_EQ(last_error(), 0);
  EXPECT_EQ(call<int>("_UI_IsAlive", window), 0);

  // Another thread claims the UI thread: windows, pumping and tasks work there,
  // and the first thread is now the one that misuses the library.
  struct {
    HWND window = nullptr;
    int pumped = -1, task = -1, shutdown = -1;
  } second;
  HANDLE claimed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread other([&] {
    second.window = script::create_window();
    SetEvent(claimed);
    WaitForSingleObject(release, 10000);
    second.task = post(&quit_task, 8);
    second.pumped = call<int>("_UI_PumpOnce");
    second.shutdown = call<int>("_UI_Shutdown");
  });
  WaitForSingleObject(claimed, 10000);
  EXPECT_NE(second.window, nullptr);
  EXPECT_EQ(call<int>("_UI_PumpOnce"), -1);
  EXPECT_EQ(last_error(), kWrongThread);
  EXPECT_EQ(script::create_window(), nullptr);
  EXPECT_EQ(last_error(), kWrongThread);
  EXPECT_EQ(call<int>("_UI_IsAlive", second.window), 0) << "answers 0 off the UI thread";
  SetEvent(release);
  other.join();
  CloseHandle(claimed);
  CloseHandle(release);
  EXPECT_EQ(second.task, 1);
  EXPECT_EQ(second.pumped, -1) << "the quit task ran there";
  EXPECT_EQ(second.shutdown, 1);
  EXPECT_FALSE(g_late_task_ran) << "a task queued before the shutdown never runs";

  std::string text = read_file(log_path);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  const std::string stop_line = "=== KIV log stopped ===";
  ASSERT_GE(text.size(), stop_line.size());
  EXPECT_EQ(text.substr(text.size() - stop_line.size()), stop_line) << "the log ends with its stop line";
}

}  // namespace
