// Tabs and what their browsers report: the tab limit with tabs being made,
// switching and closing, the address bar, commands on the current tab, the
// navigation policy, pop-ups turned into tabs, tab events merged before the
// script's next step, and window hotkeys handed back from inside the page.
#include <cmath>

#include "src/core/loop/service_hooks.h"
#include "src/widgets/text_edit_base.h"
#include "tests/win/webview/webview_fixture.h"

namespace {

using namespace webview_test;
using mui::WebView;

// Builds the list a test expects from (code, tab) pairs. The kind "tab" is what on_tab_event()
// records, and comparing two Event lists checks order and length too, so a missing, extra or
// swapped callback fails the test.
std::vector<Event> tab_events(int web, std::initializer_list<std::pair<int, int>> list) {
  std::vector<Event> out;
  for (auto [code, tab] : list) out.push_back({"tab", web, code, tab});
  return out;
}

// The limit is reached in two steps: the first tab and 59 more are settled to make 60, then four
// are left pending, so 60 + 4 = 64 uses up the limit while the count still reads 60.
TEST(WebViewTabs, SixtyFourTabsCountThoseBeingMade) {
  Fixture f;
  LogCapture log;
  const int web = f.started_web_view();
  for (int i = 0; i < 59; ++i) ASSERT_GT(_UI_WebViewNewTab(f.hwnd(), web, nullptr), 0);
  f.settle();
  ASSERT_EQ(_UI_WebViewGetTabCount(f.hwnd(), web), 60);
  // Four more on their way: their browsers are still being made.
  for (int i = 0; i < 4; ++i) ASSERT_GT(_UI_WebViewNewTab(f.hwnd(), web, nullptr), 0);
  EXPECT_EQ(_UI_WebViewGetTabCount(f.hwnd(), web), 60);
  // The count alone would leave room for four more; the refusal shows that pending tabs hold their
  // place from the moment they are asked for.
  EXPECT_EQ(_UI_WebViewNewTab(f.hwnd(), web, nullptr), 0);
  EXPECT_EQ(_UI_GetLastError(), 9);
  EXPECT_TRUE(log.contains(L"WebView tab limit reached (web=" + std::to_wstring(web) + L" used=64 max=64)"));
  f.settle();
  EXPECT_EQ(_UI_WebViewGetTabCount(f.hwnd(), web), 64);
  // Closing one makes room; ids are never given again.
  const int last = _UI_WebViewGetTabIdAt(f.hwnd(), web, 63);
  EXPECT_EQ(_UI_WebViewCloseTab(f.hwnd(), web, last), 1);
  // Exactly last + 1 also means that the refused call above used up no id.
  EXPECT_EQ(_UI_WebViewNewTab(f.hwnd(), web, nullptr), last + 1);
}

// Each case gets a fresh fixture so that tab ids start at 1 again and id equals index + 1 for the
// four tabs.
TEST(WebViewTabs, ClosingPicksTheNextCurrentTab) {
  struct Case {
    const char* what;
    // Indices count from 0 while expected_current is a tab id. In the first row, index 1 is tab 2;
    // closing it leaves 1, 3 and 4, and the successor, tab 3, becomes current.
    int close_index;    // of tabs 1..4 (indices 0..3)
    int current_index;  // before closing
    int expected_current;
  };
  const Case cases[] = {
      {"current middle tab: its successor", 1, 1, 3},
      {"current last tab: its predecessor", 3, 3, 3},
      {"a tab before the current one: the current stays", 0, 2, 3},
      {"a tab after the current one: the current stays", 3, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    const int web = f.started_web_view();
    for (int i = 0; i < 3; ++i) _UI_WebViewNewTab(f.hwnd(), web, nullptr);
    f.settle();
    ASSERT_EQ(_UI_WebViewGetTabCount(f.hwnd(), web), 4);
    ASSERT_EQ(_UI_WebViewSwitchTab(f.hwnd(), web, c.current_index + 1), 1);
    // Drops the TabAdded events of the setup, so the final comparison sees just what the close
    // reports.
    events().clear();
    ASSERT_EQ(_UI_WebViewCloseTab(f.hwnd(), web, c.close_index + 1), 1);
    EXPECT_EQ(_UI_WebViewGetTabCount(f.hwnd(), web), 3);
    EXPECT_EQ(_UI_WebViewGetCurrentTab(f.hwnd(), web), c.expected_current);
    EXPECT_TRUE(f.browser_of(web, c.expected_current)->visible);
    f.settle();
    EXPECT_EQ(events(), tab_events(web, {{mui::TabClosed, c.close_index + 1}}));
  }
}

TEST(WebViewTabs, ClosingTheOnlyTabOpensABlankOne) {
  Fixture f;
  const int web = f.started_web_view();
  standin::Browser* first = f.current_browser(web);
  // Keeps the browser object alive after its tab lets go of it, so that its closed flag can still
  // be read. The Release() below pairs with this.
  first->AddRef();
  events().clear();
  EXPECT_EQ(_UI_WebViewCloseTab(f.hwnd(), web, 1), 1);
  EXPECT_TRUE(first->closed);
  // Checked before settle(), while the replacement tab's browser is still to be made and so has
  // put no page of its own into the tree.
  EXPECT_TRUE(standin::Composition::get().root->children.empty()) << "its page came down";
  first->Release();
  f.settle();
  // The close is reported before the new tab, and the new tab has id 2 because id 1 is not given
  // again.
  EXPECT_EQ(events(), tab_events(web, {{mui::TabClosed, 1}, {mui::TabAdded, 2}}));
  EXPECT_EQ(_UI_WebViewGetCurrentTab(f.hwnd(), web), 2);
  EXPECT_EQ(f.current_browser(web)->navigations, std::vector<std::wstring>{L"about:blank"});
  // Unknown tabs.
  EXPECT_EQ(_UI_WebViewCloseTab(f.hwnd(), web, 1), 0);
  EXPECT_EQ(_UI_GetLastError(), 7);
  EXPECT_EQ(_UI_WebViewSwitchTab(f.hwnd(), web, 99), 0);
  EXPECT_EQ(_UI_GetLastError(), 7);
  EXPECT_EQ(_UI_WebViewGetTabTitle(f.hwnd(), web, 1, nullptr, 0), 0);
  EXPECT_EQ(_UI_GetLastError(), 7);
  EXPECT_EQ(_UI_WebViewGetTabLoading(f.hwnd(), web, 1), 0);
  // Unlike the calls above, asking an unknown tab whether it is loading sets no error: the 7 left
  // by the title call is back to 0. The result 0 therefore reads the same as a tab that is not
  // loading.
  EXPECT_EQ(_UI_GetLastError(), 0);
}

TEST(WebViewTabs, CommandsActOnTheCurrentTab) {
  Fixture f;
  const int web = f.started_web_view();
  standin::Browser* browser = f.current_browser(web);
  EXPECT_EQ(_UI_WebViewNavigate(f.hwnd(), web, L"https://example.com/next"), 1);
  EXPECT_EQ(browser->navigations.back(), L"https://example.com/next");
  // The address is already the new one here, with no settle() in between.
  EXPECT_EQ(f.tab_url(web, 1), L"https://example.com/next");
  EXPECT_EQ(_UI_WebViewNavigate(f.hwnd(), web, L"javascript:alert(1)"), 0);
  // Error 4 is for an address refused by its form; error 8 below is for one that the browser
  // itself turned down.
  EXPECT_EQ(_UI_GetLastError(), 4);
  browser->navigate_result = E_ACCESSDENIED;
  EXPECT_EQ(_UI_WebViewNavigate(f.hwnd(), web, L"https://example.com/no"), 0);
  EXPECT_EQ(_UI_GetLastError(), 8);
  EXPECT_EQ(f.tab_url(web, 1), L"https://example.com/next") << "a refused navigation keeps the address";

  EXPECT_EQ(_UI_WebViewReload(f.hwnd(), web), 1);
  EXPECT_EQ(_UI_WebViewBack(f.hwnd(), web), 1);
  EXPECT_EQ(_UI_WebViewForward(f.hwnd(), web), 1);
  EXPECT_EQ(browser->reloads + browser->backs + browser->forwards, 3);

  // The top of the range is inclusive: 5.0 passes and 5.0001 does not. At the lower end 0.25
  // passes and 0.2 does not. NaN compares false with any number, so a range check has to be
  // written to refuse it. The valid 1.5 comes last because the read after the loop expects it.
  const struct {
    double zoom;
    int result;
  } zooms[] = {{5.0, 1}, {0.25, 1}, {5.0001, 0}, {0.2, 0}, {std::nan(""), 0}, {1.5, 1}};
  for (const auto& z : zooms) {
    EXPECT_EQ(_UI_WebViewSetZoom(f.hwnd(), web, z.zoom), z.result) << z.zoom;
    // A refused zoom is told by the result alone; the last error stays 0.
    EXPECT_EQ(_UI_GetLastError(), 0);
  }
  EXPECT_EQ(_UI_WebViewGetZoom(f.hwnd(), web), 1.5);
  browser->zoom_result = E_FAIL;
  // When the browser cannot report its zoom, the getter falls back to 1.0 instead of passing on a
  // failure.
  EXPECT_EQ(_UI_WebViewGetZoom(f.hwnd(), web), 1.0);
  EXPECT_EQ(_UI_WebViewSetZoom(f.hwnd(), web, 2.0), 0);

  // A failed tab cannot take commands.
  f.runtime().controller_results.push_back(E_FAIL);
  // The new tab becomes current although its controller fails, so the reload below goes to it and
  // not to the working first tab.
  _UI_WebViewNewTab(f.hwnd(), web, nullptr);
  f.settle();
  EXPECT_EQ(_UI_WebViewReload(f.hwnd(), web), 0);
  EXPECT_EQ(_UI_GetLastError(), 8);
  EXPECT_EQ(_UI_WebViewGetZoom(f.hwnd(), web), 1.0);
}

}  // namespace

extern "C" {
// Declared outside the unnamed namespace, because names inside it have internal linkage and would
// not link to the library's functions.
int __stdcall _UI_Input(HWND, int, const wchar_t*, const wchar_t*, int, int, int, int);
int __stdcall _UI_GetText(HWND, int, wchar_t*, int);
int __stdcall _UI_OnChange(HWND, int, void(__stdcall*)(HWND, int, const wchar_t*));
}

namespace {

// The callback takes no context argument, so the count lives in a global that the test resets
// before binding.
int g_bar_changes = 0;
void __stdcall count_bar_change(HWND, int, const wchar_t*) { ++g_bar_changes; }

TEST(WebViewTabs, TheAddressBarFollowsTheCurrentTabQuietly) {
  Fixture f;
  const int web = f.started_web_view(L"https://one.example/");
  _UI_WebViewNewTab(f.hwnd(), web, L"https://two.example/");
  f.settle();
  const int bar = _UI_Input(f.hwnd(), 0, L"", L"typed", 0, 0, 200, 30);
  ASSERT_GT(bar, 0);
  g_bar_changes = 0;
  ASSERT_EQ(_UI_OnChange(f.hwnd(), bar, &count_bar_change), 1);
  auto bar_text = [&] {
    wchar_t buffer[256] = {};
    _UI_GetText(f.hwnd(), bar, buffer, 256);
    return std::wstring(buffer);
  };
  const int panel = _UI_Panel(f.hwnd(), 0, 0, 0, 10, 10);
  // A panel is an existing element of the wrong kind and gives error 5; an id that belongs to no
  // element gives error 2.
  EXPECT_EQ(_UI_WebViewBindAddressBar(f.hwnd(), web, panel), 0);
  EXPECT_EQ(_UI_GetLastError(), 5);
  EXPECT_EQ(_UI_WebViewBindAddressBar(f.hwnd(), web, 12345), 0);
  EXPECT_EQ(_UI_GetLastError(), 2);
  EXPECT_EQ(_UI_WebViewBindAddressBar(f.hwnd(), web, bar), 1);
  EXPECT_EQ(bar_text(), L"typed") << "the text follows from the next switch or address change";

  // Assigned directly rather than through source_changed(), so it is the switch that brings this
  // address into the bar.
  f.browser_of(web, 1)->source = L"https://one.example/";
  ASSERT_EQ(_UI_WebViewSwitchTab(f.hwnd(), web, 1), 1);
  EXPECT_EQ(bar_text(), L"https://one.example/");
  f.browser_of(web, 2)->source_changed(L"https://two.example/moved");
  EXPECT_EQ(bar_text(), L"https://one.example/") << "a tab in the background leaves the bar alone";
  // The background tab still records its new address, ready for when it is switched to.
  EXPECT_EQ(f.tab_url(web, 2), L"https://two.example/moved");
  f.browser_of(web, 1)->source_changed(L"https://one.example/moved");
  EXPECT_EQ(bar_text(), L"https://one.example/moved");
  auto* editor = dynamic_cast<mui::TextEditBase*>(f.window().element_by_id(bar));
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->caret, static_cast<int>(editor->text.size()));
  EXPECT_EQ(editor->anchor, -1);
  // Gives a queued change callback the chance to run; without this, a count of 0 would prove
  // little.
  f.settle();
  EXPECT_EQ(g_bar_changes, 0) << "no change callback for the page's address";
}

// ---- navigation policy and events -------------------------------------------------------------

TEST(WebViewEvents, OnlyPlainWebAddressesLoad) {
  Fixture f;
  LogCapture log;
  const int web = f.started_web_view();
  standin::Browser* browser = f.current_browser(web);
  const struct {
    const wchar_t* address;
    bool loads;
  } cases[] = {
      {L"https://example.com/a", true},
      {L"HTTP://EXAMPLE.COM/B", true},
      {L"HtTpS://example.com", true},
      {L"about:blank", true},
      {L"ABOUT:BLANK", true},
      {L"javascript:alert(1)", false},
      {L"JAVASCRIPT:alert(1)", false},
      {L"file:///C:/Windows/win.ini", false},
      {L"FILE:///etc/passwd", false},
      {L"data:text/html,<b>x</b>", false},
      {L"about:config", false},
      {L"https://", false},
      {L"https://a b/", false},
      {L"", false},
  };
  // Taken as a starting point because the first page has already loaded. Of the fourteen rows five
  // load, so the counter ends five higher; a blocked address must not advance it.
  uint64_t navigation = f.view(web)->find_tab(1)->navigation;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.address)));
    const bool cancelled = browser->navigation_starting(c.address);
    EXPECT_EQ(cancelled, !c.loads);
    const WebView::Tab* tab = f.view(web)->find_tab(1);
    if (c.loads) ++navigation;
    EXPECT_EQ(tab->navigation, navigation);
    EXPECT_EQ(tab->loading, c.loads);
    if (!c.loads) {
      EXPECT_TRUE(log.contains(std::wstring(L"WebView blocked navigation: ") + c.address));
    }
    // Ends the navigation so that loading is false again before the next row; otherwise a blocked
    // address after a loaded one would still find it true.
    browser->navigation_completed();
  }
}

TEST(WebViewEvents, EventsWaitingForTheSameStepMerge) {
  Fixture f;
  const int web = f.started_web_view();
  standin::Browser* browser = f.current_browser(web);
  events().clear();

  // A navigation that starts and completes before the script's next step: one call.
  browser->navigation_starting(L"https://example.com/page");
  // The getter shows the state at once, while the event about it waits for the next step.
  EXPECT_EQ(_UI_WebViewGetTabLoading(f.hwnd(), web, 1), 1);
  browser->navigation_completed();
  EXPECT_EQ(_UI_WebViewGetTabLoading(f.hwnd(), web, 1), 0);
  browser->title_changed(L"First");
  browser->title_changed(L"Second");
  EXPECT_TRUE(events().empty()) << "never from inside the runtime's handler";
  f.settle();
  // Four reports become two events: start and completion merge into one TabLoading, and the two
  // titles into one TabTitle. The callback carries no text, so the script reads the title itself
  // and gets the latest, "Second".
  EXPECT_EQ(events(), tab_events(web, {{mui::TabLoading, 1}, {mui::TabTitle, 1}}));
  EXPECT_EQ(f.tab_title(web, 1), L"Second");

  // Two tabs added: two calls.
  events().clear();
  _UI_WebViewNewTab(f.hwnd(), web, nullptr);
  _UI_WebViewNewTab(f.hwnd(), web, nullptr);
  f.settle();
  // Merging goes by tab as well as by code, so the same code for tabs 2 and 3 stays two events.
  EXPECT_EQ(events(), tab_events(web, {{mui::TabAdded, 2}, {mui::TabAdded, 3}}));
}

// A tab callback that closes the tab it was told about and opens another.
void __stdcall close_on_title(HWND window, int element, int code, int tab) {
  events().push_back({"tab", element, code, tab});
  // Closes the tab and then unbinds this very callback while it is running, so the library must
  // not rely on the tab or the binding being unchanged once the call returns.
  if (code == mui::TabTitle) {
    _UI_WebViewCloseTab(window, element, tab);
    _UI_WebViewOnTabTitle(window, element, nullptr);
  }
}

TEST(WebViewEvents, ACallbackMayChangeTabsAndBindings) {
  Fixture f;
  const int web = f.started_web_view();
  _UI_WebViewNewTab(f.hwnd(), web, nullptr);
  f.settle();
  events().clear();
  // Replaces the title callback bound by the fixture; the others stay on on_tab_event(), which is
  // how TabClosed still gets recorded.
  ASSERT_EQ(_UI_WebViewOnTabTitle(f.hwnd(), web, &close_on_title), 1);
  f.browser_of(web, 1)->title_changed(L"one");
  f.browser_of(web, 2)->title_changed(L"two");
  f.settle();
  // The first title closes tab 1 and unbinds; the second title reaches nobody.
  EXPECT_EQ(events(), tab_events(web, {{mui::TabTitle, 1}, {mui::TabClosed, 1}}));
  // Tab 2 survives because its title, though already waiting when the callback was unbound, is not
  // delivered.
  EXPECT_EQ(_UI_WebViewGetTabCount(f.hwnd(), web), 1);
}

TEST(WebViewEvents, PopUpsBecomeTabs) {
  Fixture f;
  const int web = f.started_web_view();
  standin::Browser* browser = f.current_browser(web);
  events().clear();
  // True means the request was handled, so the browser opens no window of its own. The address
  // goes into a new tab, which becomes current.
  EXPECT_TRUE(browser->new_window(L"https://popup.example/"));
  f.settle();
  EXPECT_EQ(_UI_WebViewGetTabCount(f.hwnd(), web), 2);
  EXPECT_EQ(_UI_WebViewGetCurrentTab(f.hwnd(), web), 2);
  EXPECT_EQ(f.current_browser(web)->navigations, std::vector<std::wstring>{L"https://popup.example/"});
  for (const wchar_t* refused : {L"", L"javascript:void(0)", L"file:///c:/"}) {
    EXPECT_TRUE(browser->new_window(refused)) << "no pop-up window either way";
  }
  f.settle();
  EXPECT_EQ(_UI_WebViewGetTabCount(f.hwnd(), web), 2);
  // One TabAdded for four requests: the three refused addresses open no tab and report nothing.
  EXPECT_EQ(events(), tab_events(web, {{mui::TabAdded, 2}}));
}

std::vector<std::pair<int, int>> g_hotkeys;
void __stdcall on_hotkey(HWND, int key, int modifiers) { g_hotkeys.emplace_back(key, modifiers); }

void hold_keys(std::initializer_list<int> keys) {
  // The high bit marks a key as down. The whole table for this thread is replaced, so keys not
  // listed count as released and an empty list lets go of everything.
  BYTE state[256] = {};
  for (int key : keys) state[key] = 0x80;
  SetKeyboardState(state);
}

TEST(WebViewEvents, WindowHotkeysAreHandedBackFromThePage) {
  Fixture f;
  const int web = f.started_web_view();
  standin::Browser* browser = f.current_browser(web);
  g_hotkeys.clear();
  // Registration takes the modifiers before the key, while the callback receives the key first; 2
  // matches Ctrl held alone in the cases below.
  ASSERT_EQ(_UI_RegisterHotkey(f.hwnd(), 2, 'S', &on_hotkey), 1);
  const struct {
    const char* what;
    std::initializer_list<int> held;
    mui::webview2::KeyEventKind kind;
    bool taken;
  } cases[] = {
      {"Ctrl+S", {VK_CONTROL}, mui::webview2::kKeyDown, true},
      {"Ctrl+S as a system key", {VK_CONTROL}, mui::webview2::kSystemKeyDown, true},
      {"Ctrl+Shift+S is not bound", {VK_CONTROL, VK_SHIFT}, mui::webview2::kKeyDown, false},
      {"plain S", {}, mui::webview2::kKeyDown, false},
      {"the release of Ctrl+S", {VK_CONTROL}, mui::webview2::kKeyUp, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_hotkeys.clear();
    hold_keys(c.held);
    // Taken means that the page does not get the key. That needs a key-down, plain or system, with
    // exactly the registered modifiers, so an added Shift or a release leaves the key to the page.
    EXPECT_EQ(browser->accelerator(c.kind, 'S'), c.taken);
    // Ctrl is released before the message is pumped, so the modifiers checked below must have been
    // settled when the key was pressed, not when the binding runs.
    hold_keys({});
    EXPECT_TRUE(g_hotkeys.empty()) << "the binding runs on a later message";
    f.settle();
    EXPECT_EQ(g_hotkeys.size(), c.taken ? 1u : 0u);
    if (c.taken) {
      EXPECT_EQ(g_hotkeys[0].first, 'S');
      EXPECT_EQ(g_hotkeys[0].second, 2);
    }
  }
}

}  // namespace
