#pragma once
// The handlers the web view gives the runtime. Each one holds the web view,
// a weak reference to its lifetime token and its shared alive flag, and does
// nothing once either says the element is gone: the runtime may call a
// handler long after the element was destroyed. A body that throws answers
// E_OUTOFMEMORY (allocation) or E_FAIL to the runtime.
#include <memory>
#include <new>
#include <utility>

#include "src/core/base/last_error.h"
#include "src/services/webview/com_handler.h"
#include "src/widgets/webview.h"

namespace mui::webview_detail {

template <class Interface>
struct HandlerTraits;

#define KIV_WEBVIEW_HANDLER(Interface, Iid, ...)     \
  template <>                                        \
  struct HandlerTraits<webview2::Interface> {        \
    using Signature = HRESULT(__VA_ARGS__);          \
    static const GUID& iid() { return webview2::Iid; } \
  }

KIV_WEBVIEW_HANDLER(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, kIidEnvironmentCompletedHandler,
                    HRESULT, webview2::ICoreWebView2Environment*);
KIV_WEBVIEW_HANDLER(ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler,
                    kIidCompositionControllerCompletedHandler, HRESULT, webview2::ICoreWebView2CompositionController*);
KIV_WEBVIEW_HANDLER(ICoreWebView2ExecuteScriptCompletedHandler, kIidExecuteScriptCompletedHandler, HRESULT, LPCWSTR);
KIV_WEBVIEW_HANDLER(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, kIidAddScriptCompletedHandler,
                    HRESULT, LPCWSTR);
KIV_WEBVIEW_HANDLER(ICoreWebView2CallDevToolsProtocolMethodCompletedHandler, kIidDevToolsMethodCompletedHandler,
                    HRESULT, LPCWSTR);
KIV_WEBVIEW_HANDLER(ICoreWebView2SourceChangedEventHandler, kIidSourceChangedHandler, webview2::ICoreWebView2*,
                    IUnknown*);
KIV_WEBVIEW_HANDLER(ICoreWebView2NewWindowRequestedEventHandler, kIidNewWindowRequestedHandler,
                    webview2::ICoreWebView2*, webview2::ICoreWebView2NewWindowRequestedEventArgs*);
KIV_WEBVIEW_HANDLER(ICoreWebView2DocumentTitleChangedEventHandler, kIidDocumentTitleChangedHandler,
                    webview2::ICoreWebView2*, IUnknown*);
KIV_WEBVIEW_HANDLER(ICoreWebView2NavigationStartingEventHandler, kIidNavigationStartingHandler,
                    webview2::ICoreWebView2*, webview2::ICoreWebView2NavigationStartingEventArgs*);
KIV_WEBVIEW_HANDLER(ICoreWebView2NavigationCompletedEventHandler, kIidNavigationCompletedHandler,
                    webview2::ICoreWebView2*, IUnknown*);
KIV_WEBVIEW_HANDLER(ICoreWebView2WebMessageReceivedEventHandler, kIidWebMessageReceivedHandler,
                    webview2::ICoreWebView2*, webview2::ICoreWebView2WebMessageReceivedEventArgs*);
KIV_WEBVIEW_HANDLER(ICoreWebView2AcceleratorKeyPressedEventHandler, kIidAcceleratorKeyPressedHandler,
                    webview2::ICoreWebView2Controller*, webview2::ICoreWebView2AcceleratorKeyPressedEventArgs*);

#undef KIV_WEBVIEW_HANDLER

// Whether a handler of the web view may still act.
class HandlerGuard {
 public:
  explicit HandlerGuard(const WebView& view) : token_(view.weak_lifetime()), alive_(view.m_alive) {}
  bool holds() const { return alive_ && *alive_ && !token_.expired(); }

 private:
  std::weak_ptr<Element::LifetimeState> token_;
  std::shared_ptr<bool> alive_;
};

// The runtime calls its handlers from the message loop, between a script's
// calls: what a handler does must not change the last error the script reads.
class KeepLastError {
 public:
  KeepLastError() : saved_(last_error()) {}
  ~KeepLastError() { set_last_error(saved_); }
  KeepLastError(const KeepLastError&) = delete;
  KeepLastError& operator=(const KeepLastError&) = delete;

 private:
  LastErrorCode saved_;
};

template <class Body, class... Args>
HRESULT run_guarded(const HandlerGuard& guard, Body& body, Args... args) {
  if (!guard.holds()) return S_OK;
  KeepLastError keep;
  try {
    body(args...);
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

template <class Interface, class Signature>
struct GuardedHandlerMaker;

template <class Interface, class... Args>
struct GuardedHandlerMaker<Interface, HRESULT(Args...)> {
  template <class Body>
  static ComRef<Interface> make(const WebView& view, Body body) {
    HandlerGuard guard(view);
    auto* handler = new ComHandler<Interface, HRESULT(Args...)>(
        HandlerTraits<Interface>::iid(),
        [guard, body = std::move(body)](Args... args) mutable -> HRESULT { return run_guarded(guard, body, args...); });
    return ComRef<Interface>(handler);
  }
};

// A handler whose body runs only while the web view lives. The body takes the
// interface's Invoke arguments and returns nothing.
template <class Interface, class Body>
ComRef<Interface> guarded_handler(const WebView& view, Body body) {
  return GuardedHandlerMaker<Interface, typename HandlerTraits<Interface>::Signature>::make(view, std::move(body));
}

// A handler whose body decides itself when to apply the guard (it needs to
// act before it).
template <class Interface, class Body>
ComRef<Interface> plain_handler(Body body) {
  return ComRef<Interface>(new ComHandler<Interface, typename HandlerTraits<Interface>::Signature>(
      HandlerTraits<Interface>::iid(), std::move(body)));
}

}  // namespace mui::webview_detail
