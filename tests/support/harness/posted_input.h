#pragma once
// Real input for a library window made through KIV.dll: mouse and key
// messages posted to the window as the system would post them, handled by
// pumping the library's queue (_UI_PumpOnce), so that they take the library's
// own routing. Points are logical pixels of the window, scaled by its DPI.
// The real pointer is put where each mouse message is posted (real_pointer.h).
#include <windows.h>

#include <initializer_list>

#include "tests/support/harness/caller.h"
#include "tests/support/harness/real_pointer.h"

namespace harness {

// Window flags for input tests: centred, no title bar (the client area starts
// at the top), fixed size.
inline constexpr int kPlainWindowFlags = 0x0080 | 0x0010 | 0x1000;

// Handles what is queued, until the queue is empty.
inline void pump() {
  for (int i = 0; i < 500 && call("_UI_PumpOnce", {}) != 0; ++i) {
  }
}

// The key state the next key messages are read with (Shift, Ctrl, Alt...).
inline void hold_keys(std::initializer_list<int> keys) {
  BYTE state[256] = {};
  for (int key : keys) state[key] = 0x80;
  SetKeyboardState(state);
}

inline LPARAM client_point(HWND window, int x, int y) {
  const double scale = call("_UI_GetDpiScale", {arg_ptr(window)});
  return MAKELPARAM(static_cast<int>(x * scale), static_cast<int>(y * scale));
}

inline void post_mouse(HWND window, UINT message, int x, int y) {
  const WPARAM buttons = message == WM_LBUTTONDOWN ? MK_LBUTTON : message == WM_RBUTTONDOWN ? MK_RBUTTON : 0;
  post_pointer(window, message, buttons, client_point(window, x, y));
}

// A left press at one point and its release at another (the same by default).
inline void post_click(HWND window, int x, int y) {
  post_mouse(window, WM_MOUSEMOVE, x, y);
  post_mouse(window, WM_LBUTTONDOWN, x, y);
  post_mouse(window, WM_LBUTTONUP, x, y);
}
inline void post_drag_click(HWND window, int x, int y, int release_x, int release_y) {
  post_mouse(window, WM_MOUSEMOVE, x, y);
  post_mouse(window, WM_LBUTTONDOWN, x, y);
  post_mouse(window, WM_MOUSEMOVE, release_x, release_y);
  post_mouse(window, WM_LBUTTONUP, release_x, release_y);
}

// A key press with modifiers held, handled before it returns.
inline void press_key(HWND window, int key, std::initializer_list<int> held = {}) {
  hold_keys(held);
  PostMessageW(window, WM_KEYDOWN, static_cast<WPARAM>(key), 1);
  pump();
  hold_keys({});
}

}  // namespace harness
