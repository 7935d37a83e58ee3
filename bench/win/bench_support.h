#pragma once
// What the Wine benchmark programs share: timing (CPU time of the calling
// thread and of the whole process, as the drawing library may work on threads
// of its own, and wall time, all in milliseconds), draining the queue, and
// the plain host window that system controls are made in.
#include <windows.h>

namespace bench {

struct Times {
  double thread_ms = 0;
  double process_ms = 0;
  double wall_ms = 0;
};

inline double filetime_ms(const FILETIME& a, const FILETIME& b) {
  ULARGE_INTEGER x, y;
  x.LowPart = a.dwLowDateTime;
  x.HighPart = a.dwHighDateTime;
  y.LowPart = b.dwLowDateTime;
  y.HighPart = b.dwHighDateTime;
  return static_cast<double>(x.QuadPart + y.QuadPart) / 10000.0;  // 100 ns units
}

inline Times now() {
  Times t;
  FILETIME created, exited, kernel, user;
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
  t.thread_ms = filetime_ms(kernel, user);
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  t.process_ms = filetime_ms(kernel, user);
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  t.wall_ms = static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
  return t;
}

inline Times since(const Times& start) {
  const Times end = now();
  return Times{end.thread_ms - start.thread_ms, end.process_ms - start.process_ms, end.wall_ms - start.wall_ms};
}

// Handles what is queued (other windows' paints, the system's own messages).
inline void drain() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Registers (once) a plain window class for hosting system child controls and
// returns its name.
inline const wchar_t* control_host_class() {
  static const wchar_t* const name = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"KivBenchHost";
    RegisterClassW(&wc);
    return wc.lpszClassName;
  }();
  return name;
}

}  // namespace bench
