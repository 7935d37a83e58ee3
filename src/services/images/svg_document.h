#pragma once
// The seam between the image element and the platform's SVG documents. The
// platform's backend parses SVG through the device context's SVG interface
// (ID2D1DeviceContext5, reached by its published vtable layout since the
// build's headers do not declare it) and draws the document with it; where
// the platform has no such interface the backend answers null and the image
// fails to load. Tests install a backend of their own.
#include <d2d1_1.h>
#include <objidl.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace mui {

// One parsed SVG document, bound to the drawing interface that made it.
class SvgDocument {
 public:
  virtual ~SvgDocument() = default;
  // The size the document is laid out and drawn at, physical pixels.
  virtual void set_viewport_size(float width, float height) = 0;
  // Draws at the device context's current transform (origin at the box).
  virtual void draw() = 0;
};

class SvgBackend {
 public:
  virtual ~SvgBackend() = default;
  // A counted reference to the device context's SVG drawing interface (the
  // caller releases it), or null when the platform offers none.
  virtual IUnknown* svg_device(ID2D1DeviceContext* device_context) = 0;
  // Parses the stream with the viewport; null when the markup is refused.
  virtual std::unique_ptr<SvgDocument> create_document(IUnknown* svg_device, IStream* markup, float width,
                                                       float height) = 0;
};

// The backend in force: the platform's unless a test installed another.
SvgBackend& svg_backend();
// Installs a backend (null restores the platform's). UI thread only.
void set_svg_backend(SvgBackend* backend);

}  // namespace mui
