/*
 * Sorts picture sources by their text, builds the cache keys and does the sizing arithmetic for
 * decoding and drawing. Every function here works on its arguments alone and keeps no state. The
 * same fit value is read twice: once to choose how many pixels to decode, and once to place the
 * picture in its box, so a change to the meaning of a fit must be made in both calculations.
 */
#include "src/services/formats/image_rules.h"

#include <algorithm>
#include <cmath>

namespace mui {
namespace {

wchar_t ascii_lower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool ends_with_no_case(std::wstring_view text, std::wstring_view suffix) {
  if (text.size() < suffix.size()) return false;
  return starts_with(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace

bool starts_with(std::wstring_view text, std::wstring_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (ascii_lower(text[i]) != ascii_lower(prefix[i])) return false;
  }
  return true;
}

bool is_http_url(std::wstring_view text) {
  return text.size() <= kMaxUrlLength && (starts_with(text, L"http://") || starts_with(text, L"https://"));
}

bool is_svg_path(std::wstring_view text) {
  // Both marks end the path, so "a.svg?v=2" is judged as "a.svg", while "a.png?x=.svg" is judged
  // as "a.png" and is no SVG.
  const std::size_t cut = text.find_first_of(L"?#");
  const std::wstring_view part = cut == std::wstring_view::npos ? text : text.substr(0, cut);
  return part.size() >= 4 && ends_with_no_case(part, L".svg");
}

std::wstring net_image_key(std::wstring_view address, int flags) {
  std::wstring key;
  key.reserve(address.size() + 2);
  // The mask keeps the prefix to one digit from 0 to 3; flags of 6 give "2".
  key.push_back(static_cast<wchar_t>(L'0' + (flags & 3)));
  key.push_back(L'\n');
  key.append(address);
  return key;
}

std::wstring decoder_cache_key(std::wstring_view source_key, int width, int height, int fit) {
  // The leading length tells where the source key ends even when it holds colons itself. "a.png"
  // at 100 by 50 with cover gives "5:a.png:100x50:1".
  std::wstring key = std::to_wstring(source_key.size());
  key.reserve(key.size() + source_key.size() + 32);
  key.push_back(L':');
  key.append(source_key);
  key.push_back(L':');
  key += std::to_wstring(width);
  key.push_back(L'x');
  key += std::to_wstring(height);
  key.push_back(L':');
  key += std::to_wstring(fit);
  return key;
}

bool fit_decode_size(uint32_t source_w, uint32_t source_h, int box_w, int box_h, int fit, uint32_t* width,
                     uint32_t* height) {
  if (source_w < 1 || source_w > kMaxSourceSide || source_h < 1 || source_h > kMaxSourceSide) return false;
  // The side limits alone would admit 268,435,456 pixels, four times this limit; 16,384 by 4,096
  // is exactly at it and passes.
  if (static_cast<uint64_t>(source_w) * source_h > kMaxSourcePixels) return false;
  const uint32_t bw = static_cast<uint32_t>(std::clamp(box_w, 1, static_cast<int>(kMaxSourceSide)));
  const uint32_t bh = static_cast<uint32_t>(std::clamp(box_h, 1, static_cast<int>(kMaxSourceSide)));
  uint64_t w = 0;
  uint64_t h = 0;
  if (fit == kFitStretch) {
    w = std::min(bw, source_w);
    h = std::min(bh, source_h);
  } else {
    const double sx = static_cast<double>(bw) / source_w;
    const double sy = static_cast<double>(bh) / source_h;
    // For a 1000 by 500 source in a 250 by 250 box the scales are 0.25 and 0.5: contain decodes
    // 250 by 125, cover 500 by 250.
    double s = fit == kFitCover ? std::max(sx, sy) : std::min(sx, sy);
    s = std::min(std::max(s, 1.0 / 16384.0), 1.0);  // never enlarged
    w = std::max<uint64_t>(1, static_cast<uint64_t>(std::ceil(source_w * s)));
    h = std::max<uint64_t>(1, static_cast<uint64_t>(std::ceil(source_h * s)));
  }
  uint64_t bytes = w * h * 4;
  if (bytes > kMaxDecodedBytes) {
    // Scaling both sides by k scales the bytes by k squared, hence the root. 8192 by 4096 needs
    // twice the limit, so k is about 0.707 and the result 5792 by 2896; rounding down keeps it
    // under the limit.
    const double k = std::sqrt(static_cast<double>(kMaxDecodedBytes) / static_cast<double>(bytes));
    w = std::max<uint64_t>(1, static_cast<uint64_t>(std::floor(w * k)));
    h = std::max<uint64_t>(1, static_cast<uint64_t>(std::floor(h * k)));
    bytes = w * h * 4;
  }
  if (bytes < 1 || bytes > kMaxDecodedBytes) return false;
  *width = static_cast<uint32_t>(w);
  *height = static_cast<uint32_t>(h);
  return true;
}

FloatRect fit_destination(FloatRect box, uint32_t pixel_w, uint32_t pixel_h, int fit) {
  if (pixel_w == 0 || pixel_h == 0 || fit == kFitStretch || box.w <= 0.0f || box.h <= 0.0f) return box;
  const float a = static_cast<float>(pixel_w) / static_cast<float>(pixel_h);
  FloatRect d = box;
  // A square picture in a 200 by 100 box is not the narrower case: contain makes it 100 wide and
  // moves it 50 right, cover makes it 200 high and moves it 50 up.
  const bool box_narrower = box.w / box.h < a;
  if (fit == kFitContain) {
    if (box_narrower) {
      d.h = box.w / a;
      d.y += (box.h - d.h) / 2.0f;
    } else {
      d.w = a * box.h;
      d.x += (box.w - d.w) / 2.0f;
    }
  } else if (box_narrower) {
    d.w = a * box.h;
    d.x -= (d.w - box.w) / 2.0f;
  } else {
    d.h = box.w / a;
    d.y -= (d.h - box.h) / 2.0f;
  }
  return d;
}

}  // namespace mui
