/*
 * Drives the thread's message queue, either until the end (run_loop) or for one bounded round
 * (pump_once). Both claim the UI thread, apply the pending DPI awareness and ensure the task
 * window before they read a message, and both hand messages to dispatch_message. run_loop also
 * runs the idle callbacks on an empty queue and takes its sleep time from their answers. Both
 * flush deferred deletes after the dispatch scopes they opened have ended.
 */
#include "src/core/loop/message_loop.h"

#include <algorithm>
#include <vector>

#include "src/core/base/last_error.h"
#include "src/core/log/log.h"
#include "src/core/loop/queue_round.h"
#include "src/core/loop/startup.h"
#include "src/core/loop/task_window.h"
#include "src/core/window/messages.h"
#include "src/core/window/registry.h"
#include "src/core/window/window.h"

namespace mui {

namespace {

constexpr uint64_t kSlowDispatchMs = 1000;
constexpr int kMaxIdleDelayMs = 60000;
// Keys, mouse, raw input, posted and sent messages, timers, paint, hot keys,
// touch and pointer input.
constexpr DWORD kIdleWakeMask = 0x1CFF;

// Messages whose system handling runs a modal loop of its own: their time is
// the user's, not a callback's.
bool modal_by_nature(UINT message) {
  switch (message) {
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_SYSCOMMAND:
    case WM_ENTERMENULOOP:
    case WM_ENTERSIZEMOVE:
      return true;
    default:
      return false;
  }
}

// The message counts only when posted to the thread itself, which leaves hwnd null.
bool is_last_window_message(const MSG& msg) { return msg.message == WM_KIV_NO_WINDOWS && msg.hwnd == nullptr; }

}  // namespace

bool held_back_in_nested_pump(UINT message) {
  switch (message) {
    case WM_SIZE:
    case WM_CLOSE:
    case WM_NOTIFY:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
    case WM_COMMAND:
    case WM_TIMER:
    case WM_CAPTURECHANGED:
    case WM_DROPFILES:
    case WM_MOUSELEAVE:
    case WM_KIV_POST_TASK:
    case WM_KIV_ASYNC_PROGRESS:
    case WM_KIV_ASYNC_DONE:
    case WM_KIV_DATAVIEW_RANGE:
    case WM_KIV_MEDIA_EVENTS:
    case WM_KIV_HOTKEY:
    case WM_KIV_DEFERRED_EVENTS:
      return true;
    default:
      // The range takes in pointer moves, the left, right and middle buttons and the vertical
      // wheel. Paint messages are not held back, so a nested pump can still repaint windows.
      return message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL;
  }
}

void dispatch_message(const MSG& msg) {
  const uint64_t start = GetTickCount64();
  {
    DispatchScope scope;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  const uint64_t elapsed = GetTickCount64() - start;
  if (elapsed >= kSlowDispatchMs && !modal_by_nature(msg.message)) {
    log_printf(kLogLevelError,
               L"KIV: 单条消息处理耗时 %lu ms（msg=0x%04X wParam=%llu）。若这是你的回调，界面在这段时间内是冻结的；"
               L"请把长任务切片，用 _UI_OnIdle() 交给消息循环驱动，或在循环里定期 _UI_PumpOnce()。",
               static_cast<unsigned long>(elapsed), msg.message, static_cast<unsigned long long>(msg.wParam));
  }
}

int run_idle_slices() {
  // Handles are collected first because a callback may create or destroy windows, which would
  // change the registry while it is being walked.
  std::vector<HWND> handles;
  for (const auto& [handle, window] : all_windows()) {
    if (window->idle_callback && window->idle_active) handles.push_back(handle);
  }
  if (handles.empty()) return -1;
  int result = -1;
  for (HWND handle : handles) {
    Window* window = lookup_window(handle);
    if (window == nullptr || !window->idle_callback || !window->idle_active) continue;
    auto call = window->idle_callback;  // the script may replace or clear it from inside
    // Compared after the call to tell whether the idle callback was set again from inside it.
    const uint32_t generation = window->idle_generation;
    const uint64_t start = GetTickCount64();
    int wanted = 0;
    {
      DispatchScope scope;
      wanted = call(handle);
    }
    const uint64_t elapsed = GetTickCount64() - start;
    if (elapsed >= kSlowDispatchMs) {
      log_printf(kLogLevelError, L"KIV: 空闲切片耗时 %lu ms —— 切片太大，界面在这段时间内不响应。建议单片控制在 5ms 以内。",
                 static_cast<unsigned long>(elapsed));
    }
    // The callback may have destroyed its window, so the old pointer must not be used after the
    // call.
    window = lookup_window(handle);
    if (window == nullptr || !window->idle_active) continue;  // gone, or removed itself
    wanted = std::clamp(wanted, 0, kMaxIdleDelayMs);
    if (wanted == 0) {
      // An answer of 0, or a negative one clamped to 0, ends the idle work only if the generation
      // is unchanged; otherwise the stop would switch off a callback that was just set.
      if (window->idle_generation == generation) {
        window->idle_active = 0;  // stops; the callback stays stored
        continue;
      }
      wanted = 1;  // set again during the call: call it again soon
    }
    // The smallest answer wins: 50, then 0 from a callback that stops, then 16 give 16.
    if (result < 0 || wanted < result) result = wanted;
  }
  // When every callback stopped during this pass the answer is 0, not -1, so run_loop checks the
  // queue again before it sleeps without limit.
  return result < 0 ? 0 : result;
}

int run_loop() {
  if (!claim_ui_thread()) {
    set_last_error(LastErrorCode::WrongThread);
    return -1;
  }
  apply_pending_dpi_awareness();
  ensure_task_window();
  for (;;) {
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        flush_deferred_deletes();
        return static_cast<int>(msg.wParam);
      }
      if (is_last_window_message(msg)) {
        // The message may have been queued before a new window was registered, so the count
        // decides, not the message.
        if (registered_window_count() != 0) continue;  // a new window came meanwhile
        flush_deferred_deletes();
        return 0;
      }
      dispatch_message(msg);
      flush_deferred_deletes();
      continue;
    }
    const int wait = run_idle_slices();
    flush_deferred_deletes();
    if (wait < 0) {
      WaitMessage();
    } else if (wait > 1) {
      // New input ends this wait early. Answers of 0 and 1 skip it and go straight back to the
      // queue.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(wait), kIdleWakeMask);
    }
  }
}

int pump_once() {
  if (!claim_ui_thread()) {
    set_last_error(LastErrorCode::WrongThread);
    return -1;
  }
  apply_pending_dpi_awareness();
  ensure_task_window();
  // A depth above 0 means the call comes from inside a handler, so the filter for held-back
  // messages applies; at depth 0 input and timers are dispatched too.
  const bool nested = dispatch_depth() > 0;
  int count = 0;
  // The round notes its start time when constructed and refuses timers and pointer moves that come
  // due again, so a busy timer cannot keep this loop running forever.
  QueueRound round;
  for (;;) {
    MSG msg;
    if (!round.take(msg, nested ? held_back_in_nested_pump : nullptr)) break;
    const bool quit = msg.message == WM_QUIT;
    if (is_last_window_message(msg) && registered_window_count() != 0) continue;  // dropped, not counted
    if (quit || is_last_window_message(msg)) {
      flush_deferred_deletes();
      // take has already removed the message, so without posting it again the enclosing loop would
      // never see it and would go on running.
      if (nested) {
        // Put it back for the enclosing loop, which must end too.
        if (quit) {
          PostQuitMessage(static_cast<int>(msg.wParam));
        } else {
          PostThreadMessageW(ui_thread_id(), WM_KIV_NO_WINDOWS, 0, 0);
        }
      }
      return -1;
    }
    dispatch_message(msg);
    ++count;
  }
  flush_deferred_deletes();
  return count;
}

}  // namespace mui
