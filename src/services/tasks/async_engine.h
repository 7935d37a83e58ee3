#pragma once
// The background task engine: tasks that scripts start (an HTTP GET into
// memory, a download to a file, a file hash, a directory scan) run on a pool
// of at most four worker threads. Every task lives in one process-wide
// registry under an int id, so that any thread can ask for its status,
// progress and result or cancel it. Workers never call the script: they post
// WM_KIV_ASYNC_PROGRESS and WM_KIV_ASYNC_DONE to the task's window, whose
// procedure calls the script's callbacks on the UI thread and then forgets
// the task.
#include <windows.h>
#include <winhttp.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace mui {

// Script callbacks of a task (stdcall; no window handle).
using AsyncDoneCallback = void(__stdcall*)(int task_id, int status);
using AsyncProgressCallback = void(__stdcall*)(int task_id, int64_t done, int64_t total);

enum AsyncKind : int32_t { kTaskHttpGet = 0, kTaskDownload = 1, kTaskFileHash = 2, kTaskDirectoryScan = 3 };
enum AsyncStatus : int32_t {
  kTaskRunning = 0,  // queued or running
  kTaskSucceeded = 1,
  kTaskFailed = 2,
  kTaskCancelled = 3,
  kTaskTimedOut = 4,
};

inline constexpr std::size_t kMaxTasks = 512;
inline constexpr std::size_t kMaxQueuedTasks = 256;
inline constexpr std::size_t kMaxTaskThreads = 4;
inline constexpr uint64_t kProgressIntervalMs = 50;

inline constexpr int64_t kDefaultMemoryLimit = 33554432;      // 32 MiB: body of an HTTP GET
inline constexpr int64_t kDefaultDownloadLimit = 1073741824;  // 1 GiB: a downloaded file
inline constexpr int64_t kMaxMemoryLimit = 134217728;
inline constexpr int64_t kMaxDownloadLimit = 68719476736;

// Result texts of failed tasks.
inline constexpr wchar_t kResponseLimitText[] = L"KIV_ERR_LIMIT_EXCEEDED: response";
inline constexpr wchar_t kDownloadLimitText[] = L"KIV_ERR_LIMIT_EXCEEDED: download";
inline constexpr wchar_t kScanLimitText[] = L"KIV_ERR_LIMIT_EXCEEDED: directory scan";
inline constexpr wchar_t kWorkerMemoryText[] = L"KIV_ERR_LIMIT_EXCEEDED: worker";
inline constexpr wchar_t kWorkerFailureText[] = L"KIV_ERR_IO: worker";

// One background task, shared by the registry and the worker that runs it.
// The fields up to on_progress are written by the starter before submission
// and only read afterwards.
struct AsyncTask {
  int32_t id = 0;
  int32_t kind = kTaskHttpGet;
  HWND window = nullptr;
  std::wstring address;  // URL, or the file or directory
  std::wstring path;     // destination of a download
  int32_t parameter = 0;  // hash algorithm or scan flags
  int32_t timeout = 0;    // ms from the worker's start; 0 = none
  int32_t flags = 0;      // request flags of the network kinds
  int64_t limit = 0;      // byte limit of the network kinds
  AsyncDoneCallback on_done = nullptr;
  AsyncProgressCallback on_progress = nullptr;

  std::atomic<int32_t> status{kTaskRunning};
  std::atomic<bool> cancel{false};
  std::atomic<HINTERNET> request{nullptr};  // closed by whoever takes it first
  std::atomic<bool> progress_pending{false};
  std::atomic<int64_t> done{0};
  std::atomic<int64_t> total{-1};
  uint64_t last_progress_post = 0;  // worker only
  std::wstring result;              // under the registry mutex

  // Sets the cancel flag and closes the open request, if any.
  void abort_request();
};

std::shared_ptr<AsyncTask> make_async_task();

class AsyncEngine {
 public:
  // Registers and queues the task: its new id, or 0 with code 9 (512 tasks or
  // out of memory) or 8 (the pool refused; the task is unregistered again).
  static int submit(std::shared_ptr<AsyncTask> task);
};

std::shared_ptr<AsyncTask> find_task(int id);
// False for an unknown id; else the cancel flag set and the request closed.
bool cancel_task(int id);
// The status with code 0, or -1 with code 7 for an unknown id.
int task_status(int id);
// 0..100 with code 0; -1 with 8 when the total is 0 or unknown, 7 for an
// unknown id.
int task_progress_percent(int id);
// Calls `read` with the task's result text under the registry mutex; false
// for an unknown id.
bool read_task_result(int id, const std::function<void(const std::wstring&)>& read);
// Tasks still queued or running.
int active_task_count();

// Stores the result text under the registry mutex (null: empty).
void set_task_result(AsyncTask& task, const wchar_t* text);
void set_task_result(AsyncTask& task, std::wstring&& text);
// Posts WM_KIV_ASYNC_PROGRESS: unforced posts at most every 50 ms, and never
// while an earlier one of the task is unhandled.
void post_task_progress(AsyncTask& task, bool force);
// Stores the final status and posts WM_KIV_ASYNC_DONE (a task whose window is
// gone is unregistered without a callback).
void finish_task(AsyncTask& task, int status);

// An empty text with the room of a finished task's result, if one was kept,
// for a worker to build its result in.
std::wstring take_spare_text();

// Cancels and unregisters the tasks of one window (its final teardown).
void cancel_window_tasks(HWND window);
// Cancels and unregisters every task and stops the pool (shutdown).
void cancel_all_tasks();

// The window procedure's side of the two messages.
void deliver_task_progress(int id);
void deliver_task_done(int id);

// The process-wide byte limits copied into network tasks when they are made.
int64_t memory_limit();
int64_t download_limit();
void set_network_limits(int64_t memory, int64_t download);

// Workers (each ends with exactly one finish_task).
void run_http_task(AsyncTask& task);
void run_hash_task(AsyncTask& task);
void run_scan_task(AsyncTask& task);

// Installs the background tasks' service hooks (called by wire_runtime).
void install_background_tasks();

}  // namespace mui
