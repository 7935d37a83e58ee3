// The web view's tabs: ids and their limit, opening before and after the
// environment exists, making each tab's browser, failed tabs, switching,
// closing, the bound address bar and the commands on the current tab.
#include <windows.h>
#include <dcomp.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "src/core/base/last_error.h"
#include "src/core/base/log_format.h"
#include "src/core/loop/service_hooks.h"
#include "src/core/log/log.h"
#include "src/core/render/frame_renderer.h"
#include "src/core/text/text_utils.h"
#include "src/core/window/window.h"
#include "src/widgets/webview.h"
#include "src/widgets/webview_handlers.h"
#include "src/widgets/webview_scripts.h"

namespace mui {

using webview_detail::guarded_handler;
using webview_detail::HandlerGuard;
using webview_detail::plain_handler;

namespace {

// The title every failed tab shows.
constexpr wchar_t kFailedTabTitle[] = L"WebView2 \u521B\u5EFA\u5931\u8D25";

// Zoom limits are factors where 1.0 is normal size, so set_zoom accepts 25 % to 500 %, both ends
// included.
constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 5.0;

bool valid_url(const std::wstring& url) { return is_valid_url_text(url.c_str(), url.size()); }

}  // namespace

// ---- lookups ------------------------------------------------------------------------------

WebView::Tab* WebView::find_tab(int tab_id) {
  // The result points at the Tab itself, which its unique_ptr owns. It stays valid when m_tabs
  // grows, but not once close_tab erases that tab.
  const int index = tab_index(tab_id);
  return index >= 0 ? m_tabs[static_cast<std::size_t>(index)].get() : nullptr;
}

int WebView::tab_index(int tab_id) const {
  for (std::size_t i = 0; i < m_tabs.size(); ++i) {
    if (m_tabs[i]->id == tab_id) return static_cast<int>(i);
  }
  return -1;
}

WebView::Tab* WebView::current_tab() {
  // m_current is -1 while no tab is current. The upper bound covers an index that m_tabs has since
  // outgrown downwards, so callers only need to test for null.
  if (m_current < 0 || static_cast<std::size_t>(m_current) >= m_tabs.size()) return nullptr;
  return m_tabs[static_cast<std::size_t>(m_current)].get();
}

// ---- ids and opening -----------------------------------------------------------------------------

int WebView::allocate_tab_id() {
  // A tab counts from the moment its id is given out: waiting for the environment, being created
  // or already in m_tabs. With 2 waiting, 3 open and 1 in creation, 6 places are used. The max
  // keeps a negative counter from turning into a huge unsigned number.
  const std::size_t used = m_pending_tabs.size() + m_tabs.size() + static_cast<std::size_t>(std::max(m_pending_spawns, 0));
  // The counter moves only when both checks pass, so a refusal uses up no id. It never steps back
  // here, so a closed tab's id is not given out again.
  if (used < kMaxTabs && m_next_tab_id <= INT_MAX) return static_cast<int>(m_next_tab_id++);
  set_last_error(LastErrorCode::OutOfMemory);
  log_printf(kLogLevelError, L"WebView tab limit reached (web=%d used=%zu max=%zu)", id, used, kMaxTabs);
  return 0;
}

// Returns the id before the tab exists, or 0 with the last error set. A null url opens
// about:blank. If creation fails later, or already during this call, the id still belongs to a
// tab, one that add_failed_tab marks as failed.
int WebView::open_tab(const wchar_t* url) {
  const std::wstring address = url != nullptr ? std::wstring(url) : std::wstring(L"about:blank");
  if (!valid_url(address)) {
    log_printf(kLogLevelError, L"WebView rejected new-tab URL: %.300ls", address.c_str());
    set_last_error(LastErrorCode::InvalidArgument);
    return 0;
  }
  if (m_init_failed) {
    log_printf(kLogLevelError, L"WebView rejected new-tab after environment failure");
    set_last_error(LastErrorCode::InvalidState);
    return 0;
  }
  const int tab_id = allocate_tab_id();
  if (tab_id == 0) return 0;
  if (m_environment != nullptr) {
    // Raised before the spawn because the spawn's early exits and
    // on_composition_controller_created each lower it again.
    ++m_pending_spawns;
    spawn_tab_with_env(address, true, tab_id);
  } else {
    m_pending_tabs.push_back(PendingTab{address, true, tab_id});
  }
  set_last_error(LastErrorCode::Success);
  return tab_id;
}

void WebView::spawn_tab_with_env(const std::wstring& url, bool activate, int tab_id) {
  auto spawn_ended = [this] { m_pending_spawns = std::max(m_pending_spawns - 1, 0); };
  if (m_environment == nullptr || window == nullptr || !valid_url(url) || tab_id <= 0) {
    spawn_ended();
    // Every refused spawn gives its place back, but a failed tab is recorded only while there is a
    // window and a usable id.
    if (window != nullptr && tab_id > 0) add_failed_tab(url, activate, tab_id, E_INVALIDARG);
    return;
  }
  ComRef<webview2::ICoreWebView2Environment3> environment;
  const bool has_environment3 =
      SUCCEEDED(m_environment->QueryInterface(webview2::kIidEnvironment3, reinterpret_cast<void**>(environment.put()))) &&
      environment;
  // The page is drawn into a DirectComposition visual, so creation needs the Environment3
  // interface as well as the window's composition device and root visual. Lacking one of them sets
  // m_init_failed, after which open_tab refuses further tabs with InvalidState.
  if (!has_environment3 || window_composition_device(*window) == nullptr || window_root_visual(*window) == nullptr) {
    log_printf(kLogLevelError, L"spawn_tab: composition unavailable (env3/dcomp missing)");
    spawn_ended();
    m_init_failed = true;
    add_failed_tab(url, activate, tab_id, E_NOINTERFACE);
    invalidate();
    return;
  }
  // The log line comes before the guard: it records late arrivals too.
  HandlerGuard guard(*this);
  // Creation finishes after this function has returned, so the handler captures its own copy of
  // the url. The members are touched only in the body that run_guarded runs under the guard.
  auto handler = plain_handler<webview2::ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler>(
      [this, guard, url, activate, tab_id](HRESULT hr, webview2::ICoreWebView2CompositionController* composition) {
        log_printf(kLogLevelDebug, L"spawn_tab: comp-controller cb (comp=%p alive=%d hr=0x%08lx)",
                   static_cast<void*>(composition), guard.holds() ? 1 : 0, static_cast<unsigned long>(hr));
        auto body = [&] { on_composition_controller_created(url, activate, tab_id, hr, composition); };
        return webview_detail::run_guarded(guard, body);
      });
  const HRESULT hr = environment->CreateCoreWebView2CompositionController(window->handle, handler.get());
  if (FAILED(hr)) {
    // The place in creation is given up before the failed tab enters m_tabs, so one id is not
    // counted twice against the limit.
    spawn_ended();
    add_failed_tab(url, activate, tab_id, hr);
  }
}

void WebView::on_composition_controller_created(const std::wstring& url, bool activate, int tab_id, HRESULT hr,
                                                webview2::ICoreWebView2CompositionController* composition) {
  m_pending_spawns = std::max(m_pending_spawns - 1, 0);
  if (composition == nullptr || window == nullptr || FAILED(hr)) {
    // A null controller can come with a success code. E_FAIL then stands in, so a failed tab does
    // not carry a success as its error.
    add_failed_tab(url, activate, tab_id, FAILED(hr) ? hr : E_FAIL);
    return;
  }
  auto tab = std::make_unique<Tab>();
  tab->id = tab_id;
  // The callback only lends its argument. The Tab keeps the pointer after the callback returns and
  // therefore needs a reference of its own.
  composition->AddRef();
  tab->composition = composition;
  if (FAILED(composition->QueryInterface(webview2::kIidController, reinterpret_cast<void**>(&tab->controller))) ||
      tab->controller == nullptr) {
    tab->controller = nullptr;
    log_printf(kLogLevelError, L"spawn_tab: QI ICoreWebView2Controller failed");
    tab.reset();
    add_failed_tab(url, activate, tab_id, E_NOINTERFACE);
    return;
  }
  const HRESULT core = tab->controller->get_CoreWebView2(&tab->webview);
  if (FAILED(core) || tab->webview == nullptr) {
    tab->webview = nullptr;
    tab.reset();
    add_failed_tab(url, activate, tab_id, FAILED(core) ? core : E_FAIL);
    return;
  }
  log_printf(kLogLevelDebug, L"spawn_tab: tab id=%d core=%p", tab_id, static_cast<void*>(tab->webview));

  // Registered before Navigate, because the script runs only in documents created afterwards. The
  // completion carries the tab id rather than a Tab pointer, since the tab may be closed by then.
  // A synchronous failure marks the tab failed but does not stop it from loading its page.
  auto registered = guarded_handler<webview2::ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
      *this, [this, tab_id](HRESULT result, LPCWSTR) { on_locator_script_added(tab_id, result); });
  const HRESULT added = tab->webview->AddScriptToExecuteOnDocumentCreated(locator_library_script().c_str(),
                                                                            registered.get());
  if (FAILED(added)) {
    tab->failed = true;
    log_printf(kLogLevelError, L"WebView locator runtime registration failed synchronously (tab=%d hr=0x%08lx)", tab_id,
               static_cast<unsigned long>(added));
  }

  hang_visual(*tab);
  apply_tab_bounds(*tab);
  commit_composition();
  // The page starts hidden; switch_to_index below shows it if this tab becomes current and
  // page_shows() agrees.
  tab->controller->put_IsVisible(FALSE);

  // Moving the unique_ptr into m_tabs leaves the Tab where it is, so this reference stays good
  // after the push.
  Tab& opened = *tab;
  m_tabs.push_back(std::move(tab));
  // Events are wired before Navigate so that those of the first navigation are not missed.
  wire_tab_events(opened);
  // The new tab is the last one, so as the third tab it has index 2. With no current tab it
  // becomes current even if activate is false.
  if (m_current < 0 || activate) switch_to_index(static_cast<int>(m_tabs.size()) - 1);

  opened.url = url;
  log_printf(kLogLevelInfo, L"spawn_tab: navigate -> %.200ls", url.c_str());
  opened.webview->Navigate(url.c_str());
  enqueue_tab_event(TabAdded, tab_id);
  invalidate();
}

// Gives an id that was already handed out a tab without controller or webview, so it can still be
// found, shown and closed while the page commands on it return false. An id below 1 or one already
// in m_tabs is ignored.
void WebView::add_failed_tab(const std::wstring& url, bool activate, int tab_id, HRESULT hr) {
  if (tab_id < 1 || find_tab(tab_id) != nullptr) return;
  auto tab = std::make_unique<Tab>();
  tab->id = tab_id;
  tab->url = url;
  tab->title = kFailedTabTitle;
  tab->failed = true;
  tab->error = FAILED(hr) ? hr : E_FAIL;
  const bool had_current = current_tab() != nullptr;
  m_tabs.push_back(std::move(tab));
  if (!had_current || activate) switch_to_index(static_cast<int>(m_tabs.size()) - 1);
  enqueue_tab_event(TabAdded, tab_id);
  log_printf(kLogLevelError, L"WebView tab creation failed (web=%d tab=%d hr=0x%08lx)", id, tab_id,
             static_cast<unsigned long>(hr));
  invalidate();
}

// ---- switching and closing ---------------------------------------------------------------------------

void WebView::switch_to_index(int index) {
  // Switching to the index already current does nothing, so close_tab sets m_current to -1 when it
  // needs the full switch.
  if (index < 0 || static_cast<std::size_t>(index) >= m_tabs.size() || index == m_current) return;
  if (Tab* previous = current_tab(); previous != nullptr && previous->controller != nullptr) {
    previous->controller->put_IsVisible(FALSE);
  }
  m_current = index;
  Tab& tab = *m_tabs[static_cast<std::size_t>(index)];
  if (tab.controller != nullptr) {
    // Only tabs with a controller have a page to place. The bounds are set before it is made
    // visible, so it does not appear first at an old size.
    apply_tab_bounds(tab);
    tab.controller->put_IsVisible(page_shows() ? TRUE : FALSE);
    commit_composition();
  }
  sync_address_bar();
  invalidate();
}

void WebView::close_tab(int tab_id) {
  const int index = tab_index(tab_id);
  if (index < 0) return;
  // A pick running in this tab ends first: its state is cleared, then an empty result is queued so
  // that the pick is still answered.
  if (m_picking && m_pick_tab == tab_id) {
    clear_pick_state();
    queue_pick_callback(tab_id, std::wstring());
  }
  fail_tab_requests(tab_id, web_result::kAborted);

  Tab& tab = *m_tabs[static_cast<std::size_t>(index)];
  // The handlers come off and the visual leaves the tree before the controller is closed and the
  // Tab destroyed. The index found at the start is used up to the erase, so no step in between may
  // add or remove tabs.
  unwire_tab_events(tab);
  if (tab.visual != nullptr && m_host_root != nullptr) {
    m_host_root->RemoveVisual(tab.visual);
    commit_composition();
  }
  if (tab.controller != nullptr) tab.controller->Close();
  m_tabs.erase(m_tabs.begin() + index);
  enqueue_tab_event(TabClosed, tab_id);

  if (m_tabs.empty()) {
    // Closing the last tab opens a blank one in its place. With m_current at -1 the new tab
    // becomes current.
    m_current = -1;
    open_tab(nullptr);
  } else if (m_current >= index) {
    // With tab 2 current, closing tab 0 gives next = 1, the same tab at its new place. Closing tab
    // 2 itself keeps 2, the tab that followed it, or clamps to 1 if only two are left. Closing a
    // later tab needs no change.
    int next = m_current;
    if (index < m_current) --next;
    next = std::clamp(next, 0, static_cast<int>(m_tabs.size()) - 1);
    // After the erase the old index may name another tab; -1 keeps switch_to_index from hiding
    // that one or returning early.
    m_current = -1;
    switch_to_index(next);
  }
  invalidate();
}

// ---- the address bar --------------------------------------------------------------------------------------

void WebView::sync_address_bar() {
  // An id of 0 means no address bar is bound.
  if (m_address_bar_id == 0 || window == nullptr) return;
  Tab* tab = current_tab();
  if (tab == nullptr || tab->webview == nullptr) return;
  TaskText source;
  if (FAILED(tab->webview->get_Source(source.put())) || source.get() == nullptr) return;
  Element* editor = window->element_by_id(m_address_bar_id);
  const auto show = service_hooks().show_editor_text;
  if (editor == nullptr || show == nullptr) return;
  // The text goes through a service hook, and the window is repainted only when the hook returns
  // true.
  if (show(*editor, source.str())) window->invalidate();
}

// ---- commands on the current tab ------------------------------------------------------------------------------

bool WebView::navigate(const wchar_t* url) {
  Tab* tab = current_tab();
  if (tab == nullptr || tab->webview == nullptr || url == nullptr) return false;
  // True means the navigation was accepted, not that the page has loaded. The stored url changes
  // only then.
  if (FAILED(tab->webview->Navigate(url))) return false;
  tab->url = url;
  return true;
}

// Like go_back and go_forward, returns whether the current tab has a page to ask; the outcome of
// the call itself is not reported.
bool WebView::reload() {
  Tab* tab = current_tab();
  if (tab == nullptr || tab->webview == nullptr) return false;
  tab->webview->Reload();
  return true;
}

bool WebView::go_back() {
  Tab* tab = current_tab();
  if (tab == nullptr || tab->webview == nullptr) return false;
  tab->webview->GoBack();
  return true;
}

bool WebView::go_forward() {
  Tab* tab = current_tab();
  if (tab == nullptr || tab->webview == nullptr) return false;
  tab->webview->GoForward();
  return true;
}

bool WebView::set_zoom(double zoom) {
  Tab* tab = current_tab();
  // The isfinite test is needed for NaN, which would pass both range comparisons.
  if (!std::isfinite(zoom) || zoom < kMinZoom || zoom > kMaxZoom || tab == nullptr || tab->controller == nullptr) {
    return false;
  }
  return SUCCEEDED(tab->controller->put_ZoomFactor(zoom));
}

double WebView::get_zoom() {
  Tab* tab = current_tab();
  double zoom = 1.0;
  // 1.0 is also the answer when there is no page or the query fails.
  if (tab == nullptr || tab->controller == nullptr || FAILED(tab->controller->get_ZoomFactor(&zoom))) return 1.0;
  return zoom;
}

}  // namespace mui
