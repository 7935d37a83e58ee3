#pragma once
// Helpers of the overlay tests that run the runtime linked into this program
// (not KIV.dll), so that they can look inside the widgets: a window of that
// runtime, the exports of the overlay families called in-process as a script
// would call them, real input posted to the window and handled by pumping,
// and a recorder of the answers that reach the widgets' callbacks.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "src/core/loop/message_loop.h"
#include "src/core/window/window.h"
#include "tests/support/harness/real_pointer.h"
#include "tests/win/render/render_support.h"

// The exports of the runtime linked into this program.
extern "C" {
int __stdcall _UI_Panel(HWND, int, int, int, int, int);
int __stdcall _UI_Dialog(HWND, const wchar_t*, const wchar_t*, const wchar_t*);
int __stdcall _UI_DialogSetButtonEnabled(HWND, int, int, int);
int __stdcall _UI_DialogGetOpen(HWND, int);
int __stdcall _UI_Popover(HWND, int, const wchar_t*, const wchar_t*, int, int, int, int);
int __stdcall _UI_PopoverOpen(HWND, int);
int __stdcall _UI_Drawer(HWND, const wchar_t*, int, int);
int __stdcall _UI_DrawerOpen(HWND, int);
int __stdcall _UI_DrawerClose(HWND, int);
int64_t __stdcall _UI_Notify(HWND, const wchar_t*, const wchar_t*, int, int);
int __stdcall _UI_NotifyGetCount(HWND);
int __stdcall _UI_Menu(HWND, int, const wchar_t*, const wchar_t*, int, int, int, int);
int __stdcall _UI_MenuOpen(HWND, int);
int __stdcall _UI_MenuSetItemEnabled(HWND, int, int, int);
int __stdcall _UI_ContextMenu(HWND, int, const wchar_t*);
int __stdcall _UI_ContextMenuShowAt(HWND, int, int, int);
int __stdcall _UI_ContextMenuSetItemEnabled(HWND, int, int, int);
}

namespace overlay_test {

// Window flags: light theme, no title bar (the client area starts at the
// top), fixed size.
inline constexpr int kPlainLight = mui::kWindowLight | mui::kWindowNoTitleBar | mui::kWindowFixedSize;

// Handles what is queued, and what that queues in turn, a few rounds deep:
// never long enough for a running animation's own ticks to finish it.
inline void pump() {
  for (int i = 0; i < 4 && mui::pump_once() != 0; ++i) {
  }
}

// Pumps for about `ms` milliseconds, so that the 16 ms animation tick runs.
inline void pump_for(int ms) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(ms);
  while (GetTickCount64() < end) {
    pump();
    Sleep(5);
  }
  pump();
}

// What reached the callbacks, in order: "<id>:<value>".
inline std::vector<std::string>& answers() {
  static std::vector<std::string> list;
  return list;
}

inline void record_answers(mui::Element& element) {
  element.on_value = [](int id, int value) { answers().push_back(std::to_string(id) + ":" + std::to_string(value)); };
}

inline void hold_keys(std::initializer_list<int> keys) {
  BYTE state[256] = {};
  for (int key : keys) state[key] = 0x80;
  SetKeyboardState(state);
}

// A window of the linked runtime, with input posted to it as real messages.
struct Session : render_test::TestWindow {
  explicit Session(int flags = kPlainLight, int w = 480, int h = 360) : TestWindow(flags, w, h, L"Overlays") {
    answers().clear();
    if (window) {
      window->show();
      pump();
    }
  }
  ~Session() {
    if (window) {
      window->destroy();
      window.reset();
    }
    pump();
    hold_keys({});
  }

  HWND handle() const { return window->handle; }
  template <class T = mui::Element>
  T* element(int id) {
    return dynamic_cast<T*>(window->element_by_id(id));
  }

  void key(int vk, std::initializer_list<int> held = {}) {
    hold_keys(held);
    ASSERT_TRUE(PostMessageW(handle(), WM_KEYDOWN, static_cast<WPARAM>(vk), 1));
    pump();
    hold_keys({});
  }
  // Queues a press and its release without handling them yet, the real
  // pointer on the point.
  void post_press(int x, int y, UINT down = WM_LBUTTONDOWN, UINT up = WM_LBUTTONUP) {
    ASSERT_TRUE(harness::post_pointer(handle(), down, down == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON, x, y));
    ASSERT_TRUE(harness::post_pointer(handle(), up, 0, x, y));
  }
  void press(int x, int y, UINT down = WM_LBUTTONDOWN, UINT up = WM_LBUTTONUP) {
    post_press(x, y, down, up);
    pump();
  }
  void right_press(int x, int y) { press(x, y, WM_RBUTTONDOWN, WM_RBUTTONUP); }
  void move(int x, int y) {
    ASSERT_TRUE(harness::post_pointer(handle(), WM_MOUSEMOVE, 0, x, y));
    pump();
  }
  // Draws a frame now (widgets write their hit geometry while painting).
  render_test::Image draw() { return frame(); }
};

inline mui::Rect centre_of(const mui::Rect& r) { return mui::Rect{r.x + r.w / 2, r.y + r.h / 2, 0, 0}; }

}  // namespace overlay_test
