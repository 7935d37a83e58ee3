#pragma once
// Carries provider operations from the threads of UI Automation clients to the
// window's own thread. Each operation is filed in a process-wide registry
// under a numeric token and the token is sent to the window; the caller waits
// until the UI thread has run it or the send has failed. Element trees are
// touched on the UI thread only, so nothing else may read them.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "src/services/uia/uia_api.h"

namespace mui {

class Window;

// One call in flight, shared by the caller, the registry and a running
// run_uia_call; freed when the last of them lets go.
struct UiaUiThreadCall {
  UiaUiThreadCall() = default;
  UiaUiThreadCall(const UiaUiThreadCall&) = delete;
  UiaUiThreadCall& operator=(const UiaUiThreadCall&) = delete;
  ~UiaUiThreadCall() {
    if (provider) provider->Release();
  }

  uint64_t window_serial = 0;
  std::function<HRESULT(Window*)> work;
  HRESULT result = uia::kElementNotAvailable;
  // Keeps the issuing provider alive while the call exists, so a client's last
  // Release during the call does not free it under the work.
  IUnknown* provider = nullptr;
};

// Tokens of the calls in flight; at most kMaxCalls at a time.
class UiaCallRegistry {
 public:
  static constexpr std::size_t kMaxCalls = 256;

  explicit UiaCallRegistry(uint32_t first_token = 1) : counter_(first_token) {}

  // The token, 0 when the registry is full or no free token was found.
  uint32_t register_call(std::shared_ptr<UiaUiThreadCall> call);
  void unregister_call(uint32_t token);
  std::shared_ptr<UiaUiThreadCall> find(uint32_t token) const;
  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::unordered_map<uint32_t, std::shared_ptr<UiaUiThreadCall>> calls_;
  std::atomic<uint32_t> counter_;
};

// The process-wide registry.
UiaCallRegistry& uia_call_registry();

uint32_t register_uia_call(std::shared_ptr<UiaUiThreadCall> call);
void unregister_uia_call(uint32_t token);

// One synchronous exchange with the window's thread: the work runs there with
// the window when its serial still matches. Answers the work's HRESULT or the
// bridge's own failure (element not available, too many calls, the send's
// error).
HRESULT call_on_ui_thread(HWND window, IUnknown* provider, uint64_t window_serial,
                          std::function<HRESULT(Window*)> work);

// The window procedure's answer to the call message (UI thread only): 1 when
// the token was registered, 0 when not.
LRESULT run_uia_call(Window* window, LPARAM token);

// Out-parameter records shared by a provider method and its work, so that
// work which runs after the method gave up never writes into freed memory.
template <class Interface>
struct UiaComOutput {
  ~UiaComOutput() {
    if (value) value->Release();
  }
  Interface* take() {
    Interface* out = value;
    value = nullptr;
    return out;
  }
  Interface* value = nullptr;
};

struct UiaBstrOutput {
  ~UiaBstrOutput() { SysFreeString(value); }
  BSTR take() {
    BSTR out = value;
    value = nullptr;
    return out;
  }
  BSTR value = nullptr;
};

struct UiaSafeArrayOutput {
  ~UiaSafeArrayOutput() {
    if (value) SafeArrayDestroy(value);
  }
  SAFEARRAY* take() {
    SAFEARRAY* out = value;
    value = nullptr;
    return out;
  }
  SAFEARRAY* value = nullptr;
};

struct UiaVariantOutput {
  UiaVariantOutput() { VariantInit(&value); }
  ~UiaVariantOutput() { VariantClear(&value); }
  VARIANT take() {
    VARIANT out = value;
    VariantInit(&value);
    return out;
  }
  VARIANT value;
};

template <class T>
struct UiaPlainOutput {
  T take() const { return value; }
  T value{};
};

}  // namespace mui
