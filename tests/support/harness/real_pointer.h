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

// Puts the real pointer on `client`, physical client pixels of `window` (a
// point outside the client area is fine: a release outside the window). The
// system queues a move at the new place, handled after what is already
// posted; it lands where the posted input went, so it changes nothing.
inline void put_real_pointer(HWND window, POINT client) {
  POINT screen = client;
  if (ClientToScreen(window, &screen)) SetCursorPos(screen.x, screen.y);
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
  SetCursorPos(GetSystemMetrics(SM_CXVIRTUALSCREEN) - 1, GetSystemMetrics(SM_CYVIRTUALSCREEN) - 1);
}

}  // namespace harness
