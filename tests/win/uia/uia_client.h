#pragma once
// A UI Automation client for the tests: it reaches the providers of a window
// of the runtime linked into the test program and calls them from a thread of
// its own while the test's thread (the UI thread) keeps pumping, the way the
// UI Automation core calls a provider.
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "src/core/loop/message_loop.h"
#include "src/services/uia/uia_provider.h"
#include "src/services/uia/uia_api.h"

namespace uia_test {

using mui::uia::IRawElementProviderFragment;
using mui::uia::IRawElementProviderSimple;

// Runs `client` on a thread of its own while this thread pumps messages.
template <class Client>
void as_client(Client&& client) {
  // A thread that has not asked for messages for some seconds counts as hung,
  // and calls to it fail at once: ask before the client starts.
  mui::pump_once();
  std::atomic<bool> done{false};
  std::thread thread([&] {
    client();
    done = true;
  });
  while (!done) {
    mui::pump_once();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
  }
  thread.join();
  mui::pump_once();
}

// Owning pointer to a COM interface.
template <class T>
struct Ref {
  Ref() = default;
  explicit Ref(T* p) : ptr(p) {}
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  Ref(Ref&& other) noexcept : ptr(std::exchange(other.ptr, nullptr)) {}
  Ref& operator=(Ref&& other) noexcept {
    reset(std::exchange(other.ptr, nullptr));
    return *this;
  }
  ~Ref() { reset(); }
  void reset(T* p = nullptr) {
    if (ptr) ptr->Release();
    ptr = p;
  }
  T* operator->() const { return ptr; }
  T* get() const { return ptr; }
  T** out() {
    reset();
    return &ptr;
  }
  explicit operator bool() const { return ptr != nullptr; }
  T* ptr = nullptr;
};

template <class To, class From>
Ref<To> query(From* from, const IID& iid) {
  Ref<To> out;
  if (from) from->QueryInterface(iid, reinterpret_cast<void**>(out.out()));
  return out;
}

inline Ref<IRawElementProviderSimple> simple(IRawElementProviderFragment* fragment) {
  return query<IRawElementProviderSimple>(fragment, mui::uia::kIidRawElementProviderSimple);
}

// A new provider for the element (UI thread).
inline Ref<IRawElementProviderFragment> provider_of(mui::Window& window, mui::Element* element) {
  Ref<IRawElementProviderFragment> out;
  EXPECT_EQ(mui::uia_make_element_fragment(window, element, out.out()), S_OK);
  return out;
}

// A property as text: VT_I4 and VT_BOOL as numbers, VT_BSTR as it is,
// VT_EMPTY as "-", a failure as "!<hresult>".
inline std::wstring property(IRawElementProviderFragment* fragment, int property_id) {
  Ref<IRawElementProviderSimple> s = simple(fragment);
  if (!s) return L"!noiface";
  VARIANT value;
  const HRESULT hr = s->GetPropertyValue(property_id, &value);
  if (FAILED(hr)) {
    wchar_t text[16];
    swprintf(text, 16, L"!%08lx", static_cast<unsigned long>(hr));
    return text;
  }
  std::wstring out;
  if (value.vt == VT_I4) out = std::to_wstring(value.lVal);
  if (value.vt == VT_BOOL) out = value.boolVal ? L"true" : L"false";
  if (value.vt == VT_BSTR) out = std::wstring(value.bstrVal, SysStringLen(value.bstrVal));
  if (value.vt == VT_EMPTY) out = L"-";
  VariantClear(&value);
  return out;
}

inline Ref<IRawElementProviderFragment> navigate(IRawElementProviderFragment* from, int direction) {
  Ref<IRawElementProviderFragment> out;
  if (from) from->Navigate(direction, out.out());
  return out;
}

}  // namespace uia_test
