// What each tab's browser reports: the navigation policy, pop-up windows
// turned into tabs, titles, addresses and loading states, the tab events
// queued for the script (one per deferred step of the window), and the
// window's hotkeys handed back from inside the page.
#include <utility>

#include "src/core/base/log_format.h"
#include "src/core/log/log.h"
#include "src/core/text/text_utils.h"
#include "src/core/window/messages.h"
#include "src/core/window/timers.h"
#include "src/core/window/window.h"
#include "src/widgets/webview.h"
#include "src/widgets/webview_handlers.h"

namespace mui {

using webview_detail::guarded_handler;

namespace {

// Zero marks a token with no registration behind it. Swapping in zero while testing the old value
// lets a handler be removed once; a repeated call gets false.
bool reset_token(webview2::EventToken& token) { return std::exchange(token.value, 0) != 0; }

}  // namespace

// ---- handler registrations ---------------------------------------------------------------

void WebView::wire_tab_events(Tab& tab) {
  // A failed tab has no browser objects, so there is nothing to register on.
  if (tab.webview == nullptr) return;
  log_printf(kLogLevelInfo, L"wire_tab_events: BEGIN tab id=%d", tab.id);
  // The handlers capture the id, not the Tab reference: a tab may be closed while a handler is
  // still held, and find_tab then simply returns null.
  const int tab_id = tab.id;
  webview2::ICoreWebView2* webview = tab.webview;
  // The temporary handler lives to the end of this statement; after that the runtime's own
  // reference keeps it alive.
  webview->add_SourceChanged(guarded_handler<webview2::ICoreWebView2SourceChangedEventHandler>(
                                 *this, [this, tab_id](webview2::ICoreWebView2*, IUnknown*) { on_source_changed(tab_id); })
                                 .get(),
                             &tab.source_token);
  // No tab id is captured, since the page asked for opens as a new tab whichever tab asked.
  webview->add_NewWindowRequested(
      guarded_handler<webview2::ICoreWebView2NewWindowRequestedEventHandler>(
          *this, [this](webview2::ICoreWebView2*, webview2::ICoreWebView2NewWindowRequestedEventArgs* args) {
            on_new_window_requested(args);
          })
          .get(),
      &tab.new_window_token);
  webview->add_DocumentTitleChanged(
      guarded_handler<webview2::ICoreWebView2DocumentTitleChangedEventHandler>(
          *this, [this, tab_id](webview2::ICoreWebView2*, IUnknown*) { on_title_changed(tab_id); })
          .get(),
      &tab.title_token);
  webview->add_NavigationStarting(
      guarded_handler<webview2::ICoreWebView2NavigationStartingEventHandler>(
          *this, [this, tab_id](webview2::ICoreWebView2*, webview2::ICoreWebView2NavigationStartingEventArgs* args) {
            on_navigation_starting(tab_id, args);
          })
          .get(),
      &tab.starting_token);
  webview->add_NavigationCompleted(
      guarded_handler<webview2::ICoreWebView2NavigationCompletedEventHandler>(
          *this, [this, tab_id](webview2::ICoreWebView2*, IUnknown*) { on_navigation_completed(tab_id); })
          .get(),
      &tab.completed_token);
  webview->add_WebMessageReceived(
      guarded_handler<webview2::ICoreWebView2WebMessageReceivedEventHandler>(
          *this, [this, tab_id](webview2::ICoreWebView2*, webview2::ICoreWebView2WebMessageReceivedEventArgs* args) {
            on_web_message(tab_id, args);
          })
          .get(),
      &tab.message_token);
  log_printf(kLogLevelDebug, L"wire_tab_events: WebMessageReceived registered (tab=%d)", tab_id);
  if (tab.controller != nullptr) {
    // Key presses are reported by the controller rather than the webview, so this token is also
    // removed through the controller. Hotkeys belong to the window, hence no tab id.
    tab.controller->add_AcceleratorKeyPressed(
        guarded_handler<webview2::ICoreWebView2AcceleratorKeyPressedEventHandler>(
            *this, [this](webview2::ICoreWebView2Controller*, webview2::ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
              on_accelerator_key(args);
            })
            .get(),
        &tab.accelerator_token);
  }
  log_printf(kLogLevelInfo, L"wire_tab_events: END tab id=%d (all handlers wired)", tab_id);
}

// The destructor calls this before closing the controller, while both interfaces can still take
// the remove calls. The tokens end up zero, so a second call removes nothing.
void WebView::unwire_tab_events(Tab& tab) {
  if (tab.webview != nullptr) {
    webview2::ICoreWebView2* webview = tab.webview;
    // Copies come first because reset_token zeroes the field before the remove call needs its
    // value: a token of 7 leaves 0 in the tab while 7 goes to the runtime.
    const webview2::EventToken source = tab.source_token, new_window = tab.new_window_token, title = tab.title_token,
                               starting = tab.starting_token, completed = tab.completed_token,
                               message = tab.message_token;
    if (reset_token(tab.source_token)) webview->remove_SourceChanged(source);
    if (reset_token(tab.new_window_token)) webview->remove_NewWindowRequested(new_window);
    if (reset_token(tab.title_token)) webview->remove_DocumentTitleChanged(title);
    if (reset_token(tab.starting_token)) webview->remove_NavigationStarting(starting);
    if (reset_token(tab.completed_token)) webview->remove_NavigationCompleted(completed);
    if (reset_token(tab.message_token)) webview->remove_WebMessageReceived(message);
  }
  if (tab.controller != nullptr) {
    const webview2::EventToken accelerator = tab.accelerator_token;
    if (reset_token(tab.accelerator_token)) tab.controller->remove_AcceleratorKeyPressed(accelerator);
  }
}

// ---- handlers ------------------------------------------------------------------------------------

void WebView::on_source_changed(int tab_id) {
  Tab* tab = find_tab(tab_id);
  if (tab == nullptr || tab->webview == nullptr) return;
  TaskText source;
  // A failed read keeps the last known address.
  if (SUCCEEDED(tab->webview->get_Source(source.put())) && source.get() != nullptr) tab->url = source.str();
  // The address bar shows the current tab only; a background tab just stores its new address.
  if (tab == current_tab()) sync_address_bar();
}

void WebView::on_new_window_requested(webview2::ICoreWebView2NewWindowRequestedEventArgs* args) {
  if (args == nullptr) return;
  // No pop-up window is ever made: a valid address opens as a tab instead.
  args->put_Handled(TRUE);
  // The request is already marked handled, so an unreadable or empty address ends here with
  // neither a window nor a tab.
  TaskText uri;
  if (FAILED(args->get_Uri(uri.put())) || uri.get() == nullptr || uri.get()[0] == L'\0') return;
  // The result is ignored: when open_tab refuses the address or the tab limit is reached, the
  // pop-up is simply dropped.
  open_tab(uri.get());
}

void WebView::on_title_changed(int tab_id) {
  Tab* tab = find_tab(tab_id);
  if (tab == nullptr) return;
  if (tab->webview != nullptr) {
    TaskText title;
    if (SUCCEEDED(tab->webview->get_DocumentTitle(title.put()))) tab->title = title.str();
  }
  // The event carries only the tab id, and it is queued even when the title could not be read and
  // the old one stays.
  enqueue_tab_event(TabTitle, tab_id);
}

void WebView::on_navigation_starting(int tab_id, webview2::ICoreWebView2NavigationStartingEventArgs* args) {
  Tab* tab = find_tab(tab_id);
  if (tab == nullptr || args == nullptr) return;
  TaskText uri;
  const std::wstring address = SUCCEEDED(args->get_Uri(uri.put())) ? uri.str() : std::wstring();
  // Only plain web addresses load: javascript:, file:, data: and every other
  // scheme are cancelled before the page sees them.
  if (!is_valid_url_text(address.c_str(), address.size())) {
    // A cancelled navigation leaves the current page in place, so its requests, a running pick and
    // the navigation count stay untouched. The log line is cut at 300 characters of address.
    args->put_Cancel(TRUE);
    log_printf(kLogLevelError, L"WebView blocked navigation: %.300ls", address.c_str());
    return;
  }
  // Requests and picks record a navigation number, so work begun at 4 can be told from the page
  // that starts at 5.
  ++tab->navigation;
  // The page these requests ran in is being replaced, so they end as aborted instead of waiting
  // for an answer.
  fail_tab_requests(tab_id, web_result::kAborted);
  // A pick in another tab goes on. Here the state is cleared first, then the script is told
  // through the queue with an empty payload.
  if (m_picking && m_pick_tab == tab_id) {
    clear_pick_state();
    queue_pick_callback(tab_id, std::wstring());
  }
  tab->loading = true;
  enqueue_tab_event(TabLoading, tab_id);
}

void WebView::on_navigation_completed(int tab_id) {
  Tab* tab = find_tab(tab_id);
  if (tab == nullptr) return;
  // The outcome is not examined, so a failed load ends the loading state too. Start and end queue
  // the same event kind; the tab's loading flag tells them apart.
  tab->loading = false;
  enqueue_tab_event(TabLoading, tab_id);
}

void WebView::on_accelerator_key(webview2::ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
  if (args == nullptr || window == nullptr) return;
  webview2::KeyEventKind kind = webview2::kKeyUp;
  if (FAILED(args->get_KeyEventKind(&kind))) return;
  // Releases are ignored, so one press cannot fire a binding twice; the system kind covers
  // combinations with Alt.
  if (kind != webview2::kKeyDown && kind != webview2::kSystemKeyDown) return;
  UINT key = 0;
  if (FAILED(args->get_VirtualKey(&key))) return;
  const int mask = (GetKeyState(VK_SHIFT) < 0 ? ModifierShift : 0) | (GetKeyState(VK_CONTROL) < 0 ? ModifierCtrl : 0) |
                   (GetKeyState(VK_MENU) < 0 ? ModifierAlt : 0);
  for (const HotkeyRecord& binding : window->hotkeys) {
    // Modifiers must match exactly: with Ctrl and Shift both held, a binding for Ctrl alone is
    // passed over.
    if (binding.key != static_cast<int>(key) || binding.modifiers != mask || !binding.callback) continue;
    // The binding runs on a later message, outside the runtime's handler.
    if (PostMessageW(window->handle, WM_KIV_HOTKEY, static_cast<WPARAM>(key), static_cast<LPARAM>(mask))) {
      args->put_Handled(TRUE);
    }
    return;
  }
}

// ---- the tab-event queue ----------------------------------------------------------------------------

bool WebView::post_step(std::function<void(WebView&)> step) {
  if (window == nullptr) return false;
  webview_detail::KeepLastError keep;
  // The step runs later with the element handed back by the window; that element is the one given
  // here, so the cast to WebView holds.
  return post_deferred(*window, this, [step = std::move(step)](Element* element) {
    step(static_cast<WebView&>(*element));
  });
}

void WebView::enqueue_tab_event(uint8_t kind, int tab_id) {
  if (window == nullptr || tab_id <= 0) return;
  // A full queue is logged, yet the wake below is still requested so that the events already
  // waiting get drained.
  if (queue_tab_event(m_tab_events, kind, tab_id) == TabEventQueued::QueueFull) {
    log_printf(kLogLevelError, L"WebView deferred tab event queue full (web=%d tab=%d)", id, tab_id);
  }
  post_tab_event_wake();
}

void WebView::post_tab_event_wake() {
  // One wake at most is outstanding. Three events queued in a row post a single step, and each
  // flush posts the next. After a failed post the flag stays false, so the next event tries again.
  if (m_wake_pending || m_tab_events.empty() || window == nullptr) return;
  m_wake_pending = post_step([](WebView& view) { view.flush_deferred_events(); });
  if (!m_wake_pending) log_printf(kLogLevelError, L"WebView tab event enqueue failed (web=%d)", id);
}

void WebView::flush_deferred_events() {
  // Cleared before anything else; otherwise post_tab_event_wake would return at once and the
  // remaining events would wait with no step to deliver them.
  m_wake_pending = false;
  if (m_tab_events.empty()) return;
  const TabEvent event = m_tab_events.front();
  m_tab_events.pop_front();
  // The next wake is posted before the callback runs, because the callback may destroy this
  // element and no member may be touched after it.
  post_tab_event_wake();
  // A local copy keeps the function alive while it runs, even if it rebinds itself or destroys the
  // element that holds the original.
  TabCallable callback;
  switch (event.kind) {
    case TabAdded: callback = m_on_tab_added; break;
    case TabTitle: callback = m_on_tab_title; break;
    case TabClosed: callback = m_on_tab_closed; break;
    case TabLoading: callback = m_on_tab_loading; break;
    default: break;
  }
  // The callback may bind, open, close or destroy anything, this element too.
  if (callback) callback(event.tab_id);
}

}  // namespace mui
