#pragma once
// A COM callback object of one handler interface (an interface with a single
// Invoke after IUnknown) that runs a C++ callable, and small owners of what
// the runtime hands out: interface references and task-allocated texts.
#include <windows.h>
#include <objbase.h>

#include <atomic>
#include <functional>
#include <string>
#include <utility>

namespace mui {

template <class Interface, class Signature>
class ComHandler;

// Made with one reference, which the maker gives up after passing the object
// to the runtime (the runtime keeps its own while it needs the handler).
template <class Interface, class... Args>
class ComHandler<Interface, HRESULT(Args...)> final : public Interface {
 public:
  ComHandler(const GUID& iid, std::function<HRESULT(Args...)> body) : iid_(iid), body_(std::move(body)) {}
  ComHandler(const ComHandler&) = delete;
  ComHandler& operator=(const ComHandler&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, iid_)) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return body_(args...); }

 private:
  ~ComHandler() = default;

  std::atomic<ULONG> references_{1};
  GUID iid_;
  std::function<HRESULT(Args...)> body_;
};

// One counted reference to an interface, released when the owner goes.
template <class T>
class ComRef {
 public:
  ComRef() = default;
  // Takes over a reference the caller owns.
  explicit ComRef(T* owned) : p_(owned) {}
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ComRef(ComRef&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComRef& operator=(ComRef&& other) noexcept {
    if (this != &other) {
      reset();
      p_ = std::exchange(other.p_, nullptr);
    }
    return *this;
  }
  ~ComRef() { reset(); }

  // Keeps its own reference to a borrowed pointer.
  static ComRef share(T* borrowed) {
    if (borrowed != nullptr) borrowed->AddRef();
    return ComRef(borrowed);
  }
  void reset() {
    if (p_ != nullptr) std::exchange(p_, nullptr)->Release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For out-parameters: the old reference is released first.
  T** put() {
    reset();
    return &p_;
  }

 private:
  T* p_ = nullptr;
};

// A text the runtime allocated with the task allocator, freed on scope exit.
class TaskText {
 public:
  TaskText() = default;
  TaskText(const TaskText&) = delete;
  TaskText& operator=(const TaskText&) = delete;
  ~TaskText() {
    if (text_ != nullptr) CoTaskMemFree(text_);
  }
  LPWSTR* put() { return &text_; }
  const wchar_t* get() const { return text_; }
  // The text, empty when none was given.
  std::wstring str() const { return text_ != nullptr ? std::wstring(text_) : std::wstring(); }

 private:
  LPWSTR text_ = nullptr;
};

}  // namespace mui
