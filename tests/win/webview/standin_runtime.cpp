/*
 * Runs a fake WebView2 runtime and a fake DirectComposition tree inside the test process, so a
 * host can be driven without a real browser. Runtime::install puts two entry points behind the
 * seam; the host's creation calls then lead from create_environment to an Environment and on to a
 * Browser, which records calls and holds the registered handlers. Asynchronous calls only queue a
 * completion in the Runtime singleton, and nothing reaches the host until the test calls
 * deliver(). Tests fire events through Browser, which passes a short-lived argument object to the
 * handler and reads the host's decision back from it. Separately, Composition::install makes each
 * new presenter a wrapper that adds a Device and a root Visual to the real one.
 */
#include "tests/win/webview/standin_runtime.h"

#include <objbase.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "src/core/render/frame_presenter.h"
#include "src/services/webview/web_runtime.h"

namespace standin {
namespace {

// Copies with the COM task allocator because the receiver of a COM out string frees it with
// CoTaskMemFree. The size is in bytes and includes the terminator: L"abc" takes (3 + 1) * 2 = 8
// bytes on Windows. Gives null when the allocation fails.
LPWSTR task_copy(const std::wstring& text) {
  auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  if (copy != nullptr) std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  return copy;
}

// A one-interface COM object of the stand-in.
template <class Interface>
class Object : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    // Only IUnknown is answered; any other id, that of Interface included, gets a null pointer and
    // E_NOINTERFACE.
    if (IsEqualIID(riid, IID_IUnknown)) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The new count is kept in a local because references_ no longer exists once the object has
    // deleted itself.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  // Protected, so that outside code cannot delete the object directly and has to go through
  // Release().
  virtual ~Object() = default;

 private:
  // Starts at one for whoever calls new, so the creator must hand that reference on or release it.
  // The counter is a plain integer, not an atomic one, which ties the object to a single thread.
  ULONG references_ = 1;
};

// Carries the address to the host and the host's verdict back. Browser::navigation_starting reads
// cancel as soon as the handler returns, so put_Cancel has an effect only when called inside
// Invoke.
class NavigationStartingArgs final : public Object<ICoreWebView2NavigationStartingEventArgs> {
 public:
  explicit NavigationStartingArgs(std::wstring uri) : uri_(std::move(uri)) {}
  bool cancel = false;
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    *uri = task_copy(uri_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override {
    *value = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* value) override {
    *value = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_RequestHeaders(IUnknown**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* value) override {
    *value = cancel;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
    cancel = value != FALSE;
    return S_OK;
  }
  // The id is the same for all navigations, so a host cannot tell two of them apart by it here.
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override {
    *id = 1;
    return S_OK;
  }

 private:
  std::wstring uri_;
};

// Like the navigation arguments, but the answer is handled. GetDeferral is not implemented, so the
// host has to decide before its handler returns.
class NewWindowArgs final : public Object<ICoreWebView2NewWindowRequestedEventArgs> {
 public:
  explicit NewWindowArgs(std::wstring uri) : uri_(std::move(uri)) {}
  bool handled = false;
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    *uri = task_copy(uri_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    handled = value != FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override {
    *value = handled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override {
    *value = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(IUnknown**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_WindowFeatures(IUnknown**) override { return E_NOTIMPL; }

 private:
  std::wstring uri_;
};

// Describes one key event by kind and virtual key only. The lParam reads as zero, so repeat counts
// and scan codes are not available to the host.
class AcceleratorArgs final : public Object<ICoreWebView2AcceleratorKeyPressedEventArgs> {
 public:
  AcceleratorArgs(KeyEventKind kind, UINT key) : kind_(kind), key_(key) {}
  bool handled = false;
  HRESULT STDMETHODCALLTYPE get_KeyEventKind(KeyEventKind* kind) override {
    *kind = kind_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* key) override {
    *key = key_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_KeyEventLParam(INT* lparam) override {
    *lparam = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_PhysicalKeyStatus(PhysicalKeyStatus*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override {
    *value = handled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    handled = value != FALSE;
    return S_OK;
  }

 private:
  KeyEventKind kind_;
  UINT key_;
};

// Hands the same text to both message getters without quoting or parsing it. A test that exercises
// the JSON getter must therefore pass text that is already JSON, such as "\"hi\"" for a string.
class WebMessageArgs final : public Object<ICoreWebView2WebMessageReceivedEventArgs> {
 public:
  WebMessageArgs(std::wstring source, std::wstring text, bool as_string)
      : source_(std::move(source)), text_(std::move(text)), as_string_(as_string) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override {
    *source = task_copy(source_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* json) override {
    *json = task_copy(text_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* text) override {
    *text = nullptr;
    // A message that is not a string is refused as the real runtime refuses it, with E_INVALIDARG;
    // the out pointer has been set to null by then, so the caller never sees a stale value.
    if (!as_string_) return E_INVALIDARG;
    *text = task_copy(text_);
    return S_OK;
  }

 private:
  std::wstring source_;
  std::wstring text_;
  bool as_string_;
};

// Tokens are handed out from 1; the host's 0 means "not registered".
int64_t g_next_token = 1;

// Each event has one slot, so a second registration replaces the first handler. The token counter
// is shared by all events and browsers and is not rewound by Runtime::reset, so values do not
// repeat within a process: the first registration gets 1, the next 2, whichever event it is for.
template <class Handler>
HRESULT register_handler(ComRef<Handler>& slot, Handler* handler, EventToken* token) {
  if (handler == nullptr || token == nullptr) return E_INVALIDARG;
  slot = ComRef<Handler>::share(handler);
  token->value = g_next_token++;
  return S_OK;
}

// Zero is refused because it stands for no registration. Any other value empties the slot; it is
// not compared with the token that was handed out, as the slot holds one handler at most.
template <class Handler>
HRESULT unregister_handler(ComRef<Handler>& slot, EventToken token) {
  if (token.value == 0) return E_INVALIDARG;
  slot.reset();
  return S_OK;
}

// ---- the environment ----------------------------------------------------------------------

class Environment final : public ICoreWebView2Environment3 {
 public:
  explicit Environment(Runtime& runtime) : runtime_(runtime) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    // Ids 2 and 3 are granted or withheld together. With offer_environment3 false the object still
    // answers to the base environment id, which lets a test play a runtime too old for composition
    // hosting. The knob is read at each query, not when the environment is made.
    const bool three = IsEqualIID(riid, kIidEnvironment2) || IsEqualIID(riid, kIidEnvironment3);
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, kIidEnvironment) || (three && runtime_.offer_environment3)) {
      *out = static_cast<ICoreWebView2Environment3*>(this);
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
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(HWND, IUnknown*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IUnknown*, int, LPCWSTR, LPCWSTR, IUnknown**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* version) override {
    *version = task_copy(L"1.0.0.0-standin");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(IUnknown*, EventToken*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventToken) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateWebResourceRequest(LPCWSTR, LPCWSTR, IUnknown*, LPCWSTR, IUnknown**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2CompositionController(
      HWND parent, ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler* handler) override {
    // A refused call returns before the queue below is touched, so it uses up none of the prepared
    // controller_results.
    if (FAILED(runtime_.controller_call_result)) return runtime_.controller_call_result;
    HRESULT result = S_OK;
    // The result is taken when the call is made, not when it is delivered. With a queue of
    // {E_FAIL}, the first creation completes with E_FAIL and the second, finding the queue empty,
    // with S_OK.
    if (!runtime_.controller_results.empty()) {
      result = runtime_.controller_results.front();
      runtime_.controller_results.pop_front();
    }
    ComRef<ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler> keep =
        ComRef<ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler>::share(handler);
    // The completion captures the runtime and not this environment, since the host may release the
    // environment before the completion is delivered.
    Runtime* runtime = &runtime_;
    // std::function needs a callable that can be copied; the shared pointer makes the captured
    // handler cheap to copy and keeps it alive until the completion has run or been dropped.
    auto shared = std::make_shared<decltype(keep)>(std::move(keep));
    runtime_.owe([runtime, parent, result, shared] {
      if (FAILED(result)) {
        (*shared)->Invoke(result, nullptr);
        return;
      }
      // The browser's initial reference belongs to the runtime's list and is given up in reset().
      // The host must take its own reference during Invoke to keep the controller beyond that.
      auto* browser = new Browser(*runtime, parent);
      runtime->browsers.push_back(browser);  // the runtime's reference
      (*shared)->Invoke(S_OK, browser);
    });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2PointerInfo(IUnknown**) override { return E_NOTIMPL; }

 private:
  ~Environment() = default;
  Runtime& runtime_;
  ULONG references_ = 1;
};

// Two failures can be staged: environment_call_result fails the call itself and the handler is
// never invoked, while environment_result lets the call succeed and reports the failure through
// the handler. The installed knob plays no part here; only the version query looks at it.
HRESULT STDAPICALLTYPE create_environment(LPCWSTR, LPCWSTR user_data_folder, IUnknown*,
                                          ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  Runtime& runtime = Runtime::get();
  if (FAILED(runtime.environment_call_result)) return runtime.environment_call_result;
  if (handler == nullptr) return E_POINTER;
  // Counts accepted calls, including those whose completion will later report a failure.
  ++runtime.environments_created;
  runtime.user_data_folder = user_data_folder != nullptr ? user_data_folder : L"";
  auto keep = std::make_shared<ComRef<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>>(
      ComRef<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>::share(handler));
  // Read now, so changing the knob between the call and deliver() does not alter this completion.
  const HRESULT result = runtime.environment_result;
  runtime.owe([&runtime, keep, result] {
    if (FAILED(result)) {
      (*keep)->Invoke(result, nullptr);
      return;
    }
    // This reference ends with the lambda, so the environment outlives the callback only if the
    // handler takes a reference of its own.
    ComRef<Environment> environment(new Environment(runtime));
    (*keep)->Invoke(S_OK, environment.get());
  });
  return S_OK;
}

HRESULT STDAPICALLTYPE browser_version(LPCWSTR, LPWSTR* version) {
  *version = nullptr;
  // Reports a missing runtime as a file-not-found HRESULT, with the version already set to null.
  if (!Runtime::get().installed) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  *version = task_copy(L"1.0.0.0-standin");
  return S_OK;
}

}  // namespace

// ---- Browser --------------------------------------------------------------------------------------

Browser::Browser(Runtime& runtime, HWND parent_window) : parent(parent_window), runtime_(runtime) {}

ULONG Browser::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

// The class has three interface bases, each with its own place in the object, so every branch
// casts to the matching base before storing the pointer. IUnknown is answered through the
// composition controller each time, because COM compares that pointer to decide whether two
// interfaces belong to one object.
HRESULT Browser::QueryInterface(REFIID riid, void** out) {
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, kIidCompositionController)) {
    *out = static_cast<ICoreWebView2CompositionController*>(this);
  } else if (IsEqualIID(riid, kIidController) || IsEqualIID(riid, kIidController2) ||
             IsEqualIID(riid, kIidController3)) {
    *out = static_cast<ICoreWebView2Controller3*>(this);
  } else if (IsEqualIID(riid, kIidWebView)) {
    *out = static_cast<ICoreWebView2*>(this);
  } else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

// Counts occupied slots, from 0 to 7. A test can use it to see that a host which shuts down has
// removed what it registered.
int Browser::registered_handlers() const {
  return (on_source ? 1 : 0) + (on_new_window ? 1 : 0) + (on_title ? 1 : 0) + (on_starting ? 1 : 0) +
         (on_completed ? 1 : 0) + (on_message ? 1 : 0) + (on_accelerator ? 1 : 0);
}

// Without a registered handler nobody can cancel, and the result is false.
bool Browser::navigation_starting(const std::wstring& uri) {
  ComRef<NavigationStartingArgs> args(new NavigationStartingArgs(uri));
  if (on_starting) on_starting->Invoke(this, args.get());
  return args->cancel;
}

void Browser::source_changed(const std::wstring& uri) {
  // The address is stored before the event fires because the handler receives null arguments and
  // has to ask get_Source for the new value.
  source = uri;
  if (on_source) on_source->Invoke(this, nullptr);
}

void Browser::navigation_completed() {
  // The arguments are null, so a handler invoked from here must not dereference them to look for a
  // success flag or an error status.
  if (on_completed) on_completed->Invoke(this, nullptr);
}

bool Browser::new_window(const std::wstring& uri) {
  ComRef<NewWindowArgs> args(new NewWindowArgs(uri));
  if (on_new_window) on_new_window->Invoke(this, args.get());
  return args->handled;
}

void Browser::title_changed(const std::wstring& new_title) {
  // Stored first for the same reason as the address: a handler learns the title by calling
  // get_DocumentTitle.
  title = new_title;
  if (on_title) on_title->Invoke(this, nullptr);
}

void Browser::web_message(const std::wstring& from, const std::wstring& text, bool as_string) {
  ComRef<WebMessageArgs> args(new WebMessageArgs(from, text, as_string));
  if (on_message) on_message->Invoke(this, args.get());
}

bool Browser::accelerator(KeyEventKind kind, UINT key) {
  ComRef<AcceleratorArgs> args(new AcceleratorArgs(kind, key));
  if (on_accelerator) on_accelerator->Invoke(this, args.get());
  return args->handled;
}

void Browser::load(const std::wstring& uri) {
  // A cancelled navigation stops here: the source keeps its old value and neither of the later
  // events fires.
  if (navigation_starting(uri)) return;
  source_changed(uri);
  navigation_completed();
}

// Completes one recorded script call, at most once; a second answer, or one for a call made
// without a handler, does nothing. An index outside the list throws std::out_of_range.
void Browser::answer_script(std::size_t index, HRESULT hr, const std::wstring& json) {
  Script& script = scripts.at(index);
  if (script.answered || !script.handler) return;
  script.answered = true;
  // The handler is moved into a local before it runs because it may call ExecuteScript again,
  // which can reallocate scripts and leave the reference above dangling.
  auto handler = std::move(script.handler);
  handler->Invoke(hr, json.c_str());
}

// For a script ending in })("abc") the search finds the last })(", skips its four characters and
// returns abc. The result is empty when the call or the closing quote is absent. Escapes are not
// decoded, so the value must not contain a quote.
std::wstring Browser::pick_nonce(std::size_t index) const {
  const std::wstring& text = scripts.at(index).text;
  // The picker ends with "})(" followed by the quoted nonce.
  const std::size_t call = text.rfind(L"})(\"");
  if (call == std::wstring::npos) return {};
  const std::size_t start = call + 4;
  const std::size_t end = text.find(L'"', start);
  return end == std::wstring::npos ? std::wstring() : text.substr(start, end - start);
}

HRESULT Browser::get_RootVisualTarget(IUnknown** target) {
  *target = root_visual_target.get();
  // A COM getter gives its caller a reference to release. With no target set, the call still
  // succeeds and yields null.
  if (*target != nullptr) (*target)->AddRef();
  return S_OK;
}

HRESULT Browser::put_RootVisualTarget(IUnknown* target) {
  root_visual_target = ComRef<IUnknown>::share(target);
  return S_OK;
}

HRESULT Browser::SendMouseInput(MouseEventKind kind, MouseVirtualKeys keys, UINT32 data, POINT point) {
  // Only recorded; nothing is hit-tested and no event follows.
  mouse.push_back(Mouse{kind, keys, data, point});
  return S_OK;
}

HRESULT Browser::get_IsVisible(BOOL* value) {
  *value = visible;
  return S_OK;
}
HRESULT Browser::put_IsVisible(BOOL value) {
  visible = value != FALSE;
  return S_OK;
}
HRESULT Browser::get_Bounds(RECT* value) {
  *value = bounds;
  return S_OK;
}
HRESULT Browser::put_Bounds(RECT value) {
  bounds = value;
  return S_OK;
}
HRESULT Browser::get_ZoomFactor(double* value) {
  // On a staged failure the out value is left untouched.
  if (FAILED(zoom_result)) return zoom_result;
  *value = zoom;
  return S_OK;
}
HRESULT Browser::put_ZoomFactor(double value) {
  if (FAILED(zoom_result)) return zoom_result;
  zoom = value;
  return S_OK;
}
HRESULT Browser::MoveFocus(MoveFocusReason) {
  ++focus_moves;
  return S_OK;
}
HRESULT Browser::add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* handler, EventToken* token) {
  return register_handler(on_accelerator, handler, token);
}
HRESULT Browser::remove_AcceleratorKeyPressed(EventToken token) { return unregister_handler(on_accelerator, token); }
HRESULT Browser::get_ParentWindow(HWND* value) {
  *value = parent;
  return S_OK;
}
HRESULT Browser::put_ParentWindow(HWND value) {
  parent = value;
  return S_OK;
}
HRESULT Browser::NotifyParentWindowPositionChanged() {
  ++position_notes;
  return S_OK;
}
HRESULT Browser::Close() {
  // Closing only sets flags. Handlers, recorded calls and the visual target stay in place, so a
  // test can still inspect them or fire events afterwards.
  closed = true;
  visible = false;
  return S_OK;
}
HRESULT Browser::get_CoreWebView2(ICoreWebView2** webview) {
  *webview = static_cast<ICoreWebView2*>(this);
  // Controller and web view are one object with one count, so this reference also keeps the
  // controller alive.
  AddRef();
  return S_OK;
}
HRESULT Browser::get_RasterizationScale(double* value) {
  *value = rasterization_scale;
  return S_OK;
}
HRESULT Browser::put_RasterizationScale(double value) {
  rasterization_scale = value;
  return S_OK;
}
// The field is an int that starts at -1, which lets a test tell a mode never set from one the host
// chose. Before the first put, this getter passes that -1 on.
HRESULT Browser::get_BoundsMode(BoundsMode* value) {
  *value = static_cast<BoundsMode>(bounds_mode);
  return S_OK;
}
HRESULT Browser::put_BoundsMode(BoundsMode value) {
  bounds_mode = value;
  return S_OK;
}

HRESULT Browser::get_Source(LPWSTR* uri) {
  *uri = task_copy(source);
  return S_OK;
}

HRESULT Browser::Navigate(LPCWSTR uri) {
  if (uri == nullptr) return E_INVALIDARG;
  // The address is recorded even when navigate_result reports a failure. No events follow by
  // themselves; the test plays the page's part with load() or the single event methods.
  navigations.emplace_back(uri);
  return navigate_result;
}

HRESULT Browser::add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler, EventToken* token) {
  return register_handler(on_starting, handler, token);
}
HRESULT Browser::remove_NavigationStarting(EventToken token) { return unregister_handler(on_starting, token); }
HRESULT Browser::add_SourceChanged(ICoreWebView2SourceChangedEventHandler* handler, EventToken* token) {
  return register_handler(on_source, handler, token);
}
HRESULT Browser::remove_SourceChanged(EventToken token) { return unregister_handler(on_source, token); }
HRESULT Browser::add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* handler, EventToken* token) {
  return register_handler(on_completed, handler, token);
}
HRESULT Browser::remove_NavigationCompleted(EventToken token) { return unregister_handler(on_completed, token); }

HRESULT Browser::AddScriptToExecuteOnDocumentCreated(
    LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) {
  // A refused call leaves no trace in document_scripts, whereas a failure staged in
  // add_script_result is reported later, after the script has been recorded.
  if (FAILED(runtime_.add_script_call_result)) return runtime_.add_script_call_result;
  document_scripts.emplace_back(script != nullptr ? script : L"");
  auto keep = std::make_shared<ComRef<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>>(
      ComRef<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>::share(handler));
  const HRESULT result = runtime_.add_script_result;
  runtime_.owe([keep, result] {
    // The handler may be null here. A success reports the same script id for every registration,
    // and a failure reports none.
    if (*keep) (*keep)->Invoke(result, SUCCEEDED(result) ? L"script-1" : nullptr);
  });
  return S_OK;
}

HRESULT Browser::ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) {
  // Unlike Navigate, a failing call is not recorded, so indexes into scripts count accepted calls
  // only.
  if (FAILED(execute_result)) return execute_result;
  scripts.push_back(Script{script != nullptr ? script : L"",
                           ComRef<ICoreWebView2ExecuteScriptCompletedHandler>::share(handler), false});
  // The callback chooses the answer during the call, but the host hears it only through deliver().
  // Without a callback, or when it returns nullopt, the script stays held until the test calls
  // answer_script with its index.
  if (runtime_.script_answers) {
    if (auto answer = runtime_.script_answers(scripts.back().text)) {
      const std::size_t index = scripts.size() - 1;
      // Structured bindings cannot be captured directly in C++17, hence the init-captures below.
      // The index is captured in place of a reference because later calls may reallocate scripts.
      const auto [hr, json] = *answer;
      // The browser object outlives the owed completion: the runtime holds it.
      runtime_.owe([this, index, hr = hr, json = json] { answer_script(index, hr, json); });
    }
  }
  return S_OK;
}

HRESULT Browser::Reload() {
  ++reloads;
  return S_OK;
}

HRESULT Browser::add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler, EventToken* token) {
  return register_handler(on_message, handler, token);
}
HRESULT Browser::remove_WebMessageReceived(EventToken token) { return unregister_handler(on_message, token); }

HRESULT Browser::CallDevToolsProtocolMethod(LPCWSTR method, LPCWSTR parameters,
                                            ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler) {
  devtools.push_back(DevToolsCall{method != nullptr ? method : L"", parameters != nullptr ? parameters : L"",
                                  ComRef<ICoreWebView2CallDevToolsProtocolMethodCompletedHandler>::share(handler)});
  const std::size_t index = devtools.size() - 1;
  // Each DevTools call succeeds with the same empty result. The entry is looked up by index at
  // delivery, since the list may have grown, and its handler is moved out first in case it issues
  // another call.
  runtime_.owe([this, index] {
    auto handler_ref = std::move(devtools[index].handler);
    if (handler_ref) handler_ref->Invoke(S_OK, L"{\"result\":{}}");
  });
  return S_OK;
}

HRESULT Browser::GoBack() {
  ++backs;
  return S_OK;
}
HRESULT Browser::GoForward() {
  ++forwards;
  return S_OK;
}
HRESULT Browser::add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler, EventToken* token) {
  return register_handler(on_new_window, handler, token);
}
HRESULT Browser::remove_NewWindowRequested(EventToken token) { return unregister_handler(on_new_window, token); }
HRESULT Browser::add_DocumentTitleChanged(ICoreWebView2DocumentTitleChangedEventHandler* handler, EventToken* token) {
  return register_handler(on_title, handler, token);
}
HRESULT Browser::remove_DocumentTitleChanged(EventToken token) { return unregister_handler(on_title, token); }
HRESULT Browser::get_DocumentTitle(LPWSTR* value) {
  *value = task_copy(title);
  return S_OK;
}

// ---- Runtime ---------------------------------------------------------------------------------------

Runtime& Runtime::get() {
  static Runtime runtime;
  return runtime;
}

// Starts from default knobs, so a test has to set its own after this call; values set earlier are
// lost.
void Runtime::install() {
  reset();
  mui::WebRuntimeEntryPoints points;
  points.create_environment = &create_environment;
  points.browser_version = &browser_version;
  mui::set_web_runtime(&points);
}

void Runtime::uninstall() {
  mui::set_web_runtime(nullptr);
  reset();
}

void Runtime::reset() {
  // Pending completions go first because some hold a raw pointer to a browser released in the next
  // step. They are dropped without running, so their handlers are never told.
  owed_.clear();
  // Gives up the runtime's own reference; a browser the host still holds lives on until the host
  // releases it.
  for (Browser* browser : browsers) browser->Release();
  browsers.clear();
  installed = true;
  environment_call_result = S_OK;
  environment_result = S_OK;
  offer_environment3 = true;
  controller_call_result = S_OK;
  controller_results.clear();
  add_script_result = S_OK;
  add_script_call_result = S_OK;
  script_answers = nullptr;
  environments_created = 0;
  user_data_folder.clear();
}

int Runtime::deliver(int limit) {
  int count = 0;
  while (!owed_.empty() && count < limit) {
    // Taken off the queue before it runs, so a completion may owe more work or call deliver()
    // itself without being run twice. New work joins the end and is run by this same loop while
    // the limit allows: with A queued and A owing B, deliver() returns 2 and deliver(1) returns 1,
    // leaving B.
    std::function<void()> next = std::move(owed_.front());
    owed_.pop_front();
    next();
    ++count;
  }
  return count;
}

// ---- composition -----------------------------------------------------------------------------------

HRESULT Visual::QueryInterface(REFIID riid, void** out) {
  // The toolchain's composition header names no id for the visual.
  static constexpr GUID kIidVisual = {0x4d93059d, 0x097b, 0x4651, {0x9a, 0x60, 0xf0, 0xf2, 0x51, 0x16, 0xe2, 0xf3}};
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, kIidVisual)) {
    *out = static_cast<IDCompositionVisual*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG Visual::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT Visual::SetOffsetX(float value) {
  x = value;
  return S_OK;
}
HRESULT Visual::SetOffsetY(float value) {
  y = value;
  return S_OK;
}

HRESULT Visual::AddVisual(IDCompositionVisual* visual, BOOL, IDCompositionVisual*) {
  auto* child = static_cast<Visual*>(visual);
  if (child == nullptr || child->parent != nullptr) return E_INVALIDARG;
  child->AddRef();
  child->parent = this;
  children.push_back(child);
  return S_OK;
}

HRESULT Visual::RemoveVisual(IDCompositionVisual* visual) {
  auto* child = static_cast<Visual*>(visual);
  const auto found = std::find(children.begin(), children.end(), child);
  if (found == children.end()) return E_INVALIDARG;
  children.erase(found);
  // The link is cleared before the release, which may delete the child.
  child->parent = nullptr;
  child->Release();
  return S_OK;
}

HRESULT Device::QueryInterface(REFIID riid, void** out) {
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, __uuidof(IDCompositionDevice))) {
    *out = static_cast<IDCompositionDevice*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG Device::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

// The caller receives the visual's initial reference. Root visuals are constructed directly in
// composing_factory, so visuals_made counts only what the host asked for.
HRESULT Device::CreateVisual(IDCompositionVisual** visual) {
  *visual = new Visual();
  ++visuals_made;
  return S_OK;
}

namespace {

// Leaves all drawing to the real presenter and changes only the composition answers. The device
// and root pointers are lent without an added reference, so they are valid as long as something
// still holds the objects.
class ComposingPresenter final : public mui::FramePresenter {
 public:
  ComposingPresenter(std::unique_ptr<mui::FramePresenter> real, ComRef<Device> device, ComRef<Visual> root)
      : real_(std::move(real)), device_(std::move(device)), root_(std::move(root)) {}
  HRESULT back_buffer(IDXGISurface** surface) override { return real_->back_buffer(surface); }
  HRESULT resize(UINT width, UINT height) override { return real_->resize(width, height); }
  HRESULT present(const RECT* dirty) override { return real_->present(dirty); }
  bool uses_composition() const override { return device_.get() != nullptr; }
  IDCompositionDevice* composition_device() const override { return device_.get(); }
  IDCompositionVisual* root_visual() const override { return root_.get(); }

 private:
  std::unique_ptr<mui::FramePresenter> real_;
  ComRef<Device> device_;
  ComRef<Visual> root_;
};

HRESULT composing_factory(const mui::PresenterRequest& request, std::unique_ptr<mui::FramePresenter>* out) {
  std::unique_ptr<mui::FramePresenter> real;
  const HRESULT hr = mui::create_frame_presenter(request, &real);
  // When the real presenter cannot be made, nothing is counted and the objects of the previous
  // presenter stay on view.
  if (FAILED(hr)) return hr;
  Composition& composition = Composition::get();
  ++composition.presenters_made;
  ComRef<Device> device;
  ComRef<Visual> root;
  // Read for each presenter, so a test can switch composition off between windows. Both objects
  // then stay null and the wrapper reports that it does not use composition.
  if (composition.composition) {
    device = ComRef<Device>(new Device());
    root = ComRef<Visual>(new Visual());
  }
  // Shared with the test before the moves below, which would leave the locals with nothing to
  // share. Each new presenter replaces the pair kept here.
  composition.device = ComRef<Device>::share(device.get());
  composition.root = ComRef<Visual>::share(root.get());
  *out = std::make_unique<ComposingPresenter>(std::move(real), std::move(device), std::move(root));
  return S_OK;
}

}  // namespace

Composition& Composition::get() {
  static Composition composition;
  return composition;
}

void Composition::install() {
  // Also resets the knob, so a test wanting no composition must clear it after installing and
  // before a window is made.
  composition = true;
  presenters_made = 0;
  mui::set_presenter_factory(&composing_factory);
}

void Composition::uninstall() {
  mui::set_presenter_factory(nullptr);
  // Only the test's references are dropped; presenters still alive keep theirs. The presenter
  // count stays readable until the next install().
  device.reset();
  root.reset();
}

}  // namespace standin
