#pragma once
// The display's one real pointer, for tests that post pointer input.
//
// A posted mouse message moves no pointer, but the system still follows the
// real one: the window procedure asks to hear when the pointer leaves
// (TrackMouseEvent), and Wine's check of that (a system timer at the hover
// time) compares the window under the real pointer with the tracked one, so
// a hover set by a posted move ends as soon as the check finds the real
// pointer elsewhere, after however long the machine took to get there. Wine
// also sends a window a move of its own at the real pointer when the windows
// under it change, and during a drag (the mouse captured) wherever the
// pointer is. So every helper that posts pointer input puts the real pointer
// where it posts (post_pointer), and each test starts with the pointer parked
// where no window lies (park_real_pointer, run before every test of every
// Windows test program). A program that posts pointer input runs in an
// environment of its own (kiv_use_own_display), where only its own windows
// lie under the pointer and nothing else moves it.
#include <windows.h>

namespace harness {

namespace real_pointer_detail {

// Where the last put_real_pointer put the pointer (screen pixels), while a
// test has put it anywhere since it started; parking clears it.
inline thread_local bool put = false;
inline thread_local POINT target{};
inline thread_local HHOOK late_move_hook = nullptr;

// Wine's own move at the real pointer can reach the window late: the display
// server reports each warp of the pointer on its own schedule, and on a busy
// machine the report of an earlier put can arrive after the next put's posted
// input was handled, as a move back to where the pointer was before (during a
// drag, with the mouse captured, it pulls the dragged element back). A move of
// the system's own (the mouse hook sees those, not posted ones) at a point
// other than where the pointer was last put is such a late echo: the test
// moved the pointer on since. The hook skips it. The system's moves at the
// pointer's place pass; so does everything in a test that never put it.
inline LRESULT CALLBACK skip_late_moves(int code, WPARAM message, LPARAM details) {
  if (code >= 0 && put && (message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE)) {
    const POINT at = reinterpret_cast<const MOUSEHOOKSTRUCT*>(details)->pt;
    if (at.x != target.x || at.y != target.y) return 1;
  }
  return CallNextHookEx(nullptr, code, message, details);
}

}  // namespace real_pointer_detail

// Puts the real pointer on `client`, physical client pixels of `window` (a
// point outside the client area is fine: a release outside the window). The
// system queues a move at the new place, handled after what is already
// posted; it lands where the posted input went, so it changes nothing.
inline void put_real_pointer(HWND window, POINT client) {
  namespace detail = real_pointer_detail;
  POINT screen = client;
  if (!ClientToScreen(window, &screen)) return;
  if (detail::late_move_hook == nullptr) {
    detail::late_move_hook =
        SetWindowsHookExW(WH_MOUSE, &detail::skip_late_moves, nullptr, GetCurrentThreadId());
  }
  detail::put = true;
  detail::target = screen;
  SetCursorPos(screen.x, screen.y);
}

// Posts a pointer message whose lParam is a client point (moves, presses,
// releases, double clicks), with the real pointer put on that point first.
inline bool post_pointer(HWND window, UINT message, WPARAM wparam, int x, int y) {
  put_real_pointer(window, POINT{x, y});
  return PostMessageW(window, message, wparam, MAKELPARAM(x, y)) != 0;
}
inline bool post_pointer(HWND window, UINT message, WPARAM wparam, LPARAM client) {
  return post_pointer(window, message, wparam, static_cast<short>(LOWORD(client)), static_cast<short>(HIWORD(client)));
}

// The bottom-right pixel of the screen: the test windows are centred and
// smaller than the screen, so none lies under it.
inline void park_real_pointer() {
  real_pointer_detail::put = false;
  SetCursorPos(GetSystemMetrics(SM_CXVIRTUALSCREEN) - 1, GetSystemMetrics(SM_CYVIRTUALSCREEN) - 1);
}

}  // namespace harness
