#pragma once
// The image decoder: image files and downloaded bytes turned into 32-bit
// premultiplied BGRA pixels at the size an element's box and fit need, on up
// to four threads (each with its own imaging factory in the multithreaded
// apartment), kept in one process-wide cache of decoded pixels (64 MiB and
// 512 entries, least recently used first out). Every window that waits for a
// key is woken with WM_KIV_IMAGES_READY when the key settles.
#include <windows.h>
#include <wincodec.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/core/window/window.h"
#include "src/services/net/net_image_loader.h"

namespace mui {

// Decoded pixels, immutable once made and shared by the cache and elements.
struct DecodedImagePixels {
  uint32_t source_width = 0;  // the picture's own size
  uint32_t source_height = 0;
  uint32_t width = 0;  // the decoded size
  uint32_t height = 0;
  uint32_t stride = 0;  // 4 x width
  std::vector<uint8_t> pixels;
};
using SharedPixels = std::shared_ptr<const DecodedImagePixels>;

// Status of a decode key.
enum DecodeStatus : int { kDecodeUnknown = 0, kDecodePending = 0, kDecodeReady = 1, kDecodeFailed = 2 };

inline constexpr std::size_t kDecoderMaxQueued = 128;
inline constexpr std::size_t kDecoderMaxThreads = 4;
inline constexpr std::size_t kDecoderMaxPending = 128;
inline constexpr std::size_t kDecoderMaxEntriesOnArrival = 640;
inline constexpr std::size_t kDecoderMaxEntries = 512;
inline constexpr uint64_t kDecoderMaxCachedBytes = 67108864;
inline constexpr std::size_t kDecoderMaxWaitersPerKey = 64;
inline constexpr std::size_t kDecoderMaxWaiters = 1024;
inline constexpr uint64_t kDecoderMaxInputBytes = 33554432;

// What became of a request.
enum DecodeRequestResult : int {
  // Refused for good: bad arguments, a window that is gone, no thread could
  // be started. The caller records the key as failed.
  kDecodeRefused = 0,
  // The caller's window will be woken when the key settles (at once when it
  // already has).
  kDecodeAccepted = 1,
  // No room now (the queue, the pending entries or the waiter lists are
  // full): nothing is recorded against the key, and the window is woken when
  // a decode settles, to ask again.
  kDecodeBusy = 2,
};

class ImageDecoder {
 public:
  // 0 for an unknown key, else its status; with kDecodeReady the pixels (the
  // entry becomes the most recently used).
  static int lookup(const std::wstring& key, SharedPixels* pixels);
  // Asks for the key to be decoded from the file `path` or from `bytes`
  // (exactly one of them) for the box and fit, and for the window to be woken
  // when it settles.
  static DecodeRequestResult request(const std::wstring& path, const std::wstring& key, const SharedBytes& bytes, int box_width,
                      int box_height, int fit, HWND window, const std::weak_ptr<Window::LifetimeState>& lifetime);
  // Stops the workers (queued requests are dropped undecoded) and empties the
  // cache; the decoder starts threads again on the next request.
  static void stop();
  static void clear_cache();
  // stop(), and the cache emptied even when that fails (shutdown).
  static void shutdown();
};

// Decodes the file or the bytes with the factory at the fitted size; null on
// any failure (missing or unreadable input, 0 or more than 32 MiB, unknown
// format, a picture above 16,384 pixels a side or 64 megapixels).
SharedPixels decode_image(IWICImagingFactory* factory, const std::wstring& path, const SharedBytes& bytes,
                          int box_width, int box_height, int fit);

}  // namespace mui
