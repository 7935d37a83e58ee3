// Web view exports: creation, tabs and their commands, the tab and pick
// callbacks, script, DevTools and locator requests with their results, the
// element picker and the runtime check. Every callback of the family is
// void(HWND, element id, a, b): tab and pick callbacks get (event code, tab
// id), request callbacks (request id, status).
#include <string>

#include "src/api/export.h"
#include "src/api/frame.h"
#include "src/core/base/frame_rules.h"
#include "src/core/base/text_limits.h"
#include "src/core/base/log_format.h"
#include "src/core/log/log.h"
#include "src/core/text/text_utils.h"
#include "src/services/webview/web_runtime.h"
#include "src/widgets/webview.h"

namespace {

using mui::LastErrorCode;
using mui::WebView;
using WebViewFunction = WebView::ScriptFunction;

// A URL longer than this is refused without being read to its end.
constexpr std::size_t kMaxUrlUnits = mui::kWebAddressLimit;

// On null the callers in this file return their failure value and set no code themselves, so the
// script sees whatever code the lookup left.
WebView* find_webview(HWND window, int id) { return mui::find_element_as<WebView>(window, id); }

// The argument is evaluated before the body runs, so in succeed(view->set_zoom(...)) the Success
// code overwrites whatever the inner call set. The result may also be 0 or -1; then the code tells
// a real answer from a failure.
int succeed(int result = 1) {
  mui::set_last_error(LastErrorCode::Success);
  return result;
}

int fail(LastErrorCode code, int result = 0) {
  mui::set_last_error(code);
  return result;
}

// The null test has to come first, because the length scan reads through the pointer.
bool valid_url_arg(const wchar_t* url) {
  return url != nullptr && mui::is_valid_url_text(url, mui::bounded_length(url, kMaxUrlUnits));
}

// The copy-out pair is checked before what it would receive is looked up.
bool valid_buffer(const wchar_t* buffer, int capacity) {
  // A null buffer with capacity 0 is the size query and passes. A null buffer with capacity 10, or
  // a real buffer with capacity 0 or -1, is refused.
  if ((buffer == nullptr && capacity != 0) || (buffer != nullptr && capacity <= 0)) {
    mui::set_last_error(LastErrorCode::InvalidArgument);
    return false;
  }
  return true;
}

// Stores (or with NULL removes) a tab or pick callback: the callable calls the
// script with the window, the element id, the event code and the tab id.
int bind_tab_callback(HWND window, int id, WebViewFunction fn, WebView::TabCallable WebView::*slot, uint8_t code,
                      const wchar_t* call_log = nullptr) {
  WebView* view = find_webview(window, id);
  if (view == nullptr) return 0;
  if (call_log != nullptr) {
    mui::log_printf(mui::kLogLevelInfo, L"_UI_WebViewOnPick: register cb=%p", reinterpret_cast<void*>(fn));
  }
  // Null has to be stored as an empty callable. Wrapped in the lambda below, it would look like a
  // bound callback and be called through a null pointer.
  if (fn == nullptr) {
    view->*slot = nullptr;
  } else {
    // Everything is captured by value, because the callable runs long after this function has
    // returned. For call_log that copies only the pointer, so the text must live as long as the
    // program, as a string literal does. Each slot holds one callable, and a new registration
    // replaces the former one.
    view->*slot = [fn, window, id, code, call_log](int tab_id) {
      // Logged before the call, so the entry exists even if the script's function does not return.
      if (call_log != nullptr) mui::log_printf(mui::kLogLevelInfo, call_log, tab_id);
      fn(window, id, code, tab_id);
    };
  }
  return succeed();
}

// A tab command: 1, or 0 with code 8 when the current tab cannot take it.
int tab_command(HWND window, int id, bool (WebView::*command)()) {
  WebView* view = find_webview(window, id);
  if (view == nullptr) return 0;
  // The command is a pointer to a method, so reload, back and forward share one lookup and one way
  // of reporting. A further command fits if it takes no arguments and returns bool.
  return (view->*command)() ? succeed() : fail(LastErrorCode::InvalidState);
}

// A copied-out text of a tab (title or address).
int tab_text(HWND window, int id, int tab_id, std::wstring WebView::Tab::*field, wchar_t* buffer, int capacity) {
  WebView* view = find_webview(window, id);
  // The order of checks decides the code: a bad buffer together with an unknown tab gives
  // InvalidArgument, not OutOfRange.
  if (view == nullptr || !valid_buffer(buffer, capacity)) return 0;
  const WebView::Tab* tab = view->find_tab(tab_id);
  if (tab == nullptr) return fail(LastErrorCode::OutOfRange);
  // No succeed() here: copy_out_string supplies the result, and the code it leaves stands.
  return mui::copy_out_string(tab->*field, buffer, capacity);
}

// A request id the script was given, or null with code 7.
WebView::EvalRequest* find_request(WebView* view, int request_id) {
  // A null view is accepted, so an export can pass the result of find_webview straight in and test
  // only the request.
  WebView::EvalRequest* request = view != nullptr ? view->find_request(request_id) : nullptr;
  // Only a found view gets OutOfRange. With a null view the code left by the element lookup must
  // survive, or the script would be told the request id was wrong.
  if (view != nullptr && request == nullptr) mui::set_last_error(LastErrorCode::OutOfRange);
  return request;
}

}  // namespace

// ---- creation and navigation ------------------------------------------------------------------

KIV_EXPORT(int, 0, _UI_WebView, (HWND window, int parent_id, const wchar_t* url, int x, int y, int w, int h),
           (window, parent_id, url, x, y, w, h)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  // The address is checked before the parent, so a bad address with an unknown parent gives
  // InvalidArgument. All checks come before add_child, so a refused call leaves no half-made
  // element in the tree.
  if (!valid_url_arg(url)) return fail(LastErrorCode::InvalidArgument);
  mui::Element* parent = mui::resolve_parent(*target, parent_id);
  if (parent == nullptr) return 0;
  return mui::add_element(target, parent->add_child<WebView>(url), x, y, w, h);
}

KIV_EXPORT(int, 0, _UI_WebViewNavigate, (HWND window, int id, const wchar_t* url), (window, id, url)) {
  WebView* view = find_webview(window, id);
  if (view == nullptr) return 0;
  if (!valid_url_arg(url)) return fail(LastErrorCode::InvalidArgument);
  // Two failures are kept apart: text that is no acceptable address gives InvalidArgument above,
  // while a view that does not take the navigation gives InvalidState.
  return view->navigate(url) ? succeed() : fail(LastErrorCode::InvalidState);
}

KIV_EXPORT(int, 0, _UI_WebViewReload, (HWND window, int id), (window, id)) {
  return tab_command(window, id, &WebView::reload);
}

KIV_EXPORT(int, 0, _UI_WebViewBack, (HWND window, int id), (window, id)) {
  return tab_command(window, id, &WebView::go_back);
}

KIV_EXPORT(int, 0, _UI_WebViewForward, (HWND window, int id), (window, id)) {
  return tab_command(window, id, &WebView::go_forward);
}

KIV_EXPORT(int, 0, _UI_WebViewBindAddressBar, (HWND window, int webview_id, int input_id),
           (window, webview_id, input_id)) {
  WebView* view = find_webview(window, webview_id);
  if (view == nullptr) return 0;
  // The input is searched in the view's own window, so an id that exists only in another window is
  // not found.
  mui::Element* input = view->window->find_element(input_id);
  if (input == nullptr) return 0;
  // The type is compared by name, so the string has to match what the input element returns from
  // type_name().
  if (input->type_name() != L"Input") return fail(LastErrorCode::WrongType);
  // Only the id is kept, not a pointer, so the binding itself never dangles when the input goes
  // away. A second call replaces the earlier binding, and a failed call leaves it as it was.
  view->m_address_bar_id = input_id;
  return succeed();
}

// ---- tabs ---------------------------------------------------------------------------------------

KIV_EXPORT(int, 0, _UI_WebViewNewTab, (HWND window, int id, const wchar_t* url), (window, id, url)) {
  WebView* view = find_webview(window, id);
  if (view == nullptr) return 0;
  return view->open_tab(url);
}

KIV_EXPORT(int, 0, _UI_WebViewCloseTab, (HWND window, int id, int tab_id), (window, id, tab_id)) {
  WebView* view = find_webview(window, id);
  if (view == nullptr) return 0;
  // The result of close_tab is not looked at, so this lookup is what separates an unknown tab from
  // a closed one.
  if (view->find_tab(tab_id) == nullptr) return fail(LastErrorCode::OutOfRange);
  view->close_tab(tab_id);
  return succeed();
}

KIV_EXPORT(int, 0, _UI_WebViewSwitchTab, (HWND window, int id, int tab_id), (window, id, tab_id)) {
  WebView* view = find_webview(window, id);
  if (view == nullptr) return 0;
  // Tab ids and positions are different numbers: the script passes an id, while switch_to_index
  // wants the position in the tab list. A negative position means the id was not found.
  const int index = view->tab_index(tab_id);
  if (index < 0) return fail(LastErrorCode::OutOfRange);
  view->switch_to_index(index);
  return succeed();
}

KIV_EXPORT(int, 0, _UI_WebViewGetTabCount, (HWND window, int id), (window, id)) {
  WebView* view = find_webview(window, id);
  // A view without tabs and a failed lookup both return 0; only the first sets Success.
  return view != nullptr ? succeed(static_cast<int>(view->m_tabs.size())) : 0;
}

KIV_EXPORT(int, -1, _UI_WebViewGetCurrentTab, (HWND window, int id), (window, id)) {
  WebView* view = find_webview(window, id);
  if (view == nullptr) return -1;
  const WebView::Tab* tab = view->current_tab();
  // A view with no current tab returns -1 with Success, so the return value alone does not mean
  // failure.
  return succeed(tab != nullptr ? tab->id : -1);
}

KIV_EXPORT(int, -1, _UI_WebViewGetTabIdAt, (HWND window, int id, int index), (window, id, index)) {
  WebView* view = find_webview(window, id);
  if (view == nullptr) return -1;
  // Positions run from 0 to size - 1: with three tabs, 0, 1 and 2 give an id, while 3 and -1 give
  // -1. Positions follow the order of m_tabs, so one read earlier may name another tab once a tab
  // has been closed.
  if (index < 0 || static_cast<std::size_t>(index) >= view->m_tabs.size()) return -1;
  return view->m_tabs[static_cast<std::size_t>(index)]->id;
}

KIV_EXPORT(int, 0, _UI_WebViewGetTabTitle, (HWND window, int id, int tab_id, wchar_t* buffer, int capacity),
           (window, id, tab_id, buffer, capacity)) {
  return tab_text(window, id, tab_id, &WebView::Tab::title, buffer, capacity);
}

KIV_EXPORT(int, 0, _UI_WebViewGetTabUrl, (HWND window, int id, int tab_id, wchar_t* buffer, int capacity),
           (window, id, tab_id, buffer, capacity)) {
  return tab_text(window, id, tab_id, &WebView::Tab::url, buffer, capacity);
}

KIV_EXPORT(int, 0, _UI_WebViewGetTabLoading, (HWND window, int id, int tab_id), (window, id, tab_id)) {
  WebView* view = find_webview(window, id);
  if (view == nullptr) return 0;
  const WebView::Tab* tab = view->find_tab(tab_id);
  // An unknown tab answers 0, just like a tab that is not loading.
  return tab != nullptr && tab->loading ? 1 : 0;
}

KIV_EXPORT(int, 0, _UI_WebViewSetZoom, (HWND window, int id, double zoom), (window, id, zoom)) {
  WebView* view = find_webview(window, id);
  if (view == nullptr) return 0;
  // Success is set even when set_zoom answers false, so the script has to read the return value to
  // learn whether the zoom was taken.
  return succeed(view->set_zoom(zoom) ? 1 : 0);
}

KIV_EXPORT(double, 1.0, _UI_WebViewGetZoom, (HWND window, int id), (window, id)) {
  WebView* view = find_webview(window, id);
  if (view == nullptr) return 1.0;
  // The code is set directly because succeed() takes and returns an int, which would cut a zoom of
  // 1.25 down to 1.
  mui::set_last_error(LastErrorCode::Success);
  return view->get_zoom();
}

// ---- callbacks ----------------------------------------------------------------------------------

KIV_EXPORT(int, 0, _UI_WebViewOnTabAdded, (HWND window, int id, WebViewFunction fn), (window, id, fn)) {
  // The code given here comes back as the callback's third argument: when the slot is called with
  // tab 3, the script function receives (window, id, mui::TabAdded, 3). Slot and code must match,
  // since the code is how one function bound to several events tells them apart.
  return bind_tab_callback(window, id, fn, &WebView::m_on_tab_added, mui::TabAdded);
}

KIV_EXPORT(int, 0, _UI_WebViewOnTabTitle, (HWND window, int id, WebViewFunction fn), (window, id, fn)) {
  return bind_tab_callback(window, id, fn, &WebView::m_on_tab_title, mui::TabTitle);
}

KIV_EXPORT(int, 0, _UI_WebViewOnTabClosed, (HWND window, int id, WebViewFunction fn), (window, id, fn)) {
  return bind_tab_callback(window, id, fn, &WebView::m_on_tab_closed, mui::TabClosed);
}

KIV_EXPORT(int, 0, _UI_WebViewOnTabLoading, (HWND window, int id, WebViewFunction fn), (window, id, fn)) {
  return bind_tab_callback(window, id, fn, &WebView::m_on_tab_loading, mui::TabLoading);
}

KIV_EXPORT(int, 0, _UI_WebViewOnPick, (HWND window, int id, WebViewFunction fn), (window, id, fn)) {
  // Only this callback passes a log text. It is used as a format with the tab id as its single
  // argument, so it must hold exactly one %d.
  return bind_tab_callback(window, id, fn, &WebView::m_on_pick, mui::PickReady, L"on_pick -> au3 callback (tab=%d)");
}

// ---- requests -------------------------------------------------------------------------------------

KIV_EXPORT(int, 0, _UI_WebViewExecuteScriptAsync, (HWND window, int id, const wchar_t* script, WebViewFunction fn),
           (window, id, script, fn)) {
  WebView* view = find_webview(window, id);
  if (view == nullptr) return 0;
  // Only null is refused here; an empty script is passed on.
  if (script == nullptr) return fail(LastErrorCode::InvalidArgument);
  return view->submit_script_async(script, fn, mui::EvalResultFormat::RawJson);
}

KIV_EXPORT(int, 0, _UI_WebViewCallCdpAsync,
           (HWND window, int id, const wchar_t* method, const wchar_t* params_json, WebViewFunction fn),
           (window, id, method, params_json, fn)) {
  WebView* view = find_webview(window, id);
  if (view == nullptr) return 0;
  // Null is tested before the first character is read. The parameters are optional at this level
  // and go on unchanged, null included.
  if (method == nullptr || method[0] == L'\0') return fail(LastErrorCode::InvalidArgument);
  return view->call_cdp_async(method, params_json, fn);
}

KIV_EXPORT(int, 0, _UI_WebViewLocatorAsync,
           (HWND window, int id, int op, const wchar_t* mode, const wchar_t* selector, int index, const wchar_t* value,
            WebViewFunction fn),
           (window, id, op, mode, selector, index, value, fn)) {
  WebView* view = find_webview(window, id);
  if (view == nullptr) return 0;
  // The cast turns a negative op into a large unsigned value, so -1 arrives as 4294967295 and not
  // as a small valid number. The texts are passed on as given, and locator_async supplies the
  // return value.
  return view->locator_async(static_cast<unsigned>(op), mode, selector, index, value, fn);
}

KIV_EXPORT(int, -1, _UI_WebViewResultStatus, (HWND window, int id, int request_id), (window, id, request_id)) {
  const WebView::EvalRequest* request = find_request(find_webview(window, id), request_id);
  // Status 1 is the one for which _UI_WebViewResultGet hands out a result; -1 is also the failure
  // value, so the code settles which is meant.
  return request != nullptr ? succeed(request->status) : -1;
}

KIV_EXPORT(int, 0, _UI_WebViewResultGet, (HWND window, int id, int request_id, wchar_t* buffer, int capacity),
           (window, id, request_id, buffer, capacity)) {
  // Whatever happens, the script never reads an older result from its buffer.
  if (buffer != nullptr && capacity > 0) buffer[0] = L'\0';
  WebView* view = find_webview(window, id);
  if (view == nullptr || !valid_buffer(buffer, capacity)) return 0;
  const WebView::EvalRequest* request = find_request(view, request_id);
  if (request == nullptr) return 0;
  // Any status other than 1 has no result to copy, whether the request is unfinished or has
  // failed. _UI_WebViewResultStatus and _UI_WebViewResultError give the details.
  if (request->status != 1) return fail(LastErrorCode::InvalidState);
  // Reading does not use the request up: the script can ask for the length with a null buffer and
  // then fetch the text. The request stays until _UI_WebViewResultRelease, unlike a pick, which is
  // cleared once read.
  return mui::copy_out_string(request->result, buffer, capacity);
}

KIV_EXPORT(int, E_INVALIDARG, _UI_WebViewResultError, (HWND window, int id, int request_id), (window, id, request_id)) {
  const WebView::EvalRequest* request = find_request(find_webview(window, id), request_id);
  // The stored error is returned whatever the status is. It could itself equal E_INVALIDARG, and
  // then the Success code shows that it came from the request.
  return request != nullptr ? succeed(request->error) : E_INVALIDARG;
}

KIV_EXPORT(int, 0, _UI_WebViewResultRelease, (HWND window, int id, int request_id), (window, id, request_id)) {
  WebView* view = find_webview(window, id);
  if (view == nullptr) return 0;
  return view->release_request(request_id) ? 1 : 0;
}

// ---- element picker ----------------------------------------------------------------------------------

KIV_EXPORT(int, 0, _UI_WebViewStartPick, (HWND window, int id), (window, id)) {
  mui::log_printf(mui::kLogLevelInfo, L"_UI_WebViewStartPick: ENTER web_id=%d", id);
  // The lookup is done in steps instead of through find_webview, so that a missing window and a
  // wrong element each leave their own log line.
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) {
    mui::log_printf(mui::kLogLevelInfo, L"_UI_WebViewStartPick: no window");
    return 0;
  }
  mui::Element* element = target->find_element(id);
  // dynamic_cast on a null pointer gives null, so a missing element and one of another type meet
  // in the single test below.
  WebView* view = dynamic_cast<WebView*>(element);
  if (view == nullptr) {
    // WrongType applies only to an element that exists; for a missing one no code is set here.
    if (element != nullptr) mui::set_last_error(LastErrorCode::WrongType);
    mui::log_printf(mui::kLogLevelInfo, L"_UI_WebViewStartPick: not a WebView");
    return 0;
  }
  // As with the zoom, Success only says that the view was reached; the return value says whether
  // picking began.
  return succeed(view->start_pick() ? 1 : 0);
}

KIV_EXPORT(int, 0, _UI_WebViewStopPick, (HWND window, int id), (window, id)) {
  WebView* view = find_webview(window, id);
  if (view == nullptr) return 0;
  // Called without asking whether a pick is running, so stopping an idle view also reports
  // success.
  view->stop_pick();
  return succeed();
}

KIV_EXPORT(int, 0, _UI_WebViewIsPicking, (HWND window, int id), (window, id)) {
  WebView* view = find_webview(window, id);
  return view != nullptr && view->m_picking ? 1 : 0;
}

KIV_EXPORT(int, 0, _UI_WebViewGetPick, (HWND window, int id, wchar_t* buffer, int capacity),
           (window, id, buffer, capacity)) {
  WebView* view = find_webview(window, id);
  if (view == nullptr) return 0;
  // The copy comes first because the branches below depend on its outcome, read through
  // last_error().
  const int length = mui::copy_out_string(view->m_pick_result, buffer, capacity);
  if (buffer == nullptr) {
    // A size query leaves the pick in place, so the script can allocate a buffer and call again.
    mui::log_printf(mui::kLogLevelInfo, L"_UI_WebViewGetPick: query len=%d", length);
  } else if (mui::last_error() == LastErrorCode::Success) {
    // Read whole: the pick is handed out once.
    mui::log_printf(mui::kLogLevelInfo, L"_UI_WebViewGetPick: fetch len=%d json=%.200ls", length,
                    view->m_pick_result.c_str());
    // Cleared only after the log line above has read the text. If the copy did not end in Success,
    // this is skipped and the pick can be fetched again with a larger buffer.
    view->m_pick_result.clear();
  }
  return length;
}

// ---- the runtime ---------------------------------------------------------------------------------------

KIV_EXPORT(int, 0, _UI_WebViewIsRuntimeInstalled, (), ()) { return mui::web_runtime_installed() ? 1 : 0; }
