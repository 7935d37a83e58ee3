// Background tasks: the four starters (HTTP GET, download, file hash,
// directory scan), which run on the UI thread, and the queries, the cancel
// and the network limits, which work from any thread.
#include <cwchar>
#include <string>

#include "src/api/export.h"
#include "src/api/frame.h"
#include "src/core/base/frame_rules.h"
#include "src/services/formats/image_rules.h"
#include "src/services/tasks/async_engine.h"

namespace {

using mui::LastErrorCode;

constexpr int kDefaultGetTimeoutMs = 30000;
constexpr int kDownloadTimeoutMs = 3600000;
constexpr unsigned kRequestFlagsMask = 3;

int fail(LastErrorCode code) {
  mui::set_last_error(code);
  return 0;
}

// An http(s) address of at most 4,096 units (code 4 otherwise).
bool read_task_url(const wchar_t* url, std::wstring& out) {
  if (url == nullptr) return false;
  const std::size_t length = mui::bounded_length(url, mui::kMaxUrlLength);
  if (length > mui::kMaxUrlLength) return false;
  out.assign(url, length);
  return mui::is_http_url(out);
}

// A required path: NULL gives code 4; empty is refused only when `non_empty`.
bool read_task_path(const wchar_t* path, bool non_empty, std::wstring& out) {
  if (path == nullptr) return false;
  out.assign(path);
  return !non_empty || !out.empty();
}

// The two starters on local files: a path that is neither NULL nor empty
// (code 4), the algorithm or scan flags, and the done callback.
int start_file_task(HWND window, const wchar_t* path, int kind, int parameter, mui::AsyncDoneCallback on_done) {
  if (mui::find_window(window) == nullptr) return 0;
  auto task = mui::make_async_task();
  if (!read_task_path(path, true, task->address)) return fail(LastErrorCode::InvalidArgument);
  task->kind = kind;
  task->window = window;
  task->parameter = parameter;
  task->on_done = on_done;
  return mui::AsyncEngine::submit(std::move(task));
}

}  // namespace

KIV_EXPORT(int, 0, _UI_HttpGetAsync,
           (HWND window, const wchar_t* url, int timeout_ms, mui::AsyncDoneCallback on_done, int flags),
           (window, url, timeout_ms, on_done, flags)) {
  if (mui::find_window(window) == nullptr) return 0;
  auto task = mui::make_async_task();
  if (!read_task_url(url, task->address) || static_cast<unsigned>(flags) > kRequestFlagsMask) {
    return fail(LastErrorCode::InvalidArgument);
  }
  task->kind = mui::kTaskHttpGet;
  task->window = window;
  task->timeout = timeout_ms > 0 ? timeout_ms : kDefaultGetTimeoutMs;
  task->flags = flags;
  task->limit = mui::memory_limit();
  task->on_done = on_done;
  return mui::AsyncEngine::submit(std::move(task));
}

KIV_EXPORT(int, 0, _UI_DownloadAsync,
           (HWND window, const wchar_t* url, const wchar_t* path, mui::AsyncProgressCallback on_progress,
            mui::AsyncDoneCallback on_done, int flags),
           (window, url, path, on_progress, on_done, flags)) {
  if (mui::find_window(window) == nullptr) return 0;
  auto task = mui::make_async_task();
  if (!read_task_url(url, task->address) || !read_task_path(path, false, task->path) ||
      static_cast<unsigned>(flags) > kRequestFlagsMask) {
    return fail(LastErrorCode::InvalidArgument);
  }
  task->kind = mui::kTaskDownload;
  task->window = window;
  task->timeout = kDownloadTimeoutMs;
  task->flags = flags;
  task->limit = mui::download_limit();
  task->on_progress = on_progress;
  task->on_done = on_done;
  return mui::AsyncEngine::submit(std::move(task));
}

KIV_EXPORT(int, 0, _UI_FileHashAsync, (HWND window, const wchar_t* path, int algorithm, mui::AsyncDoneCallback on_done),
           (window, path, algorithm, on_done)) {
  return start_file_task(window, path, mui::kTaskFileHash, algorithm, on_done);
}

KIV_EXPORT(int, 0, _UI_DirScanAsync, (HWND window, const wchar_t* path, int flags, mui::AsyncDoneCallback on_done),
           (window, path, flags, on_done)) {
  return start_file_task(window, path, mui::kTaskDirectoryScan, flags, on_done);
}

KIV_EXPORT(int, 0, _UI_AsyncSetNetworkLimits, (int64_t max_memory_bytes, int64_t max_download_bytes),
           (max_memory_bytes, max_download_bytes)) {
  if (max_memory_bytes < 1 || max_memory_bytes > mui::kMaxMemoryLimit || max_download_bytes < 1 ||
      max_download_bytes > mui::kMaxDownloadLimit) {
    return fail(LastErrorCode::OutOfRange);
  }
  mui::set_network_limits(max_memory_bytes, max_download_bytes);
  mui::set_last_error(LastErrorCode::Success);
  return 1;
}

KIV_EXPORT(int, 0, _UI_AsyncCancel, (int task_id), (task_id)) {
  if (!mui::cancel_task(task_id)) return fail(LastErrorCode::OutOfRange);
  mui::set_last_error(LastErrorCode::Success);
  return 1;
}

KIV_EXPORT(int, -1, _UI_AsyncStatus, (int task_id), (task_id)) { return mui::task_status(task_id); }

KIV_EXPORT(int, 0, _UI_AsyncResult, (int task_id, wchar_t* buffer, int capacity), (task_id, buffer, capacity)) {
  // A bad buffer pair is refused whatever the id.
  if ((buffer == nullptr && capacity != 0) || (buffer != nullptr && capacity <= 0)) {
    return fail(LastErrorCode::InvalidArgument);
  }
  int length = 0;
  // The text is copied out under the registry mutex: the worker may still be
  // writing it for a task that has not finished.
  const bool known = mui::read_task_result(
      task_id, [&](const std::wstring& result) { length = mui::copy_out_string(result, buffer, capacity); });
  if (!known) {
    if (buffer != nullptr) buffer[0] = L'\0';
    return fail(LastErrorCode::OutOfRange);
  }
  return length;
}

KIV_EXPORT(int, -1, _UI_AsyncProgress, (int task_id), (task_id)) { return mui::task_progress_percent(task_id); }

KIV_EXPORT(int, -1, _UI_AsyncActive, (), ()) {
  const int count = mui::active_task_count();
  mui::set_last_error(LastErrorCode::Success);
  return count;
}
