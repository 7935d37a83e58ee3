// The library declares the UI Automation provider interfaces itself. Where
// the toolchain's headers declare the same interfaces, the two must agree on
// every method's slot and arguments: a client calls the library's providers
// through the system's declarations. Each case calls one method through the
// toolchain's declaration on an object built on the library's declaration and
// checks which method ran and what arguments it received (slot numbers of C++
// virtual functions are not constant expressions, so this runs rather than
// compiles). The interface ids are compared too.
#include <gtest/gtest.h>
#include <windows.h>
#include <uiautomationclient.h>
#include <uiautomationcore.h>

#include <functional>
#include <string>

#include "src/services/uia/uia_api.h"

namespace {

namespace lib = mui::uia;

// What the last call reached: the method's name and its arguments as text.
std::string g_reached;

// Each call overwrites the record, so it describes just the latest one. Method and arguments go
// into one string, and a single comparison covers both.
void reach(const std::string& what) { g_reached = what; }

// Implements the library's declaration, so its virtual table has the library's slot order, while
// the test calls it through the toolchain's type. If a slot differed, another method would run and
// record its own name.
class SimpleProbe final : public lib::IRawElementProviderSimple {
 public:
  // The comma expression clears the output before returning E_NOINTERFACE, as COM requires of a
  // failed QueryInterface.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override { return *out = nullptr, E_NOINTERFACE; }
  // The probes are locals of the test, so the counts are constants and Release deletes nothing.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  // Writes through an int pointer what the caller reads as its ProviderOptions enum, so the two
  // types must agree in size and value.
  HRESULT STDMETHODCALLTYPE get_ProviderOptions(int* options) override {
    reach("get_ProviderOptions");
    *options = lib::kProviderOptionsServerSide;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPatternProvider(int pattern, IUnknown** out) override {
    reach("GetPatternProvider " + std::to_string(pattern));
    *out = nullptr;
    return S_OK;
  }
  // Sets both the type tag and the value because the caller checks both; 7 differs from the zeroed
  // VARIANT that is passed in.
  HRESULT STDMETHODCALLTYPE GetPropertyValue(int property, VARIANT* out) override {
    reach("GetPropertyValue " + std::to_string(property));
    out->vt = VT_I4;
    out->lVal = 7;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(lib::IRawElementProviderSimple** out) override {
    reach("get_HostRawElementProvider");
    *out = nullptr;
    return S_OK;
  }
};

// Four of the six methods beyond IUnknown take just one output pointer. Swapping two of those
// would leave the argument bytes unchanged, and the recorded name is what gives it away.
class FragmentProbe final : public lib::IRawElementProviderFragment {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override { return *out = nullptr, E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  // Takes the direction as an int where the toolchain passes its NavigateDirection enum; the
  // recorded number shows which value came through.
  HRESULT STDMETHODCALLTYPE Navigate(int direction, lib::IRawElementProviderFragment** out) override {
    reach("Navigate " + std::to_string(direction));
    *out = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** out) override {
    reach("GetRuntimeId");
    *out = nullptr;
    return S_OK;
  }
  // Four different values, each exact in binary, so the caller can compare with == and a swapped
  // or narrower field would show.
  HRESULT STDMETHODCALLTYPE get_BoundingRectangle(lib::UiaRect* out) override {
    reach("get_BoundingRectangle");
    *out = lib::UiaRect{1.5, 2.5, 30.25, 40.75};
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetEmbeddedFragmentRoots(SAFEARRAY** out) override {
    reach("GetEmbeddedFragmentRoots");
    *out = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetFocus() override {
    reach("SetFocus");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_FragmentRoot(lib::IRawElementProviderFragmentRoot** out) override {
    reach("get_FragmentRoot");
    *out = nullptr;
    return S_OK;
  }
};

class RootProbe final : public lib::IRawElementProviderFragmentRoot {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override { return *out = nullptr, E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  // Two doubles of 8 bytes each precede the pointer. std::to_string prints six decimals, which is
  // why the expected text reads 12.500000 -3.250000.
  HRESULT STDMETHODCALLTYPE ElementProviderFromPoint(double x, double y,
                                                     lib::IRawElementProviderFragment** out) override {
    reach("ElementProviderFromPoint " + std::to_string(x) + " " + std::to_string(y));
    *out = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetFocus(lib::IRawElementProviderFragment** out) override {
    reach("GetFocus");
    *out = nullptr;
    return S_OK;
  }
};

TEST(AutomationInterfaces, EveryMethodOfTheToolchainDeclarationReachesTheLibrarysMethod) {
  SimpleProbe simple_probe;
  FragmentProbe fragment_probe;
  RootProbe root_probe;
  // The static_cast picks the library's interface within the probe; the reinterpret_cast then
  // views that address as the toolchain's unrelated type, which works only while both have the
  // same virtual table layout.
  auto* simple = reinterpret_cast<::IRawElementProviderSimple*>(
      static_cast<lib::IRawElementProviderSimple*>(&simple_probe));
  auto* fragment = reinterpret_cast<::IRawElementProviderFragment*>(
      static_cast<lib::IRawElementProviderFragment*>(&fragment_probe));
  auto* root = reinterpret_cast<::IRawElementProviderFragmentRoot*>(
      static_cast<lib::IRawElementProviderFragmentRoot*>(&root_probe));

  ProviderOptions options{};
  // A non-null filler that is never dereferenced: the probe writes null, so a pointer still
  // holding 1 means that the result went elsewhere.
  IUnknown* unknown = reinterpret_cast<IUnknown*>(1);
  VARIANT value{};
  ::IRawElementProviderSimple* host = simple;
  ::IRawElementProviderFragment* other = fragment;
  ::IRawElementProviderFragmentRoot* fragment_root = root;
  SAFEARRAY* array = reinterpret_cast<SAFEARRAY*>(1);
  ::UiaRect rect{};

  struct Case {
    const char* reached;
    // Held as a callable so that the call happens in the loop, after the record is cleared, and
    // not while the table is built.
    std::function<HRESULT()> call;
    std::function<bool()> result;  // the value the method wrote arrived where the caller reads it
  };
  // The lambdas capture the locals by reference, and some rows share one. Navigate leaves other
  // null, so the later rows that use it refill it before their call; otherwise their null check
  // would pass on the old value. The same goes for array. A new row that reuses a variable needs
  // the same refill.
  const Case cases[] = {
      {"get_ProviderOptions", [&] { return simple->get_ProviderOptions(&options); },
       [&] { return options == ProviderOptions_ServerSideProvider; }},
      {"GetPatternProvider 10015", [&] { return simple->GetPatternProvider(UIA_TogglePatternId, &unknown); },
       [&] { return unknown == nullptr; }},
      {"GetPropertyValue 30005", [&] { return simple->GetPropertyValue(UIA_NamePropertyId, &value); },
       [&] { return value.vt == VT_I4 && value.lVal == 7; }},
      {"get_HostRawElementProvider", [&] { return simple->get_HostRawElementProvider(&host); },
       [&] { return host == nullptr; }},
      {"Navigate 3", [&] { return fragment->Navigate(NavigateDirection_FirstChild, &other); },
       [&] { return other == nullptr; }},
      {"GetRuntimeId", [&] { return fragment->GetRuntimeId(&array); }, [&] { return array == nullptr; }},
      {"get_BoundingRectangle", [&] { return fragment->get_BoundingRectangle(&rect); },
       [&] { return rect.left == 1.5 && rect.top == 2.5 && rect.width == 30.25 && rect.height == 40.75; }},
      {"GetEmbeddedFragmentRoots", [&] { array = reinterpret_cast<SAFEARRAY*>(1); return fragment->GetEmbeddedFragmentRoots(&array); },
       [&] { return array == nullptr; }},
      {"SetFocus", [&] { return fragment->SetFocus(); }, [] { return true; }},
      {"get_FragmentRoot", [&] { return fragment->get_FragmentRoot(&fragment_root); },
       [&] { return fragment_root == nullptr; }},
      {"ElementProviderFromPoint 12.500000 -3.250000",
       [&] { other = fragment; return root->ElementProviderFromPoint(12.5, -3.25, &other); },
       [&] { return other == nullptr; }},
      {"GetFocus", [&] { other = fragment; return root->GetFocus(&other); }, [&] { return other == nullptr; }},
  };
  for (const Case& c : cases) {
    // Leaves an empty record for a call that reaches no probe method, so a failure does not show
    // the previous row's name.
    g_reached.clear();
    EXPECT_EQ(c.call(), S_OK) << c.reached;
    EXPECT_EQ(g_reached, c.reached);
    // Must come after the call. The right method can run and still write through an output type
    // whose layout differs, which the name alone would not show.
    EXPECT_TRUE(c.result()) << c.reached << ": the result did not arrive";
  }
}

TEST(AutomationInterfaces, InterfaceIdsAndConstantsMatchTheToolchain) {
  struct Case {
    const char* name;
    GUID library;
    GUID toolchain;
  };
  // COM clients ask for an interface by its id, so an id that differed in one byte would name
  // another interface. __uuidof reads the id attached to the toolchain's declaration.
  const Case ids[] = {
      {"IRawElementProviderSimple", lib::kIidRawElementProviderSimple, __uuidof(::IRawElementProviderSimple)},
      {"IRawElementProviderFragment", lib::kIidRawElementProviderFragment, __uuidof(::IRawElementProviderFragment)},
      {"IRawElementProviderFragmentRoot", lib::kIidRawElementProviderFragmentRoot,
       __uuidof(::IRawElementProviderFragmentRoot)},
  };
  for (const Case& c : ids) EXPECT_TRUE(IsEqualGUID(c.library, c.toolchain)) << c.name;

  struct Constant {
    const char* name;
    // Both sides are widened to one type, so enum and integer constants can share the table and
    // compare without a signedness mismatch.
    long long library;
    long long toolchain;
  };
  const Constant constants[] = {
      {"server-side provider", lib::kProviderOptionsServerSide, ProviderOptions_ServerSideProvider},
      {"invoke pattern", lib::kInvokePattern, UIA_InvokePatternId},
      {"value pattern", lib::kValuePattern, UIA_ValuePatternId},
      {"range value pattern", lib::kRangeValuePattern, UIA_RangeValuePatternId},
      {"toggle pattern", lib::kTogglePattern, UIA_TogglePatternId},
      {"control type property", lib::kControlTypeProperty, UIA_ControlTypePropertyId},
      {"name property", lib::kNameProperty, UIA_NamePropertyId},
      {"keyboard focus property", lib::kHasKeyboardFocusProperty, UIA_HasKeyboardFocusPropertyId},
      {"focusable property", lib::kIsKeyboardFocusableProperty, UIA_IsKeyboardFocusablePropertyId},
      {"enabled property", lib::kIsEnabledProperty, UIA_IsEnabledPropertyId},
      {"automation id property", lib::kAutomationIdProperty, UIA_AutomationIdPropertyId},
      {"control element property", lib::kIsControlElementProperty, UIA_IsControlElementPropertyId},
      {"content element property", lib::kIsContentElementProperty, UIA_IsContentElementPropertyId},
      {"password property", lib::kIsPasswordProperty, UIA_IsPasswordPropertyId},
      {"window handle property", lib::kNativeWindowHandleProperty, UIA_NativeWindowHandlePropertyId},
      {"offscreen property", lib::kIsOffscreenProperty, UIA_IsOffscreenPropertyId},
      {"framework property", lib::kFrameworkIdProperty, UIA_FrameworkIdPropertyId},
      {"navigate parent", lib::kNavigateParent, NavigateDirection_Parent},
      {"navigate next", lib::kNavigateNextSibling, NavigateDirection_NextSibling},
      {"navigate previous", lib::kNavigatePreviousSibling, NavigateDirection_PreviousSibling},
      {"navigate first", lib::kNavigateFirstChild, NavigateDirection_FirstChild},
      {"navigate last", lib::kNavigateLastChild, NavigateDirection_LastChild},
  };
  for (const Constant& c : constants) EXPECT_EQ(c.library, c.toolchain) << c.name;
  // Compares only the size, at compile time; that the four fields come in the same order is
  // checked by the get_BoundingRectangle row above.
  static_assert(sizeof(lib::UiaRect) == sizeof(::UiaRect));
}

}  // namespace
