#pragma once
// The platform-neutral rules of pictures: which texts are web addresses and
// SVG sources, the keys under which downloaded bytes and decoded pixels are
// cached, the size a picture is decoded at for its box and fit, and where a
// bitmap lands inside its box when it is drawn.
#include <cstdint>
#include <string>
#include <string_view>

namespace mui {

// Fit of a picture in its box.
enum ImageFit : int32_t { kFitContain = 0, kFitCover = 1, kFitStretch = 2 };

inline constexpr std::size_t kMaxUrlLength = 4096;

// True when `text` begins with `prefix`; ASCII letters compare without case,
// every other unit must match exactly.
bool starts_with(std::wstring_view text, std::wstring_view prefix);

// At most 4,096 units and beginning with "http://" or "https://" (any case).
bool is_http_url(std::wstring_view text);

// The part before the first "?" or "#" ends with ".svg" (any case); a part
// shorter than four units never does.
bool is_svg_path(std::wstring_view text);

// The key of a download: the digit of (flags & 3), a line feed, the address.
std::wstring net_image_key(std::wstring_view address, int flags);

// The key of a decoded picture: the length of the source key in decimal, ":",
// the source key, ":", width "x" height, ":", fit.
std::wstring decoder_cache_key(std::wstring_view source_key, int width, int height, int fit);

// Picture limits of the decoder.
inline constexpr uint32_t kMaxSourceSide = 16384;
inline constexpr uint64_t kMaxSourcePixels = 67108864;  // 64 megapixels
inline constexpr uint64_t kMaxDecodedBytes = 67108864;  // 64 MiB of 32-bit pixels

// The size a source_w x source_h picture is decoded at for a box and fit:
// never larger than the source, at most 64 MiB of 32-bit pixels, proportions
// kept except for stretch. False for a source outside 1..16,384 pixels a side
// or above 64 megapixels.
bool fit_decode_size(uint32_t source_w, uint32_t source_h, int box_w, int box_h, int fit, uint32_t* width,
                     uint32_t* height);

// Where a picture of natural size pixel_w x pixel_h is drawn in the box
// (x, y, w, h): contain keeps it inside and centred, cover fills the box and
// overflows it centred, stretch (or an unknown size) is the box itself.
struct FloatRect {
  float x = 0.0f;
  float y = 0.0f;
  float w = 0.0f;
  float h = 0.0f;
};
FloatRect fit_destination(FloatRect box, uint32_t pixel_w, uint32_t pixel_h, int fit);

}  // namespace mui
