// Diagnostic exports: last error, version, the performance overlay and the
// duration of the last paint.
#include "src/api/export.h"
#include "src/api/frame.h"

namespace {
constexpr wchar_t kVersionText[] = L"KIV 0.9.0 Beta";
}

// Reads the code without resetting it here, so asking twice in a row gives the same answer.
KIV_EXPORT(int, 0, _UI_GetLastError, (), ()) { return static_cast<int>(mui::last_error()); }

KIV_EXPORT(int, 0, _UI_GetVersion, (wchar_t* buffer, int capacity), (buffer, capacity)) {
  return mui::copy_out_string(kVersionText, buffer, capacity);
}

KIV_EXPORT(int, 0, _UI_ShowPerfHud, (HWND window, int on), (window, on)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  // Stored as exactly 0 or 1, so a script's -1 or 5 also counts as on.
  target->perf_hud = on != 0 ? 1 : 0;
  // The hook may be unset, hence the test. It runs after the flag is stored, so it sees the new
  // state of the overlay.
  if (mui::window_hooks().update_animation_timer != nullptr) mui::window_hooks().update_animation_timer(*target);
  target->invalidate();
  return 1;
}

KIV_EXPORT(double, 0.0, _UI_GetPaintMs, (HWND window), (window)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0.0;
  return target->last_paint_ms;
}
