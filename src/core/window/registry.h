#pragma once
// The process-wide window registry (handle -> mui::Window), the UI-thread
// claim, the dispatch depth, and the deferred freeing of retired windows and
// elements.
//
// Locking: one registry lock guards the map and the retired-window list. It is
// held only for a lookup, an insertion, an erase, a snapshot or a flush, never
// while a script callback runs. Window objects and element trees are touched on
// the UI thread only.
#include <windows.h>

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace mui {

class Window;

// ---- UI thread ----------------------------------------------------------------

// The claimed UI thread's id, 0 when none is claimed (atomic read).
DWORD ui_thread_id();
// Claims the UI thread for the caller: true when the caller is (now) the UI
// thread, false when another thread holds it (nothing changes; no last error).
bool claim_ui_thread();
// Gives the UI thread up (shutdown): a later claim may come from any thread.
void release_ui_thread();
// True when no UI thread is claimed or the caller is the UI thread.
bool on_ui_thread_or_unclaimed();

// Reports a misuse of the library the way an assertion would, without ending
// the process: the expression text, source and line go to the debugger output
// and to the log at level 1. The caller then fails in its own way.
void report_misuse(const wchar_t* expression, const wchar_t* file, int line);

// ---- registry -----------------------------------------------------------------

// Lookup for the window procedure and other internal callers: no thread check,
// no last error. Null when the handle is not registered.
Window* lookup_window(HWND handle);
// True when the handle is registered; false for NULL and on any thread other
// than a claimed UI thread. Sets no last error.
bool is_live_window(HWND handle);
// Called by window creation right after the system window exists.
void register_window(HWND handle, Window* window);
// Erases the entry if present.
void unregister_window(HWND handle);
// Number of registered windows (under the lock).
std::size_t registered_window_count();
// Handles of every registered window, copied under the lock. Callers look each
// handle up again before touching its window.
std::vector<HWND> snapshot_windows();
// The map itself, for the UI thread's own walks (idle pass, loop). Reading it
// off the UI thread is a misuse and is reported; the map is returned anyway.
const std::unordered_map<HWND, Window*>& all_windows();

// Queues a torn-down record on the retired-window list unless its queued flag
// is already set; flush_deferred_deletes frees it. The final teardown calls it
// after unregistering the handle.
void queue_retired_window(Window* window);
// Under the registry lock: when no window remains, posts WM_KIV_NO_WINDOWS to
// the UI thread (the current thread when none is claimed), or a quit message
// with exit code 0 when that post fails.
void post_last_window_check();

// Destroys every window (shutdown). Code 3 off the UI thread, 8 inside a
// dispatch, 10 when a destruction failed or a window remains; 0 and true when
// every window is gone.
bool destroy_all_windows();
// Frees retired elements of every window and every retired window. Does nothing
// while a dispatch is running (dispatch depth above 0).
void flush_deferred_deletes();

// ---- dispatch depth -----------------------------------------------------------

// Messages, posted tasks and idle callbacks being handled on the UI thread.
int dispatch_depth();

// Open for the duration of one dispatched message, task or idle callback.
// Its end puts the depth back to what it found rather than counting down: a
// fault that the system's dispatcher swallows unwinds the frames above it
// without running their destructors, and the scope of the loop around that
// dispatch still leaves the depth right. A depth left raised would make every
// later pump hold input, timers and tasks back as if nested.
class DispatchScope {
 public:
  DispatchScope();
  ~DispatchScope();
  DispatchScope(const DispatchScope&) = delete;
  DispatchScope& operator=(const DispatchScope&) = delete;

 private:
  int entry_depth_;
};

}  // namespace mui
