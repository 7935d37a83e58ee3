#include "src/core/loop/task_window.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_set>

#include "src/core/base/last_error.h"
#include "src/core/log/log.h"
#include "src/core/platform/system_library.h"
#include "src/core/window/messages.h"
#include "src/core/window/registry.h"
#include "src/core/window/window.h"

namespace mui {

namespace {

constexpr wchar_t kTaskClassName[] = L"KIV_TaskWindow";

struct TaskRecord {
  TaskCallback callback = nullptr;
  void* parameter = nullptr;
  uint32_t token = 0;  // travels in lParam beside the address
};

// Guards the task window's creation and destruction, every post to it and the
// class registration.
std::mutex g_task_lock;
std::atomic<HWND> g_task_window{nullptr};
ATOM g_task_class = 0;
HINSTANCE g_task_class_instance = nullptr;
// Guards the set of outstanding records and the token counter. A lock of its
// own: the UI thread takes it for every task it runs, and must not wait behind
// a poster that holds the task lock through its post.
std::mutex g_outstanding_lock;
std::unordered_set<TaskRecord*> g_outstanding;
uint32_t g_next_token = 0;

// Takes the record behind a message if this library posted it and it has not
// run or been dropped yet; null for anything else.
TaskRecord* claim_record(WPARAM wparam, LPARAM lparam) {
  auto* record = reinterpret_cast<TaskRecord*>(wparam);
  std::lock_guard<std::mutex> hold(g_outstanding_lock);
  const auto found = g_outstanding.find(record);
  if (found == g_outstanding.end() || record->token != static_cast<uint32_t>(lparam)) return nullptr;
  g_outstanding.erase(found);
  return record;
}

void run_task(TaskRecord* raw) {
  std::unique_ptr<TaskRecord> record(raw);
  try {
    if (record->callback != nullptr) {
      DispatchScope scope;
      record->callback(record->parameter);
    }
  } catch (const std::bad_alloc&) {
    log_printf(kLogLevelError, L"KIV task window callback ran out of memory");
  } catch (const std::exception& e) {
    log_printf(kLogLevelError, L"KIV task window callback caught exception: %hs", e.what());
  } catch (...) {
    log_printf(kLogLevelError, L"KIV task window callback caught unknown exception");
  }
}

LRESULT CALLBACK task_window_proc(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_KIV_POST_TASK) {
    if (TaskRecord* record = claim_record(wparam, lparam)) run_task(record);
    return 0;
  }
  if (message == WM_NCDESTROY) {
    HWND expected = handle;
    g_task_window.compare_exchange_strong(expected, nullptr);  // never clears a newer task window
  }
  return DefWindowProcW(handle, message, wparam, lparam);
}

}  // namespace

void install_task_window_hook() { window_hooks().ensure_task_window = ensure_task_window; }

HWND get_or_create_task_window() {
  if (HWND existing = g_task_window.load()) return existing;
  const HINSTANCE instance = library_module();
  if (g_task_class == 0) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = task_window_proc;
    wc.hInstance = instance;
    wc.lpszClassName = kTaskClassName;
    const ATOM atom = RegisterClassExW(&wc);
    if (atom == 0) return nullptr;
    g_task_class = atom;
    g_task_class_instance = instance;
  }
  HWND created = CreateWindowExW(0, kTaskClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
  g_task_window.store(created);
  return created;
}

void ensure_task_window() {
  std::lock_guard<std::mutex> hold(g_task_lock);
  get_or_create_task_window();
}

bool post_task(TaskCallback callback, void* parameter) {
  if (callback == nullptr) {
    set_last_error(LastErrorCode::InvalidArgument);
    return false;
  }
  const DWORD ui = ui_thread_id();
  std::lock_guard<std::mutex> hold(g_task_lock);
  HWND target = g_task_window.load();
  if (target == nullptr && ui != 0 && ui == GetCurrentThreadId()) target = get_or_create_task_window();
  if (target == nullptr) {
    set_last_error(LastErrorCode::WrongThread);
    return false;
  }
  auto* record = new (std::nothrow) TaskRecord{callback, parameter, 0};
  if (record == nullptr) {
    set_last_error(LastErrorCode::OutOfMemory);
    return false;
  }
  try {
    std::lock_guard<std::mutex> outstanding(g_outstanding_lock);
    record->token = ++g_next_token;
    g_outstanding.insert(record);
  } catch (...) {
    delete record;
    set_last_error(LastErrorCode::OutOfMemory);
    return false;
  }
  if (!PostMessageW(target, WM_KIV_POST_TASK, reinterpret_cast<WPARAM>(record), static_cast<LPARAM>(record->token))) {
    {
      std::lock_guard<std::mutex> outstanding(g_outstanding_lock);
      g_outstanding.erase(record);
    }
    delete record;
    set_last_error(LastErrorCode::WrongThread);
    return false;
  }
  set_last_error(LastErrorCode::Success);
  return true;
}

void quit_loop(int exit_code) {
  const DWORD ui = ui_thread_id();
  if (ui == 0) {
    set_last_error(LastErrorCode::WrongThread);
    return;
  }
  if (ui == GetCurrentThreadId()) {
    PostQuitMessage(exit_code);
    return;
  }
  if (!PostThreadMessageW(ui, WM_QUIT, static_cast<WPARAM>(exit_code), 0)) set_last_error(LastErrorCode::WrongThread);
}

bool close_task_window() {
  bool ok = true;
  HWND old = nullptr;
  {
    // From here on a poster finds no task window; every post that got in
    // before is already in the queue.
    std::lock_guard<std::mutex> hold(g_task_lock);
    old = g_task_window.exchange(nullptr);
  }
  if (old != nullptr) {
    // Outside the lock: taking messages may run messages sent by other
    // threads, which must not find the task lock held.
    MSG msg;
    while (PeekMessageW(&msg, old, WM_KIV_POST_TASK, WM_KIV_POST_TASK, PM_REMOVE)) {
    }
    if (IsWindow(old) && !DestroyWindow(old)) ok = false;
  }
  std::lock_guard<std::mutex> hold(g_task_lock);
  {
    std::lock_guard<std::mutex> outstanding(g_outstanding_lock);
    for (TaskRecord* record : g_outstanding) delete record;  // never run
    g_outstanding.clear();
  }
  if (g_task_class != 0) {
    if (UnregisterClassW(kTaskClassName, g_task_class_instance) || GetLastError() == ERROR_CLASS_DOES_NOT_EXIST) {
      g_task_class = 0;
      g_task_class_instance = nullptr;
    } else {
      ok = false;
    }
  }
  return ok;
}

}  // namespace mui
