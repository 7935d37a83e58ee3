// The control patterns act on widgets through the same paths as user input:
// Invoke delivers the button's deferred click, Value replaces the text as an
// edit does (callbacks, limits), Toggle toggles as a Space press does,
// RangeValue rounds and clamps to the slider's integer range.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "src/core/window/window.h"
#include "src/services/uia/uia_provider.h"
#include "src/widgets/button.h"
#include "src/widgets/checkbox.h"
#include "src/widgets/input.h"
#include "src/widgets/rating.h"
#include "src/widgets/slider.h"
#include "src/widgets/switch.h"
#include "src/widgets/text.h"
#include "tests/support/gallery.h"
#include "tests/win/uia/uia_client.h"

namespace {

namespace uia = mui::uia;
using gallery::Gallery;
using uia_test::as_client;
using uia_test::provider_of;
using uia_test::query;
using uia_test::Ref;

using Fragment = uia::IRawElementProviderFragment;

// The pattern object GetPatternProvider hands out (null when none).
Ref<IUnknown> pattern(Fragment* fragment, int pattern_id, HRESULT* result) {
  // A pattern that is not offered is no error: the call returns S_OK and leaves the pointer null.
  // The HRESULT is therefore handed back separately, so a test can tell "none" from a failure.
  Ref<IUnknown> out;
  *result = uia_test::simple(fragment)->GetPatternProvider(pattern_id, out.out());
  return out;
}

// Runs a fixed number of rounds without looking at what they return, enough for deferred events to
// be delivered.
void pump() {
  for (int i = 0; i < 50; ++i) mui::pump_once();
}

TEST(UiaPatterns, InvokeDeliversTheDeferredClickAfterTheCallReturned) {
  Gallery g(300, 200);
  ASSERT_TRUE(g.ready());
  int clicks = 0;
  auto* button = g.add<mui::Button>({10, 10, 100, 30}, L"Go", 0);
  button->on_click = [&](int) { ++clicks; };
  auto* off = g.add<mui::Button>({10, 50, 100, 30}, L"Off", 0);
  off->enabled = false;
  // Both buttons raise the same counter, so a click that slipped through on the disabled one would
  // spoil the total.
  off->on_click = [&](int) { ++clicks; };
  g.window().relayout();

  Ref<Fragment> provider = provider_of(g.window(), button);
  auto invoke = query<uia::IInvokeProvider>(provider.get(), uia::kIidInvokeProvider);
  ASSERT_TRUE(invoke);
  // Called on the UI thread itself the call runs at once, and the click
  // waits for the deferred-event queue.
  EXPECT_EQ(invoke->Invoke(), S_OK);
  // Checked before the pump: Invoke has already returned S_OK, but the handler has not run yet.
  EXPECT_EQ(clicks, 0);
  pump();
  EXPECT_EQ(clicks, 1);
  // The click comes without a press and a release, and must not leave the button looking held
  // down.
  EXPECT_FALSE(button->pressed);

  // Each starts at the opposite of what is expected, so a call that never ran cannot pass.
  HRESULT from_client = E_FAIL, disabled = S_OK;
  // The fragment from provider_of is a temporary and is released at the end of the statement; the
  // interface queried from it holds its own reference.
  auto off_invoke = query<uia::IInvokeProvider>(provider_of(g.window(), off).get(), uia::kIidInvokeProvider);
  as_client([&] {
    from_client = invoke->Invoke();
    disabled = off_invoke->Invoke();
  });
  pump();
  EXPECT_EQ(from_client, S_OK);
  EXPECT_EQ(disabled, uia::kInvalidOperation);
  EXPECT_EQ(clicks, 2) << "one click from the client, none from the disabled button";
}

TEST(UiaPatterns, SetValueReplacesTheTextAsAnEditDoesAndRefusesWhatTheEditRefuses) {
  struct Case {
    const char* what;
    // Runs when the input already holds "old" and before the layout, so a refused call has a text
    // to leave untouched.
    std::function<void(mui::Input&)> setup;
    const wchar_t* value;  // null: a NULL string
    HRESULT result;
    std::wstring text_after;
    int changes;
  };
  // A refusal changes nothing at all: "abcd" against a maximum of 3 is not cut to "abc", the text
  // stays "old" and no change is reported. A NULL string is accepted and counts as one change,
  // from "old" to empty.
  const Case cases[] = {
      {"a new text", [](mui::Input&) {}, L"hello", S_OK, L"hello", 1},
      {"a NULL string empties it", [](mui::Input&) {}, nullptr, S_OK, L"", 1},
      {"read-only", [](mui::Input& e) { e.read_only = true; }, L"x", uia::kInvalidOperation, L"old", 0},
      {"disabled", [](mui::Input& e) { e.enabled = false; }, L"x", uia::kInvalidOperation, L"old", 0},
      {"longer than the maximum", [](mui::Input& e) { e.max_length = 3; }, L"abcd", E_INVALIDARG, L"old", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Gallery g(300, 200);
    ASSERT_TRUE(g.ready());
    auto* input = g.add<mui::Input>({10, 10, 150, 30}, L"", L"old");
    int changes = 0;
    // Counts callbacks, so a replacement carried out as a deletion followed by an insertion would
    // show as 2.
    input->on_change = [&](int, const std::wstring&) { ++changes; };
    c.setup(*input);
    g.window().relayout();
    Ref<Fragment> provider = provider_of(g.window(), input);
    auto value = query<uia::IValueProvider>(provider.get(), uia::kIidValueProvider);
    ASSERT_TRUE(value);
    HRESULT result = E_FAIL;
    std::wstring read_back;
    BOOL read_only = FALSE;
    as_client([&] {
      result = value->SetValue(c.value);
      BSTR text = nullptr;
      // The length is taken from the BSTR itself. A NULL BSTR stands for an empty string, and
      // SysStringLen gives 0 for it.
      if (SUCCEEDED(value->get_Value(&text))) read_back.assign(text ? text : L"", SysStringLen(text));
      SysFreeString(text);
      value->get_IsReadOnly(&read_only);
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(input->text, c.text_after);
    // Reading works even where writing is refused: the read-only and the disabled input still hand
    // out "old".
    EXPECT_EQ(read_back, c.text_after);
    EXPECT_EQ(changes, c.changes);
    // A disabled input reports itself as read-only as well. The input with a maximum length does
    // not, although it refused the text: there the value was at fault, not the input.
    EXPECT_EQ(read_only != FALSE, input->read_only || !input->enabled);
  }
}

TEST(UiaPatterns, PatternsFollowTheWidgetKind) {
  Gallery g(300, 200);
  ASSERT_TRUE(g.ready());
  struct Case {
    const char* what;
    mui::Element* element;
    int pattern_id;
    bool offered;
  };
  // The widgets are created while the table is filled, and no layout follows, since the offer
  // depends on the kind of widget and not on where it sits. The password input and the plain input
  // are asked for the same pattern and must differ.
  const Case cases[] = {
      {"a password input has no value", g.add<mui::PasswordInput>({0, 0, 80, 30}, L"", L"pw"), uia::kValuePattern,
       false},
      {"an input has one", g.add<mui::Input>({0, 0, 80, 30}, L"", L""), uia::kValuePattern, true},
      {"a rating is no range", g.add<mui::Rating>({0, 0, 80, 20}, 1, 5), uia::kRangeValuePattern, false},
      {"a text cannot be invoked", g.add<mui::Text>({0, 0, 80, 20}, L"t"), uia::kInvokePattern, false},
      {"a switch toggles", g.add<mui::Switch>({0, 0, 80, 20}, L"s", false), uia::kTogglePattern, true},
      {"a button does not toggle", g.add<mui::Button>({0, 0, 80, 20}, L"b", 0), uia::kTogglePattern, false},
      {"a slider is a range", g.add<mui::Slider>({0, 0, 80, 20}, 0, 0, 10, 1), uia::kRangeValuePattern, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HRESULT result = E_FAIL;
    Ref<IUnknown> offered = pattern(provider_of(g.window(), c.element).get(), c.pattern_id, &result);
    // S_OK is expected in every row, also where nothing is offered; only the pointer tells the two
    // apart.
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(static_cast<bool>(offered), c.offered);
  }
  Ref<Fragment> root;
  ASSERT_EQ(mui::uia_make_root_fragment(g.window(), root.out()), S_OK);
  HRESULT result = E_FAIL;
  EXPECT_FALSE(pattern(root.get(), uia::kInvokePattern, &result));
  EXPECT_EQ(result, S_OK) << "the window offers no pattern";
}

TEST(UiaPatterns, ToggleActsAsASpacePressWithoutTheKeyCallback) {
  Gallery g(300, 200);
  ASSERT_TRUE(g.ready());
  auto* box = g.add<mui::Checkbox>({10, 10, 120, 24}, L"Three", false);
  // Without this the box would have no indeterminate state for the second toggle to reach.
  box->three_state = true;
  std::vector<std::wstring> events;
  box->on_value = [&](int, int value) { events.push_back(L"value " + std::to_wstring(value)); };
  // Expected to stay silent. A "key" entry among the events would mean that Toggle went through
  // the key callback.
  box->on_key = [&](int, int, int) { events.push_back(L"key"); };
  auto* off = g.add<mui::Switch>({10, 50, 120, 24}, L"Off", false);
  off->enabled = false;
  g.window().relayout();
  auto toggle = query<uia::IToggleProvider>(provider_of(g.window(), box).get(), uia::kIidToggleProvider);
  auto off_toggle = query<uia::IToggleProvider>(provider_of(g.window(), off).get(), uia::kIidToggleProvider);
  ASSERT_TRUE(toggle && off_toggle);
  std::vector<int> states;
  HRESULT disabled = S_OK;
  as_client([&] {
    // Three toggles make a full round from unchecked: on, indeterminate, off. The state is read
    // straight after each call, so the change has to be in place when Toggle returns, unlike the
    // click of Invoke.
    for (int i = 0; i < 3; ++i) {
      toggle->Toggle();
      int state = -1;
      toggle->get_ToggleState(&state);
      states.push_back(state);
    }
    disabled = off_toggle->Toggle();
  });
  EXPECT_EQ(states, (std::vector<int>{uia::kToggleOn, uia::kToggleIndeterminate, uia::kToggleOff}));
  EXPECT_EQ(box->state, mui::kCheckboxUnchecked);
  EXPECT_EQ(events, (std::vector<std::wstring>{L"value 1", L"value 2", L"value 0"}));
  EXPECT_EQ(disabled, uia::kInvalidOperation);
  EXPECT_FALSE(off->checked);
}

TEST(UiaPatterns, RangeValueRoundsAndClampsAsTheSliderStoresValues) {
  Gallery g(300, 200);
  ASSERT_TRUE(g.ready());
  // A step of 7 shows the step is not applied: 41 is off the slider's grid.
  auto* slider = g.add<mui::Slider>({10, 10, 200, 24}, 40, 0, 100, 7);
  // Assigned directly, so the start is exactly 40 whatever the constructor makes of it: with a
  // step of 7 the neighbouring grid values are 35 and 42.
  slider->value = 40;
  std::vector<int> values;
  int commits = 0;
  slider->on_value = [&](int, int value) { values.push_back(value); };
  slider->on_commit = [&](int, int) { ++commits; };
  auto* small = g.add<mui::Slider>({10, 50, 200, 24}, 2, 0, 5, 1);
  auto* off = g.add<mui::Slider>({10, 90, 200, 24}, 3, 0, 10, 1);
  off->enabled = false;
  g.window().relayout();
  auto range = query<uia::IRangeValueProvider>(provider_of(g.window(), slider).get(), uia::kIidRangeValueProvider);
  auto small_range =
      query<uia::IRangeValueProvider>(provider_of(g.window(), small).get(), uia::kIidRangeValueProvider);
  auto off_range = query<uia::IRangeValueProvider>(provider_of(g.window(), off).get(), uia::kIidRangeValueProvider);
  ASSERT_TRUE(range && small_range && off_range);

  struct Step {
    const char* what;
    double value;
    HRESULT result;
    int stored;
    // A running total, so a step that fires nothing repeats the number of the step before it.
    size_t callbacks;  // value callbacks fired so far
  };
  // The steps build on each other. 40.5 rounds to 41 and fires once, and 41.0 then changes
  // nothing. 1e9 becomes 100, and -0.5 rounds to -1 and is raised to 0. Infinity is refused and
  // not clamped as 1e9 is, so the last two steps leave the 0 and the count of 3 alone.
  const Step steps[] = {
      {"a half rounds away from zero", 40.5, S_OK, 41, 1},
      {"the same value fires nothing", 41.0, S_OK, 41, 1},
      {"far above clamps to the maximum", 1e9, S_OK, 100, 2},
      {"a negative half rounds away from zero and clamps", -0.5, S_OK, 0, 3},
      {"NaN is refused", std::nan(""), uia::kInvalidOperation, 0, 3},
      {"infinity is refused", HUGE_VAL, uia::kInvalidOperation, 0, 3},
  };
  std::vector<HRESULT> results;
  std::vector<int> stored;
  std::vector<size_t> fired;
  // The starting values differ from the expected ones, so a getter that writes nothing is noticed.
  double large = 0, small_large = 0, small_step = 0, minimum = -1, maximum = -1, read = -1;
  BOOL read_only = TRUE, off_read_only = FALSE;
  HRESULT disabled = S_OK;
  as_client([&] {
    for (const Step& s : steps) {
      results.push_back(range->SetValue(s.value));
      // Noted right after each call, because the next step overwrites the slider's value.
      stored.push_back(slider->value);
      fired.push_back(values.size());
    }
    range->get_Value(&read);
    range->get_Minimum(&minimum);
    range->get_Maximum(&maximum);
    range->get_LargeChange(&large);
    range->get_SmallChange(&small_step);
    range->get_IsReadOnly(&read_only);
    small_range->get_LargeChange(&small_large);
    // 5 lies within this slider's range of 0 to 10, so the refusal can only come from its being
    // disabled.
    disabled = off_range->SetValue(5);
    off_range->get_IsReadOnly(&off_read_only);
  });
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(steps[i].what);
    EXPECT_EQ(results[i], steps[i].result);
    EXPECT_EQ(stored[i], steps[i].stored);
    EXPECT_EQ(fired[i], steps[i].callbacks);
  }
  // The callback receives the stored value after rounding and clamping, not the number the client
  // passed.
  EXPECT_EQ(values, (std::vector<int>{41, 100, 0}));
  EXPECT_EQ(commits, 0) << "a set value is no committed drag";
  EXPECT_EQ(read, 0.0);
  EXPECT_EQ(minimum, 0.0);
  EXPECT_EQ(maximum, 100.0);
  // A tenth of the range: 100 / 10 = 10. For the small slider 5 / 10 = 0.5, which is below the
  // lower limit of 1.
  EXPECT_EQ(large, 10.0);
  EXPECT_EQ(small_step, 1.0) << "whatever the step";
  EXPECT_EQ(small_large, 1.0) << "a tenth of a small range is raised to 1";
  EXPECT_FALSE(read_only);
  EXPECT_EQ(disabled, uia::kInvalidOperation);
  EXPECT_EQ(off->value, 3);
  EXPECT_TRUE(off_read_only);
}

}  // namespace
