/*
 * Reaches the Windows Runtime through functions looked up in combase.dll, so that a system without
 * them gives an error code instead of a failed load. The lookup fills one table on first use, and
 * strings, activation and apartment calls go through it. HString owns the string handles that
 * activation needs. parameterized_iid() computes interface ids for generic types, and Delegate
 * supplies the reference counting and identity of callback objects.
 */
#include "src/services/winrt/windows_runtime.h"

#include <bcrypt.h>

#include <cstdio>
#include <mutex>

#include "src/core/platform/system_library.h"

namespace mui::winrt {

namespace {

// The runtime's functions, looked up once. RoInitialize takes the apartment
// kind (0 single-threaded, 1 multi-threaded).
struct RuntimeFunctions {
  // A null member means the function was not found; callers test the one they need before calling.
  HRESULT(WINAPI* ro_initialize)(int) = nullptr;
  void(WINAPI* ro_uninitialize)() = nullptr;
  HRESULT(WINAPI* activate_instance)(HSTRING, IInspectable**) = nullptr;
  HRESULT(WINAPI* get_activation_factory)(HSTRING, REFIID, void**) = nullptr;
  HRESULT(WINAPI* create_string)(const wchar_t*, UINT32, HSTRING*) = nullptr;
  HRESULT(WINAPI* delete_string)(HSTRING) = nullptr;
  const wchar_t*(WINAPI* string_buffer)(HSTRING, UINT32*) = nullptr;
};

template <class F>
void find(HMODULE module, const char* name, F& out) {
  // The step through void* avoids the compiler's warning about casting between unlike function
  // types.
  out = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

const RuntimeFunctions& functions() {
  // The language runs this initializer once even when threads race. A failed load is kept as well:
  // the table then stays empty for the life of the process.
  static const RuntimeFunctions loaded = [] {
    RuntimeFunctions f;
    HMODULE combase = load_system_library(L"combase.dll");
    if (combase == nullptr) return f;
    find(combase, "RoInitialize", f.ro_initialize);
    find(combase, "RoUninitialize", f.ro_uninitialize);
    find(combase, "RoActivateInstance", f.activate_instance);
    find(combase, "RoGetActivationFactory", f.get_activation_factory);
    find(combase, "WindowsCreateString", f.create_string);
    find(combase, "WindowsDeleteString", f.delete_string);
    find(combase, "WindowsGetStringRawBuffer", f.string_buffer);
    return f;
  }();
  return loaded;
}

// What a missing runtime answers.
constexpr HRESULT kNoRuntime = static_cast<HRESULT>(0x80040154);  // class not registered

constexpr GUID kIUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// Answering for this id declares an object callable from any apartment directly, without a proxy.
constexpr GUID kIAgileObject = {0x94ea2b94, 0xe9cc, 0x49e0, {0xc0, 0xff, 0xee, 0x64, 0xca, 0x8f, 0x5b, 0x90}};

}  // namespace

HRESULT initialize_single_threaded() {
  const RuntimeFunctions& f = functions();
  // S_FALSE, for an apartment already initialized the same way, is a success too and needs its own
  // uninitialize(). A thread already multi-threaded gets RPC_E_CHANGED_MODE, which needs none.
  return f.ro_initialize != nullptr ? f.ro_initialize(0) : kNoRuntime;
}

void uninitialize() {
  const RuntimeFunctions& f = functions();
  if (f.ro_uninitialize != nullptr) f.ro_uninitialize();
}

HString::HString(std::wstring_view text) {
  const RuntimeFunctions& f = functions();
  // An empty text succeeds with a null handle, because the runtime represents the empty string
  // that way. Failure is therefore read from status_, not from the handle.
  status_ = f.create_string != nullptr
                ? f.create_string(text.data(), static_cast<UINT32>(text.size()), &handle_)
                : kNoRuntime;
}

HString::~HString() {
  if (handle_ != nullptr && functions().delete_string != nullptr) functions().delete_string(handle_);
}

HSTRING* HString::put() {
  // The old string is released first, since the callee overwrites the handle without looking at
  // it.
  if (handle_ != nullptr && functions().delete_string != nullptr) functions().delete_string(handle_);
  handle_ = nullptr;
  return &handle_;
}

std::wstring HString::text() const {
  if (handle_ == nullptr || functions().string_buffer == nullptr) return {};
  UINT32 length = 0;
  const wchar_t* buffer = functions().string_buffer(handle_, &length);
  // Built from the length, so embedded null characters survive.
  return buffer != nullptr ? std::wstring(buffer, length) : std::wstring();
}

HRESULT activate_instance(const wchar_t* class_name, REFIID iid, void** out) {
  *out = nullptr;
  const RuntimeFunctions& f = functions();
  if (f.activate_instance == nullptr) return kNoRuntime;
  HString name(class_name);
  if (FAILED(name.status())) return name.status();
  IInspectable* instance = nullptr;
  HRESULT hr = f.activate_instance(name.get(), &instance);
  if (FAILED(hr)) return hr;
  // Guards the QueryInterface below against a success without an object.
  if (instance == nullptr) return E_FAIL;
  hr = instance->QueryInterface(iid, out);
  // Drops the activation reference; the one QueryInterface put in out belongs to the caller.
  instance->Release();
  return hr;
}

HRESULT activation_factory(const wchar_t* class_name, REFIID iid, void** out) {
  *out = nullptr;
  const RuntimeFunctions& f = functions();
  if (f.get_activation_factory == nullptr) return kNoRuntime;
  HString name(class_name);
  if (FAILED(name.status())) return name.status();
  // The factory arrives with the requested interface, so no second query is needed; name is
  // released on return.
  return f.get_activation_factory(name.get(), iid, out);
}

std::string guid_text(const GUID& g) {
  // The text takes 38 characters, 32 digits with 4 hyphens and 2 braces, plus the terminator. The
  // digits are lower case, which matters where the text is hashed as part of a signature.
  char text[40];
  std::snprintf(text, sizeof text, "{%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}",
                static_cast<unsigned long>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

GUID parameterized_iid(std::string_view signature) {
  // The runtime's namespace for parameterised ids, in network byte order.
  static constexpr unsigned char kNamespace[16] = {0x11, 0xf4, 0x7a, 0xd5, 0x7b, 0x73, 0x42, 0xc0,
                                                   0xab, 0xae, 0x87, 0x8b, 0x1e, 0x16, 0xad, 0xee};
  GUID result{};
  unsigned char hash[20] = {};
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE digest = nullptr;
  // The chain stops at the first failure. The namespace must be hashed before the signature, as
  // the order determines the id.
  bool ok = BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA1_ALGORITHM, nullptr, 0)) &&
            BCRYPT_SUCCESS(BCryptCreateHash(algorithm, &digest, nullptr, 0, nullptr, 0, 0)) &&
            BCRYPT_SUCCESS(BCryptHashData(digest, const_cast<PUCHAR>(kNamespace), sizeof kNamespace, 0)) &&
            BCRYPT_SUCCESS(BCryptHashData(digest, reinterpret_cast<PUCHAR>(const_cast<char*>(signature.data())),
                                          static_cast<ULONG>(signature.size()), 0)) &&
            BCRYPT_SUCCESS(BCryptFinishHash(digest, hash, sizeof hash, 0));
  // Handles start null, so what was opened is closed on failure as well, the hash before its
  // algorithm.
  if (digest != nullptr) BCryptDestroyHash(digest);
  if (algorithm != nullptr) BCryptCloseAlgorithmProvider(algorithm, 0);
  // A failure gives the all-zero id.
  if (!ok) return result;
  // Keeps the low four bits and sets the high ones: 0xAB becomes 0x5B.
  hash[6] = static_cast<unsigned char>((hash[6] & 0x0F) | 0x50);  // version 5
  // Keeps the low six bits: 0xFF becomes 0xBF.
  hash[8] = static_cast<unsigned char>((hash[8] & 0x3F) | 0x80);  // variant
  // The hash is read as big-endian, so bytes 12 34 56 78 give 0x12345678. Copying it into the
  // struct would swap the first three fields. The last 4 of the 20 hash bytes are dropped.
  result.Data1 = (static_cast<unsigned long>(hash[0]) << 24) | (hash[1] << 16) | (hash[2] << 8) | hash[3];
  result.Data2 = static_cast<unsigned short>((hash[4] << 8) | hash[5]);
  result.Data3 = static_cast<unsigned short>((hash[6] << 8) | hash[7]);
  for (int i = 0; i < 8; ++i) result.Data4[i] = hash[8 + i];
  return result;
}

HRESULT STDMETHODCALLTYPE Delegate::QueryInterface(REFIID riid, void** out) {
  if (out == nullptr) return E_POINTER;
  // The three ids get the same pointer, which keeps the identity rule of COM: asking for IUnknown
  // gives the same address each time.
  if (IsEqualGUID(riid, kIUnknown) || IsEqualGUID(riid, kIAgileObject) || IsEqualGUID(riid, iid_)) {
    *out = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE Delegate::Release() {
  // The count is taken into a local because the object, and refs_ with it, may be gone by the
  // return.
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

}  // namespace mui::winrt
