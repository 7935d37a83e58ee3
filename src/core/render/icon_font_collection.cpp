/*
 * Serves a font held in a byte array to DirectWrite as a private collection, built on first
 * request and cached for one factory at a time. A request registers two static loaders with the
 * factory, then asks it for a custom collection. DirectWrite calls back: the collection loader
 * makes an enumerator, the enumerator makes one file reference, and the file loader hands out a
 * stream that points into the array. The cached collection, its factory and the failure flag share
 * one mutex.
 */
#include "src/core/render/icon_font_collection.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>

#include "src/core/platform/com_object.h"

namespace mui {

// The font file's bytes, compiled in from the asset by the build.
extern const unsigned char kIconFontData[];
// The array is declared without a length, so this is the only bound the stream can check reads
// against.
extern const std::size_t kIconFontData_size;

namespace {

// The loaders below are process-lifetime objects: the factory keeps pointers
// to them while they are registered, so they count no references.

class MemoryFontStream final : public IDWriteFontFileStream {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDWriteFontFileStream)) {
      *out = static_cast<IDWriteFontFileStream*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  // Hands out a pointer into the array, with no copy. The offset is tested first so that the
  // subtraction cannot wrap, and offset + size is never computed because it could overflow. With
  // 1000 bytes, offset 900 and size 100 pass (1000 - 900 = 100), while size 101 fails.
  HRESULT STDMETHODCALLTYPE ReadFileFragment(const void** start, UINT64 offset, UINT64 size, void** context) override {
    if (start == nullptr || context == nullptr) return E_POINTER;
    *start = nullptr;
    *context = nullptr;
    // A fragment outside the file fails rather than reading past the array.
    if (offset > kIconFontData_size || size > kIconFontData_size - offset) return E_FAIL;
    *start = kIconFontData + offset;
    return S_OK;
  }
  // Nothing to free: a fragment points into static data and its context is null.
  void STDMETHODCALLTYPE ReleaseFileFragment(void*) override {}
  HRESULT STDMETHODCALLTYPE GetFileSize(UINT64* size) override {
    if (size == nullptr) return E_POINTER;
    *size = kIconFontData_size;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetLastWriteTime(UINT64* time) override {
    if (time == nullptr) return E_POINTER;
    *time = 0;
    return S_OK;
  }
};

class MemoryFontFileLoader final : public IDWriteFontFileLoader {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDWriteFontFileLoader)) {
      *out = static_cast<IDWriteFontFileLoader*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  // There is one file: every key names it.
  HRESULT STDMETHODCALLTYPE CreateStreamFromKey(const void*, UINT32, IDWriteFontFileStream** stream) override {
    if (stream == nullptr) return E_POINTER;
    *stream = &stream_;
    return S_OK;
  }

 private:
  // One stream serves every request: it has no fields, so readers share no position or other
  // state.
  MemoryFontStream stream_;
};

MemoryFontFileLoader g_file_loader;
constexpr uint32_t kFileKey = 0x4B495649;  // any constant: the loader has one file

// Yields the one font file once.
class OneFileEnumerator final : public ComObject<IDWriteFontFileEnumerator> {
 public:
  explicit OneFileEnumerator(IDWriteFactory* factory) : factory_(factory) {}

  // The enumerator starts before the first file. The first call makes the file current; the second
  // releases it and reports FALSE with S_OK, which ends the enumeration.
  HRESULT STDMETHODCALLTYPE MoveNext(BOOL* has_current) override {
    if (has_current == nullptr) return E_POINTER;
    *has_current = FALSE;
    if (file_ != nullptr) {
      file_->Release();
      file_ = nullptr;
    }
    if (done_) return S_OK;
    // Set before the file is made, so a failed attempt is not repeated: the next call reports the
    // end.
    done_ = true;
    const HRESULT hr = factory_->CreateCustomFontFileReference(&kFileKey, sizeof kFileKey, &g_file_loader, &file_);
    if (FAILED(hr)) {
      file_ = nullptr;
      return hr;
    }
    *has_current = TRUE;
    return S_OK;
  }
  // The caller gets its own reference. Before the first MoveNext, and after the end, there is no
  // current file and the call fails.
  HRESULT STDMETHODCALLTYPE GetCurrentFontFile(IDWriteFontFile** file) override {
    if (file == nullptr) return E_POINTER;
    *file = file_;
    if (file_ == nullptr) return E_FAIL;
    file_->AddRef();
    return S_OK;
  }

 private:
  ~OneFileEnumerator() {
    if (file_ != nullptr) file_->Release();
  }
  // Borrowed without AddRef: the factory must outlive the enumerator.
  IDWriteFactory* factory_;
  IDWriteFontFile* file_ = nullptr;
  bool done_ = false;
};

class CarriedCollectionLoader final : public IDWriteFontCollectionLoader {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDWriteFontCollectionLoader)) {
      *out = static_cast<IDWriteFontCollectionLoader*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  // The nothrow allocation turns lack of memory into a result code, so no exception crosses the
  // COM call.
  HRESULT STDMETHODCALLTYPE CreateEnumeratorFromKey(IDWriteFactory* factory, const void*, UINT32,
                                                    IDWriteFontFileEnumerator** enumerator) override {
    if (factory == nullptr || enumerator == nullptr) return E_POINTER;
    *enumerator = new (std::nothrow) OneFileEnumerator(factory);
    return *enumerator != nullptr ? S_OK : E_OUTOFMEMORY;
  }
};

CarriedCollectionLoader g_collection_loader;
constexpr uint32_t kCollectionKey = 0x4B495643;

std::mutex g_lock;
IDWriteFactory* g_registered_with = nullptr;  // the factory holding the loaders (one reference)
IDWriteFontCollection* g_collection = nullptr;
bool g_failed = false;  // the collection could not be made with g_registered_with

// The caller must hold g_lock, which is not recursive. The factory goes last because both loaders
// are unregistered through it.
void unregister_locked() {
  if (g_collection != nullptr) {
    g_collection->Release();
    g_collection = nullptr;
  }
  if (g_registered_with != nullptr) {
    g_registered_with->UnregisterFontCollectionLoader(&g_collection_loader);
    g_registered_with->UnregisterFontFileLoader(&g_file_loader);
    g_registered_with->Release();
    g_registered_with = nullptr;
  }
  g_failed = false;
}

}  // namespace

// The comparison is exact, including case.
bool is_system_icon_family(const std::wstring& family) {
  return family == L"Segoe MDL2 Assets" || family == L"Segoe Fluent Icons";
}

IDWriteFontCollection* carried_icon_collection(IDWriteFactory* factory) {
  if (factory == nullptr) return nullptr;
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_registered_with != factory) {
    unregister_locked();
    // Registration fails when the loaders are still registered with this
    // factory (a shared factory outlives the library's reference): that is
    // fine, they are the same objects.
    const HRESULT file_hr = factory->RegisterFontFileLoader(&g_file_loader);
    const HRESULT collection_hr = factory->RegisterFontCollectionLoader(&g_collection_loader);
    if (FAILED(file_hr) && file_hr != DWRITE_E_ALREADYREGISTERED) g_failed = true;
    if (FAILED(collection_hr) && collection_hr != DWRITE_E_ALREADYREGISTERED) g_failed = true;
    g_registered_with = factory;
    // This reference keeps the factory alive for unregistering, and keeps a new factory from
    // taking the same address and passing for this one.
    factory->AddRef();
  }
  // A failure is remembered: later calls with the same factory return null without trying again,
  // until a release or another factory clears the flag.
  if (g_collection == nullptr && !g_failed) {
    if (FAILED(factory->CreateCustomFontCollection(&g_collection_loader, &kCollectionKey, sizeof kCollectionKey,
                                                   &g_collection))) {
      g_collection = nullptr;
      g_failed = true;
    }
  }
  // The cache keeps its own reference, so a collection handed out earlier survives
  // unregister_locked.
  if (g_collection != nullptr) g_collection->AddRef();
  return g_collection;
}

// Calling this again with nothing cached is harmless, and a later request registers the loaders
// anew.
void release_carried_icon_collection() {
  std::lock_guard<std::mutex> hold(g_lock);
  unregister_locked();
}

}  // namespace mui
