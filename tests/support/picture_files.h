#pragma once
// Picture files written at run time with the imaging component: the frames
// the render tests save, the pictures of the image tests and the services
// benchmark.
#include <windows.h>
#include <wincodec.h>

#include <cstdint>
#include <string>
#include <vector>

namespace picture_files {

// Writes 32-bit pixels (rows of `w` values, in `source_format`) with the
// container's encoder (GUID_ContainerFormatPng or Jpeg) in `target_format`.
inline bool write_pixels(const std::wstring& path, UINT w, UINT h, std::vector<uint32_t> pixels,
                         const GUID& source_format, const GUID& container, WICPixelFormatGUID target_format) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IWICImagingFactory* wic = nullptr;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(&wic)))) {
    return false;
  }
  IWICBitmap* bitmap = nullptr;
  IWICStream* stream = nullptr;
  IWICBitmapEncoder* encoder = nullptr;
  IWICBitmapFrameEncode* frame = nullptr;
  const bool ok = SUCCEEDED(wic->CreateBitmapFromMemory(w, h, source_format, w * 4, static_cast<UINT>(pixels.size() * 4),
                                                        reinterpret_cast<BYTE*>(pixels.data()), &bitmap)) &&
                  SUCCEEDED(wic->CreateStream(&stream)) &&
                  SUCCEEDED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) &&
                  SUCCEEDED(wic->CreateEncoder(container, nullptr, &encoder)) &&
                  SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
                  SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
                  SUCCEEDED(frame->SetSize(w, h)) && SUCCEEDED(frame->SetPixelFormat(&target_format)) &&
                  SUCCEEDED(frame->WriteSource(bitmap, nullptr)) && SUCCEEDED(frame->Commit()) &&
                  SUCCEEDED(encoder->Commit());
  if (frame) frame->Release();
  if (encoder) encoder->Release();
  if (stream) stream->Release();
  if (bitmap) bitmap->Release();
  wic->Release();
  return ok;
}

// A w x h picture: the left half `left`, the right half `right` (0xAARRGGBB).
inline bool write_picture(const std::wstring& path, UINT w, UINT h, uint32_t left, uint32_t right,
                          const GUID& container) {
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  for (UINT y = 0; y < h; ++y)
    for (UINT x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * w + x] = x < w / 2 ? left : right;
  return write_pixels(path, w, h, std::move(pixels), GUID_WICPixelFormat32bppBGRA, container,
                      container == GUID_ContainerFormatJpeg ? GUID_WICPixelFormat24bppBGR
                                                            : GUID_WICPixelFormat32bppBGRA);
}

}  // namespace picture_files
