#include "src/core/loop/startup.h"

#include <windows.h>

#include <atomic>

#include "src/core/base/last_error.h"
#include "src/core/log/log.h"
#include "src/core/loop/service_hooks.h"
#include "src/core/loop/task_window.h"
#include "src/core/platform/system_library.h"
#include "src/core/window/registry.h"
#include "src/core/window/window.h"

namespace mui {

namespace {

constexpr int kProcessPerMonitorDpiAware = 2;  // PROCESS_PER_MONITOR_DPI_AWARE

using SetContextFn = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
using SetAwarenessFn = HRESULT(WINAPI*)(int);

// Set at load when only the older interface of shcore.dll would do and that
// module was not in memory yet.
std::atomic<bool> g_dpi_step_pending{false};

void set_awareness_through(HMODULE shcore) {
  if (shcore == nullptr) return;
  if (auto set = reinterpret_cast<SetAwarenessFn>(GetProcAddress(shcore, "SetProcessDpiAwareness"))) {
    set(kProcessPerMonitorDpiAware);
  }
}

}  // namespace

void set_dpi_awareness_at_load() {
  // user32 is among the library's imports, so it is in memory already; the
  // call only looks it up.
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (user32 == nullptr) return;
  if (auto set = reinterpret_cast<SetContextFn>(GetProcAddress(user32, "SetProcessDpiAwarenessContext"))) {
    if (!set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
    return;
  }
  if (HMODULE shcore = GetModuleHandleW(L"shcore.dll")) {
    set_awareness_through(shcore);
    return;
  }
  g_dpi_step_pending.store(true);
}

void apply_pending_dpi_awareness() {
  if (!g_dpi_step_pending.exchange(false)) return;
  HMODULE shcore = load_system_library(L"shcore.dll");
  if (shcore == nullptr) return;
  set_awareness_through(shcore);
  FreeLibrary(shcore);
}

bool shutdown_library() {
  const DWORD ui = ui_thread_id();
  if (ui != 0 && ui != GetCurrentThreadId()) {
    set_last_error(LastErrorCode::WrongThread);
    return false;
  }
  if (dispatch_depth() > 0) {
    set_last_error(LastErrorCode::InvalidState);
    return false;
  }
  // Workers first, so that none posts to a window after it is gone.
  const ServiceHooks& hooks = service_hooks();
  if (hooks.cancel_all_tasks) hooks.cancel_all_tasks();
  if (hooks.stop_image_decoder) hooks.stop_image_decoder();
  if (hooks.stop_network_image_workers) hooks.stop_network_image_workers();

  if (!destroy_all_windows()) return false;  // its code stays; the library stays usable

  bool ok = close_task_window();
  flush_deferred_deletes();
  if (!unregister_window_class()) ok = false;
  if (hooks.release_graphics) hooks.release_graphics();
  release_ui_thread();
  set_last_error(ok ? LastErrorCode::Success : LastErrorCode::Failed);
  log_close_with_stop_line();
  return ok;
}

}  // namespace mui
