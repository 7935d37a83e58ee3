#pragma once
// The library's access to the Windows Runtime: its functions are looked up in
// combase.dll at run time, so that the library loads where the runtime is
// missing and every call there fails with an HRESULT instead. Runtime classes
// are activated by name. Interfaces of runtime classes are declared by the
// services that use them; this file holds what they share: strings, the
// interface ids of parameterised interfaces, and a base for the library's own
// delegate objects.
#include <windows.h>
#include <inspectable.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace mui::winrt {

// RoInitialize with the single-threaded apartment; RoUninitialize.
HRESULT initialize_single_threaded();
void uninitialize();

// An owned runtime string.
class HString {
 public:
  HString() = default;
  explicit HString(std::wstring_view text);
  ~HString();
  HString(const HString&) = delete;
  HString& operator=(const HString&) = delete;
  HSTRING get() const { return handle_; }
  HSTRING* put();
  HRESULT status() const { return status_; }
  std::wstring text() const;

 private:
  HSTRING handle_ = nullptr;
  HRESULT status_ = S_OK;
};

// RoActivateInstance of the class; the instance queried for `iid`.
HRESULT activate_instance(const wchar_t* class_name, REFIID iid, void** out);
// RoGetActivationFactory of the class for `iid` (a factory or statics interface).
HRESULT activation_factory(const wchar_t* class_name, REFIID iid, void** out);

// The id of a parameterised interface from its type signature, as the
// runtime's type system derives it (a name-based UUID, version 5, in the
// runtime's namespace). Signatures look like
// "pinterface({9de1c534-6ae1-11e0-84e1-18a905bcc53f};rc(Windows.Media.Playback.MediaPlayer;{...});cinterface(IInspectable))".
GUID parameterized_iid(std::string_view signature);
// "{xxxxxxxx-xxxx-...}" in lower case, as signatures write ids.
std::string guid_text(const GUID& guid);

// Base of the library's delegate objects (event handlers, completion
// handlers): reference counting and QueryInterface for IUnknown, IAgileObject
// (they may run on any thread) and the delegate's own id. Every runtime
// delegate has one method after IUnknown's, Invoke with two arguments (sender
// and arguments, or operation and status); it must stay the first virtual
// function declared here so that it takes the fourth slot.
class Delegate : public IUnknown {
 public:
  explicit Delegate(const GUID& iid) : iid_(iid) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override;
  virtual HRESULT STDMETHODCALLTYPE Invoke(void* first, void* second) = 0;
  virtual ~Delegate() = default;

 private:
  GUID iid_;
  std::atomic<ULONG> refs_{1};
};

// Releases a COM pointer at the end of a scope.
template <class T>
class Ref {
 public:
  Ref() = default;
  explicit Ref(T* p) : p_(p) {}
  ~Ref() { reset(); }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  Ref(Ref&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
  Ref& operator=(Ref&& other) noexcept {
    if (this != &other) {
      reset();
      p_ = other.p_;
      other.p_ = nullptr;
    }
    return *this;
  }
  void reset() {
    if (p_ != nullptr) p_->Release();
    p_ = nullptr;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  T** put() {
    reset();
    return &p_;
  }
  void** put_void() { return reinterpret_cast<void**>(put()); }
  template <class U>
  HRESULT as(REFIID iid, Ref<U>& out) const {
    if (p_ == nullptr) return E_POINTER;
    return p_->QueryInterface(iid, out.put_void());
  }

 private:
  T* p_ = nullptr;
};

}  // namespace mui::winrt
