// The element picker: a script in the current tab's page outlines the element
// under the mouse and posts its description on a press. Only a message of
// the pick the host started is accepted (same tab, page address and
// navigation, the pick's random nonce, the strict message shape); every end
// of a pick reaches the script's pick callback on a later deferred step.
#include <objbase.h>

#include <cwchar>
#include <utility>

#include "src/core/base/frame_rules.h"
#include "src/core/base/log_format.h"
#include "src/core/log/log.h"
#include "src/widgets/webview.h"
#include "src/widgets/webview_handlers.h"
#include "src/widgets/webview_scripts.h"

namespace mui {

using webview_detail::guarded_handler;

void WebView::clear_pick_state() {
  m_picking = false;
  m_pick_nonce.clear();
  m_pick_url.clear();
  m_pick_tab = 0;
  m_pick_navigation = 0;
}

bool WebView::start_pick() {
  Tab* tab = current_tab();
  if (tab == nullptr || tab->webview == nullptr) return false;
  TaskText source;
  if (FAILED(tab->webview->get_Source(source.put())) || source.get() == nullptr || source.get()[0] == L'\0') {
    return false;
  }
  GUID guid{};
  wchar_t guid_text[40] = {};
  if (FAILED(CoCreateGuid(&guid)) || StringFromGUID2(guid, guid_text, 40) == 0) return false;

  const std::wstring nonce = guid_text;
  const int tab_id = tab->id;
  const uint64_t navigation = tab->navigation;
  const std::wstring script = pick_script(nonce, tab_id, navigation);
  log_printf(kLogLevelInfo, L"start_pick: ENTER (jsLen=%d tab=%d nav=%llu)", static_cast<int>(script.size()), tab_id,
             static_cast<unsigned long long>(navigation));
  m_pick_result.clear();
  m_picking = true;
  m_pick_nonce = nonce;
  m_pick_url = source.str();
  m_pick_navigation = navigation;
  m_pick_tab = tab_id;

  auto handler = guarded_handler<webview2::ICoreWebView2ExecuteScriptCompletedHandler>(
      *this, [this, tab_id, navigation, nonce](HRESULT hr, LPCWSTR result) {
        // A late answer of a pick that was replaced since must not end the new one.
        if (m_pick_nonce == nonce) on_pick_script_done(tab_id, navigation, hr, result);
      });
  if (FAILED(tab->webview->ExecuteScript(script.c_str(), handler.get()))) {
    clear_pick_state();
    return false;
  }
  if (tab->controller != nullptr) tab->controller->MoveFocus(webview2::kFocusProgrammatic);
  log_printf(kLogLevelInfo, L"start_pick: DONE (m_picking=%d, focus->webview)", m_picking ? 1 : 0);
  return true;
}

void WebView::on_pick_script_done(int tab_id, uint64_t navigation, HRESULT hr, const wchar_t* result_json) {
  if (!m_picking || m_pick_tab != tab_id || m_pick_navigation != navigation) return;
  // The picker answers 1 once it listens in the page.
  if (SUCCEEDED(hr) && result_json != nullptr && std::wcscmp(result_json, L"1") == 0) return;
  clear_pick_state();
  queue_pick_callback(tab_id, std::wstring());
}

void WebView::stop_pick() {
  log_printf(kLogLevelInfo, L"stop_pick: ENTER (m_picking=%d)", m_picking ? 1 : 0);
  const int tab_id = m_picking ? m_pick_tab : 0;
  Tab* tab = tab_id > 0 ? find_tab(tab_id) : nullptr;
  clear_pick_state();
  if (tab != nullptr && tab->webview != nullptr) {
    auto ignore = guarded_handler<webview2::ICoreWebView2ExecuteScriptCompletedHandler>(*this, [](HRESULT, LPCWSTR) {});
    tab->webview->ExecuteScript(kStopPickScript, ignore.get());
  }
  if (tab_id > 0 && window != nullptr) queue_pick_callback(tab_id, std::wstring());
  log_printf(kLogLevelInfo, L"stop_pick: DONE");
}

void WebView::on_web_message(int tab_id, webview2::ICoreWebView2WebMessageReceivedEventArgs* args) {
  if (args == nullptr) return;
  TaskText source;
  const bool has_source = SUCCEEDED(args->get_Source(source.put())) && source.get() != nullptr;
  TaskText message;
  if (FAILED(args->TryGetWebMessageAsString(message.put())) || message.get() == nullptr) return;
  const std::size_t length = bounded_length(message.get(), kMaxPickMessageLength);

  bool is_cancel = false;
  std::wstring pick_json;
  const bool accepted = m_picking && m_pick_tab == tab_id && has_source && m_pick_url == source.get() &&
                        length <= kMaxPickMessageLength &&
                        parse_pick_message(m_pick_nonce, m_pick_tab, message.get(), length, m_pick_navigation,
                                           &is_cancel, &pick_json);
  if (!accepted) {
    // A forged or stale message never ends the pick.
    log_printf(kLogLevelError, L"WebMessageReceived: rejected invalid or stale pick message (tab=%d)", tab_id);
    return;
  }
  clear_pick_state();
  queue_pick_callback(tab_id, is_cancel ? std::wstring() : std::move(pick_json));
  log_printf(kLogLevelInfo, is_cancel ? L"WebMessageReceived: pick cancelled" : L"WebMessageReceived: accepted pick result");
}

void WebView::queue_pick_callback(int tab_id, std::wstring payload) {
  if (window == nullptr || tab_id <= 0) return;
  const bool queued = post_step([tab_id, payload = std::move(payload)](WebView& view) {
    view.fire_pick_callback(tab_id, payload);
  });
  if (!queued) log_printf(kLogLevelError, L"WebView pick event enqueue failed (web=%d tab=%d)", id, tab_id);
}

void WebView::fire_pick_callback(int tab_id, const std::wstring& payload) {
  m_pick_result = payload;
  log_printf(kLogLevelInfo, L"fire_pick_callback: clean stack (tab=%d has_cb=%d)", tab_id, m_on_pick ? 1 : 0);
  const TabCallable callback = m_on_pick;
  if (callback) callback(tab_id);
}

}  // namespace mui
