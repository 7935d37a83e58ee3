#include "src/services/uia/uia_bridge.h"

#include <new>
#include <utility>

#include "src/core/window/messages.h"
#include "src/core/window/window.h"

namespace mui {

uint32_t UiaCallRegistry::register_call(std::shared_ptr<UiaUiThreadCall> call) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (calls_.size() >= kMaxCalls) return 0;
  // Tokens run 1, 2, 3 ... and wrap without ever being 0; a token still in
  // flight after a wrap is skipped. With at most 256 in flight, 257 attempts
  // always find one.
  for (int attempt = 0; attempt < static_cast<int>(kMaxCalls) + 1; ++attempt) {
    uint32_t candidate = counter_.fetch_add(1);
    if (candidate == 0) candidate = counter_.fetch_add(1);
    if (calls_.emplace(candidate, call).second) return candidate;
  }
  return 0;
}

void UiaCallRegistry::unregister_call(uint32_t token) {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.erase(token);
}

std::shared_ptr<UiaUiThreadCall> UiaCallRegistry::find(uint32_t token) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = calls_.find(token);
  return found == calls_.end() ? nullptr : found->second;
}

std::size_t UiaCallRegistry::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_.size();
}

UiaCallRegistry& uia_call_registry() {
  static UiaCallRegistry registry;
  return registry;
}

uint32_t register_uia_call(std::shared_ptr<UiaUiThreadCall> call) {
  return uia_call_registry().register_call(std::move(call));
}

void unregister_uia_call(uint32_t token) { uia_call_registry().unregister_call(token); }

HRESULT call_on_ui_thread(HWND window, IUnknown* provider, uint64_t window_serial,
                          std::function<HRESULT(Window*)> work) {
  if (!window || !IsWindow(window)) return uia::kElementNotAvailable;
  std::shared_ptr<UiaUiThreadCall> call;
  try {
    call = std::make_shared<UiaUiThreadCall>();
    call->work = std::move(work);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
  call->window_serial = window_serial;
  if (provider) {
    provider->AddRef();
    call->provider = provider;
  }
  uint32_t token = 0;
  try {
    token = register_uia_call(call);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (token == 0) return uia::kTooManyCalls;

  // Blocking: the caller handles no other sent message meanwhile. The time-out
  // applies only while the UI thread is hung, so a busy but responsive UI
  // thread is waited for, and a hung one fails the call instead of holding
  // the client for ever.
  DWORD_PTR answer = 0;
  const LRESULT sent = SendMessageTimeoutW(window, WM_KIV_UIA_CALL, 0, static_cast<LPARAM>(token),
                                           SMTO_BLOCK | SMTO_ABORTIFHUNG | SMTO_NOTIMEOUTIFNOTHUNG, 2000, &answer);
  if (sent == 0) {
    const DWORD error = GetLastError();
    unregister_uia_call(token);
    return HRESULT_FROM_WIN32(error == 0 ? ERROR_TIMEOUT : error);
  }
  unregister_uia_call(token);
  return call->result;
}

LRESULT run_uia_call(Window* window, LPARAM token) {
  const std::shared_ptr<UiaUiThreadCall> call = uia_call_registry().find(static_cast<uint32_t>(token));
  if (!call) return 0;
  if (window && window->serial() == call->window_serial) {
    try {
      call->result = call->work ? call->work(window) : S_OK;
    } catch (const std::bad_alloc&) {
      call->result = E_OUTOFMEMORY;
    } catch (...) {
      call->result = E_FAIL;
    }
  } else {
    call->result = uia::kElementNotAvailable;
  }
  return 1;
}

}  // namespace mui
