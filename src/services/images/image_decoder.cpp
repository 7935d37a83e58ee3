/*
 * Decodes images on worker threads and keeps the outcome, failures included, under string keys. A
 * request first makes a pending entry under the cache lock, then queues the work under the queue
 * lock; a worker decodes it with neither lock held and publishes the result into the entry, which
 * wakes the windows waiting there. The two locks are never held together, so they need no order
 * between them. A key joins the LRU list only once it has settled, so eviction cannot remove one
 * that is still being decoded.
 */
#include "src/services/images/image_decoder.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_map>
#include <utility>

#include "src/services/formats/image_rules.h"

namespace mui {
namespace {

struct DecodeRequest {
  std::wstring key;
  std::wstring path;
  SharedBytes bytes;
  int box_width = 0;
  int box_height = 0;
  int fit = 0;
};

// Waiters are added only while the status is pending, and settling the entry takes them all out.
struct CacheEntry {
  int status = kDecodePending;
  SharedPixels pixels;
  std::vector<ImageWaiter> waiters;
  // Meaningful only while in_lru is true; moving the node within the list keeps it valid.
  std::list<std::wstring>::iterator position;
  bool in_lru = false;
};

struct DecoderCache {
  std::mutex mutex;
  std::unordered_map<std::wstring, CacheEntry> entries;
  std::list<std::wstring> lru;  // settled keys, oldest first
  uint64_t cached_bytes = 0;
  std::size_t pending = 0;
  std::size_t waiter_count = 0;
  // Windows that were told the decoder is busy: woken when any decode
  // settles, which makes room, so that they ask again.
  std::vector<ImageWaiter> room_waiters;
};

// The mutex guards the requests, the threads and the stopping flag alike.
struct DecoderQueue {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<DecodeRequest> requests;
  std::vector<std::thread> threads;
  bool stopping = false;
};

DecoderCache& cache() {
  static DecoderCache instance;
  return instance;
}

// Destroying a std::thread that is still joinable ends the process, so a destructor run before the
// workers were joined would be fatal.
DecoderQueue& queue() {
  // Never freed: its threads may outlive every static destructor.
  static DecoderQueue* instance = new DecoderQueue;
  return *instance;
}

// Stops at zero: 2 less 5 gives 0, where unsigned arithmetic would wrap to a huge count and make
// every limit look reached.
void decrement(std::size_t& counter, std::size_t by = 1) { counter = counter > by ? counter - by : 0; }

uint64_t byte_count(const SharedPixels& pixels) { return pixels ? pixels->pixels.size() : 0; }

// Under the cache lock. False when the list node cannot be made.
bool touch_lru(DecoderCache& c, const std::wstring& key, CacheEntry& entry) {
  if (entry.in_lru) {
    // Splicing relinks the existing node without allocating, so a key already in the list cannot
    // fail here.
    c.lru.splice(c.lru.end(), c.lru, entry.position);
    return true;
  }
  try {
    c.lru.push_back(key);
  } catch (const std::bad_alloc&) {
    return false;
  }
  entry.position = std::prev(c.lru.end());
  entry.in_lru = true;
  return true;
}

// Under the cache lock: the oldest settled entries leave while the cache holds
// too many bytes or entries; the protected key stays.
void evict_lru(DecoderCache& c, const std::wstring& protected_key) {
  // Five images of 2048 x 2048 take 16,777,216 bytes each, 83,886,080 together; dropping the
  // oldest leaves 67,108,864, which is not above the limit, so the loop ends. Pending entries
  // count towards the number of entries but are not in the list, so the list can run empty first.
  while ((c.cached_bytes > kDecoderMaxCachedBytes || c.entries.size() > kDecoderMaxEntries) && !c.lru.empty()) {
    // A copy, because pop_front destroys the node while the key is still needed for the search
    // below.
    const std::wstring oldest = c.lru.front();
    if (oldest == protected_key) {
      // With no other key left, moving this one to the back would repeat for ever, so a single
      // image over the limit stays.
      if (c.lru.size() == 1) return;
      c.lru.splice(c.lru.end(), c.lru, c.lru.begin());
      continue;
    }
    c.lru.pop_front();
    auto found = c.entries.find(oldest);
    if (found == c.entries.end()) continue;
    const uint64_t bytes = byte_count(found->second.pixels);
    c.cached_bytes = c.cached_bytes > bytes ? c.cached_bytes - bytes : 0;
    decrement(c.waiter_count, found->second.waiters.size());
    c.entries.erase(found);
  }
}

// Under the cache lock: the window is woken when the next decode settles.
void wait_for_room(DecoderCache& c, HWND window, const std::weak_ptr<Window::LifetimeState>& lifetime) {
  // The mui:: prefix picks the function of the outer namespace instead of this one.
  mui::wait_for_room(c.room_waiters, kDecoderMaxWaiters, window, lifetime);
}

// Settles a key, as failed when the pixels are null. The waiters are swapped into locals under the
// lock and woken after it is released, so a window that reacts at once does not have to wait for
// it.
void publish(const std::wstring& key, SharedPixels pixels) {
  std::vector<ImageWaiter> waiters;
  std::vector<ImageWaiter> room;
  try {
    DecoderCache& c = cache();
    bool lru_failed = false;
    {
      std::lock_guard<std::mutex> lock(c.mutex);
      room.swap(c.room_waiters);
      auto found = c.entries.find(key);
      if (found == c.entries.end()) return;  // the cache was emptied meanwhile
      CacheEntry& entry = found->second;
      if (entry.status == kDecodePending) decrement(c.pending);
      // The status and the byte count are both read from the pixels before the move below leaves
      // the pointer null.
      entry.status = pixels ? kDecodeReady : kDecodeFailed;
      c.cached_bytes += byte_count(pixels);
      entry.pixels = std::move(pixels);
      waiters.swap(entry.waiters);
      decrement(c.waiter_count, waiters.size());
      // An entry outside the LRU list could never be evicted, so its pixels are given up and the
      // key settles as failed.
      if (!touch_lru(c, key, entry)) {
        const uint64_t bytes = byte_count(entry.pixels);
        c.cached_bytes = c.cached_bytes > bytes ? c.cached_bytes - bytes : 0;
        entry.pixels.reset();
        entry.status = kDecodeFailed;
        lru_failed = true;
      }
      // The new key is protected so that the windows about to be woken can still find it, even
      // when it is over the limit by itself.
      evict_lru(c, key);
    }
    if (lru_failed) OutputDebugStringW(L"[KIV] image decoder LRU allocation failed; result discarded\n");
  } catch (...) {
    OutputDebugStringW(L"[KIV] image decoder could not publish its result\n");
  }
  for (const ImageWaiter& waiter : waiters) waiter.wake();
  for (const ImageWaiter& waiter : room) waiter.wake();
}

// Releases a COM pointer at the end of its scope.
template <class T>
class ComRef {
 public:
  ~ComRef() {
    if (pointer_ != nullptr) pointer_->Release();
  }
  // Does not release a pointer already held, so it is for an empty reference; decode_image fills
  // each of its references at most once.
  T** put() { return &pointer_; }
  T* get() const { return pointer_; }
  T* operator->() const { return pointer_; }

 private:
  T* pointer_ = nullptr;
};

// When COM or the factory cannot be set up the thread still serves the queue: decode_image answers
// null for a null factory, so the keys settle as failed instead of staying pending.
void worker_loop() {
  const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  IWICImagingFactory* factory = nullptr;
  if (SUCCEEDED(com)) {
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory2, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(&factory)))) {
      factory = nullptr;
    }
  }
  DecoderQueue& q = queue();
  for (;;) {
    DecodeRequest request;
    {
      std::unique_lock<std::mutex> lock(q.mutex);
      q.wake.wait(lock, [&q] { return q.stopping || !q.requests.empty(); });
      // Tested before the queue is read, so a stopping worker takes no further request.
      if (q.stopping) break;
      request = std::move(q.requests.front());
      q.requests.pop_front();
    }
    SharedPixels pixels;
    // An exception leaving a thread function would end the process, so it becomes a failed decode.
    try {
      pixels = decode_image(factory, request.path, request.bytes, request.box_width, request.box_height, request.fit);
    } catch (...) {
      pixels.reset();
    }
    publish(request.key, std::move(pixels));
  }
  // The factory has to go before COM is closed on this thread.
  if (factory != nullptr) factory->Release();
  if (SUCCEEDED(com)) CoUninitialize();
}

// Busy while the queue is full or stopping; refused when no thread runs.
DecodeRequestResult enqueue(DecodeRequest&& request) {
  DecoderQueue& q = queue();
  std::lock_guard<std::mutex> lock(q.mutex);
  if (q.stopping || q.requests.size() >= kDecoderMaxQueued) return kDecodeBusy;
  // One thread is added per request until four exist, whether or not the others are idle: the
  // fourth request starts the last one, the fifth starts none.
  if (q.threads.size() < kDecoderMaxThreads) {
    try {
      q.threads.emplace_back(worker_loop);
    } catch (...) {
      // With at least one worker running, a failed start costs only speed and the request is still
      // queued.
      if (q.threads.empty()) return kDecodeRefused;
    }
  }
  q.requests.push_back(std::move(request));
  q.wake.notify_one();
  return kDecodeAccepted;
}

bool queue_has_room() {
  DecoderQueue& q = queue();
  std::lock_guard<std::mutex> lock(q.mutex);
  return !q.stopping && q.requests.size() < kDecoderMaxQueued;
}

// A key whose decode could not be queued leaves the cache as if never asked
// for: its other waiters are woken to ask again, and the caller's window once
// a decode settles (at once when the queue has room again meanwhile, since
// then no settling decode may be left to wake it; never before that, which
// would have it ask again and again while the queue stays full).
void withdraw(const std::wstring& key, HWND window, const std::weak_ptr<Window::LifetimeState>& lifetime) {
  DecoderCache& c = cache();
  std::vector<ImageWaiter> waiters;
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    auto found = c.entries.find(key);
    // The lock was free since the entry was made, so the key may have gone or settled by now; then
    // there is nothing to take back.
    if (found != c.entries.end() && found->second.status == kDecodePending) {
      decrement(c.pending);
      waiters.swap(found->second.waiters);
      decrement(c.waiter_count, waiters.size());
      c.entries.erase(found);
    }
    waiters.erase(std::remove_if(waiters.begin(), waiters.end(),
                                 [&](const ImageWaiter& w) { return w.is(window, lifetime); }),
                  waiters.end());
    wait_for_room(c, window, lifetime);
  }
  for (const ImageWaiter& waiter : waiters) waiter.wake();
  // The check comes after the window is registered: the other way round, the last decode could
  // settle in between and leave nobody to wake it.
  if (queue_has_room()) wake_image_window(window, lifetime);
}

}  // namespace

int ImageDecoder::lookup(const std::wstring& key, SharedPixels* pixels) {
  try {
    DecoderCache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    auto found = c.entries.find(key);
    if (found == c.entries.end()) return kDecodeUnknown;
    CacheEntry& entry = found->second;
    if (entry.status == kDecodeReady && entry.pixels) {
      if (!touch_lru(c, key, entry)) {
        const uint64_t bytes = byte_count(entry.pixels);
        c.cached_bytes = c.cached_bytes > bytes ? c.cached_bytes - bytes : 0;
        entry.pixels.reset();
        entry.status = kDecodeFailed;
        return kDecodeFailed;
      }
      *pixels = entry.pixels;
    }
    // Unknown and pending are both 0, so a caller cannot tell a key never asked for from one still
    // being decoded.
    return entry.status;
  } catch (...) {
    OutputDebugStringW(L"[KIV] image decoder cache lookup failed\n");
    return kDecodeFailed;
  }
}

// Only the call that creates the entry queues a decode; later ones for the same key join its
// waiters. The box and fit are not compared, so the key itself must tell sizes apart.
DecodeRequestResult ImageDecoder::request(const std::wstring& path, const std::wstring& key, const SharedBytes& bytes,
                                          int box_width, int box_height, int fit, HWND window,
                                          const std::weak_ptr<Window::LifetimeState>& lifetime) {
  if (key.empty() || path.empty() == (bytes == nullptr) || window == nullptr || lifetime.expired() ||
      !IsWindow(window)) {
    return kDecodeRefused;
  }
  // True while this call answers for a new pending entry that the queue has not yet answered for.
  // If something throws in that time, the handler settles the key as failed, since no decode would
  // ever do so.
  bool created = false;
  try {
    DecodeRequest request{key, path, bytes, box_width, box_height, fit};
    DecoderCache& c = cache();
    bool wake_now = false;
    {
      std::lock_guard<std::mutex> lock(c.mutex);
      auto found = c.entries.find(key);
      // Eviction runs only when a decode settles, so new keys may pass the 512 kept entries for a
      // while: 512 and 128 pending ones make the 640 allowed here.
      if (found == c.entries.end()) {
        // Every pending key settles later and wakes the window then.
        if (c.pending >= kDecoderMaxPending || c.entries.size() >= kDecoderMaxEntriesOnArrival) {
          wait_for_room(c, window, lifetime);
          return kDecodeBusy;
        }
        found = c.entries.emplace(key, CacheEntry{}).first;
        ++c.pending;
        created = true;
      }
      CacheEntry& entry = found->second;
      if (entry.status != kDecodePending) {
        wake_now = true;
      } else {
        std::size_t dead = 0;
        // Waiters whose window is gone are dropped first, so that they do not use up the limits
        // checked below.
        for (auto it = entry.waiters.begin(); it != entry.waiters.end();) {
          if (it->gone()) {
            it = entry.waiters.erase(it);
            ++dead;
          } else {
            ++it;
          }
        }
        decrement(c.waiter_count, dead);
        bool present = false;
        for (const ImageWaiter& w : entry.waiters) present = present || w.is(window, lifetime);
        if (!present) {
          if (entry.waiters.size() >= kDecoderMaxWaitersPerKey || c.waiter_count >= kDecoderMaxWaiters) {
            // No decode has been queued for the new entry yet; left behind, it would stay pending
            // for good.
            if (created) {
              decrement(c.pending);
              c.entries.erase(found);
            }
            wait_for_room(c, window, lifetime);
            return kDecodeBusy;
          }
          entry.waiters.push_back(ImageWaiter{window, lifetime});
          ++c.waiter_count;
        }
      }
    }
    if (created) {
      const DecodeRequestResult queued = enqueue(std::move(request));
      created = false;
      if (queued == kDecodeBusy) {
        withdraw(key, window, lifetime);
        return kDecodeBusy;
      }
      if (queued == kDecodeRefused) {
        // Settling the key as failed also wakes any window that joined it since the lock was
        // released.
        publish(key, nullptr);
        return kDecodeRefused;
      }
    }
    if (wake_now) wake_image_window(window, lifetime);
    return kDecodeAccepted;
  } catch (...) {
    OutputDebugStringW(L"[KIV] image decoder could not enqueue a request\n");
    if (created) publish(key, nullptr);
    return kDecodeRefused;
  }
}

// The threads are joined without the queue lock, because each needs it to see the flag and leave.
// A decode already running finishes and publishes before its join returns, so the cache is emptied
// last.
void ImageDecoder::stop() {
  DecoderQueue& q = queue();
  std::deque<DecodeRequest> dropped;
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    q.stopping = true;
    dropped.swap(q.requests);
    threads.swap(q.threads);
  }
  q.wake.notify_all();
  for (std::thread& thread : threads) {
    if (thread.joinable()) thread.join();
  }
  {
    // Cleared only after the joins; a worker that missed the flag would go back to waiting and
    // never end.
    std::lock_guard<std::mutex> lock(q.mutex);
    q.stopping = false;
  }
  clear_cache();
}

// Waiting windows are dropped without being woken, and a running decode that finds its key gone
// discards its result.
void ImageDecoder::clear_cache() {
  DecoderCache& c = cache();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.entries.clear();
  c.lru.clear();
  c.cached_bytes = 0;
  c.pending = 0;
  c.waiter_count = 0;
  c.room_waiters.clear();
}

void ImageDecoder::shutdown() {
  try {
    stop();
  } catch (...) {
    OutputDebugStringW(L"[KIV] image decoder shutdown failed\n");
    try {
      clear_cache();
    } catch (...) {
    }
  }
}

SharedPixels decode_image(IWICImagingFactory* factory, const std::wstring& path, const SharedBytes& bytes,
                          int box_width, int box_height, int fit) {
  if (factory == nullptr || path.empty() == (bytes == nullptr)) return nullptr;
  ComRef<IWICBitmapDecoder> decoder;
  ComRef<IWICStream> stream;
  if (!path.empty()) {
    WIN32_FILE_ATTRIBUTE_DATA info{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &info)) return nullptr;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return nullptr;
    // The size comes in two 32-bit halves: high 1 and low 0 mean 4,294,967,296 bytes, which the
    // low half alone would show as 0.
    const uint64_t size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (size < 1 || size > kDecoderMaxInputBytes) return nullptr;
    if (FAILED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                  WICDecodeMetadataCacheOnDemand, decoder.put()))) {
      return nullptr;
    }
  } else {
    if (bytes->empty() || bytes->size() > kDecoderMaxInputBytes) return nullptr;
    // The stream reads the caller's buffer in place, so the bytes must stay alive and unchanged
    // until decoding ends.
    if (FAILED(factory->CreateStream(stream.put())) ||
        FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes->data()), static_cast<DWORD>(bytes->size()))) ||
        FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                                decoder.put()))) {
      return nullptr;
    }
  }
  ComRef<IWICBitmapFrameDecode> frame;
  UINT source_w = 0;
  UINT source_h = 0;
  // Only the first frame is read, so an animated picture gives a still one.
  if (FAILED(decoder->GetFrame(0, frame.put())) || FAILED(frame->GetSize(&source_w, &source_h))) return nullptr;
  uint32_t width = 0;
  uint32_t height = 0;
  if (!fit_decode_size(source_w, source_h, box_width, box_height, fit, &width, &height)) return nullptr;

  IWICBitmapSource* source = frame.get();
  ComRef<IWICBitmapScaler> scaler;
  if (width != source_w || height != source_h) {
    if (FAILED(factory->CreateBitmapScaler(scaler.put())) ||
        FAILED(scaler->Initialize(frame.get(), width, height, WICBitmapInterpolationModeFant))) {
      return nullptr;
    }
    source = scaler.get();
  }
  ComRef<IWICFormatConverter> converter;
  if (FAILED(factory->CreateFormatConverter(converter.put())) ||
      FAILED(converter->Initialize(source, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom))) {
    return nullptr;
  }
  // At 300 x 200 the stride is 1,200 and the total 240,000 bytes. The 64-bit factor keeps the
  // products from wrapping before the limit is checked.
  const uint64_t stride = 4ull * width;
  const uint64_t total = stride * height;
  if (total == 0 || total > kMaxDecodedBytes) return nullptr;
  std::shared_ptr<DecodedImagePixels> result;
  try {
    result = std::make_shared<DecodedImagePixels>();
    result->pixels.resize(static_cast<std::size_t>(total));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  result->source_width = source_w;
  result->source_height = source_h;
  result->width = width;
  result->height = height;
  result->stride = static_cast<uint32_t>(stride);
  // The null rectangle asks for the whole picture; scaling and conversion are carried out as the
  // pixels are pulled through the chain here.
  if (FAILED(converter->CopyPixels(nullptr, static_cast<UINT>(stride), static_cast<UINT>(total),
                                   result->pixels.data()))) {
    return nullptr;
  }
  return result;
}

}  // namespace mui
