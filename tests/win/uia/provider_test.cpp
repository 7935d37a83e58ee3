// The UI Automation tree of a window as a client on another thread sees it:
// names, control types, bounds, runtime ids, navigation that skips hidden
// subtrees, focus and the focus-changed event, and the control patterns acting
// on widgets the way user input does.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "src/core/element/panel.h"
#include "src/core/window/window.h"
#include "src/core/window/window_proc.h"
#include "src/services/uia/uia_provider.h"
#include "src/widgets/accordion.h"
#include "src/widgets/auto_complete.h"
#include "src/widgets/badge.h"
#include "src/widgets/breadcrumb.h"
#include "src/widgets/button.h"
#include "src/widgets/card.h"
#include "src/widgets/checkbox.h"
#include "src/widgets/color_picker.h"
#include "src/widgets/combo_box.h"
#include "src/widgets/context_menu.h"
#include "src/widgets/data_view.h"
#include "src/widgets/date_picker.h"
#include "src/widgets/dialog.h"
#include "src/widgets/divider.h"
#include "src/widgets/heading.h"
#include "src/widgets/icon.h"
#include "src/widgets/icon_button.h"
#include "src/widgets/input.h"
#include "src/widgets/link.h"
#include "src/widgets/menu.h"
#include "src/widgets/number_input.h"
#include "src/widgets/progress.h"
#include "src/widgets/radio_group.h"
#include "src/widgets/rating.h"
#include "src/widgets/segmented.h"
#include "src/widgets/sidebar.h"
#include "src/widgets/slider.h"
#include "src/widgets/spinner.h"
#include "src/widgets/statistic.h"
#include "src/widgets/switch.h"
#include "src/widgets/tabs.h"
#include "src/widgets/tag.h"
#include "src/widgets/text.h"
#include "src/widgets/text_area.h"
#include "src/widgets/time_picker.h"
#include "src/widgets/toggle_button.h"
#include "src/widgets/tree_view.h"
#include "tests/support/gallery.h"
#include "tests/win/uia/uia_client.h"

namespace {

namespace uia = mui::uia;
using gallery::Gallery;
using uia_test::as_client;
using uia_test::provider_of;
using uia_test::property;
using uia_test::Ref;

using Fragment = uia::IRawElementProviderFragment;

// Gives the automation id the tests expect a provider to report for this element, so a test can
// find a node by string comparison alone. The lifetime serial is part of it, so two elements that
// hold the same id one after the other still get different strings: id 7 with serial 12 gives
// "KIV.Element.7.12".
std::wstring automation_id(const mui::Element& element) {
  wchar_t id[96];
  // The longest result has 44 characters (12 for the prefix, 11 for an int with its sign, a dot,
  // 20 for a 64-bit number), so 96 leaves room to spare.
  swprintf(id, 96, L"KIV.Element.%d.%llu", element.id, static_cast<unsigned long long>(element.lifetime_serial()));
  return id;
}

// What one provider answered, copied into plain values on the client's thread so that the test's
// thread can compare it after the provider is released. The strings come from property(), so a
// failed call shows up as text such as "!80040201" and an empty value as "-".
struct Node {
  std::wstring automation_id;
  std::wstring control_type;
  std::wstring name;
  std::wstring offscreen;
  std::vector<LONG> runtime_id;
  uia::UiaRect bounds{};
  // Counted from the fragment given to walk(): its direct children have depth 0, and that fragment
  // has no node itself.
  int depth = 0;
};

// Depth first from the window, through FirstChild and NextSibling only.
void walk(Fragment* parent, int depth, std::vector<Node>& out) {
  // The next sibling is asked for before the move assignment releases the current child, so
  // navigation starts from a live provider. A Navigate call that fails leaves the Ref null and
  // ends the loop like the last sibling does.
  for (Ref<Fragment> child = uia_test::navigate(parent, uia::kNavigateFirstChild); child;
       child = uia_test::navigate(child.get(), uia::kNavigateNextSibling)) {
    Node node;
    node.automation_id = property(child.get(), uia::kAutomationIdProperty);
    node.control_type = property(child.get(), uia::kControlTypeProperty);
    node.name = property(child.get(), uia::kNameProperty);
    node.offscreen = property(child.get(), uia::kIsOffscreenProperty);
    node.depth = depth;
    SAFEARRAY* ids = nullptr;
    // The caller owns the array it gets, so the items are copied out and the array destroyed here.
    // If the call fails or gives no array, runtime_id stays empty and the later comparison with
    // three items fails.
    if (SUCCEEDED(child->GetRuntimeId(&ids)) && ids) {
      LONG* items = nullptr;
      SafeArrayAccessData(ids, reinterpret_cast<void**>(&items));
      node.runtime_id.assign(items, items + ids->rgsabound[0].cElements);
      SafeArrayUnaccessData(ids);
      SafeArrayDestroy(ids);
    }
    child->get_BoundingRectangle(&node.bounds);
    // Stored before the descent, so a parent stands ahead of its children and siblings keep their
    // order in the list.
    out.push_back(node);
    walk(child.get(), depth + 1, out);
  }
}

// Gives each test its own 900 by 640 gallery window, shown before the test body runs. GoogleTest
// skips the body when the ASSERT in SetUp fails.
class UiaTree : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(g.ready());
    // With an empty title the window's provider reports a fallback name, which the first test
    // compares against.
    g.window().title = L"";
    // The window becomes visible without being activated, so it does not take the foreground from
    // whatever is in use.
    ShowWindow(g.window().handle, SW_SHOWNOACTIVATE);
  }
  Gallery g{900, 640};
};

// Builds the widgets on the UI thread, lets a client thread walk the whole tree into nodes, then
// compares on the test's thread once the client has been joined. The expected bounds, ids and
// order are read from the elements themselves; control types and names come from the table.
TEST_F(UiaTree, AClientWalksEveryKindWithTypesNamesBoundsAndRuntimeIds) {
  // One row of the table. The control type is held as decimal text because property() turns a
  // VT_I4 value into that.
  struct Kind {
    mui::Element* element;
    const wchar_t* control_type;
    const wchar_t* name;  // null: not checked
  };
  auto* page = g.add<mui::Panel>({400, 300, 200, 100});
  // A tab container shows the selected page and hides the other one.
  auto* tabs = g.add<mui::Tabs>({620, 10, 260, 160}, std::vector<std::wstring>{L"One", L"Two"});
  tabs->set_selected(0);
  mui::TabPage* shown_page = tabs->get_page(0);
  mui::TabPage* hidden_page = tabs->get_page(1);
  // Both pages are dereferenced just below, so a missing one has to end the test here.
  ASSERT_TRUE(shown_page && hidden_page);
  auto* on_shown = g.add_to<mui::Button>(*shown_page, {0, 0, 80, 30}, L"Shown", 0);
  auto* inside_hidden = g.add_to<mui::Button>(*hidden_page, {0, 0, 80, 30}, L"Hidden", 0);
  // Hiding the unselected page is the work of this call. The assertion after it makes sure the
  // page really is hidden, since the later checks that the walk skips it would otherwise prove
  // nothing.
  tabs->sync_pages();
  ASSERT_TRUE(hidden_page->hidden_by_container);
  // Holds both strings, and the table expects the first one, "Your name", as its name rather than
  // the typed text.
  auto* input = g.add<mui::Input>({10, 90, 150, 30}, L"Your name", L"typed");
  // The first string is empty here, and the table expects an empty name: "secret" must not show up
  // there. The TextArea row differs, since with an empty first string its name is its text,
  // "notes".
  auto* password = g.add<mui::PasswordInput>({10, 130, 150, 30}, L"", L"secret");
  // A braced list is evaluated from left to right, so the widgets made inside it join the tree in
  // row order. The first row has to stay a direct child of the window, because kinds[0] is used
  // further down to check the parent.
  const std::vector<Kind> kinds = {
      {g.add<mui::Button>({10, 10, 100, 30}, L"Save", 0), L"50000", L"Save"},
      {g.add<mui::IconButton>({120, 10, 30, 30}, L"close", L"Close"), L"50000", nullptr},
      {g.add<mui::Link>({160, 10, 80, 20}, L"Docs", L"https://example.com"), L"50005", L"Docs"},
      {g.add<mui::Checkbox>({10, 50, 120, 24}, L"Agree", false), L"50002", L"Agree"},
      {g.add<mui::Switch>({140, 50, 120, 24}, L"Wi-Fi", true), L"50002", L"Wi-Fi"},
      {g.add<mui::ToggleButton>({270, 50, 100, 30}, L"Bold", false), L"50002", L"Bold"},
      {input, L"50004", L"Your name"},
      {password, L"50004", L""},
      {g.add<mui::TextArea>({170, 90, 150, 60}, L"", L"notes"), L"50004", L"notes"},
      {g.add<mui::NumberInput>({330, 90, 120, 30}, 5.0, 0.0, 10.0, 1.0), L"50004", nullptr},
      {g.add<mui::AutoComplete>({460, 90, 150, 30}, L"City", L"Paris|Rome"), L"50003", L"City"},
      {g.add<mui::Text>({10, 170, 100, 20}, L"Hello"), L"50020", L"Hello"},
      {g.add<mui::Heading>({120, 170, 100, 30}, L"Title", 1), L"50020", L"Title"},
      {g.add<mui::Badge>({230, 170, 30, 20}, L"3", false, true, true), L"50020", nullptr},
      {g.add<mui::Tag>({270, 170, 60, 24}, L"new", 0, false), L"50020", nullptr},
      {g.add<mui::Icon>({340, 170, 24, 24}, L"home"), L"50006", nullptr},
      {g.add<mui::Progress>({10, 210, 200, 8}, 40), L"50012", nullptr},
      {g.add<mui::Spinner>({220, 200, 30, 30}, L""), L"50012", nullptr},
      {g.add<mui::Rating>({260, 200, 100, 20}, 3, 5), L"50015", nullptr},
      {g.add<mui::Statistic>({10, 240, 120, 50}, L"Sales", L"42", L""), L"50026", nullptr},
      {g.add<mui::Divider>({140, 240, 200, 2}, false), L"50026", nullptr},
      {g.add<mui::Card>({10, 300, 180, 80}, L"Card", L"body"), L"50026", nullptr},
      {g.add<mui::Accordion>({200, 300, 180, 46}, L"More", false, 120), L"50026", nullptr},
      {g.add<mui::TreeView>({400, 200, 200, 90}), L"50023", L"TreeView"},
      {page, L"50026", L"Panel"},
      {tabs, L"50018", nullptr},
      {shown_page, L"50026", L"TabPage"},
      {on_shown, L"50000", L"Shown"},
      {g.add<mui::Slider>({620, 180, 200, 24}, 40, 0, 100, 1), L"50015", nullptr},
      {g.add<mui::ComboBox>({620, 210, 150, 30}, std::vector<std::wstring>{L"A", L"B"}, 0), L"50003", nullptr},
      {g.add<mui::DatePicker>({620, 250, 150, 30}), L"50003", nullptr},
      {g.add<mui::TimePicker>({620, 290, 150, 30}, 15), L"50003", nullptr},
      {g.add<mui::ColorPicker>({620, 330, 150, 30}, 0xFF3366u), L"50003", nullptr},
      {g.add<mui::RadioGroup>({10, 400, 200, 60}, std::vector<std::wstring>{L"X", L"Y"}, false), L"50026", nullptr},
      {g.add<mui::Segmented>({220, 400, 200, 30}, std::vector<std::wstring>{L"Day", L"Week"}), L"50026", nullptr},
      {g.add<mui::Sidebar>({620, 380, 160, 120}, std::vector<std::wstring>{L"Home", L"Files"}), L"50026", nullptr},
      {g.add<mui::Breadcrumb>({220, 440, 200, 24}, std::vector<std::wstring>{L"Root", L"Leaf"}), L"50026",
       nullptr},
      {g.add<mui::DataView>({10, 480, 400, 120}, L"Name|Age", L"Ada\t36\nKen\t80", true), L"50028", nullptr},
      {g.add<mui::Menu>({430, 480, 80, 30}, L"File", std::vector<std::wstring>{L"Open", L"Quit"}), L"50009",
       nullptr},
      {g.add<mui::ContextMenu>({520, 480, 0, 0}, std::vector<std::wstring>{L"Copy"}), L"50009", nullptr},
      {g.add<mui::Dialog>({0, 0, 0, 0}, L"Note", L"Saved.", std::vector<std::wstring>{L"OK"}, false), L"50032",
       nullptr},
  };
  // Bounds are settled by layout, so this has to run before the walk and before e.bounds is
  // compared.
  g.window().relayout();
  // Providers answer in screen coordinates while element bounds count from the client area. With
  // the client area at (100, 80) on the screen, an element at (10, 10) must report left 110 and
  // top 90.
  POINT origin{0, 0};
  ClientToScreen(g.window().handle, &origin);

  std::vector<Node> nodes;
  std::wstring window_type, window_name, window_id, window_offscreen;
  Ref<Fragment> root;
  ASSERT_EQ(mui::uia_make_root_fragment(g.window(), root.out()), S_OK);
  // The provider a window hands out in-process: the core under Wine asks it
  // on a thread of its own while WM_GETOBJECT holds the UI thread, so a
  // client here cannot go through the message.
  as_client([&] {
    window_type = property(root.get(), uia::kControlTypeProperty);
    window_name = property(root.get(), uia::kNameProperty);
    window_id = property(root.get(), uia::kAutomationIdProperty);
    window_offscreen = property(root.get(), uia::kIsOffscreenProperty);
    walk(root.get(), 0, nodes);
  });
  EXPECT_EQ(window_type, L"50032");
  EXPECT_EQ(window_name, L"KIV 窗口");
  EXPECT_EQ(window_id, L"KIV.Window." + std::to_wstring(g.window().serial()));
  EXPECT_EQ(window_offscreen, L"false");

  // Keyed by automation id, so count() tells whether the walk met an element at all.
  std::map<std::wstring, Node> by_id;
  std::vector<std::wstring> order;
  for (const Node& node : nodes) {
    by_id[node.automation_id] = node;
    if (node.depth == 0) order.push_back(node.automation_id);
  }
  EXPECT_EQ(by_id.count(automation_id(*hidden_page)), 0u) << "a hidden page is skipped";
  EXPECT_EQ(by_id.count(automation_id(*inside_hidden)), 0u) << "and not entered";
  std::vector<std::wstring> expected_order;
  // The root element gets no node of its own: what the client sees directly under the window are
  // the root's children.
  for (const auto& child : g.root().children) expected_order.push_back(automation_id(*child));
  EXPECT_EQ(order, expected_order) << "siblings in tree order";
  // Asks the tab container through a provider made for it directly, so this check does not depend
  // on how the walk reached it.
  Ref<Fragment> tabs_provider = provider_of(g.window(), tabs);
  std::vector<std::wstring> tab_children;
  as_client([&] {
    for (Ref<Fragment> child = uia_test::navigate(tabs_provider.get(), uia::kNavigateFirstChild); child;
         child = uia_test::navigate(child.get(), uia::kNavigateNextSibling)) {
      tab_children.push_back(property(child.get(), uia::kAutomationIdProperty));
    }
  });
  EXPECT_EQ(tab_children, std::vector<std::wstring>{automation_id(*shown_page)}) << "only the selected page";

  for (const Kind& kind : kinds) {
    const mui::Element& e = *kind.element;
    SCOPED_TRACE(std::wstring(e.type_name()));
    // Has to be fatal: operator[] on the next line would insert an empty Node for a missing id,
    // and every comparison after it would report a misleading difference.
    ASSERT_EQ(by_id.count(automation_id(e)), 1u);
    const Node& node = by_id[automation_id(e)];
    EXPECT_EQ(node.control_type, kind.control_type);
    if (kind.name) {
      EXPECT_EQ(node.name, kind.name);
    }
    const uint64_t serial = e.lifetime_serial();
    // The 64-bit serial is split into its low and high halves after a leading 3, as the items are
    // only 32 bits wide. Serial 5 gives {3, 5, 0}, and serial 0x100000002 gives {3, 2, 1}.
    EXPECT_EQ(node.runtime_id, (std::vector<LONG>{3, static_cast<LONG>(static_cast<uint32_t>(serial)),
                                                  static_cast<LONG>(static_cast<uint32_t>(serial >> 32))}));
    EXPECT_EQ(node.bounds.left, origin.x + e.bounds.x);
    EXPECT_EQ(node.bounds.top, origin.y + e.bounds.y);
    EXPECT_EQ(node.bounds.width, e.bounds.w);
    EXPECT_EQ(node.bounds.height, e.bounds.h);
  }
  EXPECT_EQ(by_id[automation_id(*input)].offscreen, L"false");

  // Inside the hidden page everything is off-screen; a direct child's parent
  // is the window.
  Ref<Fragment> hidden = provider_of(g.window(), inside_hidden);
  Ref<Fragment> button = provider_of(g.window(), kinds[0].element);
  std::wstring hidden_offscreen, parent_type, is_password, password_name;
  Ref<Fragment> password_provider = provider_of(g.window(), password);
  as_client([&] {
    hidden_offscreen = property(hidden.get(), uia::kIsOffscreenProperty);
    // The Ref returned by navigate() lives until the end of the full expression, so the raw
    // pointer stays valid while property() uses it.
    parent_type = property(uia_test::navigate(button.get(), uia::kNavigateParent).get(), uia::kControlTypeProperty);
    is_password = property(password_provider.get(), uia::kIsPasswordProperty);
  });
  EXPECT_EQ(hidden_offscreen, L"true");
  EXPECT_EQ(parent_type, L"50032");
  EXPECT_EQ(is_password, L"true");
}

// Covers hit testing, then focus together with its event, then a provider that outlives its
// element. The steps build on each other: the focus checks need a window in which nothing has the
// focus yet.
TEST_F(UiaTree, PointFocusAndAGoneElement) {
  auto* save = g.add<mui::Button>({10, 10, 100, 30}, L"Save", 0);
  auto* off = g.add<mui::Button>({120, 10, 100, 30}, L"Off", 0);
  off->enabled = false;
  auto* input = g.add<mui::Input>({10, 60, 150, 30}, L"", L"");
  g.window().relayout();
  POINT origin{0, 0};
  ClientToScreen(g.window().handle, &origin);

  // Records each raised event as "<event id> <name>", so the test can compare the number, order
  // and source of the events in one step.
  struct Sink final : mui::UiaEventSink {
    bool clients_listening() override { return true; }
    void raise(uia::IRawElementProviderSimple* provider, int event_id) override {
      VARIANT name;
      provider->GetPropertyValue(uia::kNameProperty, &name);
      // The text is copied with its stored length before VariantClear frees it.
      events.push_back(std::to_wstring(event_id) + L" " + std::wstring(name.bstrVal, SysStringLen(name.bstrVal)));
      VariantClear(&name);
    }
    std::vector<std::wstring> events;
  } sink;
  mui::set_uia_event_sink(&sink);

  Ref<Fragment> root;
  ASSERT_EQ(mui::uia_make_root_fragment(g.window(), root.out()), S_OK);
  auto fragment_root =
      uia_test::query<uia::IRawElementProviderFragmentRoot>(root.get(), uia::kIidRawElementProviderFragmentRoot);
  ASSERT_TRUE(fragment_root);
  Ref<Fragment> off_provider = provider_of(g.window(), off);
  Ref<Fragment> input_provider = provider_of(g.window(), input);
  std::wstring at_save, at_empty, at_outside, focus_before, focus_after, has_focus;
  // Each starts as the opposite of what is expected, so a call that never ran cannot pass for the
  // right answer.
  HRESULT disabled_focus = S_OK, input_focus = E_FAIL;
  as_client([&] {
    Ref<Fragment> hit;
    // (20, 20) lies inside the Save button, which covers x 10 to 110 and y 10 to 40. The same Ref
    // serves every call: out() releases the earlier hit first, so a call that writes nothing
    // leaves null and property() answers "!noiface".
    fragment_root->ElementProviderFromPoint(origin.x + 20, origin.y + 20, hit.out());
    at_save = property(hit.get(), uia::kNameProperty);
    fragment_root->ElementProviderFromPoint(origin.x + 600, origin.y + 400, hit.out());
    at_empty = property(hit.get(), uia::kControlTypeProperty);
    // 1e300 is beyond the range of every integer type, so the lookup has to cope with such a value
    // before it turns it into a pixel position. The answer is the window, as for an empty spot.
    fragment_root->ElementProviderFromPoint(-100000.0, 1e300, hit.out());
    at_outside = property(hit.get(), uia::kControlTypeProperty);
    fragment_root->GetFocus(hit.out());
    focus_before = property(hit.get(), uia::kControlTypeProperty);
    // The disabled button is tried first. As only one event is expected in the end, this also
    // shows that a refused focus raises none.
    disabled_focus = off_provider->SetFocus();
    input_focus = input_provider->SetFocus();
    fragment_root->GetFocus(hit.out());
    focus_after = property(hit.get(), uia::kControlTypeProperty);
    has_focus = property(input_provider.get(), uia::kHasKeyboardFocusProperty);
  });
  EXPECT_EQ(at_save, L"Save");
  EXPECT_EQ(at_empty, L"50032");
  EXPECT_EQ(at_outside, L"50032");
  EXPECT_EQ(focus_before, L"50032") << "no focused element: the window";
  EXPECT_EQ(disabled_focus, uia::kInvalidOperation);
  EXPECT_EQ(input_focus, S_OK);
  EXPECT_EQ(focus_after, L"50004");
  EXPECT_EQ(has_focus, L"true");
  EXPECT_TRUE(g.window().focus_visible);
  // The input has neither of its two strings set, so the name it reports is "Input".
  EXPECT_EQ(sink.events, (std::vector<std::wstring>{L"20005 Input"}));

  // The old provider of a destroyed element answers "not available", even
  // when a new element holds its id; its runtime id stays.
  Ref<Fragment> save_provider = provider_of(g.window(), save);
  // Read now because save points to freed memory once free_retired_elements() has run.
  const int old_id = save->id;
  g.window().detach_element(save);
  g.window().free_retired_elements();
  auto* successor = g.add<mui::Button>({10, 10, 100, 30}, L"Again", 0);
  // Moves the new button under the old id, in its own field and in the window's map. A lookup by
  // id now finds an element, so the old provider can only tell that its own is gone by something
  // else, such as the lifetime serial.
  g.window().id_map.erase(successor->id);
  successor->id = old_id;
  g.window().id_map[old_id] = successor;
  std::wstring gone_name;
  HRESULT gone_ids = E_FAIL;
  as_client([&] {
    gone_name = property(save_provider.get(), uia::kNameProperty);
    SAFEARRAY* ids = nullptr;
    gone_ids = save_provider->GetRuntimeId(&ids);
    if (ids) SafeArrayDestroy(ids);
  });
  EXPECT_EQ(gone_name, L"!80040201");
  EXPECT_EQ(gone_ids, S_OK);
  // The sink is a local object, so the pointer to it is withdrawn while it still exists.
  mui::set_uia_event_sink(nullptr);
}

}  // namespace
