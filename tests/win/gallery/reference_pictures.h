#pragma once
// Frames compared with the reference pictures kept in tests/data/gallery/.
//
// A frame matches its reference when the two have one size and differ only
// by the rounding of anti-aliased edges: the 64-bit build drawn here and the
// 32-bit build drawn where it runs natively place the same glyphs and shapes
// but may round an edge's coverage a few levels apart. So a pixel counts as
// the same within kSameLevels on every channel, as slightly off up to
// kLargeLevels, and as different beyond; a frame fails with more than
// kMostLarge different pixels or more than kMostSlight slightly off ones. A
// label that vanishes or text drawn outside its box changes tens of pixels
// by far more than that and fails.
//
// A frame that fails is written beside the program as gallery_out/<name>.png
// with <name>_diff.png (the reference in grey, different pixels red, slightly
// off ones orange). With KIV_GALLERY_RENEW=1 in the environment the frame
// that does not match (or has no reference yet) becomes the reference, and
// a line says so.
#include <windows.h>
#include <wincodec.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "src/core/element/rect.h"
#include "tests/support/picture_files.h"
#include "tests/win/render/render_support.h"

namespace gallery {

using render_test::Image;

inline constexpr int kSameLevels = 6;
inline constexpr int kLargeLevels = 64;
inline constexpr int kMostLarge = 6;
inline constexpr int kMostSlight = 60;

// How two frames of one scene differ; `box` bounds every pixel that is not
// the same (empty when none is).
struct Difference {
  bool sized_alike = true;
  int slight = 0;
  int large = 0;
  mui::Rect box{};
  bool fails() const { return !sized_alike || large > kMostLarge || slight > kMostSlight; }
  std::string describe() const {
    std::ostringstream out;
    if (!sized_alike) return "the sizes differ";
    out << large << " pixels differ and " << slight << " are slightly off";
    if (large + slight > 0) out << " within (" << box.x << ", " << box.y << ") " << box.w << " x " << box.h;
    return out.str();
  }
};

inline int level_gap(uint32_t a, uint32_t b) {
  int gap = 0;
  for (int shift : {0, 8, 16, 24}) gap = std::max(gap, std::abs(render_test::channel(a, shift) - render_test::channel(b, shift)));
  return gap;
}

// Whether (x, y) lies in one of the rectangles.
inline bool inside_any(const std::vector<mui::Rect>& rects, int x, int y) {
  for (const mui::Rect& r : rects)
    if (x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h) return true;
  return false;
}

// Compares the pixels of `got` with `want` inside `area` (the whole frame
// when null), leaving out those in `ignored`.
inline Difference compare(const Image& got, const Image& want, const std::vector<mui::Rect>& ignored = {},
                          const mui::Rect* area = nullptr) {
  Difference d;
  if (got.width != want.width || got.height != want.height || got.empty()) {
    d.sized_alike = false;
    return d;
  }
  const mui::Rect whole{0, 0, got.width, got.height};
  const mui::Rect a = area != nullptr ? *area : whole;
  int left = a.x + a.w, top = a.y + a.h, right = a.x, bottom = a.y;
  for (int y = std::max(0, a.y); y < std::min(got.height, a.y + a.h); ++y) {
    for (int x = std::max(0, a.x); x < std::min(got.width, a.x + a.w); ++x) {
      const int gap = level_gap(got.at(x, y), want.at(x, y));
      if (gap <= kSameLevels || inside_any(ignored, x, y)) continue;
      (gap > kLargeLevels ? d.large : d.slight) += 1;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x + 1);
      bottom = std::max(bottom, y + 1);
    }
  }
  if (d.large + d.slight > 0) d.box = mui::Rect{left, top, right - left, bottom - top};
  return d;
}

// The reference in grey with the pixels that differ in red and those
// slightly off in orange.
inline Image difference_picture(const Image& got, const Image& want) {
  Image out = want;
  for (int y = 0; y < want.height; ++y) {
    for (int x = 0; x < want.width; ++x) {
      const uint32_t p = want.at(x, y);
      const int grey = (render_test::channel(p, 16) + render_test::channel(p, 8) + render_test::channel(p, 0)) / 3;
      const auto faded = static_cast<uint32_t>(160 + grey * 95 / 255);
      uint32_t pixel = 0xFF000000u | faded << 16 | faded << 8 | faded;
      const int gap = level_gap(got.at(x, y), p);
      if (gap > kLargeLevels) {
        pixel = 0xFFE00000u;
      } else if (gap > kSameLevels) {
        pixel = 0xFFFF9900u;
      }
      out.pixels[static_cast<size_t>(y) * want.width + x] = pixel;
    }
  }
  return out;
}

// Where the references are kept.
inline std::wstring reference_folder() {
  const std::string source = KIV_SOURCE_DIR;
  return std::wstring(source.begin(), source.end()) + L"/tests/data/gallery";
}

// The picture of an opaque frame, written without its alpha channel.
inline bool write_frame_png(const std::wstring& path, const Image& image) {
  return picture_files::write_pixels(path, image.width, image.height, image.pixels, GUID_WICPixelFormat32bppBGRA,
                                     GUID_ContainerFormatPng, GUID_WICPixelFormat24bppBGR);
}

// A PNG file read as opaque 0xAARRGGBB pixels; empty when it cannot be read.
inline Image read_png(const std::wstring& path) {
  Image image;
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IWICImagingFactory* wic = nullptr;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(&wic)))) {
    return image;
  }
  IWICBitmapDecoder* decoder = nullptr;
  IWICBitmapFrameDecode* frame = nullptr;
  IWICBitmapSource* converted = nullptr;
  UINT w = 0, h = 0;
  if (SUCCEEDED(wic->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                               &decoder)) &&
      SUCCEEDED(decoder->GetFrame(0, &frame)) &&
      SUCCEEDED(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame, &converted)) &&
      SUCCEEDED(converted->GetSize(&w, &h))) {
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    if (SUCCEEDED(converted->CopyPixels(nullptr, w * 4, static_cast<UINT>(pixels.size() * 4),
                                        reinterpret_cast<BYTE*>(pixels.data())))) {
      for (uint32_t& p : pixels) p |= 0xFF000000u;
      image.width = static_cast<int>(w);
      image.height = static_cast<int>(h);
      image.pixels = std::move(pixels);
    }
  }
  if (converted) converted->Release();
  if (frame) frame->Release();
  if (decoder) decoder->Release();
  wic->Release();
  return image;
}

inline bool renewing() {
  const char* value = std::getenv("KIV_GALLERY_RENEW");
  return value != nullptr && value[0] == '1';
}

// Compares the frame with the reference of that name. A frame that fails is
// written for a look; in renewal the reference is written instead.
inline testing::AssertionResult matches_reference(const std::string& name, const Image& frame,
                                                  const std::vector<mui::Rect>& ignored = {}) {
  const std::wstring wide(name.begin(), name.end());
  const std::wstring reference_path = reference_folder() + L"/" + wide + L".png";
  const Image reference = read_png(reference_path);
  const Difference d = reference.empty() ? Difference{false} : compare(frame, reference, ignored);
  if (!d.fails()) return testing::AssertionSuccess();
  if (renewing()) {
    CreateDirectoryW(reference_folder().c_str(), nullptr);
    if (!write_frame_png(reference_path, frame)) return testing::AssertionFailure() << "could not write " << name;
    std::printf("renewed %s: %s\n", name.c_str(), reference.empty() ? "new" : d.describe().c_str());
    return testing::AssertionSuccess();
  }
  CreateDirectoryW(L"gallery_out", nullptr);
  write_frame_png(L"gallery_out\\" + wide + L".png", frame);
  if (!reference.empty() && d.sized_alike) write_frame_png(L"gallery_out\\" + wide + L"_diff.png", difference_picture(frame, reference));
  if (reference.empty()) return testing::AssertionFailure() << name << ": no reference picture (renew the gallery)";
  return testing::AssertionFailure() << name << ": " << d.describe() << " (gallery_out/" << name
                                     << ".png and _diff.png beside the test program)";
}

}  // namespace gallery
