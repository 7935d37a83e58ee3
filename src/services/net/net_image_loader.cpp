/*
 * Fetches images over HTTP on worker threads and keeps their bodies in a shared cache. A window
 * looks a key up and, if nothing is there, requests it: the key becomes pending, the window is
 * noted as a waiter and a job goes to the pool. A worker downloads the body, stores it or records
 * a failure, and wakes the waiters by a posted message so that they look again. The cache and the
 * pool have a mutex each, and the two are never held together; waking happens after the cache lock
 * is released, except that a caller already settled is woken directly.
 */
#include "src/services/net/net_image_loader.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_map>
#include <utility>

#include "src/core/window/messages.h"
#include "src/services/formats/image_rules.h"
#include "src/services/net/http_client.h"

namespace mui {

namespace {

// A least-recently-used list of keys, oldest first, with an index into it.
class KeyRecency {
 public:
  // Makes the key the newest, adding it if it is new. Splicing moves the list node without
  // invalidating the iterator kept in the index.
  void touch(const std::wstring& key) {
    auto found = index_.find(key);
    if (found != index_.end()) {
      order_.splice(order_.end(), order_, found->second);
      return;
    }
    order_.push_back(key);
    try {
      index_.emplace(key, std::prev(order_.end()));
    } catch (...) {
      // List and index must hold the same keys, so a failed index insertion takes the list entry
      // back.
      order_.pop_back();
      throw;
    }
  }
  void remove(const std::wstring& key) {
    auto found = index_.find(key);
    if (found == index_.end()) return;
    order_.erase(found->second);
    index_.erase(found);
  }
  bool empty() const { return order_.empty(); }
  std::size_t size() const { return order_.size(); }
  // The list must not be empty. The reference dies with the entry, so callers copy the key before
  // removing it.
  const std::wstring& oldest() const { return order_.front(); }
  void clear() {
    order_.clear();
    index_.clear();
  }

 private:
  std::list<std::wstring> order_;
  std::unordered_map<std::wstring, std::list<std::wstring>::iterator> index_;
};

// The mutex guards every field. A body in the byte map has its size counted in cached_bytes and
// its key in byte_lru.
struct NetImageCache {
  std::mutex mutex;
  std::unordered_map<std::wstring, SharedBytes> bytes;
  std::unordered_map<std::wstring, int> states;
  KeyRecency byte_lru;
  uint64_t cached_bytes = 0;
  std::unordered_map<std::wstring, std::vector<ImageWaiter>> waiters;
  // Number of keys whose state is pending, kept by hand so that the limit can be tested without
  // walking the states.
  std::size_t pending = 0;
  std::size_t waiter_count = 0;
  KeyRecency failure_lru;
  // Windows that were turned away because the loader was full: woken when
  // any fetch settles, which makes room, so that they ask again.
  std::vector<ImageWaiter> room_waiters;
};

NetImageCache& cache() {
  static NetImageCache instance;
  return instance;
}

// Stops at zero instead of wrapping: 2 less 3 gives 0, not a huge count that would block further
// requests.
void decrement(std::size_t& counter, std::size_t by = 1) { counter = counter > by ? counter - by : 0; }

// Under the cache lock.
void forget_failure(NetImageCache& c, const std::wstring& key) { c.failure_lru.remove(key); }

// Under the cache lock.
void record_failure(NetImageCache& c, const std::wstring& key) {
  forget_failure(c, key);
  auto state = c.states.find(key);
  // Must look at the old state before it is overwritten: only a key that was pending is part of
  // the count.
  if (state != c.states.end() && state->second == kNetUnknownOrPending) decrement(c.pending);
  c.states[key] = kNetFailed;
  c.failure_lru.touch(key);
  // A failure dropped here makes its key unknown again, so a later request fetches it anew.
  while (c.failure_lru.size() > kNetMaxFailures) {
    const std::wstring oldest = c.failure_lru.oldest();
    c.failure_lru.remove(oldest);
    auto gone = c.states.find(oldest);
    if (gone != c.states.end() && gone->second == kNetFailed) c.states.erase(gone);
  }
}

// Under the cache lock: bodies leave, oldest first, while the cache holds too
// much; the body just stored stays.
void evict(NetImageCache& c, const std::wstring& protected_key) {
  // With one body left the loop ends even if that body alone exceeds the limit.
  while (c.cached_bytes > kNetMaxCachedBytes && c.byte_lru.size() >= 2) {
    const std::wstring oldest = c.byte_lru.oldest();
    // If A is protected and the order is A, B, then A moves to the end and the next round evicts
    // B. Having at least two entries guarantees that another key comes up.
    if (oldest == protected_key) {
      c.byte_lru.touch(oldest);
      continue;
    }
    c.byte_lru.remove(oldest);
    auto body = c.bytes.find(oldest);
    if (body != c.bytes.end()) {
      const uint64_t size = body->second ? body->second->size() : 0;
      c.cached_bytes = c.cached_bytes > size ? c.cached_bytes - size : 0;
      c.bytes.erase(body);
    }
    // Without its state the key counts as never asked for; left ready, it would promise a body
    // that is gone.
    c.states.erase(oldest);
  }
}

// Under the cache lock: the waiters of the key leave the map.
std::vector<ImageWaiter> take_waiters(NetImageCache& c, const std::wstring& key) {
  std::vector<ImageWaiter> taken;
  auto found = c.waiters.find(key);
  if (found == c.waiters.end()) return taken;
  taken = std::move(found->second);
  c.waiters.erase(found);
  decrement(c.waiter_count, taken.size());
  return taken;
}

// Call without the cache lock, on waiters already taken out of the cache.
void wake_all(const std::vector<ImageWaiter>& waiters) {
  for (const ImageWaiter& waiter : waiters) waiter.wake();
}

// Under the cache lock: the window is woken when the next fetch settles.
void wait_for_room(NetImageCache& c, HWND window, const std::weak_ptr<Window::LifetimeState>& lifetime) {
  mui::wait_for_room(c.room_waiters, kNetMaxWaiters, window, lifetime);
}

// Under the cache lock: the key's waiters and every window waiting for room
// leave, to be woken once the lock is released.
std::vector<ImageWaiter> take_settled_waiters(NetImageCache& c, const std::wstring& key) {
  std::vector<ImageWaiter> taken = take_waiters(c, key);
  taken.insert(taken.end(), c.room_waiters.begin(), c.room_waiters.end());
  c.room_waiters.clear();
  return taken;
}

// Called from the worker's exception handlers, so it lets nothing escape: an exception leaving a
// thread function would end the process.
void publish_network_failure(const std::wstring& key) {
  try {
    NetImageCache& c = cache();
    std::vector<ImageWaiter> waiters;
    {
      std::lock_guard<std::mutex> lock(c.mutex);
      record_failure(c, key);
      waiters = take_settled_waiters(c, key);
    }
    wake_all(waiters);
  } catch (...) {
    OutputDebugStringW(L"[KIV] network image worker could not publish failure\n");
  }
}

struct NetImageJob {
  std::wstring address;
  std::wstring key;
  int flags = 0;
  // Shared between the job and the pool's active list, so that a stop can cancel a fetch while a
  // worker runs it.
  std::shared_ptr<NetImageCancelState> cancel;
};

}  // namespace

class NetImagePool {
 public:
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<NetImageJob> queue;
  std::vector<std::thread> threads;
  // Cancel states of jobs from submission until their worker is done, queued ones included.
  std::vector<std::shared_ptr<NetImageCancelState>> active;
  bool stopping = false;
};

namespace {

void remove_active(NetImagePool& pool, const std::shared_ptr<NetImageCancelState>& state) {
  std::lock_guard<std::mutex> lock(pool.mutex);
  for (auto it = pool.active.begin(); it != pool.active.end(); ++it) {
    if (*it == state) {
      pool.active.erase(it);
      return;
    }
  }
}

// Settles a job: files its body, or a failure, and wakes those waiting for it or for room.
void store_result(const NetImageJob& job, std::vector<uint8_t>&& body) {
  NetImageCache& c = cache();
  std::vector<ImageWaiter> waiters;
  {
    std::unique_lock<std::mutex> lock(c.mutex);
    // http_fetch reports errors as an empty body, so a successful response without content counts
    // as a failure too.
    if (body.empty()) {
      record_failure(c, job.key);
    } else {
      auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(body));
      auto old = c.bytes.find(job.key);
      if (old != c.bytes.end()) {
        // A body being replaced leaves the total first: with 100 cached, an old body of 30 and a
        // new one of 50 give 120.
        const uint64_t size = old->second ? old->second->size() : 0;
        c.cached_bytes = c.cached_bytes > size ? c.cached_bytes - size : 0;
      }
      c.cached_bytes += shared->size();
      c.bytes[job.key] = std::move(shared);
      auto state = c.states.find(job.key);
      if (state != c.states.end() && state->second == kNetUnknownOrPending) decrement(c.pending);
      c.states[job.key] = kNetReady;
      forget_failure(c, job.key);
      c.byte_lru.touch(job.key);
      // Runs after the touch and the size update, so that the new body is counted; it is protected
      // by its key.
      evict(c, job.key);
    }
    waiters = take_settled_waiters(c, job.key);
  }
  wake_all(waiters);
}

void netimage_worker(NetImagePool* pool) {
  for (;;) {
    NetImageJob job;
    {
      std::unique_lock<std::mutex> lock(pool->mutex);
      // The predicate covers spurious wakeups and a job queued before the wait began.
      pool->wake.wait(lock, [pool] { return pool->stopping || !pool->queue.empty(); });
      // Stopping comes before the queue, so jobs still waiting are not started.
      if (pool->stopping) return;
      job = std::move(pool->queue.front());
      pool->queue.pop_front();
    }
    try {
      // Runs without the pool lock, so other workers and submitters go on during the download.
      std::vector<uint8_t> body = http_fetch(job.address, job.flags, *job.cancel);
      store_result(job, std::move(body));
      remove_active(*pool, job.cancel);
    } catch (const std::bad_alloc&) {
      OutputDebugStringW(L"[KIV] network image worker caught std::bad_alloc\n");
      if (!job.key.empty()) publish_network_failure(job.key);
      remove_active(*pool, job.cancel);
    } catch (...) {
      OutputDebugStringW(L"[KIV] network image worker caught an exception\n");
      if (!job.key.empty()) publish_network_failure(job.key);
      remove_active(*pool, job.cancel);
    }
  }
}

enum class Submitted { kQueued, kBusy, kRefused };

// Busy while the queue is full or the pool stopping; refused when no thread
// runs or the job cannot be added.
Submitted worker_pool_submit(NetImagePool& pool, const std::wstring& address, const std::wstring& key, int flags) {
  std::lock_guard<std::mutex> lock(pool.mutex);
  if (pool.stopping || pool.queue.size() >= kNetMaxQueuedJobs) return Submitted::kBusy;
  // Threads start on demand, one per submission up to the limit. A new one blocks on the pool
  // mutex until this function returns.
  if (pool.threads.size() < kNetMaxThreads) {
    try {
      pool.threads.emplace_back(netimage_worker, &pool);
    } catch (...) {
      // With at least one thread running, the job can still be served, only later.
      if (pool.threads.empty()) return Submitted::kRefused;
    }
  }
  auto state = std::make_shared<NetImageCancelState>();
  pool.active.push_back(state);
  try {
    pool.queue.push_back(NetImageJob{address, key, flags, state});
  } catch (...) {
    // The lock has been held since the push, so the last entry is still this job's.
    pool.active.pop_back();
    return Submitted::kRefused;
  }
  pool.wake.notify_one();
  return Submitted::kQueued;
}

bool pool_has_room(NetImagePool& pool) {
  std::lock_guard<std::mutex> lock(pool.mutex);
  return !pool.stopping && pool.queue.size() < kNetMaxQueuedJobs;
}

}  // namespace

void NetImageCancelState::cancel() {
  // The flag is set before the handle is taken. http_fetch publishes its handle before it reads
  // the flag, so one of the two sides always closes it.
  cancelled.store(true);
  close_published_request(request);
}

void wake_image_window(HWND window, const std::weak_ptr<Window::LifetimeState>& lifetime) {
  const std::shared_ptr<Window::LifetimeState> alive = lifetime.lock();
  if (window == nullptr || !alive || !IsWindow(window)) return;
  // At most one message is outstanding per window, however many images settle meanwhile.
  if (alive->images_wake_posted.exchange(true)) return;  // the frame it asked for is still to come
  // A failed post must clear the mark, or later wakes would be swallowed.
  if (!PostMessageW(window, WM_KIV_IMAGES_READY, 0, 0)) alive->images_wake_posted.store(false);
}

void wait_for_room(std::vector<ImageWaiter>& list, std::size_t most, HWND window,
                   const std::weak_ptr<Window::LifetimeState>& lifetime) {
  // Entries of windows that have gone are dropped first, so they do not use up the limit.
  list.erase(std::remove_if(list.begin(), list.end(), [](const ImageWaiter& w) { return w.gone(); }), list.end());
  for (const ImageWaiter& w : list) {
    if (w.is(window, lifetime)) return;
  }
  // A full list turns the window away without a note, and no wake follows from here.
  if (list.size() < most) list.push_back(ImageWaiter{window, lifetime});
}

// Returns the state and, for a ready key, shares the body and marks it recently used. An unknown
// key and a pending one give the same value; the bytes are then left untouched.
int net_cache_lookup(const std::wstring& address, int flags, SharedBytes* bytes) {
  const std::wstring key = net_image_key(address, flags);
  NetImageCache& c = cache();
  std::lock_guard<std::mutex> lock(c.mutex);
  auto state = c.states.find(key);
  if (state == c.states.end()) return kNetUnknownOrPending;
  if (state->second == kNetReady) {
    auto body = c.bytes.find(key);
    if (body != c.bytes.end() && body->second) {
      *bytes = body->second;
      c.byte_lru.touch(key);
    }
  }
  return state->second;
}

// Only the caller that makes the key pending starts a fetch; later ones join its waiters. A key
// already ready or failed just wakes the window.
void request_network_image(const std::wstring& address, HWND window,
                           const std::weak_ptr<Window::LifetimeState>& lifetime, int flags) {
  const std::wstring key = net_image_key(address, flags);
  NetImageCache& c = cache();
  bool start_fetch = false;
  bool wake_now = false;
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    auto state = c.states.find(key);
    if (state == c.states.end()) {
      if (c.pending >= kNetMaxPendingKeys) {
        // Busy, not failed: a pending key settles later and wakes the window.
        wait_for_room(c, window, lifetime);
        return;
      }
      c.states[key] = kNetUnknownOrPending;
      ++c.pending;
      start_fetch = true;
      state = c.states.find(key);
    } else if (state->second != kNetUnknownOrPending) {
      wake_now = true;
    }
    if (state != c.states.end() && state->second == kNetUnknownOrPending) {
      std::vector<ImageWaiter>& list = c.waiters[key];
      bool present = false;
      for (const ImageWaiter& w : list) present = present || w.is(window, lifetime);
      if (!present) {
        // Beyond either limit the window waits for room instead, and is woken by whichever fetch
        // settles next.
        if (list.size() < kNetMaxWaitersPerKey && c.waiter_count < kNetMaxWaiters) {
          list.push_back(ImageWaiter{window, lifetime});
          ++c.waiter_count;
        } else {
          wait_for_room(c, window, lifetime);
        }
      }
    }
  }
  // Called after the cache lock is released, because the pool takes its own mutex.
  const Submitted submitted = start_fetch ? worker_pool_submit(worker_pool(), address, key, flags) : Submitted::kQueued;
  if (submitted != Submitted::kQueued) {
    // A full queue leaves the key unknown, as if never asked for: its other
    // waiters ask again when woken, this window once a fetch settles (at once
    // when the queue has room again meanwhile, since then no settling fetch
    // may be left to wake it; never before, which would have it ask again and
    // again while the queue stays full). Anything else fails the key.
    std::vector<ImageWaiter> waiters;
    {
      std::lock_guard<std::mutex> lock(c.mutex);
      if (submitted == Submitted::kBusy) {
        auto state = c.states.find(key);
        // The lock was free in between, so the key may have been settled or cleared; it leaves the
        // pending count only if still pending.
        if (state != c.states.end() && state->second == kNetUnknownOrPending) {
          decrement(c.pending);
          c.states.erase(state);
        }
        wait_for_room(c, window, lifetime);
      } else {
        record_failure(c, key);
      }
      waiters = take_waiters(c, key);
      if (submitted == Submitted::kBusy) {
        waiters.erase(std::remove_if(waiters.begin(), waiters.end(),
                                     [&](const ImageWaiter& w) { return w.is(window, lifetime); }),
                      waiters.end());
      }
    }
    wake_all(waiters);
    if (submitted == Submitted::kBusy && pool_has_room(worker_pool())) wake_now = true;
  }
  if (wake_now) wake_image_window(window, lifetime);
}

NetImagePool& worker_pool() {
  // Never freed: its threads may outlive every static destructor.
  static NetImagePool* pool = new NetImagePool;
  return *pool;
}

// Cancels the fetches, joins the workers and empties the cache. The pool can be used again
// afterwards, as the next submission starts new threads. It must not be called from a worker,
// which would join itself.
void worker_pool_stop(NetImagePool& pool) {
  std::deque<NetImageJob> jobs;
  std::vector<std::thread> threads;
  std::vector<std::shared_ptr<NetImageCancelState>> active;
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    pool.stopping = true;
    jobs.swap(pool.queue);
    threads.swap(pool.threads);
    active.swap(pool.active);
  }
  // Closing the request handles makes blocked WinHTTP calls fail, so the joins below need not wait
  // for whole downloads.
  for (const auto& state : active) state->cancel();
  pool.wake.notify_all();
  // Joined without the pool lock, which the workers need to see the stop and to leave the active
  // list.
  for (std::thread& thread : threads) {
    if (thread.joinable()) thread.join();
  }
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    // Submissions were answered as busy until now; lifting this before the joins could leave a
    // worker waiting for jobs and the join hanging.
    pool.stopping = false;
  }
  NetImageCache& c = cache();
  // Cleared after the joins, so no old worker can put a result back. Waiters are dropped without
  // being woken.
  std::lock_guard<std::mutex> lock(c.mutex);
  c.bytes.clear();
  c.states.clear();
  c.byte_lru.clear();
  c.failure_lru.clear();
  c.waiters.clear();
  c.cached_bytes = 0;
  c.pending = 0;
  c.waiter_count = 0;
  c.room_waiters.clear();
}

// Blocks the calling worker until the body is complete or the fetch fails, and returns an empty
// vector for any failure, cancellation included.
std::vector<uint8_t> http_fetch(const std::wstring& address, int flags, NetImageCancelState& cancel) {
  std::vector<uint8_t> body;
  const uint64_t deadline = GetTickCount64() + kNetFetchDeadlineMs;
  HttpTarget target;
  if (!crack_http_url(address, &target) || cancel.cancelled.load()) return body;
  InternetHandle session(open_http_session(address, flags));
  if (!session) return body;
  // Milliseconds for resolving, connecting, sending and receiving; the request gets its own values
  // below.
  WinHttpSetTimeouts(session.get(), 10000, 10000, 15000, 20000);
  if (GetTickCount64() >= deadline || cancel.cancelled.load()) return body;
  InternetHandle connection(WinHttpConnect(session.get(), target.host.c_str(), target.port, 0));
  if (!connection) return body;
  HINTERNET request = open_get_request(connection.get(), target);
  if (request == nullptr) return body;
  cancel.request.store(request);
  // Catches a cancel that came before the handle was published and so found nothing to close.
  if (cancel.cancelled.load()) close_published_request(cancel.request);

  bool ok = false;
  auto set_timeouts = [&] {
    // Every phase may use all the time left, so the values are renewed before each read and shrink
    // towards the deadline.
    const int left = remaining_ms(deadline);
    WinHttpSetTimeouts(request, left, left, left, left);
  };
  // `request` stays valid for these calls: a cancel only closes the handle,
  // which makes the pending call fail.
  set_timeouts();
  apply_certificate_flags(request, target, flags);
  if (WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) &&
      WinHttpReceiveResponse(request, nullptr) && http_status_ok(request)) {
    for (;;) {
      if (GetTickCount64() >= deadline || cancel.cancelled.load() || cancel.request.load() == nullptr) break;
      set_timeouts();
      DWORD available = 0;
      if (!WinHttpQueryDataAvailable(request, &available)) break;
      // Zero bytes available marks the end of the body, the only way out of the loop that counts
      // as success.
      if (available == 0) {
        ok = true;
        break;
      }
      // Tested before growing the buffer, so a body over the limit is given up without being held
      // in memory.
      if (body.size() + available > kNetMaxBodyBytes) break;
      const std::size_t before = body.size();
      body.resize(before + available);
      DWORD read = 0;
      if (!WinHttpReadData(request, body.data() + before, available, &read) || read == 0) break;
      // A read may return less than announced: 10000 bytes held and 8000 available make 18000, and
      // a read of 5000 trims that to 15000.
      body.resize(before + read);
    }
  }
  // A partial body must not reach the cache, where it would pass for a whole image.
  if (!ok) body.clear();
  // Does nothing if a cancel has already closed the handle.
  close_published_request(cancel.request);
  return body;
}

}  // namespace mui
