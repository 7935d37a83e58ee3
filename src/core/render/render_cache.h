#pragma once
// A window's brushes and text formats, shared by every element of the window
// from frame to frame and borrowed by each render context.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

struct ID2D1SolidColorBrush;
struct IDWriteTextFormat;
struct IDWriteFontFallback;

namespace mui {

// A format is shared by (family, size x scale in 1/16 pixel, bold, wrap).
struct TextFormatKey {
  std::wstring family;
  int32_t size16 = 0;
  bool bold = false;
  bool wrap = false;
  friend bool operator==(const TextFormatKey&, const TextFormatKey&) = default;
};

struct TextFormatKeyHash {
  std::size_t operator()(const TextFormatKey& k) const noexcept {
    std::size_t h = std::hash<std::wstring>{}(k.family);
    h ^= std::hash<int32_t>{}(k.size16) + 0x9e3779b9u + (h << 6) + (h >> 2);
    return h ^ ((k.bold ? 1u : 0u) | (k.wrap ? 2u : 0u));
  }
};

// Beyond these counts the frame empties the cache (windows that draw many
// colours or sizes would otherwise grow without bound).
inline constexpr std::size_t kMaxCachedBrushes = 1024;
inline constexpr std::size_t kMaxCachedTextFormats = 256;

class RenderCache {
 public:
  RenderCache() = default;
  RenderCache(const RenderCache&) = delete;
  RenderCache& operator=(const RenderCache&) = delete;
  ~RenderCache();

  // Brushes belong to the device that made them: emptied whenever the
  // window's drawing objects are released.
  void clear_brushes();
  // Formats fold the scale into their key: emptied when the DPI changes.
  void clear_text_formats();
  void clear();

  std::unordered_map<uint32_t, ID2D1SolidColorBrush*> brushes;
  std::unordered_map<TextFormatKey, IDWriteTextFormat*, TextFormatKeyHash> text_formats;
  // The system's font fallback, where the text engine offers one; looked up
  // at the first format this cache makes.
  IDWriteFontFallback* font_fallback = nullptr;
  bool font_fallback_looked_up = false;
};

}  // namespace mui
