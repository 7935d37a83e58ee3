/*
 * Describes the binary contract between this library and the UI Automation core: result codes,
 * numeric identifiers, COM interfaces with their ids, and a table of run-time resolved functions.
 * Providers implement the interfaces, and the core calls them by slot position, so methods may not
 * be reordered, inserted or removed. The identifiers travel as plain integers, which is why the
 * interface methods take int rather than the enums. Callers must test each function pointer of the
 * table before using it.
 */
#pragma once
// The UI Automation provider interfaces, identifiers and core entry points the
// library uses, declared here because the toolchain's own declarations cannot
// be included from C++. The core functions are looked up at run time in
// uiautomationcore.dll, so a system without it still runs the library (the
// tree is then reachable only in-process).
#include <oaidl.h>
#include <unknwn.h>
#include <windows.h>

#include <cstdint>

namespace mui::uia {

// ---- result codes --------------------------------------------------------------
inline constexpr HRESULT kElementNotAvailable = static_cast<HRESULT>(0x80040201);
// Answered when the element exists but cannot take the action now, for instance because it is
// disabled.
inline constexpr HRESULT kInvalidOperation = static_cast<HRESULT>(0x80131509);
// A Win32 error wrapped as an HRESULT: 0x8007 marks the Win32 facility and 0x38 is error 56.
inline constexpr HRESULT kTooManyCalls = static_cast<HRESULT>(0x80070038);  // ERROR_TOO_MANY_CMDS
inline constexpr HRESULT kTimedOut = static_cast<HRESULT>(0x800705B4);      // ERROR_TIMEOUT

// ---- identifiers -----------------------------------------------------------------
inline constexpr LPARAM kRootObjectId = -25;
// Tells the core that the provider lives in the process that owns the window.
inline constexpr int kProviderOptionsServerSide = 2;
// First entry of a runtime id that is unique only within its window; the core replaces it with the
// id of the host window, which makes the whole unique on the desktop.
inline constexpr int kAppendRuntimeId = 3;
inline constexpr int kFocusChangedEvent = 20005;

// The values are fixed by UI Automation and arrive as the argument of GetPatternProvider, so they
// cannot be renumbered.
enum PatternId : int {
  kInvokePattern = 10000,
  kValuePattern = 10002,
  kRangeValuePattern = 10003,
  kTogglePattern = 10015,
};

// Fixed by UI Automation too; clients ask for them through GetPropertyValue. An id not listed here
// can still arrive and needs a default answer.
enum PropertyId : int {
  kControlTypeProperty = 30003,
  kNameProperty = 30005,
  kHasKeyboardFocusProperty = 30008,
  kIsKeyboardFocusableProperty = 30009,
  kIsEnabledProperty = 30010,
  kAutomationIdProperty = 30011,
  kIsControlElementProperty = 30016,
  kIsContentElementProperty = 30017,
  kIsPasswordProperty = 30019,
  kNativeWindowHandleProperty = 30020,
  kIsOffscreenProperty = 30022,
  kFrameworkIdProperty = 30024,
};

// The direction argument of Navigate.
enum NavigateDirection : int {
  kNavigateParent = 0,
  kNavigateNextSibling = 1,
  kNavigatePreviousSibling = 2,
  kNavigateFirstChild = 3,
  kNavigateLastChild = 4,
};

enum ToggleState : int {
  kToggleOff = 0,
  kToggleOn = 1,
  kToggleIndeterminate = 2,
};

// Screen rectangle of an element: left, top, width, height.
struct UiaRect {
  double left;
  double top;
  double width;
  double height;
};

// ---- interfaces (slot order is the binary contract) -------------------------------
struct IRawElementProviderFragment;
struct IRawElementProviderFragmentRoot;

// The base interface of a provider. A null result with a success code means "nothing to offer", as
// for a pattern the element lacks or a host provider on an element that is no window.
struct IRawElementProviderSimple : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_ProviderOptions(int* options) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPatternProvider(int pattern_id, IUnknown** out) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPropertyValue(int property_id, VARIANT* out) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** out) = 0;
};

// Places an element within the tree of one window: neighbours, identity, rectangle and focus.
struct IRawElementProviderFragment : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Navigate(int direction, IRawElementProviderFragment** out) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** out) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BoundingRectangle(UiaRect* out) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetEmbeddedFragmentRoots(SAFEARRAY** out) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetFocus() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_FragmentRoot(IRawElementProviderFragmentRoot** out) = 0;
};

// Belongs to the top of a fragment tree only; the point is in screen coordinates, as doubles.
struct IRawElementProviderFragmentRoot : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE ElementProviderFromPoint(double x, double y, IRawElementProviderFragment** out) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFocus(IRawElementProviderFragment** out) = 0;
};

struct IInvokeProvider : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke() = 0;
};

struct IValueProvider : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Value(BSTR* out) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* out) = 0;
};

struct IToggleProvider : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Toggle() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ToggleState(int* out) = 0;
};

// SetValue and get_Value differ from those of IValueProvider in their parameter types, so a class
// with both interfaces writes two overloads. get_IsReadOnly has the same signature in both, so one
// override there serves the two interfaces.
struct IRangeValueProvider : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetValue(double value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Value(double* out) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* out) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Maximum(double* out) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Minimum(double* out) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_LargeChange(double* out) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SmallChange(double* out) = 0;
};

inline constexpr IID kIidRawElementProviderSimple = {
    0xd6dd68d1, 0x86fd, 0x4332, {0x86, 0x66, 0x9a, 0xbe, 0xde, 0xa2, 0xd2, 0x4c}};
inline constexpr IID kIidRawElementProviderFragment = {
    0xf7063da8, 0x8359, 0x439c, {0x92, 0x97, 0xbb, 0xc5, 0x29, 0x9a, 0x7d, 0x87}};
inline constexpr IID kIidRawElementProviderFragmentRoot = {
    0x620ce2a5, 0xab8f, 0x40a9, {0x86, 0xcb, 0xde, 0x3c, 0x75, 0x59, 0x9b, 0x58}};
inline constexpr IID kIidInvokeProvider = {
    0x54fcb24b, 0xe18e, 0x47a2, {0xb4, 0xd3, 0xec, 0xcb, 0xe7, 0x75, 0x99, 0xa2}};
inline constexpr IID kIidValueProvider = {0xc7935180, 0x6fb3, 0x4201, {0xb1, 0x74, 0x7d, 0xf7, 0x3a, 0xdb, 0xf6, 0x4a}};
inline constexpr IID kIidToggleProvider = {
    0x56d00bd0, 0xc4f4, 0x433c, {0xa8, 0x36, 0x1a, 0x52, 0xa5, 0x7e, 0x08, 0x92}};
inline constexpr IID kIidRangeValueProvider = {
    0x36dc7aef, 0x33e6, 0x4691, {0xaf, 0xe1, 0x2b, 0xe7, 0x27, 0x4b, 0x3d, 0x33}};

// ---- core entry points ---------------------------------------------------------------
// Each is null when uiautomationcore.dll or the function is missing.
struct CoreFunctions {
  // Its result is what the window procedure returns for WM_GETOBJECT.
  LRESULT(WINAPI* return_raw_element_provider)(HWND, WPARAM, LPARAM, IRawElementProviderSimple*) = nullptr;
  // Gives the core's own provider for a window handle; the caller owns the returned reference.
  HRESULT(WINAPI* host_provider_from_hwnd)(HWND, IRawElementProviderSimple**) = nullptr;
  // Lets a caller skip building a provider for an event nobody would receive.
  BOOL(WINAPI* clients_are_listening)() = nullptr;
  HRESULT(WINAPI* raise_automation_event)(IRawElementProviderSimple*, int) = nullptr;
};

// Loads the library once (first use, never under the loader lock).
const CoreFunctions& core_functions();

}  // namespace mui::uia
