#pragma once
// A browser runtime of the tests' own, put behind the web view's runtime
// seam: it records what the host asks (navigations, page scripts, DevTools
// calls, bounds, visibility, mouse input), answers script calls with the JSON
// a test chooses, and lets the test fire the runtime's events. Like the real
// runtime it completes asynchronous calls later on the UI thread (deliver()),
// never inside the call, and it tolerates calls after Close.
//
// With it comes a stand-in composition tree: windows under Wine present
// without composition, so the presenter seam wraps the real presenter and
// answers with a stand-in device and root visual that record what hangs
// under them.
#include <windows.h>
#include <dcomp.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "src/services/webview/com_handler.h"
#include "src/services/webview/webview2_api.h"

namespace standin {

using namespace mui::webview2;
using mui::ComRef;

class Runtime;
class Visual;

// ---- the browser ----------------------------------------------------------------------------

class Browser final : public ICoreWebView2CompositionController, public ICoreWebView2Controller3, public ICoreWebView2 {
 public:
  Browser(Runtime& runtime, HWND parent);

  // What the host did.
  HWND parent = nullptr;
  std::vector<std::wstring> navigations;
  std::vector<std::wstring> document_scripts;
  struct Script {
    std::wstring text;
    ComRef<ICoreWebView2ExecuteScriptCompletedHandler> handler;
    bool answered = false;
  };
  std::vector<Script> scripts;
  struct DevToolsCall {
    std::wstring method;
    std::wstring parameters;
    ComRef<ICoreWebView2CallDevToolsProtocolMethodCompletedHandler> handler;
  };
  std::vector<DevToolsCall> devtools;
  struct Mouse {
    int kind;
    int keys;
    UINT32 data;
    POINT point;
  };
  std::vector<Mouse> mouse;
  bool visible = false;
  RECT bounds{};
  double zoom = 1.0;
  double rasterization_scale = 0.0;
  int bounds_mode = -1;
  ComRef<IUnknown> root_visual_target;
  int reloads = 0;
  int backs = 0;
  int forwards = 0;
  int focus_moves = 0;
  int position_notes = 0;
  bool closed = false;

  // What the page shows.
  std::wstring source = L"about:blank";
  std::wstring title;

  // Answers of the synchronous calls.
  HRESULT navigate_result = S_OK;
  HRESULT execute_result = S_OK;
  HRESULT zoom_result = S_OK;

  // Registered handlers: one of each, as the host registers them.
  ComRef<ICoreWebView2SourceChangedEventHandler> on_source;
  ComRef<ICoreWebView2NewWindowRequestedEventHandler> on_new_window;
  ComRef<ICoreWebView2DocumentTitleChangedEventHandler> on_title;
  ComRef<ICoreWebView2NavigationStartingEventHandler> on_starting;
  ComRef<ICoreWebView2NavigationCompletedEventHandler> on_completed;
  ComRef<ICoreWebView2WebMessageReceivedEventHandler> on_message;
  ComRef<ICoreWebView2AcceleratorKeyPressedEventHandler> on_accelerator;
  int registered_handlers() const;

  // Events the test fires, as the runtime would from its message loop.
  // Navigation start: true when the host cancelled it.
  bool navigation_starting(const std::wstring& uri);
  void source_changed(const std::wstring& uri);
  void navigation_completed();
  // A page's pop-up request: true when the host handled it.
  bool new_window(const std::wstring& uri);
  void title_changed(const std::wstring& new_title);
  // A page message; `as_string` false posts a non-string value.
  void web_message(const std::wstring& from, const std::wstring& text, bool as_string = true);
  // A key in the page: true when the host took it.
  bool accelerator(KeyEventKind kind, UINT key);
  // A whole allowed navigation: starting, address, completion.
  void load(const std::wstring& uri);
  // Answers a held script call.
  void answer_script(std::size_t index, HRESULT hr, const std::wstring& json);
  // The nonce the picker script carries (its first quoted argument).
  std::wstring pick_nonce(std::size_t index) const;

  // ---- IUnknown ----
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override;

  // ---- ICoreWebView2CompositionController ----
  HRESULT STDMETHODCALLTYPE get_RootVisualTarget(IUnknown** target) override;
  HRESULT STDMETHODCALLTYPE put_RootVisualTarget(IUnknown* target) override;
  HRESULT STDMETHODCALLTYPE SendMouseInput(MouseEventKind kind, MouseVirtualKeys keys, UINT32 data, POINT point) override;
  HRESULT STDMETHODCALLTYPE SendPointerInput(int32_t, IUnknown*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Cursor(HCURSOR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_SystemCursorId(UINT32*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_CursorChanged(IUnknown*, EventToken*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_CursorChanged(EventToken) override { return E_NOTIMPL; }

  // ---- ICoreWebView2Controller3 ----
  HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* value) override;
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT value) override;
  HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* value) override;
  HRESULT STDMETHODCALLTYPE put_ZoomFactor(double value) override;
  HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(IUnknown*, EventToken*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventToken) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT, double) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE MoveFocus(MoveFocusReason reason) override;
  HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(IUnknown*, EventToken*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventToken) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_GotFocus(IUnknown*, EventToken*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_GotFocus(EventToken) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_LostFocus(IUnknown*, EventToken*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_LostFocus(EventToken) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* handler,
                                                      EventToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventToken token) override;
  HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* value) override;
  HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND value) override;
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override;
  HRESULT STDMETHODCALLTYPE Close() override;
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** webview) override;
  HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(UINT32*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(UINT32) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_RasterizationScale(double* value) override;
  HRESULT STDMETHODCALLTYPE put_RasterizationScale(double value) override;
  HRESULT STDMETHODCALLTYPE get_ShouldDetectMonitorScaleChanges(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_ShouldDetectMonitorScaleChanges(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_RasterizationScaleChanged(IUnknown*, EventToken*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_RasterizationScaleChanged(EventToken) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_BoundsMode(BoundsMode* value) override;
  HRESULT STDMETHODCALLTYPE put_BoundsMode(BoundsMode value) override;

  // ---- ICoreWebView2 ----
  HRESULT STDMETHODCALLTYPE get_Settings(IUnknown**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override;
  HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                   EventToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventToken token) override;
  HRESULT STDMETHODCALLTYPE add_ContentLoading(IUnknown*, EventToken*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventToken) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_SourceChanged(ICoreWebView2SourceChangedEventHandler* handler,
                                              EventToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_SourceChanged(EventToken token) override;
  HRESULT STDMETHODCALLTYPE add_HistoryChanged(IUnknown*, EventToken*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_HistoryChanged(EventToken) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* handler,
                                                    EventToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventToken token) override;
  HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(IUnknown*, EventToken*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(EventToken) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_FrameNavigationCompleted(IUnknown*, EventToken*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_FrameNavigationCompleted(EventToken) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(IUnknown*, EventToken*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventToken) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_PermissionRequested(IUnknown*, EventToken*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventToken) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_ProcessFailed(IUnknown*, EventToken*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventToken) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE CapturePreview(int32_t, IUnknown*, IUnknown*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reload() override;
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                                   EventToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventToken token) override;
  HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(
      LPCWSTR method, LPCWSTR parameters, ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GoBack() override;
  HRESULT STDMETHODCALLTYPE GoForward() override;
  HRESULT STDMETHODCALLTYPE GetDevToolsProtocolEventReceiver(LPCWSTR, IUnknown**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Stop() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                                                   EventToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventToken token) override;
  HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(ICoreWebView2DocumentTitleChangedEventHandler* handler,
                                                     EventToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventToken token) override;
  HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* value) override;

 private:
  ~Browser() = default;
  Runtime& runtime_;
  ULONG references_ = 1;
};

// ---- the runtime ----------------------------------------------------------------------------

class Runtime {
 public:
  // The one stand-in of the process.
  static Runtime& get();

  // Puts the stand-in behind the seam (and forgets everything it held).
  void install();
  // Restores the real loader and drops everything.
  void uninstall();
  void reset();

  // Runs the completions owed so far and those they cause, at most `limit`;
  // the count run.
  int deliver(int limit = 1 << 30);

  // Knobs, read when the call comes.
  bool installed = true;                   // the version query finds a runtime
  HRESULT environment_call_result = S_OK;  // the creation call itself
  HRESULT environment_result = S_OK;       // reported to the handler
  bool offer_environment3 = true;
  HRESULT controller_call_result = S_OK;
  std::deque<HRESULT> controller_results;  // one per creation, S_OK when empty
  HRESULT add_script_result = S_OK;        // the locator registration's completion
  HRESULT add_script_call_result = S_OK;
  // Answers a script call at once (S_OK and JSON), or leaves it held (nullopt).
  std::function<std::optional<std::pair<HRESULT, std::wstring>>(const std::wstring& script)> script_answers;

  // What the host did.
  int environments_created = 0;
  std::wstring user_data_folder;
  std::vector<Browser*> browsers;  // in creation order; the runtime keeps one reference each

  // Completions are owed in order and run by deliver().
  void owe(std::function<void()> completion) { owed_.push_back(std::move(completion)); }

 private:
  std::deque<std::function<void()>> owed_;
};

// ---- the composition stand-ins --------------------------------------------------------------

class Visual final : public IDCompositionVisual {
 public:
  float x = 0.0f;
  float y = 0.0f;
  // The last clip rectangle set, in the visual's own coordinates; none until set.
  std::optional<D2D_RECT_F> clip;
  std::vector<Visual*> children;  // not owned beyond AddVisual's reference
  Visual* parent = nullptr;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE SetOffsetX(IDCompositionAnimation*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetOffsetX(float value) override;
  HRESULT STDMETHODCALLTYPE SetOffsetY(IDCompositionAnimation*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetOffsetY(float value) override;
  HRESULT STDMETHODCALLTYPE SetTransform(IDCompositionTransform*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetTransform(const D2D_MATRIX_3X2_F&) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetTransformParent(IDCompositionVisual*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetEffect(IDCompositionEffect*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetBitmapInterpolationMode(DCOMPOSITION_BITMAP_INTERPOLATION_MODE) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetBorderMode(DCOMPOSITION_BORDER_MODE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetClip(IDCompositionClip*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetClip(const D2D_RECT_F& rect) override {
    clip = rect;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetContent(IUnknown*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE AddVisual(IDCompositionVisual* visual, BOOL above, IDCompositionVisual* reference) override;
  HRESULT STDMETHODCALLTYPE RemoveVisual(IDCompositionVisual* visual) override;
  HRESULT STDMETHODCALLTYPE RemoveAllVisuals() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetCompositeMode(DCOMPOSITION_COMPOSITE_MODE) override { return E_NOTIMPL; }

 private:
  ULONG references_ = 1;
};

class Device final : public IDCompositionDevice {
 public:
  int commits = 0;
  int visuals_made = 0;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE Commit() override {
    ++commits;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE WaitForCommitCompletion() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetFrameStatistics(DCOMPOSITION_FRAME_STATISTICS*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateTargetForHwnd(HWND, BOOL, IDCompositionTarget**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateVisual(IDCompositionVisual** visual) override;
  HRESULT STDMETHODCALLTYPE CreateSurface(UINT, UINT, DXGI_FORMAT, DXGI_ALPHA_MODE, IDCompositionSurface**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateVirtualSurface(UINT, UINT, DXGI_FORMAT, DXGI_ALPHA_MODE,
                                                 IDCompositionVirtualSurface**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateSurfaceFromHandle(HANDLE, IUnknown**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateSurfaceFromHwnd(HWND, IUnknown**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateTranslateTransform(IDCompositionTranslateTransform**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateScaleTransform(IDCompositionScaleTransform**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateRotateTransform(IDCompositionRotateTransform**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateSkewTransform(IDCompositionSkewTransform**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateMatrixTransform(IDCompositionMatrixTransform**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateTransformGroup(IDCompositionTransform**, UINT, IDCompositionTransform**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateTranslateTransform3D(IDCompositionTranslateTransform3D**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateScaleTransform3D(IDCompositionScaleTransform3D**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateRotateTransform3D(IDCompositionRotateTransform3D**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateMatrixTransform3D(IDCompositionMatrixTransform3D**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateTransform3DGroup(IDCompositionTransform3D**, UINT,
                                                   IDCompositionTransform3D**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateEffectGroup(IDCompositionEffectGroup**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateRectangleClip(IDCompositionRectangleClip**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateAnimation(IDCompositionAnimation**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CheckDeviceState(BOOL* valid) override {
    *valid = TRUE;
    return S_OK;
  }

 private:
  ULONG references_ = 1;
};

// The presenter seam: while installed, every window's presenter is the real
// one wrapped with a composition device and a root visual of the stand-in
// (none when `composition` is false, as on a system without composition).
struct Composition {
  static Composition& get();
  void install();
  void uninstall();
  bool composition = true;
  // The objects of the last presenter made (kept for the test to inspect).
  ComRef<Device> device;
  ComRef<Visual> root;
  int presenters_made = 0;
};

}  // namespace standin
