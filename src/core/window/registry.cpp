/*
 * Maps window handles to their objects under one mutex, remembers which thread is the UI thread,
 * and postpones freeing windows and elements until no dispatch is running. A window that has been
 * torn down is linked onto a retired list that runs through the window objects themselves. A flush
 * at dispatch depth 0 detaches that list, together with the retired elements of the registered
 * windows, and then deletes both. The thread id is atomic because other threads test it; the depth
 * is a plain integer that belongs to the UI thread.
 */
#include "src/core/window/registry.h"

#include <atomic>
#include <mutex>
#include <string>

#include "src/core/base/last_error.h"
#include "src/core/log/log.h"
#include "src/core/window/messages.h"
#include "src/core/window/window.h"

namespace mui {
namespace {

std::atomic<DWORD> g_ui_tid{0};
std::mutex g_registry_lock;
std::unordered_map<HWND, Window*> g_windows;  // guarded by g_registry_lock for other threads
// Oldest first, linked through next_retired. Head and tail are either both null or both set.
Window* g_retired_head = nullptr;             // guarded by g_registry_lock
Window* g_retired_tail = nullptr;
int g_dispatch_depth = 0;  // UI thread only

}  // namespace

DWORD ui_thread_id() { return g_ui_tid.load(); }

bool claim_ui_thread() {
  const DWORD self = GetCurrentThreadId();
  DWORD expected = 0;
  if (g_ui_tid.compare_exchange_strong(expected, self)) return true;
  // A failed exchange has written the current holder into `expected`, so a repeated claim by the
  // same thread succeeds: holder 40 and caller 40 give true, caller 52 gives false.
  return expected == self;
}

void release_ui_thread() { g_ui_tid.store(0); }

bool on_ui_thread_or_unclaimed() {
  const DWORD tid = g_ui_tid.load();
  return tid == 0 || tid == GetCurrentThreadId();
}

void report_misuse(const wchar_t* expression, const wchar_t* file, int line) {
  // The report of a failed assertion, minus the abort: the caller goes on and
  // fails with its own code, so a script that misuses a thread keeps running.
  std::wstring text = L"Assertion failed: ";
  text += expression;
  text += L", file ";
  text += file;
  text += L", line ";
  text += std::to_wstring(line);
  OutputDebugStringW((L"[KIV] " + text + L"\n").c_str());
  log_printf(kLogLevelError, L"%ls", text.c_str());
}

Window* lookup_window(HWND handle) {
  if (handle == nullptr) return nullptr;
  // The lock covers the map, not the window: it does not keep the returned object alive once this
  // function ends.
  std::lock_guard<std::mutex> hold(g_registry_lock);
  const auto found = g_windows.find(handle);
  return found == g_windows.end() ? nullptr : found->second;
}

bool is_live_window(HWND handle) {
  if (handle == nullptr || !on_ui_thread_or_unclaimed()) return false;
  return lookup_window(handle) != nullptr;
}

void register_window(HWND handle, Window* window) {
  std::lock_guard<std::mutex> hold(g_registry_lock);
  g_windows[handle] = window;
}

void unregister_window(HWND handle) {
  if (handle == nullptr) return;
  std::lock_guard<std::mutex> hold(g_registry_lock);
  g_windows.erase(handle);
}

std::size_t registered_window_count() {
  std::lock_guard<std::mutex> hold(g_registry_lock);
  return g_windows.size();
}

std::vector<HWND> snapshot_windows() {
  std::lock_guard<std::mutex> hold(g_registry_lock);
  std::vector<HWND> handles;
  handles.reserve(g_windows.size());
  for (const auto& entry : g_windows) handles.push_back(entry.first);
  return handles;
}

const std::unordered_map<HWND, Window*>& all_windows() {
  if (!on_ui_thread_or_unclaimed()) {
    report_misuse(L"(!ui_tid || GetCurrentThreadId() == ui_tid) && \"KIV: all_windows() 只能在 UI 线程读取\"",
                  L"src\\core\\window", 547);
  }
  // A reference to the live map, without the lock. A walk whose body may create or destroy windows
  // must use snapshot_windows instead, or its iterators can become invalid.
  return g_windows;
}

void queue_retired_window(Window* window) {
  if (window == nullptr) return;
  std::lock_guard<std::mutex> hold(g_registry_lock);
  // Linking a window twice would corrupt the list and have the flush delete it twice.
  if (window->queued) return;
  window->queued = 1;
  window->next_retired = nullptr;
  if (g_retired_tail != nullptr) {
    g_retired_tail->next_retired = window;
  } else {
    g_retired_head = window;
  }
  g_retired_tail = window;
}

void post_last_window_check() {
  std::lock_guard<std::mutex> hold(g_registry_lock);
  if (!g_windows.empty()) return;
  const DWORD tid = g_ui_tid.load();
  if (!PostThreadMessageW(tid != 0 ? tid : GetCurrentThreadId(), WM_KIV_NO_WINDOWS, 0, 0)) PostQuitMessage(0);
}

bool destroy_all_windows() {
  if (!on_ui_thread_or_unclaimed()) {
    set_last_error(LastErrorCode::WrongThread);
    return false;
  }
  // Inside a dispatch the flush below would do nothing and leave the retired windows unfreed.
  if (g_dispatch_depth > 0) {
    set_last_error(LastErrorCode::InvalidState);
    return false;
  }
  bool failed = false;
  for (HWND handle : snapshot_windows()) {
    // Destroying one window can take others with it, such as windows it owns, so every handle of
    // the snapshot is checked again.
    if (lookup_window(handle) == nullptr || !IsWindow(handle)) continue;
    if (!DestroyWindow(handle)) failed = true;
  }
  flush_deferred_deletes();
  // The count also catches a window created while the loop ran, which the snapshot does not hold.
  if (failed || registered_window_count() != 0) {
    set_last_error(LastErrorCode::Failed);
    return false;
  }
  set_last_error(LastErrorCode::Success);
  return true;
}

void flush_deferred_deletes() {
  if (g_dispatch_depth > 0) return;
  // The lists are taken under the lock; the objects are destroyed after it is
  // released, so that no element or window destructor can ever run into the
  // (non-recursive) registry lock.
  std::vector<std::unique_ptr<Element>> elements;
  Window* retired = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_registry_lock);
    for (auto& entry : g_windows) {
      auto& list = entry.second->retired_elements;
      for (auto& element : list) elements.push_back(std::move(element));
      list.clear();
    }
    retired = g_retired_head;
    // Emptied before anything is destroyed: a window queued by the destructors below starts a
    // fresh list and waits for the next flush.
    g_retired_head = nullptr;
    g_retired_tail = nullptr;
  }
  elements.clear();
  while (retired != nullptr) {
    // Read first, as the node is deleted before the loop moves on.
    Window* next = retired->next_retired;
    retired->next_retired = nullptr;
    retired->queued = 0;
    retired->destroy();
    delete retired;
    retired = next;
  }
}

int dispatch_depth() { return g_dispatch_depth; }

DispatchScope::DispatchScope() : entry_depth_(g_dispatch_depth) { ++g_dispatch_depth; }
// Entered at depth 1, the scope raises it to 2. If skipped inner destructors leave it at 4, this
// still writes 1.
DispatchScope::~DispatchScope() { g_dispatch_depth = entry_depth_; }

}  // namespace mui
