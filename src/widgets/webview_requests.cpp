// Script, DevTools and locator calls as numbered requests: created within the
// web view's limits, completed by the runtime on the UI thread (or at once
// when they cannot run), checked against the tab and navigation they belong
// to, and held with their results until the script releases them. The
// completion callback runs on a later deferred step of the window.
#include <algorithm>
#include <climits>
#include <new>
#include <utility>

#include "src/core/base/last_error.h"
#include "src/core/base/log_format.h"
#include "src/core/log/log.h"
#include "src/core/window/window.h"
#include "src/widgets/webview.h"
#include "src/widgets/webview_handlers.h"

namespace mui {

using webview_detail::guarded_handler;

namespace {

// Held-request counts at which create_request warns, so a script that forgets to release its
// results shows up in the log. Each count has its own flag.
constexpr std::size_t kFirstRetainWarning = 192;
constexpr std::size_t kSecondRetainWarning = 224;

// Operations that take no selector. locator_async uses these numbers only to choose what it logs;
// build_locator_call judges the arguments.
constexpr unsigned kClearHighlightOp = 11;
constexpr unsigned kPageInfoOp = 19;

}  // namespace

// Stores a pending request (status 0) stamped with the tab and navigation it was made for;
// complete_eval_request compares that stamp later. A return of 0 means nothing was created, so
// callers must stop there.
int WebView::create_request(ScriptFunction callback, EvalResultFormat format, int tab_id, uint64_t navigation) {
  // m_next_request_id is 0 once the last id (2^31 - 1) has been given out.
  if (m_requests.size() >= kMaxRequests || m_next_request_id <= 0) {
    set_last_error(LastErrorCode::OutOfMemory);
    // The flag is not cleared here: a script that keeps asking at the limit gets the error each
    // time but only one log line.
    if (!m_limit_logged) {
      m_limit_logged = true;
      log_printf(kLogLevelError,
                 L"WebView request limit reached (web=%d retained=%zu max=%zu); call _UI_WebViewResultRelease after "
                 L"consuming each result",
                 id, m_requests.size(), kMaxRequests);
    }
    return 0;
  }
  const int request_id = m_next_request_id;
  auto request = std::make_shared<EvalRequest>();
  request->id = request_id;
  request->callback = callback;
  request->format = format;
  request->tab_id = tab_id;
  request->navigation = navigation;
  m_requests.emplace(request_id, std::move(request));
  // Ids go up by one and are not reused, so a late answer cannot hit a newer request. Stopping at
  // 0 also avoids signed overflow past INT_MAX.
  m_next_request_id = request_id == INT_MAX ? 0 : request_id + 1;

  const std::size_t held = m_requests.size();
  // The pair holds a pointer to the member flag, so setting it through the copy sticks. The 192nd
  // held request logs the first warning, the 224th the second.
  for (auto [threshold, warned] : {std::pair{kFirstRetainWarning, &m_warned_192},
                                   std::pair{kSecondRetainWarning, &m_warned_224}}) {
    if (held >= threshold && !*warned) {
      *warned = true;
      log_printf(kLogLevelInfo, L"WARNING: WebView retains %zu unreleased requests (web=%d max=%zu)", held, id,
                 kMaxRequests);
    }
  }
  set_last_error(LastErrorCode::Success);
  return request_id;
}

// Runs the call at once, before returning; only the runtime's answer comes later. A failure to
// start completes the request and the id is still returned, so the caller learns of it from the
// request's status.
int WebView::start_request(int request_id, const std::function<HRESULT(Tab&, int request_id)>& call) {
  Tab* tab = current_tab();
  if (tab == nullptr || tab->webview == nullptr) {
    complete_eval_request(request_id, web_result::kNotReady, nullptr);
    return request_id;
  }
  const HRESULT hr = call(*tab, request_id);
  if (FAILED(hr)) complete_eval_request(request_id, hr, nullptr);
  return request_id;
}

int WebView::submit_script_async(const wchar_t* script, ScriptFunction callback, EvalResultFormat format) {
  if (script == nullptr) return 0;
  Tab* tab = current_tab();
  const int request_id =
      create_request(callback, format, tab != nullptr ? tab->id : 0, tab != nullptr ? tab->navigation : 0);
  if (request_id == 0) return 0;
  // Capturing the bare script pointer works because start_request invokes this lambda before it
  // returns. The completion handler runs later, so it captures the id and not the pointer.
  return start_request(request_id, [this, script](Tab& target, int rid) {
    auto handler = guarded_handler<webview2::ICoreWebView2ExecuteScriptCompletedHandler>(
        *this, [this, rid](HRESULT hr, LPCWSTR json) { on_script_completed(rid, hr, json); });
    return target.webview->ExecuteScript(script, handler.get());
  });
}

int WebView::call_cdp_async(const wchar_t* method, const wchar_t* parameters, ScriptFunction callback) {
  if (method == nullptr || method[0] == L'\0') return 0;
  // DevTools parameters are a JSON object, so null or empty text is sent as an empty object.
  const wchar_t* sent = parameters != nullptr && parameters[0] != L'\0' ? parameters : L"{}";
  Tab* tab = current_tab();
  const int request_id = create_request(callback, EvalResultFormat::RawJson, tab != nullptr ? tab->id : 0,
                                        tab != nullptr ? tab->navigation : 0);
  if (request_id == 0) return 0;
  return start_request(request_id, [this, method, sent](Tab& target, int rid) {
    auto handler = guarded_handler<webview2::ICoreWebView2CallDevToolsProtocolMethodCompletedHandler>(
        *this, [this, rid](HRESULT hr, LPCWSTR json) { on_script_completed(rid, hr, json); });
    return target.webview->CallDevToolsProtocolMethod(method, sent, handler.get());
  });
}

void WebView::on_script_completed(int request_id, HRESULT hr, const wchar_t* result_json) {
  complete_eval_request(request_id, hr, result_json);
}

// Takes a request from pending (0) to done (1) or failed (2), once. A released or already answered
// id is ignored, which covers a runtime answer that arrives after fail_tab_requests.
void WebView::complete_eval_request(int request_id, HRESULT hr, const wchar_t* result) {
  const auto found = m_requests.find(request_id);
  if (found == m_requests.end() || found->second->status != 0) return;
  const std::shared_ptr<EvalRequest> request = found->second;
  // An answer for a tab that is gone or has navigated since is stale.
  const Tab* tab = find_tab(request->tab_id);
  if (tab == nullptr || tab->navigation != request->navigation) hr = web_result::kAborted;

  // Failure is the starting state and status turns 1 only after the text is stored, so a failed or
  // throwing conversion leaves a failed request with an empty result.
  request->status = 2;
  request->error = hr;
  request->result.clear();
  request->result_bytes = 0;
  if (SUCCEEDED(hr)) {
    try {
      ScriptResult converted = convert_script_result(result, request->format, m_retained_bytes);
      if (web_result::failed(converted.error)) {
        request->error = converted.error;
      } else {
        request->result = std::move(converted.text);
        request->result_bytes = converted.bytes;
        // release_request takes the same count off again. The total is handed to the next
        // conversion, so it must match what is held.
        m_retained_bytes += converted.bytes;
        request->status = 1;
        request->error = S_OK;
      }
    } catch (const std::bad_alloc&) {
      request->error = E_OUTOFMEMORY;
    } catch (...) {
      request->error = E_FAIL;
    }
  }
  if (request->callback != nullptr && window != nullptr && window->handle != nullptr) {
    // The step carries the id, not the request: one released before the step runs is not found and
    // its callback is dropped. If queueing fails, the result is still held.
    if (!post_step([request_id](WebView& view) { view.complete_request(request_id); })) {
      log_printf(kLogLevelError, L"complete_eval_request: enqueue failed (web=%d request=%d)", id, request_id);
    }
  }
}

void WebView::complete_request(int request_id) {
  const auto found = m_requests.find(request_id);
  if (found == m_requests.end() || found->second->status == 0) return;
  // Held for the call: the callback may release the request or destroy the element.
  const std::shared_ptr<EvalRequest> request = found->second;
  // Taking the callback out of the request means it runs at most once.
  const ScriptFunction callback = std::exchange(request->callback, nullptr);
  if (callback == nullptr || window == nullptr) return;
  callback(window->handle, id, request_id, request->status);
}

// Ids are collected and sorted before any is completed, so callbacks are queued oldest first. The
// script sees hr only if the tab still exists on the same navigation; otherwise
// complete_eval_request records kAborted.
void WebView::fail_tab_requests(int tab_id, HRESULT hr) {
  std::vector<int> pending;
  for (const auto& [request_id, request] : m_requests) {
    if (request->status == 0 && request->tab_id == tab_id) pending.push_back(request_id);
  }
  std::sort(pending.begin(), pending.end());
  for (int request_id : pending) complete_eval_request(request_id, hr, nullptr);
}

bool WebView::release_request(int request_id) {
  const auto found = m_requests.find(request_id);
  if (found == m_requests.end()) {
    set_last_error(LastErrorCode::OutOfRange);
    return false;
  }
  // The minimum keeps the unsigned total from wrapping: with 100 held and 120 to take off, it ends
  // at 0. A pending request may be released too; its late answer then finds nothing.
  m_retained_bytes -= std::min(m_retained_bytes, found->second->result_bytes);
  m_requests.erase(found);
  set_last_error(LastErrorCode::Success);
  return true;
}

// The map keeps ownership; the pointer must not be used once the request is released.
WebView::EvalRequest* WebView::find_request(int request_id) {
  const auto found = m_requests.find(request_id);
  return found != m_requests.end() ? found->second.get() : nullptr;
}

// ---- locator calls -----------------------------------------------------------------------------

int WebView::locator_async(unsigned op, const wchar_t* mode, const wchar_t* selector, int index, const wchar_t* value,
                           ScriptFunction callback) {
  std::wstring call;
  if (!build_locator_call(op, mode, selector, index, value, &call)) {
    set_last_error(LastErrorCode::InvalidArgument);
    return 0;
  }
  const bool takes_selector = op != kClearHighlightOp && op != kPageInfoOp;
  log_printf(kLogLevelInfo, L"WL async op=%d mode=%ls selector=%.80ls index=%d", static_cast<int>(op),
             takes_selector ? mode : L"-", takes_selector ? selector : L"", index);
  Tab* tab = current_tab();
  if (tab != nullptr && tab->locator_ready) {
    // The guarded text is a temporary that lasts to the end of this statement, long enough because
    // the script is sent before submit_script_async returns.
    return submit_script_async(guard_locator_call(call).c_str(), callback, EvalResultFormat::UnwrapString);
  }
  // No library in the tab: a request that fails at once, so the callback still comes.
  const int request_id = create_request(callback, EvalResultFormat::UnwrapString, tab != nullptr ? tab->id : 0,
                                        tab != nullptr ? tab->navigation : 0);
  if (request_id == 0) return 0;
  // A tab marked as failed reports kLocatorMissing; a tab whose library has not been confirmed yet
  // reports kNotReady, so a later try can work.
  complete_eval_request(request_id,
                        tab != nullptr && tab->failed ? web_result::kLocatorMissing : web_result::kNotReady, nullptr);
  return request_id;
}

// Opens the gate that locator_async checks. The tab is looked up by id because it may have closed
// before the answer came.
void WebView::on_locator_script_added(int tab_id, HRESULT hr) {
  Tab* tab = find_tab(tab_id);
  if (tab == nullptr) return;
  if (SUCCEEDED(hr)) {
    tab->locator_ready = true;
  } else {
    tab->failed = true;
    log_printf(kLogLevelError, L"WebView locator runtime injection failed (tab=%d hr=0x%08lx)", tab_id,
               static_cast<unsigned long>(hr));
  }
  invalidate();
}

}  // namespace mui
