/*
 * Describes the browser runtime as binary layouts: abstract interfaces, their ids, plain values
 * and the types of the loader's functions. Control starts at the loader, which passes an
 * environment to a handler; its third version creates a composition controller, which answers for
 * the plain controller, and that one gives out the browser. Events run the other way: a handler
 * goes in through an add_ method, a token comes back, the runtime calls Invoke, and the token ends
 * the registration through the matching remove_ method. The order of the virtual methods is the
 * contract, so inserting, removing or swapping one redirects the calls after it.
 */
#pragma once
// The browser runtime's COM interfaces as the web view uses them, declared
// from the runtime's public reference: every interface keeps the full method
// order of its virtual table up to the last method the library calls or a
// stand-in must answer, because the runtime hands out objects built on that
// layout. Methods the library never calls keep their slot with loose
// parameter types (a pointer is a pointer in the table).
//
// The runtime itself is never linked: its loader is found at run time
// (web_runtime.h), so the library loads on systems without it.
#include <windows.h>
#include <unknwn.h>

#include <cstdint>

namespace mui::webview2 {

// A handler registration; 0 means none.
struct EventToken {
  // Same size and layout as the system's EventRegistrationToken, since it is written through a
  // pointer and later passed by value.
  int64_t value = 0;
};

// ---- enumerations (values as the runtime defines them) -----------------------------------

// Mouse event kinds equal the window-message numbers.
enum MouseEventKind : int32_t {
  // A host can cast the window message straight to this type: WM_LBUTTONDOWN is 0x0201, which is
  // kLeftButtonDown. Messages in the gaps, such as the double click 0x0203, have no name here.
  kMouseMove = 0x0200,
  kLeftButtonDown = 0x0201,
  kLeftButtonUp = 0x0202,
  kRightButtonDown = 0x0204,
  kRightButtonUp = 0x0205,
  kMiddleButtonDown = 0x0207,
  kMiddleButtonUp = 0x0208,
  // The wheel distance travels in the mouse_data argument of SendMouseInput as a signed number
  // stored in a UINT32: one notch down is -120, passed as 0xFFFFFF88.
  kMouseWheel = 0x020A,
  // The system sends WM_MOUSELEAVE only after TrackMouseEvent has asked for it, so a host has to
  // request it to be able to pass it on.
  kMouseLeave = 0x02A3,
};

// Flags of the buttons and keys held during a mouse event.
enum MouseVirtualKeys : int32_t {
  // The flags equal the MK_ bits in the wParam of mouse messages. Left button with Control is 0x1
  // | 0x8 = 0x9; the result of the OR is an int and needs a cast back to this type.
  kKeysNone = 0x0,
  kKeyLeftButton = 0x1,
  kKeyRightButton = 0x2,
  kKeyShift = 0x4,
  kKeyControl = 0x8,
  kKeyMiddleButton = 0x10,
};

// Next and previous stand for arriving by Tab and Shift+Tab, which lets the page start at its
// first or last focusable element; programmatic asks for no direction.
enum MoveFocusReason : int32_t { kFocusProgrammatic = 0, kFocusNext = 1, kFocusPrevious = 2 };

// Decides the unit of the controller's bounds. With a scale of 1.5, a width of 400 covers 400
// physical pixels in raw mode and 600 in rasterization-scale mode.
enum BoundsMode : int32_t { kBoundsRawPixels = 0, kBoundsRasterizationScale = 1 };

// Unlike the mouse kinds these are not message numbers, so WM_KEYDOWN (0x0100) must be mapped, not
// cast. Keys pressed with Alt held arrive as the system kinds, so a test for kKeyDown alone misses
// them.
enum KeyEventKind : int32_t { kKeyDown = 0, kKeyUp = 1, kSystemKeyDown = 2, kSystemKeyUp = 3 };

// The runtime fills this through a pointer, so the six four-byte fields must keep their order and
// BOOL must not become bool. They unpack a key message's lParam: 0xC01E0001 means repeat count 1,
// scan code 0x1E, key down before, key now released.
struct PhysicalKeyStatus {
  UINT32 RepeatCount;
  UINT32 ScanCode;
  // Tells apart keys that share a scan code, such as the right Control key from the left one.
  BOOL IsExtendedKey;
  // The menu key is Alt.
  BOOL IsMenuKeyDown;
  // TRUE on a key-down event means auto-repeat; a shortcut that must fire once per press tests it.
  BOOL WasKeyDown;
  BOOL IsKeyReleased;
};

// ---- interface ids --------------------------------------------------------------------------

inline constexpr GUID kIidEnvironment = {0xb96d755e, 0x0319, 0x4e92, {0xa2, 0x96, 0x23, 0x43, 0x6f, 0x46, 0xa1, 0xfc}};
// An id and its struct must be used as a pair: QueryInterface returns an untyped pointer, so a
// mismatch compiles and then calls the wrong slots. A numbered id asks the same object for a
// longer table.
inline constexpr GUID kIidEnvironment2 = {0x41f3632b, 0x5ef4, 0x404f, {0xad, 0x82, 0x2d, 0x60, 0x6c, 0x5a, 0x9a, 0x21}};
// The first environment version that can create a composition controller. A runtime too old for it
// answers E_NOINTERFACE, so this query needs its own failure path.
inline constexpr GUID kIidEnvironment3 = {0x80a22ae3, 0xbe7c, 0x4ce2, {0xaf, 0xe1, 0x5a, 0x50, 0x05, 0x6c, 0xde, 0xeb}};
inline constexpr GUID kIidController = {0x4d00c0d1, 0x9434, 0x4eb6, {0x80, 0x78, 0x86, 0x97, 0xa5, 0x60, 0x33, 0x4f}};
inline constexpr GUID kIidController2 = {0xc979903e, 0xd4ca, 0x4228, {0x92, 0xeb, 0x47, 0xee, 0x3f, 0xa9, 0x6e, 0xab}};
// Needed for the rasterization scale and the bounds mode; the shorter versions end before those
// slots.
inline constexpr GUID kIidController3 = {0xf9614724, 0x5d2b, 0x41dc, {0xae, 0xf7, 0x73, 0xd6, 0x2b, 0x51, 0x54, 0x3b}};
// The composition controller and the controller are separate tables of one object, so going from
// one to the other takes QueryInterface, not a cast.
inline constexpr GUID kIidCompositionController = {
    0x3df9b733, 0xb9ae, 0x4a15, {0x86, 0xb4, 0xeb, 0x9e, 0xe9, 0x82, 0x64, 0x69}};
inline constexpr GUID kIidWebView = {0x76eceacb, 0x0462, 0x4d94, {0xac, 0x83, 0x42, 0x3a, 0x67, 0x93, 0x77, 0x5e}};

// Handler ids: the runtime calls Invoke directly; a handler also answers
// QueryInterface for its own id.
inline constexpr GUID kIidEnvironmentCompletedHandler = {
    0x4e8a3389, 0xc9d8, 0x4bd2, {0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d}};
// This id and the other completed-handler ids for calls belong to handlers that answer one
// request.
inline constexpr GUID kIidCompositionControllerCompletedHandler = {
    0x02fab84b, 0x1428, 0x4fb7, {0xad, 0x45, 0x1b, 0x2e, 0x64, 0x73, 0x61, 0x84}};
inline constexpr GUID kIidExecuteScriptCompletedHandler = {
    0x49511172, 0xcc67, 0x4bca, {0x99, 0x23, 0x13, 0x71, 0x12, 0xf4, 0xc4, 0xcc}};
inline constexpr GUID kIidAddScriptCompletedHandler = {
    0xb99369f3, 0x9b11, 0x47b5, {0xbc, 0x6f, 0x8e, 0x78, 0x95, 0xfc, 0xea, 0x17}};
inline constexpr GUID kIidDevToolsMethodCompletedHandler = {
    0x5c4889f0, 0x5ef6, 0x4c5a, {0x95, 0x2c, 0xd8, 0xf1, 0xb9, 0x2d, 0x05, 0x74}};
// From here on the ids belong to event handlers, which can be invoked many times until they are
// removed.
inline constexpr GUID kIidSourceChangedHandler = {
    0x3c067f9f, 0x5388, 0x4772, {0x8b, 0x48, 0x79, 0xf7, 0xef, 0x1a, 0xb3, 0x7c}};
inline constexpr GUID kIidNewWindowRequestedHandler = {
    0xd4c185fe, 0xc81c, 0x4989, {0x97, 0xaf, 0x2d, 0x3f, 0xa7, 0xab, 0x56, 0x51}};
inline constexpr GUID kIidDocumentTitleChangedHandler = {
    0xf5f2b923, 0x953e, 0x4042, {0x9f, 0x95, 0xf3, 0xa1, 0x18, 0xe1, 0xaf, 0xd4}};
inline constexpr GUID kIidNavigationStartingHandler = {
    0x9adbe429, 0xf36d, 0x432b, {0x9d, 0xdc, 0xf8, 0x88, 0x1f, 0xbd, 0x76, 0xe3}};
inline constexpr GUID kIidNavigationCompletedHandler = {
    0xd33a35bf, 0x1c49, 0x4f98, {0x93, 0xab, 0x00, 0x6e, 0x05, 0x33, 0xfe, 0x1c}};
inline constexpr GUID kIidWebMessageReceivedHandler = {
    0x57213f19, 0x00e6, 0x49fa, {0x8e, 0x07, 0x89, 0x8e, 0xa0, 0x1e, 0xcb, 0xd2}};
inline constexpr GUID kIidAcceleratorKeyPressedHandler = {
    0xb29c7e28, 0xfa79, 0x41a8, {0x8e, 0x44, 0x65, 0x81, 0x1c, 0x76, 0xdc, 0xb2}};

// Handlers and browser refer to each other, so the names are declared first; pointers need no more
// than that.
struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2CompositionController;
struct ICoreWebView2Environment;

// ---- completion handlers ------------------------------------------------------------------

struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : IUnknown {
  // Test error before using environment, which is null on failure. The pointer is lent for the
  // call: a handler that keeps it must AddRef it.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, ICoreWebView2Environment* environment) = 0;
};

struct ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler : IUnknown {
  // Lent like the environment. A host usually keeps two references from here, this one for visual
  // and mouse input and a queried controller for bounds, focus and closing.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, ICoreWebView2CompositionController* controller) = 0;
};

// ExecuteScript: the script's value as JSON text.
struct ICoreWebView2ExecuteScriptCompletedHandler : IUnknown {
  // A string value keeps its JSON quotes: the script 'a' gives the three characters "a", while 1+2
  // gives 3. A value that JSON cannot express, such as undefined, arrives as null. The text is
  // valid only during the call.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, LPCWSTR result_json) = 0;
};

// AddScriptToExecuteOnDocumentCreated: the id of the registered script.
struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler : IUnknown {
  // Copy the id if the script is to be removed later; the text belongs to the runtime and ends
  // with the call.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, LPCWSTR id) = 0;
};

// CallDevToolsProtocolMethod: the method's answer as JSON text.
struct ICoreWebView2CallDevToolsProtocolMethodCompletedHandler : IUnknown {
  // The text is lent for the call, and error has to be tested before it is parsed.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, LPCWSTR result_json) = 0;
};

// ---- event arguments --------------------------------------------------------------------------

struct ICoreWebView2NavigationStartingEventArgs : IUnknown {
  // As with the other LPWSTR results in these interfaces, the runtime allocates the text and the
  // caller frees it with CoTaskMemFree.
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) = 0;
  // A server redirect raises the event again for the same navigation, so a handler that counts or
  // filters navigations sees the new address here with TRUE.
  virtual HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_RequestHeaders(IUnknown** headers) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) = 0;
  // Must be called before Invoke returns; this interface has no deferral to postpone the decision.
  virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;
  // Stays the same across the redirects of one navigation, which lets a host tie its events
  // together.
  virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) = 0;
};

struct ICoreWebView2NewWindowRequestedEventArgs : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  // Gives the page's window.open a browser of the host's own as its target.
  virtual HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* window) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** window) = 0;
  // TRUE without a new window means that nothing opens, for instance when the host sends the
  // address elsewhere. Left FALSE, the runtime opens a window of its own.
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) = 0;
  // Holds the request open after Invoke returns, for a host that must first create the other
  // browser asynchronously. The request stays pending until the deferral is completed.
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(IUnknown** deferral) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_WindowFeatures(IUnknown** features) = 0;
};

struct ICoreWebView2AcceleratorKeyPressedEventArgs : IUnknown {
  // Read this first: the same key press raises the event for down and for up, and acting on both
  // would run a shortcut twice.
  virtual HRESULT STDMETHODCALLTYPE get_KeyEventKind(KeyEventKind* kind) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* key) = 0;
  // An INT, not an LPARAM: the key bits fit in 32 bits, and a wider variable would not match what
  // the runtime writes.
  virtual HRESULT STDMETHODCALLTYPE get_KeyEventLParam(INT* lparam) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PhysicalKeyStatus(PhysicalKeyStatus* status) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;
  // TRUE keeps the browser from acting on the key itself. It has to be set before Invoke returns,
  // because the browser waits for the answer.
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;
};

struct ICoreWebView2WebMessageReceivedEventArgs : IUnknown {
  // The address of the document that posted the message, for a host that accepts messages from
  // certain pages only.
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) = 0;
  // Works for whatever the page posted. For a posted string hi this gives "hi" with its quotes,
  // while TryGetWebMessageAsString gives the bare two letters.
  virtual HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* json) = 0;
  // Fails (E_INVALIDARG) when the page posted something other than a string.
  virtual HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* text) = 0;
};

// ---- event handlers ------------------------------------------------------------------------------
// The arguments the web view never reads are taken as plain IUnknown.

struct ICoreWebView2SourceChangedEventHandler : IUnknown {
  // With args untyped, the new address is read from sender through get_Source.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, IUnknown* args) = 0;
};

struct ICoreWebView2NewWindowRequestedEventHandler : IUnknown {
  // The decision is made by writing to args; a handler that leaves it alone gets the runtime's
  // default window.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2NewWindowRequestedEventArgs* args) = 0;
};

struct ICoreWebView2DocumentTitleChangedEventHandler : IUnknown {
  // The event carries no title; the handler asks sender for it with get_DocumentTitle.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, IUnknown* args) = 0;
};

struct ICoreWebView2NavigationStartingEventHandler : IUnknown {
  // Runs before the navigation goes ahead, which is why args can still cancel it.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2NavigationStartingEventArgs* args) = 0;
};

struct ICoreWebView2NavigationCompletedEventHandler : IUnknown {
  // Raised for failed navigations as well, so its arrival alone does not prove that the page
  // loaded.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, IUnknown* args) = 0;
};

struct ICoreWebView2WebMessageReceivedEventHandler : IUnknown {
  // Receives what the page sends with window.chrome.webview.postMessage; args is lent for the
  // call, so texts are read out before returning.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2WebMessageReceivedEventArgs* args) = 0;
};

struct ICoreWebView2AcceleratorKeyPressedEventHandler : IUnknown {
  // The sender is the controller, not the browser, because key input is registered there.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2Controller* sender,
                                           ICoreWebView2AcceleratorKeyPressedEventArgs* args) = 0;
};

// ---- the browser --------------------------------------------------------------------------------

struct ICoreWebView2 : IUnknown {
  // Slot 3, since IUnknown takes slots 0 to 2; Navigate is therefore slot 5. Counting this way
  // checks an entry against the reference.
  virtual HRESULT STDMETHODCALLTYPE get_Settings(IUnknown** settings) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) = 0;
  // Success means only that the navigation was accepted; how it ends is reported by the
  // NavigationCompleted event. The address needs its scheme, or the call fails with E_INVALIDARG.
  virtual HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) = 0;
  // The document gets no address of its own, so relative links in the text have nothing to resolve
  // against.
  virtual HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR html) = 0;
  // The runtime holds a reference to the handler until its token is removed or the browser closes.
  // A handler that in turn owns the browser forms a cycle, which removal breaks.
  virtual HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                           EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventToken token) = 0;
  // Typed as IUnknown because the slot is only a placeholder; a real handler would first need its
  // interface declared.
  virtual HRESULT STDMETHODCALLTYPE add_ContentLoading(IUnknown* handler, EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_SourceChanged(ICoreWebView2SourceChangedEventHandler* handler,
                                                      EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_SourceChanged(EventToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_HistoryChanged(IUnknown* handler, EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_HistoryChanged(EventToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* handler,
                                                            EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(IUnknown* handler, EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(EventToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_FrameNavigationCompleted(IUnknown* handler, EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_FrameNavigationCompleted(EventToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(IUnknown* handler, EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_PermissionRequested(IUnknown* handler, EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_ProcessFailed(IUnknown* handler, EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventToken token) = 0;
  // The script runs in documents created afterwards, before their own scripts, and not in the
  // current one. To cover the first page, wait for the handler before navigating.
  virtual HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) = 0;
  // Takes the id that the completion handler received. Documents already created keep what the
  // script did.
  virtual HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) = 0;
  // Runs once in the current document and returns before the result exists; the value comes
  // through the handler.
  virtual HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script,
                                                  ICoreWebView2ExecuteScriptCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE CapturePreview(int32_t format, IUnknown* stream, IUnknown* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reload() = 0;
  // The page receives the parsed value: the text {"a":1} arrives as an object whose a is 1. Text
  // that is not valid JSON makes the call fail.
  virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) = 0;
  // The page receives the text itself as a string, so it needs no quoting or escaping.
  virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR text) = 0;
  // Register before navigating, or messages the page posts while loading are missed.
  virtual HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                                           EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventToken token) = 0;
  // The parameters are the text of a JSON object; a method without any takes {}.
  virtual HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(
      LPCWSTR method, LPCWSTR parameters_json, ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* id) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GoBack() = 0;
  virtual HRESULT STDMETHODCALLTYPE GoForward() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDevToolsProtocolEventReceiver(LPCWSTR event_name, IUnknown** receiver) = 0;
  virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
  // Sits far from the other add_ methods because the table follows the runtime's order, not the
  // subject.
  virtual HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                                                           EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(ICoreWebView2DocumentTitleChangedEventHandler* handler,
                                                             EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventToken token) = 0;
  // The last slot declared here. A further method can only be appended after it, in the runtime's
  // order and with none left out.
  virtual HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* title) = 0;
};

// ---- controllers -------------------------------------------------------------------------------

struct ICoreWebView2Controller : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* visible) = 0;
  // Hiding the host's window does not tell the browser; this call does, and lets it stop drawing
  // while out of sight.
  virtual HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) = 0;
  // The rectangle is passed by value, relative to the parent window's client area, in the unit
  // that the bounds mode selects.
  virtual HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* zoom) = 0;
  // 1.0 is the page's normal size and 1.5 is 150 percent. This is the user's zoom, separate from
  // the rasterization scale.
  virtual HRESULT STDMETHODCALLTYPE put_ZoomFactor(double zoom) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(IUnknown* handler, EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventToken token) = 0;
  // Sets both in one step, so the page is not laid out once with the new size and the old zoom.
  virtual HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT bounds, double zoom) = 0;
  virtual HRESULT STDMETHODCALLTYPE MoveFocus(MoveFocusReason reason) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(IUnknown* handler, EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_GotFocus(IUnknown* handler, EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_GotFocus(EventToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_LostFocus(IUnknown* handler, EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_LostFocus(EventToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* handler,
                                                              EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* window) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND window) = 0;
  // Due when the host's window moves: the browser gets no move message of its own and places
  // popups by the last known position.
  virtual HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() = 0;
  // Ends the browser and drops its event handlers. Releasing the last pointer is no substitute for
  // an orderly shutdown, and calls made after Close fail.
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;
  // Returns a counted reference that the caller releases.
  virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** webview) = 0;
};

// Derivation continues the table: the base fills slots 0 to 25, so the two color methods are slots
// 26 and 27, and the next version starts at 28.
struct ICoreWebView2Controller2 : ICoreWebView2Controller {
  virtual HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(UINT32* color) = 0;
  // The UINT32 replaces a struct of four bytes in the order alpha, red, green, blue, so alpha is
  // the lowest byte: opaque red is 0x0000FFFF and 0 is fully transparent. It is not a COLORREF.
  virtual HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(UINT32 color) = 0;
};

struct ICoreWebView2Controller3 : ICoreWebView2Controller2 {
  virtual HRESULT STDMETHODCALLTYPE get_RasterizationScale(double* scale) = 0;
  // The ratio of physical pixels to page units before zoom: a monitor at 144 DPI has 144 / 96 =
  // 1.5.
  virtual HRESULT STDMETHODCALLTYPE put_RasterizationScale(double scale) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ShouldDetectMonitorScaleChanges(BOOL* value) = 0;
  // With FALSE the runtime leaves the scale alone when the window changes monitor, and the host
  // must set it; with TRUE it would overwrite the host's value.
  virtual HRESULT STDMETHODCALLTYPE put_ShouldDetectMonitorScaleChanges(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_RasterizationScaleChanged(IUnknown* handler, EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_RasterizationScaleChanged(EventToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BoundsMode(BoundsMode* mode) = 0;
  // Changes how bounds already in use are read, so set it together with the bounds.
  virtual HRESULT STDMETHODCALLTYPE put_BoundsMode(BoundsMode mode) = 0;
};

// A browser that draws into a composition visual of the host's choosing and
// takes its mouse input from the host. It also answers for the controller.
struct ICoreWebView2CompositionController : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_RootVisualTarget(IUnknown** target) = 0;
  // Takes a visual from the host's composition tree; the host must commit its own composition
  // device before the content shows.
  virtual HRESULT STDMETHODCALLTYPE put_RootVisualTarget(IUnknown* target) = 0;
  // The point is relative to the browser's top left corner, not the window's: with bounds starting
  // at (100, 40), a pointer at (150, 90) is sent as (50, 50).
  virtual HRESULT STDMETHODCALLTYPE SendMouseInput(MouseEventKind kind, MouseVirtualKeys keys, UINT32 mouse_data,
                                                   POINT point) = 0;
  virtual HRESULT STDMETHODCALLTYPE SendPointerInput(int32_t kind, IUnknown* pointer_info) = 0;
  // A browser without a window cannot set the pointer shape, so the host asks for it and applies
  // it when handling WM_SETCURSOR.
  virtual HRESULT STDMETHODCALLTYPE get_Cursor(HCURSOR* cursor) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SystemCursorId(UINT32* id) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_CursorChanged(IUnknown* handler, EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_CursorChanged(EventToken token) = 0;
};

// ---- the environment -------------------------------------------------------------------------

struct ICoreWebView2Environment : IUnknown {
  // The variant with a child window of its own; its handler is untyped, which marks the slot as a
  // placeholder.
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(HWND parent, IUnknown* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IUnknown* content, int status, LPCWSTR reason,
                                                              LPCWSTR headers, IUnknown** response) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* version) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(IUnknown* handler, EventToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventToken token) = 0;
};

struct ICoreWebView2Environment2 : ICoreWebView2Environment {
  // Slot 8, after the five methods of the base in slots 3 to 7. It has to be present so that the
  // composition call lands on slot 9.
  virtual HRESULT STDMETHODCALLTYPE CreateWebResourceRequest(LPCWSTR uri, LPCWSTR method, IUnknown* content,
                                                             LPCWSTR headers, IUnknown** request) = 0;
};

struct ICoreWebView2Environment3 : ICoreWebView2Environment2 {
  // Returns at once; the controller or the error arrives at the handler through the message loop,
  // so the calling thread must keep pumping messages.
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2CompositionController(
      HWND parent, ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2PointerInfo(IUnknown** info) = 0;
};

// ---- the loader's entry points -----------------------------------------------------------------

// Creates an environment over a user-data folder; the handler receives it
// later on the calling thread. Browser folder NULL: the installed runtime.
using CreateEnvironmentWithOptionsFunction = HRESULT(STDAPICALLTYPE*)(
    LPCWSTR browser_folder, LPCWSTR user_data_folder, IUnknown* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

// The version of the runtime that environments would use; the text is freed
// with CoTaskMemFree.
using GetAvailableBrowserVersionStringFunction = HRESULT(STDAPICALLTYPE*)(LPCWSTR browser_folder, LPWSTR* version);

}  // namespace mui::webview2
