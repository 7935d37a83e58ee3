#pragma once
// The network image loader: the bytes of pictures at http(s) addresses,
// fetched once per address and flags however many elements and windows ask,
// on a pool of at most six worker threads, kept in one process-wide cache
// (64 MiB of bodies, least recently used first out, and up to 1,024
// remembered failures), with every waiting window woken by
// WM_KIV_IMAGES_READY when its address settles. Decoding is not done here.
#include <windows.h>
#include <winhttp.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/core/window/window.h"

namespace mui {

// A downloaded body, shared read-only by the cache and its readers.
using SharedBytes = std::shared_ptr<const std::vector<uint8_t>>;

// States of a network key.
enum NetImageState : int { kNetUnknownOrPending = 0, kNetReady = 1, kNetFailed = 2 };

inline constexpr std::size_t kNetMaxPendingKeys = 256;
inline constexpr std::size_t kNetMaxWaitersPerKey = 64;
inline constexpr std::size_t kNetMaxWaiters = 1024;
inline constexpr uint64_t kNetMaxCachedBytes = 67108864;
inline constexpr std::size_t kNetMaxFailures = 1024;
inline constexpr std::size_t kNetMaxQueuedJobs = 256;
inline constexpr std::size_t kNetMaxThreads = 6;
inline constexpr uint64_t kNetFetchDeadlineMs = 120000;
inline constexpr std::size_t kNetMaxBodyBytes = 33554432;

// The cancel state of one fetch, shared by the pool's active list and the
// worker fetching it.
struct NetImageCancelState {
  std::atomic<bool> cancelled{false};
  std::atomic<HINTERNET> request{nullptr};
  // Marks the fetch cancelled and closes its request (a blocked call returns).
  void cancel();
};

// The state of the address under the flags; with kNetReady and a body, the
// body (which becomes the most recently used one).
int net_cache_lookup(const std::wstring& address, int flags, SharedBytes* bytes);

// Makes sure the address is being fetched and that the window is woken when it
// settles (at once when it already has). A loader too full to take the
// address records nothing against it and wakes the window when a fetch
// settles, to ask again.
void request_network_image(const std::wstring& address, HWND window,
                           const std::weak_ptr<Window::LifetimeState>& lifetime, int flags);

class NetImagePool;
NetImagePool& worker_pool();
// Cancels the fetches in flight, joins the workers and empties the cache; the
// pool starts threads again on the next request.
void worker_pool_stop(NetImagePool& pool);

// One GET with the loader's deadline and body cap; empty on any failure.
std::vector<uint8_t> http_fetch(const std::wstring& address, int flags, NetImageCancelState& cancel);

// Posts WM_KIV_IMAGES_READY when the handle is a window whose token lives and
// no wake-up is posted yet that the window's next whole frame has not seen.
void wake_image_window(HWND window, const std::weak_ptr<Window::LifetimeState>& lifetime);

// A window waiting for a picture: its handle and its lifetime token.
struct ImageWaiter {
  HWND window = nullptr;
  std::weak_ptr<Window::LifetimeState> lifetime;

  // The same window with the same token.
  bool is(HWND other, const std::weak_ptr<Window::LifetimeState>& token) const {
    return window == other && !lifetime.owner_before(token) && !token.owner_before(lifetime);
  }
  // No handle, an expired token, or not a window any more.
  bool gone() const { return window == nullptr || lifetime.expired() || !IsWindow(window); }
  void wake() const { wake_image_window(window, lifetime); }
};

// Notes the window among those to wake when a queue that turned it away has
// room again: once per window, after dropping the waiters that are gone, and
// only while the list holds fewer than `most`.
void wait_for_room(std::vector<ImageWaiter>& list, std::size_t most, HWND window,
                   const std::weak_ptr<Window::LifetimeState>& lifetime);

}  // namespace mui
