// The bridge's refusals: a full call registry, a UI thread that does not
// answer, a window destroyed while a call waits or before it is made; and the
// provider's entry points with NULL outputs and after the window is gone.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "src/core/window/window.h"
#include "src/services/uia/uia_bridge.h"
#include "src/services/uia/uia_provider.h"
#include "src/widgets/button.h"
#include "src/widgets/checkbox.h"
#include "src/widgets/input.h"
#include "src/widgets/slider.h"
#include "tests/support/gallery.h"
#include "tests/win/uia/uia_client.h"

namespace {

namespace uia = mui::uia;
using gallery::Gallery;
using uia_test::as_client;
using uia_test::query;
using uia_test::Ref;

using Fragment = uia::IRawElementProviderFragment;

TEST(UiaCallRegistry, TokensCountUpWrapPastZeroAndStopAt256InFlight) {
  mui::UiaCallRegistry registry;
  // One call object serves for all registrations: the registry goes by token, so registering the
  // same object again takes another slot and gets a token of its own.
  auto call = std::make_shared<mui::UiaUiThreadCall>();
  std::vector<uint32_t> tokens;
  for (std::size_t i = 0; i < mui::UiaCallRegistry::kMaxCalls; ++i) tokens.push_back(registry.register_call(call));
  EXPECT_EQ(tokens.front(), 1u);
  EXPECT_EQ(tokens.back(), 256u);
  EXPECT_EQ(registry.register_call(call), 0u) << "the 257th call in flight";
  // Tokens start at 1, so tokens[10] is token 11. The freed slot is given out under 257 and 11
  // stays unknown, which keeps a message still carrying the old token from reaching a newer call.
  registry.unregister_call(tokens[10]);
  EXPECT_EQ(registry.register_call(call), 257u) << "a slot freed takes the next token";
  EXPECT_EQ(registry.find(11), nullptr);
  EXPECT_EQ(registry.find(257), call);

  // Starts the counter at its largest value. The next one would wrap to 0, but 0 is what
  // register_call returns when it refuses, so the counter goes on to 1.
  mui::UiaCallRegistry wrapping(0xFFFFFFFFu);
  EXPECT_EQ(wrapping.register_call(call), 0xFFFFFFFFu);
  EXPECT_EQ(wrapping.register_call(call), 1u) << "0 is never issued";
}

// A window with one button and the button's Invoke interface, obtained while the window is alive.
// The tests then disturb the call between client and window and read `clicks` to see whether the
// work ran after all.
class UiaBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can use `button` and
    // `invoke` without checking them.
    ASSERT_TRUE(g.ready());
    button = g.add<mui::Button>({10, 10, 100, 30}, L"Go", 0);
    button->on_click = [this](int) { ++clicks; };
    g.window().relayout();
    ASSERT_EQ(mui::uia_make_element_fragment(g.window(), button, provider.out()), S_OK);
    invoke = query<uia::IInvokeProvider>(provider.get(), uia::kIidInvokeProvider);
    ASSERT_TRUE(invoke);
  }
  // A client call that this thread waits for without pumping.
  HRESULT call_without_pumping(DWORD wait_ms) {
    // Marks a call that has not come back. Callers compare against it, since E_PENDING is itself a
    // failure code and FAILED() alone would accept it.
    HRESULT result = E_PENDING;
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The call has to come from another thread: made on the window's own thread it would run at
    // once and never wait for an answer.
    std::thread client([&] {
      result = invoke->Invoke();
      SetEvent(done);
    });
    // Should the send never give up, pumping lets it through so the test ends.
    if (WaitForSingleObject(done, wait_ms) != WAIT_OBJECT_0) {
      while (WaitForSingleObject(done, 0) != WAIT_OBJECT_0) mui::pump_once();
    }
    // Joined before `result` is read, because the client thread writes it, and before the event
    // that thread signals is closed.
    client.join();
    CloseHandle(done);
    return result;
  }
  // Declared first and therefore destroyed last: the provider references below are released while
  // the gallery still exists.
  Gallery g{300, 200};
  mui::Button* button = nullptr;
  int clicks = 0;
  Ref<Fragment> provider;
  Ref<uia::IInvokeProvider> invoke;
};

TEST_F(UiaBridge, TheCallBeyond256InFlightIsRefusedUntilOneReturns) {
  std::vector<uint32_t> held;
  // Fills the process-wide registry that the bridge itself uses, not a local one, with calls that
  // never finish.
  auto waiting = std::make_shared<mui::UiaUiThreadCall>();
  for (std::size_t i = 0; i < mui::UiaCallRegistry::kMaxCalls; ++i) held.push_back(mui::register_uia_call(waiting));
  VARIANT name;
  // Made on the window's own thread, and still counted against the limit. The refusal also has to
  // set the output: `name` was not initialised, and a caller may go on to clear it.
  EXPECT_EQ(uia_test::simple(provider.get())->GetPropertyValue(uia::kNameProperty, &name), uia::kTooManyCalls);
  EXPECT_EQ(name.vt, VT_EMPTY);
  mui::unregister_uia_call(held.back());
  // Taken off the list so that the loop at the end does not unregister the same token twice.
  held.pop_back();
  EXPECT_EQ(uia_test::property(provider.get(), uia::kNameProperty), L"Go");
  // The registry outlives this test, so tokens kept here would leave later tests fewer slots. The
  // size of 0 also shows that the property call gave its own slot back.
  for (uint32_t token : held) mui::unregister_uia_call(token);
  EXPECT_EQ(mui::uia_call_registry().size(), 0u);
}

TEST_F(UiaBridge, AUiThreadThatDoesNotAnswerFailsTheCallAndNeverRunsItLater) {
  // This thread waits without retrieving messages: to the sender it hangs.
  const HRESULT result = call_without_pumping(30000);
  EXPECT_TRUE(FAILED(result)) << std::hex << result;
  EXPECT_NE(result, E_PENDING) << "the call came back";
  // Gives a message left over from the abandoned call every chance to run. A click is itself
  // deferred, so a single round might not show it.
  for (int i = 0; i < 50; ++i) mui::pump_once();
  EXPECT_EQ(clicks, 0) << "the late message finds no token";
  EXPECT_EQ(mui::uia_call_registry().size(), 0u);
}

TEST_F(UiaBridge, AWindowDestroyedWhileACallWaitsOrBeforeItIsMadeIsNotAvailable) {
  HRESULT waited = E_PENDING;
  HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread client([&] {
    // Set before the call, so it tells only that the thread is running, not that the send has
    // begun. That is why a pause follows the wait.
    SetEvent(started);
    waited = invoke->Invoke();
  });
  WaitForSingleObject(started, 10000);
  Sleep(200);  // the client is now inside its send
  // Destroyed on the thread that created it, which is also the one the client is waiting for.
  g.window().destroy();
  // Pumps for about half a second at the least, and stops early once the client has its result.
  for (int i = 0; i < 50 && waited == E_PENDING; ++i) {
    mui::pump_once();
    Sleep(10);
  }
  client.join();
  CloseHandle(started);
  // Either the send fails (its error) or the message finds no window for
  // the handle; the work never runs.
  EXPECT_TRUE(FAILED(waited)) << std::hex << waited;
  EXPECT_EQ(clicks, 0);
  // Made after the window is gone: refused before any send.
  EXPECT_EQ(invoke->Invoke(), uia::kElementNotAvailable);
}

// Every entry point of the provider, called with NULL outputs and again after
// the window is gone: an HRESULT and the output at its failure value.
TEST(UiaHostileArguments, NullOutputsAndAGoneWindowGiveHresultsNeverACrash) {
  Gallery g(300, 200);
  ASSERT_TRUE(g.ready());
  auto* input = g.add<mui::Input>({10, 10, 100, 30}, L"", L"x");
  auto* box = g.add<mui::Checkbox>({10, 50, 100, 24}, L"c", false);
  auto* button = g.add<mui::Button>({10, 90, 100, 30}, L"b", 0);
  auto* slider = g.add<mui::Slider>({10, 130, 100, 24}, 5, 0, 10, 1);
  g.window().relayout();
  struct Providers {
    Ref<Fragment> root, input, box, button, slider;
  } p;
  ASSERT_EQ(mui::uia_make_root_fragment(g.window(), p.root.out()), S_OK);
  ASSERT_EQ(mui::uia_make_element_fragment(g.window(), input, p.input.out()), S_OK);
  ASSERT_EQ(mui::uia_make_element_fragment(g.window(), box, p.box.out()), S_OK);
  ASSERT_EQ(mui::uia_make_element_fragment(g.window(), button, p.button.out()), S_OK);
  ASSERT_EQ(mui::uia_make_element_fragment(g.window(), slider, p.slider.out()), S_OK);
  // All interfaces are fetched while the window is alive, so the second pass calls objects that a
  // client already held when the window went away.
  auto simple = uia_test::simple(p.input.get());
  auto root_simple = uia_test::simple(p.root.get());
  auto root = query<uia::IRawElementProviderFragmentRoot>(p.root.get(), uia::kIidRawElementProviderFragmentRoot);
  auto value = query<uia::IValueProvider>(p.input.get(), uia::kIidValueProvider);
  auto toggle = query<uia::IToggleProvider>(p.box.get(), uia::kIidToggleProvider);
  auto invoke = query<uia::IInvokeProvider>(p.button.get(), uia::kIidInvokeProvider);
  auto range = query<uia::IRangeValueProvider>(p.slider.get(), uia::kIidRangeValueProvider);
  ASSERT_TRUE(simple && root && value && toggle && invoke && range);

  // One row for each entry point, so the same list serves both passes: NULL outputs with the
  // window alive, then real outputs with the window gone.
  struct Entry {
    const char* name;
    // False for methods that have nothing to write to. They are left out of the NULL pass but
    // still run in the second one.
    bool has_output;
    // Calls with a NULL output when `null_out`; otherwise checks that a
    // failure left the output at its failure value.
    std::function<HRESULT(bool null_out)> call;
  };
  // Wraps a getter that returns an interface. The output starts at the invalid pointer 1, so a
  // failure that leaves it untouched is told apart from one that sets it to null.
  auto com_out = [](auto method) {
    // Captured by value, because the returned function is stored in the list and outlives the
    // parameter `method`.
    return [method](bool null_out) {
      IUnknown* out = reinterpret_cast<IUnknown*>(1);
      const HRESULT hr = method(null_out ? nullptr : &out);
      if (!null_out && FAILED(hr)) {
        EXPECT_EQ(out, nullptr);
      }
      return hr;
    };
  };
  // Only the HRESULT counts for the numeric getters; the value left in `out` is not checked.
  auto range_out = [](std::function<HRESULT(double*)> getter) {
    return [getter](bool null_out) {
      double out = 0;
      return getter(null_out ? nullptr : &out);
    };
  };
  const std::vector<Entry> entries = {
      {"QueryInterface", true,
       [&](bool n) {
         void* o = nullptr;
         const HRESULT hr = p.input->QueryInterface(uia::kIidValueProvider, n ? nullptr : &o);
         // QueryInterface still succeeds after the window is gone, so the reference it adds has to
         // be released in that pass too.
         if (o) static_cast<IUnknown*>(o)->Release();
         return hr;
       }},
      {"get_ProviderOptions", true,
       [&](bool n) {
         int o = 0;
         return simple->get_ProviderOptions(n ? nullptr : &o);
       }},
      {"GetPatternProvider", true,
       com_out([&](IUnknown** o) { return simple->GetPatternProvider(uia::kValuePattern, o); })},
      {"GetPropertyValue", true,
       [&](bool n) {
         // Not initialised here, so the provider has to set it even when it fails: VariantClear
         // below reads its type in either case.
         VARIANT v;
         const HRESULT hr = simple->GetPropertyValue(uia::kNameProperty, n ? nullptr : &v);
         if (!n && FAILED(hr)) {
           EXPECT_EQ(v.vt, VT_EMPTY);
         }
         if (!n) VariantClear(&v);
         return hr;
       }},
      {"get_HostRawElementProvider", true, com_out([&](IUnknown** o) {
         return root_simple->get_HostRawElementProvider(reinterpret_cast<uia::IRawElementProviderSimple**>(o));
       })},
      {"Navigate", true,
       com_out([&](IUnknown** o) { return p.input->Navigate(uia::kNavigateParent, reinterpret_cast<Fragment**>(o)); })},
      {"GetRuntimeId", true,
       [&](bool n) {
         SAFEARRAY* a = nullptr;
         const HRESULT hr = p.input->GetRuntimeId(n ? nullptr : &a);
         if (a) SafeArrayDestroy(a);
         return hr;
       }},
      {"get_BoundingRectangle", true,
       [&](bool n) {
         // Filled with values other than 0, so that the zeros expected after a failure must have
         // been written by the provider.
         uia::UiaRect r{1, 2, 3, 4};
         const HRESULT hr = p.input->get_BoundingRectangle(n ? nullptr : &r);
         if (!n && FAILED(hr)) {
           EXPECT_TRUE(r.left == 0 && r.top == 0 && r.width == 0 && r.height == 0);
         }
         return hr;
       }},
      {"GetEmbeddedFragmentRoots", true,
       [&](bool n) {
         SAFEARRAY* a = nullptr;
         return p.input->GetEmbeddedFragmentRoots(n ? nullptr : &a);
       }},
      {"SetFocus", false, [&](bool) { return p.input->SetFocus(); }},
      {"get_FragmentRoot", true, com_out([&](IUnknown** o) {
         return p.input->get_FragmentRoot(reinterpret_cast<uia::IRawElementProviderFragmentRoot**>(o));
       })},
      {"ElementProviderFromPoint", true,
       com_out([&](IUnknown** o) { return root->ElementProviderFromPoint(5, 5, reinterpret_cast<Fragment**>(o)); })},
      {"GetFocus", true, com_out([&](IUnknown** o) { return root->GetFocus(reinterpret_cast<Fragment**>(o)); })},
      {"Invoke", false, [&](bool) { return invoke->Invoke(); }},
      {"SetValue", false, [&](bool) { return value->SetValue(nullptr); }},
      {"get_Value", true,
       [&](bool n) {
         BSTR s = nullptr;
         const HRESULT hr = value->get_Value(n ? nullptr : &s);
         // SysFreeString accepts NULL, so the failing and the NULL-output calls need no check.
         SysFreeString(s);
         return hr;
       }},
      {"get_IsReadOnly", true,
       [&](bool n) {
         // Starts as FALSE because the failure value is TRUE: an input whose state cannot be read
         // counts as read-only.
         BOOL b = FALSE;
         const HRESULT hr = value->get_IsReadOnly(n ? nullptr : &b);
         if (!n && FAILED(hr)) {
           EXPECT_EQ(b, TRUE);
         }
         return hr;
       }},
      {"Toggle", false, [&](bool) { return toggle->Toggle(); }},
      {"get_ToggleState", true,
       [&](bool n) {
         int s = 0;
         return toggle->get_ToggleState(n ? nullptr : &s);
       }},
      {"RangeValue SetValue", false, [&](bool) { return range->SetValue(3.0); }},
      {"RangeValue get_Value", true, range_out([&](double* o) { return range->get_Value(o); })},
      {"get_Minimum", true, range_out([&](double* o) { return range->get_Minimum(o); })},
      {"get_Maximum", true, range_out([&](double* o) { return range->get_Maximum(o); })},
      {"get_LargeChange", true, range_out([&](double* o) { return range->get_LargeChange(o); })},
      {"get_SmallChange", true, range_out([&](double* o) { return range->get_SmallChange(o); })},
      {"RangeValue get_IsReadOnly", true,
       [&](bool n) {
         BOOL b = FALSE;
         return range->get_IsReadOnly(n ? nullptr : &b);
       }},
  };
  for (const Entry& e : entries) {
    if (!e.has_output) continue;
    SCOPED_TRACE(e.name);
    // The window is alive in this pass, so the NULL output is the only thing wrong with the call.
    EXPECT_EQ(e.call(true), E_POINTER);
  }
  // The references in `p` and the queried interfaces stay held, so the provider objects live on
  // without their window.
  g.window().destroy();
  // These two are answered by the provider object alone. The other entries need the window, and
  // each must report the same error.
  const std::vector<std::string> still_answer = {"QueryInterface", "get_ProviderOptions"};
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.name);
    const HRESULT hr = e.call(false);
    // The list holds std::string, so the C string in `name` is compared by its characters and not
    // by its address.
    if (std::find(still_answer.begin(), still_answer.end(), e.name) != still_answer.end()) {
      EXPECT_EQ(hr, S_OK);
    } else {
      EXPECT_EQ(hr, uia::kElementNotAvailable);
    }
  }
}

}  // namespace
