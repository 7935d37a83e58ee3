// Loop exports: run, pump, quit, posted tasks, shutdown, idle callbacks and
// script timers.
#include "src/api/export.h"
#include "src/api/frame.h"
#include "src/core/loop/message_loop.h"
#include "src/core/loop/startup.h"
#include "src/core/loop/task_window.h"
#include "src/core/window/timers.h"

namespace {

using IdleFunction = int(__stdcall*)(HWND);
using TimerFunction = void(__stdcall*)(HWND, int);

}  // namespace

KIV_EXPORT(int, -1, _UI_Run, (), ()) { return mui::run_loop(); }

KIV_EXPORT(int, -1, _UI_PumpOnce, (), ()) { return mui::pump_once(); }

KIV_EXPORT_VOID(_UI_Quit, (int exit_code), (exit_code)) { mui::quit_loop(exit_code); }

// The bool from post_task becomes 1 or 0, so a script can test the result without knowing the C++
// type.
KIV_EXPORT(int, 0, _UI_PostTask, (mui::TaskCallback callback, void* parameter), (callback, parameter)) {
  return mui::post_task(callback, parameter) ? 1 : 0;
}

KIV_EXPORT(int, 0, _UI_Shutdown, (), ()) { return mui::shutdown_library() ? 1 : 0; }

KIV_EXPORT(int, 0, _UI_OnIdle, (HWND window, IdleFunction callback), (window, callback)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  // Counts up on every call that finds its window, whether it sets, replaces or clears the
  // callback, so even registering the same function again gives a new generation.
  ++target->idle_generation;
  if (callback != nullptr) {
    // The lambda hides the __stdcall pointer behind the window's own callable type and hands the
    // idle function's int result back unchanged.
    target->idle_callback = [callback](HWND handle) { return callback(handle); };
    target->idle_active = 1;
    PostMessageW(window, WM_NULL, 0, 0);  // wakes a loop that sleeps in its idle wait
  } else {
    // A null callback unregisters: the stored callable is emptied together with the active flag,
    // and the call still ends in success with 1, even if nothing was registered.
    target->idle_callback = nullptr;
    target->idle_active = 0;
  }
  mui::set_last_error(mui::LastErrorCode::Success);
  return 1;
}

KIV_EXPORT(int, 0, _UI_TimerStart, (HWND window, int interval_ms, TimerFunction callback, int repeat),
           (window, interval_ms, callback, repeat)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  // Stays empty for a null callback, and the timer is added all the same. Wrapping the null
  // pointer in the lambda would give a callable that looks set but crashes when it is invoked.
  std::function<void(HWND, int)> call;
  if (callback != nullptr) call = [callback](HWND handle, int id) { callback(handle, id); };
  return mui::add_timer(*target, interval_ms, repeat != 0, std::move(call));
}

KIV_EXPORT(int, 0, _UI_TimerStop, (HWND window, int timer_id), (window, timer_id)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  return mui::stop_timer(*target, timer_id) ? 1 : 0;
}
