/*
 * Exposes a window and its elements to UI Automation as COM providers, one class serving both the
 * window's root and single elements. Clients call from their own threads; methods that need the
 * window or its elements pass through a bridge that runs the work on the UI thread, where the
 * element is looked up afresh before it is touched. Results travel in a shared record and reach
 * the client only on success. Providers are created on demand and hold weak tokens, so they never
 * keep a window or element alive. Installing the hooks connects the window code to this.
 */
#include "src/services/uia/uia_provider.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "src/core/element/automation_patterns.h"
#include "src/core/element/element.h"
#include "src/core/loop/service_hooks.h"
#include "src/core/window/window.h"
#include "src/core/window/window_proc.h"
#include "src/services/uia/uia_bridge.h"
#include "src/services/uia/uia_control_types.h"

namespace mui {
namespace {

using uia::IInvokeProvider;
using uia::IRangeValueProvider;
using uia::IRawElementProviderFragment;
using uia::IRawElementProviderFragmentRoot;
using uia::IRawElementProviderSimple;
using uia::IToggleProvider;
using uia::IValueProvider;
using uia::kElementNotAvailable;
using uia::kInvalidOperation;
using uia::UiaRect;

// The root's name when the window has no title, so that a client does not meet a nameless window.
constexpr wchar_t kUnnamedWindow[] = L"KIV 窗口";
constexpr wchar_t kFrameworkId[] = L"KIV";

// A null element gives null, so callers can pass the result of resolve_element straight in and
// cover a vanished element and a wrong kind with one test.
AutomationTextField* as_text_field(Element* element) { return dynamic_cast<AutomationTextField*>(element); }
AutomationToggle* as_toggle(Element* element) { return dynamic_cast<AutomationToggle*>(element); }

// The table has to name the pattern and the class has to implement it. Links are accepted by type
// name alone, as Invoke only needs the element's mouse handlers.
bool supports_invoke(Element& element) {
  return uia_kind_pattern(element) == UiaPattern::Invoke &&
         (dynamic_cast<AutomationInvokable*>(&element) != nullptr || element.type_name() == L"Link");
}

// Masked fields are refused, so a password input does not offer its text through the Value pattern
// even if its row were to name it.
bool supports_value(Element& element) {
  const AutomationTextField* field = as_text_field(&element);
  return uia_kind_pattern(element) == UiaPattern::Value && field != nullptr && !field->automation_password();
}

bool supports_toggle(Element& element) {
  return uia_kind_pattern(element) == UiaPattern::Toggle && as_toggle(&element) != nullptr;
}

// It and every ancestor up to the top of its tree are visible and not hidden
// by their container (an unselected tab page hides its whole subtree).
bool exposed(const Element& element) {
  for (const Element* e = &element; e != nullptr; e = e->parent) {
    if (!e->visible || e->hidden_by_container) return false;
  }
  return true;
}

// True when nothing of the element can be seen: window or element hidden, empty bounds, or clipped
// away. The rectangle shrinks step by step against each clipping ancestor. An element at y 500
// inside a scroll area covering y 0 to 300 leaves no overlap and counts as offscreen.
bool offscreen(const Window& window, const Element& element) {
  if (!IsWindowVisible(window.handle) || !exposed(element)) return true;
  Rect r = element.bounds;
  if (r.w <= 0 || r.h <= 0) return true;
  for (const Element* e = element.parent; e != nullptr; e = e->parent) {
    // Only ancestors that really clip narrow the rectangle; a child drawn outside a plain
    // container is still visible. The root element counts as clipping because it stands for the
    // window's area.
    if (e == window.root.get() || e->scrollable || e->clips_children) {
      if (!intersect(r, e->bounds, r)) return true;
    }
  }
  return false;
}

// For a text field the placeholder comes before the content, since it says what the field is for.
// A masked field without a placeholder gets an empty name rather than its text. Other elements use
// their text, then the type name.
std::wstring element_name(Element& element) {
  if (const AutomationTextField* field = as_text_field(&element)) {
    if (!element.placeholder.empty()) return element.placeholder;
    if (field->automation_password()) return std::wstring();
  }
  if (!element.text.empty()) return element.text;
  return std::wstring(element.type_name());
}

// A VARIANT boolean needs VARIANT_TRUE, which is -1 and not 1.
void set_bool(VARIANT* out, bool value) {
  out->vt = VT_BOOL;
  out->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

void set_int(VARIANT* out, int value) {
  out->vt = VT_I4;
  out->lVal = value;
}

// Sets the type only after the allocation succeeded, so on failure the VARIANT stays as it was and
// can be cleared without freeing a bad pointer.
HRESULT set_string(VARIANT* out, const std::wstring& value) {
  BSTR text = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
  if (!text) return E_OUTOFMEMORY;
  out->vt = VT_BSTR;
  out->bstrVal = text;
  return S_OK;
}

// A range widget's integer value and bounds.
using RangeState = AutomationRangeState;

// A range widget's value and bounds; none for other kinds.
std::optional<RangeState> range_of(Element* element) {
  // The returned state is a copy, but its value member points at the widget's live integer. It may
  // be used only while the element is alive, and writing through it changes the widget.
  auto* range = dynamic_cast<AutomationRange*>(element);
  if (!range) return std::nullopt;
  return range->automation_range();
}

// The replacement sink, null while the core's own is in use. Not owned: whoever installs one must
// keep it alive until it is replaced.
UiaEventSink* g_event_sink = nullptr;

class UiaProvider final : public IRawElementProviderSimple,
                          public IRawElementProviderFragment,
                          public IRawElementProviderFragmentRoot,
                          public IInvokeProvider,
                          public IValueProvider,
                          public IToggleProvider,
                          public IRangeValueProvider {
 public:
  // Must run on the UI thread, as it reads the element. A null element makes the provider stand
  // for the window. What is recorded here never changes afterwards, which lets QueryInterface
  // answer on a client's thread without touching the tree.
  UiaProvider(Window& window, Element* element)
      : window_handle_(window.handle),
        window_serial_(window.serial()),
        window_token_(window.weak_lifetime()),
        is_root_(element == nullptr),
        element_(element) {
    if (element) {
      element_token_ = element->weak_lifetime();
      element_id_ = element->id;
      element_serial_ = element->lifetime_serial();
      supports_invoke_ = supports_invoke(*element);
      supports_value_ = supports_value(*element);
      supports_toggle_ = supports_toggle(*element);
      supports_range_value_ = uia_kind_pattern(*element) == UiaPattern::RangeValue && range_of(element);
    }
  }

  // ---- IUnknown (answered on the caller's thread) ---------------------------
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // IUnknown is always answered with the same base pointer, because COM compares those pointers
    // to tell whether two references mean one object.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, uia::kIidRawElementProviderSimple)) {
      *out = static_cast<IRawElementProviderSimple*>(this);
    } else if (IsEqualIID(iid, uia::kIidRawElementProviderFragment)) {
      *out = static_cast<IRawElementProviderFragment*>(this);
    } else if (IsEqualIID(iid, uia::kIidRawElementProviderFragmentRoot) && is_root_) {
      *out = static_cast<IRawElementProviderFragmentRoot*>(this);
    } else if (IsEqualIID(iid, uia::kIidInvokeProvider) && supports_invoke_) {
      *out = static_cast<IInvokeProvider*>(this);
    } else if (IsEqualIID(iid, uia::kIidValueProvider) && supports_value_) {
      *out = static_cast<IValueProvider*>(this);
    } else if (IsEqualIID(iid, uia::kIidToggleProvider) && supports_toggle_) {
      *out = static_cast<IToggleProvider*>(this);
    } else if (IsEqualIID(iid, uia::kIidRangeValueProvider) && supports_range_value_) {
      *out = static_cast<IRangeValueProvider*>(this);
    } else {
      return E_NOINTERFACE;
    }
    // The reference belongs to the caller, who has to release it.
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references_); }
  ULONG STDMETHODCALLTYPE Release() override {
    // Keeps the new count in a local, since the member may not be read once the object is deleted.
    // The last release may come on any thread; destruction touches only weak tokens and plain
    // values, not the element.
    const long left = --references_;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // ---- IRawElementProviderSimple ------------------------------------------------
  HRESULT STDMETHODCALLTYPE get_ProviderOptions(int* options) override {
    if (!options) return E_POINTER;
    *options = uia::kProviderOptionsServerSide;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetPatternProvider(int pattern_id, IUnknown** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // An unknown or unsupported pattern gives success with a null result, and so does the root,
    // which offers none. Only an element that is gone is an error.
    return bridged<UiaComOutput<IUnknown>>(out, [this, pattern_id](Window& window, UiaComOutput<IUnknown>& record) {
      if (is_root_) return S_OK;
      if (!resolve_element(window)) return kElementNotAvailable;
      record.value = pattern_interface(pattern_id);
      // The record releases what it still holds when it is destroyed, so it needs a reference of
      // its own; on success take() passes that reference on to the client.
      if (record.value) record.value->AddRef();
      return S_OK;
    });
  }

  HRESULT STDMETHODCALLTYPE GetPropertyValue(int property_id, VARIANT* out) override {
    if (!out) return E_POINTER;
    // Makes the output empty before anything can fail, so a client may clear it after an error as
    // well.
    VariantInit(out);
    return bridged<UiaVariantOutput>(out, [this, property_id](Window& window, UiaVariantOutput& record) {
      return get_property_value_on_ui_thread(window, property_id, &record.value);
    });
  }

  HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return bridged<UiaComOutput<IRawElementProviderSimple>>(
        out, [this](Window& window, UiaComOutput<IRawElementProviderSimple>& record) {
          // Only the window has a host provider. Elements answer success with null, and so does
          // the root when the core function could not be loaded.
          if (!is_root_) return S_OK;
          const auto host = uia::core_functions().host_provider_from_hwnd;
          return host ? host(window.handle, &record.value) : S_OK;
        });
  }

  // ---- IRawElementProviderFragment ------------------------------------------------
  HRESULT STDMETHODCALLTYPE Navigate(int direction, IRawElementProviderFragment** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return bridged<UiaComOutput<IRawElementProviderFragment>>(
        out, [this, direction](Window& window, UiaComOutput<IRawElementProviderFragment>& record) {
          return navigate_on_ui_thread(window, direction, &record.value);
        });
  }

  HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The element is not looked up: its serial was stored at creation, so the id can still be
    // given after the element is gone, as long as the window lives.
    return bridged<UiaSafeArrayOutput>(out, [this](Window&, UiaSafeArrayOutput& record) -> HRESULT {
      if (is_root_) return S_OK;  // the core takes the host's
      SAFEARRAY* ids = SafeArrayCreateVector(VT_I4, 0, 3);
      if (!ids) return E_OUTOFMEMORY;
      LONG* items = nullptr;
      if (FAILED(SafeArrayAccessData(ids, reinterpret_cast<void**>(&items)))) {
        SafeArrayDestroy(ids);
        return E_FAIL;
      }
      items[0] = uia::kAppendRuntimeId;
      // The 64-bit serial is split into its low and high halves. Serial 5 gives the id 3, 5, 0,
      // and serial 0x100000002 gives 3, 2, 1. Since the serial stays with the element, separate
      // providers for one element report equal ids.
      items[1] = static_cast<LONG>(static_cast<uint32_t>(element_serial_));
      items[2] = static_cast<LONG>(static_cast<uint32_t>(element_serial_ >> 32));
      SafeArrayUnaccessData(ids);
      record.value = ids;
      return S_OK;
    });
  }

  HRESULT STDMETHODCALLTYPE get_BoundingRectangle(UiaRect* out) override {
    if (!out) return E_POINTER;
    *out = UiaRect{};
    return bridged<UiaPlainOutput<UiaRect>>(out, [this](Window& window, UiaPlainOutput<UiaRect>& record) -> HRESULT {
      if (is_root_) {
        RECT client{};
        if (!GetClientRect(window.handle, &client)) {
          const DWORD error = GetLastError();
          // A failure that left no error code counts as success with an empty rectangle.
          return error == 0 ? S_OK : HRESULT_FROM_WIN32(error);
        }
        // The root reports the client area without title bar and borders, because element bounds
        // are measured from the client origin too. Only the origin is converted; width and height
        // are carried over.
        POINT origin{client.left, client.top};
        ClientToScreen(window.handle, &origin);
        record.value =
            UiaRect{static_cast<double>(origin.x), static_cast<double>(origin.y),
                    static_cast<double>(client.right - client.left), static_cast<double>(client.bottom - client.top)};
        return S_OK;
      }
      Element* element = resolve_element(window);
      if (!element) return kElementNotAvailable;
      POINT origin{element->bounds.x, element->bounds.y};
      ClientToScreen(window.handle, &origin);
      record.value = UiaRect{static_cast<double>(origin.x), static_cast<double>(origin.y),
                             static_cast<double>(element->bounds.w), static_cast<double>(element->bounds.h)};
      return S_OK;
    });
  }

  HRESULT STDMETHODCALLTYPE GetEmbeddedFragmentRoots(SAFEARRAY** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The answer is always null, yet the exchange still takes place, so a closed window reports
    // that the element is not available instead of success.
    return bridged_action([](Window&) { return S_OK; });
  }

  HRESULT STDMETHODCALLTYPE SetFocus() override {
    return bridged_action([this](Window& window) -> HRESULT {
      if (is_root_) {
        ::SetFocus(window.handle);
        return S_OK;
      }
      Element* element = resolve_element(window);
      if (!element) return kElementNotAvailable;
      // Tested before the window takes the keyboard focus, so a refused request leaves the focus
      // where it was.
      if (!element->enabled || !element->can_focus()) return kInvalidOperation;
      ::SetFocus(window.handle);
      window.focus_visible = true;  // the focus ring shows as after keyboard navigation
      // The window received the system focus above; this chooses the element within it. Without
      // the first step the element would be marked focused while keystrokes went to another
      // window.
      set_focus(window, element);
      return S_OK;
    });
  }

  HRESULT STDMETHODCALLTYPE get_FragmentRoot(IRawElementProviderFragmentRoot** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return bridged<UiaComOutput<IRawElementProviderFragmentRoot>>(
        out, [](Window& window, UiaComOutput<IRawElementProviderFragmentRoot>& record) -> HRESULT {
          // A new provider for each request, not a cached one; clients recognise the same window
          // by its identity, not by the pointer. Its initial reference goes into the record.
          auto* root = new (std::nothrow) UiaProvider(window, nullptr);
          if (!root) return E_OUTOFMEMORY;
          record.value = static_cast<IRawElementProviderFragmentRoot*>(root);
          return S_OK;
        });
  }

  // ---- IRawElementProviderFragmentRoot ------------------------------------------------
  HRESULT STDMETHODCALLTYPE ElementProviderFromPoint(double x, double y, IRawElementProviderFragment** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return bridged<UiaComOutput<IRawElementProviderFragment>>(
        out, [x, y](Window& window, UiaComOutput<IRawElementProviderFragment>& record) -> HRESULT {
          POINT point{0, 0};
          // Out-of-range coordinates can never be inside the window.
          if (std::isfinite(x) && std::isfinite(y) && std::fabs(x) < 2147483647.0 && std::fabs(y) < 2147483647.0) {
            // Truncates toward zero, so 10.9 becomes 10 and -0.5 becomes 0. The range test before
            // it keeps the conversion to LONG defined, which it would not be for NaN or very large
            // values.
            point = POINT{static_cast<LONG>(std::trunc(x)), static_cast<LONG>(std::trunc(y))};
            ScreenToClient(window.handle, &point);
            Element* hit = element_at(window, point.x, point.y);
            // The root element has no provider of its own; the window's provider stands for it. A
            // hit on it, or no hit at all, therefore answers the root fragment.
            if (hit && hit != window.root.get()) return uia_make_element_fragment(window, hit, &record.value);
          }
          return uia_make_root_fragment(window, &record.value);
        });
  }

  HRESULT STDMETHODCALLTYPE GetFocus(IRawElementProviderFragment** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return bridged<UiaComOutput<IRawElementProviderFragment>>(
        out, [](Window& window, UiaComOutput<IRawElementProviderFragment>& record) {
          // With no focused element the window itself is reported, so the client does not receive
          // null.
          return window.focused ? uia_make_element_fragment(window, window.focused, &record.value)
                                : uia_make_root_fragment(window, &record.value);
        });
  }

  // ---- IInvokeProvider ------------------------------------------------------------------
  HRESULT STDMETHODCALLTYPE Invoke() override {
    return bridged_action([this](Window& window) -> HRESULT {
      Element* element = resolve_element(window);
      if (!element) return kElementNotAvailable;
      // Asks the live element again instead of relying on the support recorded at creation.
      if (!element->enabled || !supports_invoke(*element)) return kInvalidOperation;
      // A press and release at the centre, straight to the element: the
      // widget's own handlers do what a click does (a button queues its
      // click event). No hit test, capture or change of the window's
      // pointer targets.
      const int cx = element->bounds.x + element->bounds.w / 2;
      // In client coordinates with integer division: y 10 and height 25 give 10 + 12 = 22.
      const int cy = element->bounds.y + element->bounds.h / 2;
      const std::weak_ptr<Element::LifetimeState> token = element->weak_lifetime();
      element->pressed = true;
      element->on_mouse_down(cx, cy, MouseButton::Left);
      // The press handler may run code that destroys the element. The token taken beforehand shows
      // this without touching the pointer; the press was delivered, so the call still succeeds.
      if (!lifetime_alive(token)) return S_OK;
      element->on_mouse_up(cx, cy, MouseButton::Left);
      return S_OK;
    });
  }

  // ---- IValueProvider ----------------------------------------------------------------------
  HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR value) override {
    // Copied on the client's thread before the exchange, because the caller's string is only
    // guaranteed for the duration of this call while the work may outlast it. Null is taken as an
    // empty text.
    std::wstring text;
    try {
      if (value) text = value;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    } catch (...) {
      return E_FAIL;
    }
    return bridged_action([this, text = std::move(text)](Window& window) -> HRESULT {
      Element* element = resolve_element(window);
      AutomationTextField* field = as_text_field(element);
      // Also covers an element that no longer exists, as the cast of null is null.
      if (!field) return kElementNotAvailable;
      if (!element->enabled || field->automation_read_only()) return kInvalidOperation;
      // A text the field refuses is reported as a bad argument, which sets it apart from a field
      // that cannot be edited at present.
      return field->automation_replace_text(text.c_str()) ? S_OK : E_INVALIDARG;
    });
  }

  HRESULT STDMETHODCALLTYPE get_Value(BSTR* out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return bridged<UiaBstrOutput>(out, [this](Window& window, UiaBstrOutput& record) -> HRESULT {
      Element* element = resolve_element(window);
      if (!as_text_field(element)) return kElementNotAvailable;
      const std::wstring& value = element->text;
      record.value = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
      // A null string with an empty value is not treated as an error, since a null BSTR means the
      // empty string; with a non-empty value it means that memory ran out.
      return record.value || value.empty() ? S_OK : E_OUTOFMEMORY;
    });
  }

  // Serves both the Value and the RangeValue interface, so it tries the text field first and the
  // range second. The output is preset to TRUE: a client that ignores a failure takes the element
  // for not editable.
  HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* out) override {
    if (!out) return E_POINTER;
    *out = TRUE;
    return bridged<UiaPlainOutput<BOOL>>(out, [this](Window& window, UiaPlainOutput<BOOL>& record) -> HRESULT {
      Element* element = resolve_element(window);
      if (const AutomationTextField* field = as_text_field(element)) {
        record.value = !element->enabled || field->automation_read_only();
        return S_OK;
      }
      if (element && range_of(element)) {
        record.value = !element->enabled;
        return S_OK;
      }
      return kElementNotAvailable;
    });
  }

  // ---- IToggleProvider -----------------------------------------------------------------------
  HRESULT STDMETHODCALLTYPE Toggle() override {
    return bridged_action([this](Window& window) -> HRESULT {
      Element* element = resolve_element(window);
      // Tests for the toggle interface, but the change itself goes through the key handler below,
      // so the widget applies its own rules for the next state.
      if (!as_toggle(element)) return kElementNotAvailable;
      if (!element->enabled) return kInvalidOperation;
      // Exactly a Space press, handed to the element itself: the element's key
      // callback, which the window's key routing fires, stays silent.
      element->on_key_down(VK_SPACE, 0);
      return S_OK;
    });
  }

  HRESULT STDMETHODCALLTYPE get_ToggleState(int* out) override {
    if (!out) return E_POINTER;
    return bridged<UiaPlainOutput<int>>(out, [this](Window& window, UiaPlainOutput<int>& record) -> HRESULT {
      const AutomationToggle* toggle = as_toggle(resolve_element(window));
      if (!toggle) return kElementNotAvailable;
      // Translated case by case rather than cast, which keeps the widget's enum independent of UI
      // Automation's numbers.
      switch (toggle->automation_toggle_state()) {
        case AutomationToggleState::Indeterminate: record.value = uia::kToggleIndeterminate; break;
        case AutomationToggleState::On: record.value = uia::kToggleOn; break;
        default: record.value = uia::kToggleOff; break;
      }
      return S_OK;
    });
  }

  // ---- IRangeValueProvider -----------------------------------------------------------------
  HRESULT STDMETHODCALLTYPE SetValue(double value) override {
    return bridged_action([this, value](Window& window) -> HRESULT {
      Element* element = resolve_element(window);
      const std::optional<RangeState> range = range_of(element);
      if (!range) return kElementNotAvailable;
      if (!element->enabled || !std::isfinite(value)) return kInvalidOperation;
      // Rounded half away from zero and clamped (the minimum wins when it
      // exceeds the maximum); the step is not applied. Clamping in double
      // keeps values beyond the 32-bit range in range.
      const double rounded =
          std::max(static_cast<double>(range->min), std::min(std::round(value), static_cast<double>(range->max)));
      // With bounds 0 and 100, 250.7 rounds to 251 and is clamped to 100, 2.5 becomes 3, and -4
      // becomes 0. After clamping the number lies within the bounds, so the conversion cannot
      // overflow.
      const int32_t target = static_cast<int32_t>(rounded);
      // Setting the present value again fires no callback and causes no repaint.
      if (target == *range->value) return S_OK;
      const std::weak_ptr<Element::LifetimeState> token = element->weak_lifetime();
      *range->value = target;
      // The new value is stored before the callback runs, so the handler sees it. The handler may
      // destroy the element, hence the token test before the repaint.
      if (element->fire_int_callback(target) && lifetime_alive(token)) element->invalidate_self();
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_Value(double* out) override {
    return range_getter(out, [](const RangeState& r) { return static_cast<double>(*r.value); });
  }
  HRESULT STDMETHODCALLTYPE get_Maximum(double* out) override {
    return range_getter(out, [](const RangeState& r) { return static_cast<double>(r.max); });
  }
  HRESULT STDMETHODCALLTYPE get_Minimum(double* out) override {
    return range_getter(out, [](const RangeState& r) { return static_cast<double>(r.min); });
  }
  HRESULT STDMETHODCALLTYPE get_LargeChange(double* out) override {
    return range_getter(out, [](const RangeState& r) {
      // A tenth of the span, but at least 1: bounds 0 to 100 give 10, while 0 to 5 would give 0.5
      // and so give 1. Subtracting as doubles avoids integer overflow with very wide bounds.
      return std::max((static_cast<double>(r.max) - static_cast<double>(r.min)) / 10.0, 1.0);
    });
  }
  HRESULT STDMETHODCALLTYPE get_SmallChange(double* out) override {
    // The smallest step that changes an integer value.
    return range_getter(out, [](const RangeState&) { return 1.0; });
  }

 private:
  // Private, so the object can be destroyed only through Release and cannot be placed on the
  // stack.
  ~UiaProvider() = default;

  // The provider's element when it still exists in this window as the same
  // element (an element made later at the same address has another serial).
  Element* resolve_element(Window& window) const {
    // The token has to be tested before the pointer is followed, since the element may already be
    // freed. This holds only on the UI thread, where elements are touched; elsewhere one could
    // vanish right after the test.
    if (is_root_ || !lifetime_alive(element_token_) || !element_) return nullptr;
    if (element_->window != &window || element_->lifetime_serial() != element_serial_) return nullptr;
    return element_;
  }

  // Each cast picks the base whose method table the client will call through; the class has seven
  // COM bases, so a direct cast to IUnknown would be ambiguous. Adds no reference, which is left
  // to the caller.
  IUnknown* pattern_interface(int pattern_id) {
    switch (pattern_id) {
      case uia::kInvokePattern:
        return supports_invoke_ ? static_cast<IInvokeProvider*>(this) : nullptr;
      case uia::kValuePattern:
        return supports_value_ ? static_cast<IValueProvider*>(this) : nullptr;
      case uia::kTogglePattern:
        return supports_toggle_ ? static_cast<IToggleProvider*>(this) : nullptr;
      case uia::kRangeValuePattern:
        return supports_range_value_ ? static_cast<IRangeValueProvider*>(this) : nullptr;
      default:
        return nullptr;
    }
  }

  // The frame of every bridged method with an output: a record shared with
  // the work, the window check, one exchange with the UI thread, and the
  // value handed to the client only on success.
  template <class Record, class Out, class Work>
  HRESULT bridged(Out* out, Work work) {
    // Shared between this method and the work, so a late run after a failed send writes into
    // memory that still exists, and the record frees what it was given.
    std::shared_ptr<Record> record;
    try {
      record = std::make_shared<Record>();
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    const HRESULT result =
        bridged_action([record, work = std::move(work)](Window& window) mutable { return work(window, *record); });
    // On failure the output keeps the preset of the calling method, and whatever the record holds
    // is released with it.
    if (result >= 0) *out = record->take();
    return result;
  }

  template <class Work>
  HRESULT bridged_action(Work work) {
    // An early refusal without a message to the window. The window may still close after this
    // test, so the serial passed along is compared again on the UI thread; it also catches a new
    // window that received the same handle.
    if (!window_handle_ || !lifetime_alive(window_token_)) return kElementNotAvailable;
    // Passing the provider keeps it referenced for the length of the call, which is what makes the
    // captured this pointer valid inside the work.
    return call_on_ui_thread(window_handle_, static_cast<IRawElementProviderSimple*>(this), window_serial_,
                             [work = std::move(work)](Window* window) mutable { return work(*window); });
  }

  template <class Read>
  HRESULT range_getter(double* out, Read read) {
    if (!out) return E_POINTER;
    // The null test of resolve_element is covered by range_of, so a vanished element and one
    // without a range both answer that the element is not available.
    return bridged<UiaPlainOutput<double>>(out, [this, read](Window& window, UiaPlainOutput<double>& record) {
      const std::optional<RangeState> range = range_of(resolve_element(window));
      if (!range) return kElementNotAvailable;
      record.value = read(*range);
      return S_OK;
    });
  }

  HRESULT get_property_value_on_ui_thread(Window& window, int property_id, VARIANT* out) {
    Element* element = resolve_element(window);
    // From here on the element is null only for the root. The cases below rely on this: they test
    // is_root_ first and short-circuit before dereferencing the element.
    if (!is_root_ && !element) return kElementNotAvailable;
    switch (property_id) {
      case uia::kControlTypeProperty:
        set_int(out, is_root_ ? kUiaControlTypeWindow : uia_control_type(*element));
        return S_OK;
      case uia::kNameProperty:
        if (is_root_) return set_string(out, window.title.empty() ? std::wstring(kUnnamedWindow) : window.title);
        return set_string(out, element_name(*element));
      case uia::kHasKeyboardFocusProperty:
        // For the root the system's focus is compared, which GetFocus reports only for the calling
        // thread's own windows, so this has to run on the UI thread. For an element it is the
        // window's record of the focused element that counts, even while another window is active.
        set_bool(out, is_root_ ? ::GetFocus() == window.handle : window.focused == element);
        return S_OK;
      case uia::kIsKeyboardFocusableProperty:
        set_bool(out, is_root_ || element->can_focus());
        return S_OK;
      case uia::kIsEnabledProperty:
        set_bool(out, is_root_ || element->enabled);
        return S_OK;
      case uia::kAutomationIdProperty: {
        // The longest text is 44 units: 12 for the prefix, 11 for the smallest 32-bit id, a dot
        // and 20 digits of serial. The buffer leaves ample room for the terminator.
        wchar_t id[96];
        if (is_root_) {
          swprintf(id, std::size(id), L"KIV.Window.%llu", static_cast<unsigned long long>(window_serial_));
        } else {
          swprintf(id, std::size(id), L"KIV.Element.%d.%llu", element_id_,
                   static_cast<unsigned long long>(element_serial_));
        }
        return set_string(out, id);
      }
      case uia::kIsControlElementProperty:
        set_bool(out, true);
        return S_OK;
      case uia::kIsContentElementProperty:
        set_bool(out, is_root_ || uia_is_content(*element));
        return S_OK;
      case uia::kIsPasswordProperty: {
        const AutomationTextField* field = is_root_ ? nullptr : as_text_field(element);
        set_bool(out, field != nullptr && field->automation_password());
        return S_OK;
      }
      case uia::kNativeWindowHandleProperty:
        // Window handles fit in 32 bits on 64-bit systems too.
        set_int(out, is_root_ ? static_cast<int>(reinterpret_cast<intptr_t>(window.handle)) : 0);
        return S_OK;
      case uia::kIsOffscreenProperty:
        set_bool(out, is_root_ ? !IsWindowVisible(window.handle) : offscreen(window, *element));
        return S_OK;
      case uia::kFrameworkIdProperty:
        return set_string(out, kFrameworkId);
      default:
        return S_OK;  // VT_EMPTY: left to the core and the host provider
    }
  }

  HRESULT navigate_on_ui_thread(Window& window, int direction, IRawElementProviderFragment** out) {
    Element* root = window.root.get();
    // The root's children are those of the root element, which is itself left out of the tree.
    // Parent and sibling requests on the root answer null.
    if (is_root_) {
      if (!root) return S_OK;
      if (direction == uia::kNavigateFirstChild) return make_first_exposed(window, *root, false, out);
      if (direction == uia::kNavigateLastChild) return make_first_exposed(window, *root, true, out);
      return S_OK;
    }
    Element* element = resolve_element(window);
    if (!element) return kElementNotAvailable;
    Element* parent = element->parent;
    switch (direction) {
      case uia::kNavigateParent:
        // A child of the root element gets the window as its parent, matching the downward step
        // from the window. Going up through the root element instead would show clients a node
        // they never meet on the way down.
        if (parent && parent != root) return uia_make_element_fragment(window, parent, out);
        return uia_make_root_fragment(window, out);
      case uia::kNavigateNextSibling:
      case uia::kNavigatePreviousSibling: {
        if (!parent) return S_OK;
        const auto& siblings = parent->children;
        const bool forward = direction == uia::kNavigateNextSibling;
        // The child count serves as the "not found" mark, as no valid index reaches it.
        std::size_t at = siblings.size();
        for (std::size_t i = 0; i < siblings.size(); ++i) {
          if (siblings[i].get() == element) at = i;
        }
        if (at == siblings.size()) return S_OK;
        if (forward) {
          for (std::size_t i = at + 1; i < siblings.size(); ++i) {
            if (exposed(*siblings[i])) return uia_make_element_fragment(window, siblings[i].get(), out);
          }
        } else {
          // Tests before it decrements, so the unsigned index never wraps: starting at 2 it visits
          // 1 and 0, and starting at 0 it visits nothing.
          for (std::size_t i = at; i-- > 0;) {
            if (exposed(*siblings[i])) return uia_make_element_fragment(window, siblings[i].get(), out);
          }
        }
        return S_OK;
      }
      case uia::kNavigateFirstChild:
        return make_first_exposed(window, *element, false, out);
      case uia::kNavigateLastChild:
        return make_first_exposed(window, *element, true, out);
      default:
        return S_OK;
    }
  }

  // The first (or last) exposed child; hidden children are skipped, not entered.
  static HRESULT make_first_exposed(Window& window, Element& parent, bool from_end, IRawElementProviderFragment** out) {
    const auto& children = parent.children;
    // One loop for both ends: with three children it visits 0, 1, 2, or 2, 1, 0 from the end. When
    // no child is exposed the output stays null with a success code.
    for (std::size_t n = 0; n < children.size(); ++n) {
      Element* child = children[from_end ? children.size() - 1 - n : n].get();
      if (exposed(*child)) return uia_make_element_fragment(window, child, out);
    }
    return S_OK;
  }

  // Starts at 1, a reference owned by whoever created the provider. The creator either hands it
  // on, as the fragment makers do, or releases it after use.
  std::atomic<long> references_{1};
  const HWND window_handle_;
  const uint64_t window_serial_;
  const std::weak_ptr<Window::LifetimeState> window_token_;
  const bool is_root_;
  // May dangle once the element is destroyed, so it is followed only through resolve_element,
  // after the token test.
  Element* const element_;
  std::weak_ptr<Element::LifetimeState> element_token_;
  int32_t element_id_ = 0;
  uint64_t element_serial_ = 0;
  // These four are written only during construction, so client threads may read them without a
  // lock.
  bool supports_invoke_ = false;
  bool supports_value_ = false;
  bool supports_toggle_ = false;
  bool supports_range_value_ = false;
};

// Returns null instead of throwing when memory runs out, so callers have to test the result.
UiaProvider* make_provider(Window& window, Element* element) { return new (std::nothrow) UiaProvider(window, element); }

// Answers the client's request for the window's provider. Zero, given when the core library is
// missing or memory runs out, means that no provider is offered.
LRESULT answer_get_object(Window& window, WPARAM wparam, LPARAM lparam) {
  const auto give = uia::core_functions().return_raw_element_provider;
  if (!give) return 0;
  UiaProvider* provider = make_provider(window, nullptr);
  if (!provider) return 0;
  const LRESULT answer = give(window.handle, wparam, lparam, static_cast<IRawElementProviderSimple*>(provider));
  // Gives up the creator's reference only; the core holds its own for as long as it needs the
  // provider.
  provider->Release();
  return answer;
}

// Forwards to the core, which tells whether any client listens.
class CoreEventSink final : public UiaEventSink {
 public:
  bool clients_listening() override {
    const auto listening = uia::core_functions().clients_are_listening;
    return listening && listening();
  }
  void raise(IRawElementProviderSimple* provider, int event_id) override {
    if (const auto raise_event = uia::core_functions().raise_automation_event) raise_event(provider, event_id);
  }
};

UiaEventSink& event_sink() {
  static CoreEventSink core;
  return g_event_sink ? *g_event_sink : core;
}

void raise_focus_changed(Window& window, Element* focused) {
  // A window on its way out raises nothing, as a provider built for it could not answer the
  // questions that follow the event.
  if (!lifetime_alive(window.weak_lifetime())) return;
  UiaEventSink& sink = event_sink();
  // Asked before the provider is built, so focus changes cost no allocation while no client is
  // listening.
  if (!sink.clients_listening()) return;
  // A null element gives the window's provider, which reports that the focus has returned to the
  // window itself.
  UiaProvider* provider = make_provider(window, focused);
  if (!provider) return;
  sink.raise(static_cast<IRawElementProviderSimple*>(provider), uia::kFocusChangedEvent);
  provider->Release();
}

}  // namespace

HRESULT uia_make_root_fragment(Window& window, IRawElementProviderFragment** out) {
  return uia_make_element_fragment(window, nullptr, out);
}

// A null element makes the root fragment. The caller receives the only reference; on failure the
// output is left untouched, so it should be null beforehand.
HRESULT uia_make_element_fragment(Window& window, Element* element, IRawElementProviderFragment** out) {
  UiaProvider* provider = make_provider(window, element);
  if (!provider) return E_OUTOFMEMORY;
  *out = static_cast<IRawElementProviderFragment*>(provider);
  return S_OK;
}

// A plain pointer without a lock, so it must not change while another thread may be raising an
// event. Null brings back the core's sink.
void set_uia_event_sink(UiaEventSink* sink) { g_event_sink = sink; }

// The window code reaches this service only through these hooks. Calling it again stores the same
// functions, so a repeated call has no further effect.
void install_ui_automation() {
  ServiceHooks& hooks = service_hooks();
  hooks.answer_get_object = answer_get_object;
  hooks.run_uia_call = run_uia_call;
  hooks.raise_focus_changed = raise_focus_changed;
}

}  // namespace mui
