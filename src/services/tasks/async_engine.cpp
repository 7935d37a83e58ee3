/*
 * Keeps background tasks in a process-wide registry and runs them on a small pool of worker
 * threads. A submitted task gets an id, enters the registry and then the pool's queue; a worker
 * takes it out, runs it by kind and posts its end to the task's window. The window's thread then
 * looks the task up by id, calls its callback and unregisters it. The registry, the worker and
 * callers of find_task share ownership, so unregistering a task never destroys one that is still
 * in use. Cancelling sets a flag and closes the open request; the worker itself still reports the
 * final status.
 */
#include "src/services/tasks/async_engine.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "src/core/base/last_error.h"
#include "src/core/log/log.h"
#include "src/core/loop/service_hooks.h"
#include "src/core/window/messages.h"
#include "src/services/net/http_client.h"

namespace mui {

namespace {

constexpr int kLogInfo = 2;

// The mutex guards the map and next_id, and also the result text of the tasks and g_spare_text.
// The atomic fields of a task are read without it.
struct TaskRegistry {
  std::mutex mutex;
  std::unordered_map<int, std::shared_ptr<AsyncTask>> tasks;
  uint64_t next_id = 1;
};

TaskRegistry& registry() {
  static TaskRegistry instance;
  return instance;
}

// Has a mutex of its own: submit lets go of the registry mutex before it takes this one.
struct TaskPool {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::shared_ptr<AsyncTask>> queue;
  std::vector<std::thread> threads;
  bool stopping = false;
};

TaskPool& task_pool() {
  // Never freed: its threads may outlive every static destructor.
  static TaskPool* pool = new TaskPool;
  return *pool;
}

// The result text of the last finished task, emptied but with its room kept,
// for the next GET to decode into (under the registry mutex): a fresh block
// of megabytes costs a page fault on every page at first use, which took
// longer than the decoding itself.
std::wstring g_spare_text;
// Counted in wchar_t units of two bytes, so at most 8 MiB stay allocated between tasks; a larger
// result is freed with its task.
constexpr std::size_t kSpareTextUnits = 4194304;

std::atomic<int64_t> g_memory_limit{kDefaultMemoryLimit};
std::atomic<int64_t> g_download_limit{kDefaultDownloadLimit};

void run_task(AsyncTask& task) {
  switch (task.kind) {
    case kTaskHttpGet:
    case kTaskDownload: run_http_task(task); break;
    case kTaskFileHash: run_hash_task(task); break;
    case kTaskDirectoryScan: run_scan_task(task); break;
    default: finish_task(task, kTaskFailed); break;
  }
}

void task_worker_loop() {
  TaskPool& pool = task_pool();
  for (;;) {
    std::shared_ptr<AsyncTask> task;
    {
      std::unique_lock<std::mutex> lock(pool.mutex);
      pool.wake.wait(lock, [&pool] { return pool.stopping || !pool.queue.empty(); });
      // Tested before the queue is touched, so a stopping worker takes no further task even when
      // some are waiting.
      if (pool.stopping) return;
      task = std::move(pool.queue.front());
      pool.queue.pop_front();
    }
    try {
      run_task(*task);
    } catch (const std::bad_alloc&) {
      // Storing the text allocates and can throw again. That is swallowed here, because an
      // exception leaving the thread function would end the process.
      try {
        set_task_result(*task, kWorkerMemoryText);
      } catch (...) {
      }
      // A task that had already finished before it threw keeps its status, and its done message is
      // not posted twice.
      if (task->status.load() == kTaskRunning) finish_task(*task, kTaskFailed);
    } catch (...) {
      try {
        set_task_result(*task, kWorkerFailureText);
      } catch (...) {
      }
      if (task->status.load() == kTaskRunning) finish_task(*task, kTaskFailed);
    }
  }
}

// Starts one more thread per accepted task until there are four. The new thread blocks on the
// mutex held here, so it first looks at the queue after the task is in it. When no thread can be
// created, the task is still accepted if an older worker exists to run it.
bool task_pool_enqueue(std::shared_ptr<AsyncTask> task) {
  TaskPool& pool = task_pool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  if (pool.stopping || pool.queue.size() >= kMaxQueuedTasks) return false;
  if (pool.threads.size() < kMaxTaskThreads) {
    try {
      pool.threads.emplace_back(task_worker_loop);
    } catch (...) {
      if (pool.threads.empty()) return false;
    }
  }
  pool.queue.push_back(std::move(task));
  pool.wake.notify_one();
  return true;
}

// Joins with the mutex released, since the workers need it to see the stopping flag. Running tasks
// are not aborted here, so cancel_all_tasks does that first. Clearing the flag at the end lets a
// later submit start new threads.
void task_pool_stop() {
  TaskPool& pool = task_pool();
  std::deque<std::shared_ptr<AsyncTask>> never_started;
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    pool.stopping = true;
    never_started.swap(pool.queue);
    threads.swap(pool.threads);
  }
  for (const auto& task : never_started) task->abort_request();
  never_started.clear();
  pool.wake.notify_all();
  for (std::thread& thread : threads) {
    if (thread.joinable()) thread.join();
  }
  std::lock_guard<std::mutex> lock(pool.mutex);
  pool.stopping = false;
}

// Erases the id when it still maps to this very task.
void unregister(const AsyncTask& task) {
  TaskRegistry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto found = r.tasks.find(task.id);
  if (found != r.tasks.end() && found->second.get() == &task) r.tasks.erase(found);
}

}  // namespace

void AsyncTask::abort_request() {
  // Set before the request is closed, so that a worker whose blocked call returns because of the
  // closing finds the flag already set.
  cancel.store(true);
  close_published_request(request);
}

std::shared_ptr<AsyncTask> make_async_task() { return std::make_shared<AsyncTask>(); }

int AsyncEngine::submit(std::shared_ptr<AsyncTask> task) {
  TaskRegistry& r = registry();
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.tasks.size() >= kMaxTasks) {
      set_last_error(LastErrorCode::OutOfMemory);
      return 0;
    }
    int id = 0;
    // Fewer than 512 ids are taken here, so 513 successive candidates must include a free one.
    // After 2147483647 is handed out, next_id wraps to 1; 0 is never an id, as it means failure.
    for (std::size_t tried = 0; tried < kMaxTasks + 1; ++tried) {
      if (r.next_id == 0 || r.next_id > 2147483647u) r.next_id = 1;
      const int candidate = static_cast<int>(r.next_id++);
      if (r.tasks.count(candidate) == 0) {
        id = candidate;
        break;
      }
    }
    if (id == 0) {
      set_last_error(LastErrorCode::OutOfMemory);
      return 0;
    }
    task->id = id;
    try {
      r.tasks.emplace(id, task);
    } catch (const std::bad_alloc&) {
      set_last_error(LastErrorCode::OutOfMemory);
      return 0;
    }
  }
  const int id = task->id;
  if (!task_pool_enqueue(task)) {
    {
      std::lock_guard<std::mutex> lock(r.mutex);
      r.tasks.erase(id);
    }
    set_last_error(LastErrorCode::InvalidState);
    return 0;
  }
  set_last_error(LastErrorCode::Success);
  return id;
}

std::shared_ptr<AsyncTask> find_task(int id) {
  TaskRegistry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto found = r.tasks.find(id);
  return found != r.tasks.end() ? found->second : nullptr;
}

bool cancel_task(int id) {
  std::shared_ptr<AsyncTask> task = find_task(id);
  if (!task) return false;
  task->abort_request();
  return true;
}

int task_status(int id) {
  std::shared_ptr<AsyncTask> task = find_task(id);
  if (!task) {
    set_last_error(LastErrorCode::OutOfRange);
    return -1;
  }
  set_last_error(LastErrorCode::Success);
  return task->status.load();
}

int task_progress_percent(int id) {
  std::shared_ptr<AsyncTask> task = find_task(id);
  if (!task) {
    set_last_error(LastErrorCode::OutOfRange);
    return -1;
  }
  const int64_t total = task->total.load();
  const int64_t done = task->done.load();
  if (total <= 0) {
    set_last_error(LastErrorCode::InvalidState);
    return -1;
  }
  set_last_error(LastErrorCode::Success);
  // Division rounds down, so 999 of 1000 gives 99, and 100 appears only once done has reached the
  // total.
  if (done >= total) return 100;
  return static_cast<int>(done * 100 / total);
}

// The callback runs with the registry mutex held, so it must not call functions that lock it
// again, such as find_task or task_status.
bool read_task_result(int id, const std::function<void(const std::wstring&)>& read) {
  TaskRegistry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto found = r.tasks.find(id);
  if (found == r.tasks.end()) return false;
  read(found->second->result);
  return true;
}

int active_task_count() {
  TaskRegistry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  int count = 0;
  for (const auto& [id, task] : r.tasks) {
    if (task->status.load() == kTaskRunning) ++count;
  }
  return count;
}

void set_task_result(AsyncTask& task, const wchar_t* text) {
  std::lock_guard<std::mutex> lock(registry().mutex);
  task.result = text != nullptr ? text : L"";
}

void set_task_result(AsyncTask& task, std::wstring&& text) {
  std::lock_guard<std::mutex> lock(registry().mutex);
  task.result = std::move(text);
}

// Forcing skips the interval but not the pending flag. With the last post at 1000 ms, an unforced
// call at 1049 returns and one at 1050 goes on.
void post_task_progress(AsyncTask& task, bool force) {
  const uint64_t now = GetTickCount64();
  if (!force && now - task.last_progress_post < kProgressIntervalMs) return;
  task.last_progress_post = now;
  if (task.window == nullptr) return;
  bool idle = false;
  if (!task.progress_pending.compare_exchange_strong(idle, true)) return;  // the posted one shows the newest counters
  if (!PostMessageW(task.window, WM_KIV_ASYNC_PROGRESS, static_cast<WPARAM>(task.id), 0)) {
    // No message will arrive to clear the flag, and leaving it set would block all later progress
    // posts of this task.
    task.progress_pending.store(false);
  }
}

void finish_task(AsyncTask& task, int status) {
  // Stored before the message is posted, so the window's thread reads the final status when it
  // handles it.
  task.status.exchange(status);
  // Without a window the task stays registered, and its status and result can still be asked for
  // by id.
  if (task.window == nullptr) return;
  if (PostMessageW(task.window, WM_KIV_ASYNC_DONE, static_cast<WPARAM>(task.id), 0)) return;
  unregister(task);  // the window is gone: no callback will run
}

// Takes one task out per pass and aborts it after releasing the mutex. A done message already
// posted for it then finds no task and calls nothing.
void cancel_window_tasks(HWND window) {
  TaskRegistry& r = registry();
  for (;;) {
    std::shared_ptr<AsyncTask> task;
    {
      std::lock_guard<std::mutex> lock(r.mutex);
      for (auto it = r.tasks.begin(); it != r.tasks.end(); ++it) {
        if (it->second->window == window) {
          task = std::move(it->second);
          r.tasks.erase(it);
          break;
        }
      }
    }
    if (!task) return;
    task->abort_request();
  }
}

void cancel_all_tasks() {
  TaskRegistry& r = registry();
  for (;;) {
    std::shared_ptr<AsyncTask> task;
    {
      std::lock_guard<std::mutex> lock(r.mutex);
      if (r.tasks.empty()) break;
      auto it = r.tasks.begin();
      task = std::move(it->second);
      r.tasks.erase(it);
    }
    task->abort_request();
  }
  // Comes after the aborts, so that workers blocked in a request can return and be joined.
  task_pool_stop();
  std::lock_guard<std::mutex> lock(r.mutex);
  std::unordered_map<int, std::shared_ptr<AsyncTask>>().swap(r.tasks);
}

void deliver_task_progress(int id) {
  std::shared_ptr<AsyncTask> task = find_task(id);
  if (!task) return;
  // Cleared before the counters are read, so that an update made during the callback can post a
  // new message.
  task->progress_pending.store(false);
  if (task->on_progress != nullptr) task->on_progress(id, task->done.load(), task->total.load());
}

void deliver_task_done(int id) {
  std::shared_ptr<AsyncTask> task = find_task(id);
  if (!task) return;
  const int status = task->status.load();
  log_printf(kLogInfo, L"WM_KIV_ASYNC_DONE: id=%d status=%d", id, status);
  // Called before unregistering and without the mutex, so the callback can still read the result
  // by its id.
  if (task->on_done != nullptr) task->on_done(id, status);
  unregister(*task);
  // Nobody can ask for the result any more: its room goes to the next GET.
  std::lock_guard<std::mutex> lock(registry().mutex);
  // Only a larger buffer replaces the kept one; the smaller one goes into the task and is freed
  // with it.
  if (task->result.capacity() <= kSpareTextUnits && task->result.capacity() > g_spare_text.capacity()) {
    task->result.clear();
    g_spare_text.swap(task->result);
  }
}

// Leaves the spare text empty, so a second GET starting meanwhile begins without reserved room.
std::wstring take_spare_text() {
  std::lock_guard<std::mutex> lock(registry().mutex);
  std::wstring text;
  text.swap(g_spare_text);
  return text;
}

int64_t memory_limit() { return g_memory_limit.load(); }
int64_t download_limit() { return g_download_limit.load(); }

void set_network_limits(int64_t memory, int64_t download) {
  g_memory_limit.store(memory);
  g_download_limit.store(download);
}

void install_background_tasks() {
  ServiceHooks& hooks = service_hooks();
  hooks.cancel_all_tasks = &cancel_all_tasks;
  hooks.cancel_window_tasks = &cancel_window_tasks;
  hooks.deliver_task_progress = &deliver_task_progress;
  hooks.deliver_task_done = &deliver_task_done;
}

}  // namespace mui
