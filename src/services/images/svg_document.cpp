/*
 * Parses and draws SVG through Direct2D by calling interface methods straight from an object's
 * vtable, by slot number. The backend in force queries a device context for the SVG interface and
 * uses it to turn a markup stream into a document. That document keeps its own hold on the
 * interface, which it needs for each draw.
 */
#include "src/services/images/svg_document.h"

namespace mui {
namespace {

// ID2D1DeviceContext5 {7836d248-68cc-4df6-b9e8-de991bf62eb7}. Its own methods
// start at vtable slot 115, after IUnknown, ID2D1Resource, ID2D1RenderTarget,
// ID2D1DeviceContext and ID2D1DeviceContext1 to 4: CreateSvgDocument (115)
// and DrawSvgDocument (116). ID2D1SvgDocument starts its own methods after
// IUnknown and ID2D1Resource with SetViewportSize (4).
constexpr GUID kDeviceContext5 = {0x7836d248, 0x68cc, 0x4df6, {0xb9, 0xe8, 0xde, 0x99, 0x1b, 0xf6, 0x2e, 0xb7}};
constexpr std::size_t kCreateSvgDocumentSlot = 115;
constexpr std::size_t kDrawSvgDocumentSlot = 116;
constexpr std::size_t kSetViewportSizeSlot = 4;

using CreateSvgDocumentFn = HRESULT(STDMETHODCALLTYPE*)(IUnknown* self, IStream* stream, D2D1_SIZE_F viewport,
                                                        IUnknown** document);
using DrawSvgDocumentFn = void(STDMETHODCALLTYPE*)(IUnknown* self, IUnknown* document);
using SetViewportSizeFn = HRESULT(STDMETHODCALLTYPE*)(IUnknown* self, D2D1_SIZE_F size);

// A COM object starts with a pointer to its function table. Nothing checks the slot or the
// signature, so the pointer must be the very interface the slot was counted for, and the object is
// passed again as the first argument.
template <class Fn>
Fn vtable_slot(IUnknown* object, std::size_t slot) {
  void** table = *reinterpret_cast<void***>(object);
  return reinterpret_cast<Fn>(table[slot]);
}

class PlatformSvgDocument final : public SvgDocument {
 public:
  // Takes over the caller's reference to the document but adds its own to the device, so the
  // caller still releases the device reference it holds.
  PlatformSvgDocument(IUnknown* device, IUnknown* document) : device_(device), document_(document) {
    device_->AddRef();
  }
  ~PlatformSvgDocument() override {
    document_->Release();
    device_->Release();
  }
  void set_viewport_size(float width, float height) override {
    vtable_slot<SetViewportSizeFn>(document_, kSetViewportSizeSlot)(document_, D2D1::SizeF(width, height));
  }
  void draw() override { vtable_slot<DrawSvgDocumentFn>(device_, kDrawSvgDocumentSlot)(device_, document_); }

 private:
  IUnknown* device_;
  IUnknown* document_;
};

class PlatformSvgBackend final : public SvgBackend {
 public:
  IUnknown* svg_device(ID2D1DeviceContext* device_context) override {
    if (device_context == nullptr) return nullptr;
    IUnknown* device = nullptr;
    if (FAILED(device_context->QueryInterface(kDeviceContext5, reinterpret_cast<void**>(&device)))) return nullptr;
    return device;
  }
  std::unique_ptr<SvgDocument> create_document(IUnknown* svg_device, IStream* markup, float width,
                                               float height) override {
    if (svg_device == nullptr || markup == nullptr) return nullptr;
    IUnknown* document = nullptr;
    const HRESULT hr = vtable_slot<CreateSvgDocumentFn>(svg_device, kCreateSvgDocumentSlot)(
        svg_device, markup, D2D1::SizeF(width, height), &document);
    if (FAILED(hr)) {
      if (document != nullptr) document->Release();
      return nullptr;
    }
    // Success without a document counts as a refusal, since the wrapper calls through the pointer
    // unchecked.
    if (document == nullptr) return nullptr;
    return std::make_unique<PlatformSvgDocument>(svg_device, document);
  }
};

PlatformSvgBackend g_platform_backend;
// Not owned: an installed backend must outlive its use here.
SvgBackend* g_backend = &g_platform_backend;

}  // namespace

SvgBackend& svg_backend() { return *g_backend; }

void set_svg_backend(SvgBackend* backend) { g_backend = backend != nullptr ? backend : &g_platform_backend; }

}  // namespace mui
