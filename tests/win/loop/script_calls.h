#pragma once
// Calls KIV.dll's exports the way a script does: the library loaded by name,
// each export found by its undecorated name and called through a stdcall
// pointer of the export's signature.
#include <gtest/gtest.h>
#include <windows.h>

namespace script {

inline HMODULE library() {
  static HMODULE module = LoadLibraryW(L"KIV.dll");
  return module;
}

template <class Result = int, class... Args>
Result call(const char* name, Args... args) {
  FARPROC address = GetProcAddress(library(), name);
  if (address == nullptr) {
    ADD_FAILURE() << "KIV.dll does not export " << name;
    return Result();
  }
  return reinterpret_cast<Result(__stdcall*)(Args...)>(address)(args...);
}

inline int last_error() { return call<int>("_UI_GetLastError"); }

// Window flags the tests use: centred, no title bar (so the client area
// starts at the top), fixed size.
constexpr int kPlainWindow = 0x0080 | 0x0010 | 0x1000;

inline HWND create_window(int flags = kPlainWindow, int w = 400, int h = 300) {
  return call<HWND>("_UI_WindowCreateEx", L"test", -1, -1, w, h, flags);
}

// Pumps until the queue is empty, taking a leftover quit or last-window
// message with it, so the next test starts with a clean queue.
inline void settle() {
  for (int i = 0; i < 100 && call<int>("_UI_PumpOnce") != 0; ++i) {
  }
}

// Physical client coordinates of a logical point of the window.
inline LPARAM client_point(HWND window, int x, int y) {
  const float scale = call<float>("_UI_GetDpiScale", window);
  return MAKELPARAM(static_cast<int>(x * scale), static_cast<int>(y * scale));
}

}  // namespace script
