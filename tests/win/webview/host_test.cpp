// The web view host with the stand-in runtime: nothing starts before the
// first paint, the environment over the web view's own profile folder, the
// first tab and the tabs asked for before it, the browser's place in the
// window's composition tree, bounds, visibility under overlays, mouse input,
// every way the runtime can fail, late answers after the element is gone, and
// the clean-up of profile folders that finished processes left behind.
#include <windows.h>
#include <dcomp.h>
#include <tlhelp32.h>

#include "tests/win/webview/webview_fixture.h"

namespace {

using namespace webview_test;
using mui::WebView;

// The first test is needed because INVALID_FILE_ATTRIBUTES has every bit set, the directory bit
// included, so a missing path would otherwise count as a folder.
bool folder_exists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Cuts at the last backslash: "C:\T\a" gives "C:\T". A path without a backslash comes back whole,
// since npos as a length takes everything.
std::wstring parent_of(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

// Checks that the first paint is the trigger: settle() alone makes no environment and no profile
// folder, and a second paint does not start another one.
TEST(WebViewHost, NothingStartsBeforeTheFirstPaint) {
  Fixture f;
  const int web = f.web_view();
  EXPECT_EQ(_UI_WebViewGetTabCount(f.hwnd(), web), 0);
  EXPECT_EQ(_UI_WebViewGetCurrentTab(f.hwnd(), web), -1);
  f.settle();
  EXPECT_EQ(f.runtime().environments_created, 0);
  EXPECT_TRUE(f.view(web)->m_profile_dir.empty());

  f.paint();
  EXPECT_EQ(f.runtime().environments_created, 1);
  EXPECT_TRUE(f.view(web)->m_init_started) << "the environment arrives later, never inside the call";
  EXPECT_EQ(_UI_WebViewGetTabCount(f.hwnd(), web), 0) << "pending tabs are not counted";
  f.paint();
  EXPECT_EQ(f.runtime().environments_created, 1) << "started once";
}

// Follows one web view from its profile folder through its first tab to its destruction, and
// checks that everything set up on the way is taken down again.
TEST(WebViewHost, TheFirstTabOpensOverTheWebViewsOwnProfileFolder) {
  Fixture f;
  const int web = f.started_web_view(L"https://example.com/start");
  WebView* view = f.view(web);

  // The folder: temporary folder, KIV_WebView2, the program hash, pid_GUID.
  wchar_t temp[MAX_PATH] = {};
  // GetTempPathW gives a path that ends in a backslash, so the folder name is appended without
  // one.
  GetTempPathW(MAX_PATH, temp);
  wchar_t program[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  const std::wstring expected_parent =
      std::wstring(temp) + L"KIV_WebView2\\" + mui::hash_text(mui::program_path_hash(program));
  const std::wstring folder = view->m_profile_dir;
  EXPECT_EQ(parent_of(folder), expected_parent);
  // The last part of the path. The process id has to be readable from it again, because the
  // clean-up uses it to tell whether a folder's owner still runs.
  const std::wstring name = folder.substr(folder.find_last_of(L'\\') + 1);
  EXPECT_EQ(mui::profile_folder_owner(name), GetCurrentProcessId()) << testing::PrintToString(name);
  EXPECT_TRUE(folder_exists(folder));
  EXPECT_EQ(f.runtime().user_data_folder, folder);

  ASSERT_EQ(_UI_WebViewGetTabCount(f.hwnd(), web), 1);
  const int tab = _UI_WebViewGetCurrentTab(f.hwnd(), web);
  EXPECT_EQ(tab, 1);
  // The whole list is compared, so the test also fails when any further event is reported.
  EXPECT_EQ(events(), (std::vector<Event>{{"tab", web, mui::TabAdded, tab}}));
  standin::Browser* browser = f.current_browser(web);
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(browser->parent, f.hwnd());
  EXPECT_EQ(browser->navigations, std::vector<std::wstring>{L"https://example.com/start"});
  EXPECT_EQ(f.tab_url(web, tab), L"https://example.com/start");
  ASSERT_EQ(browser->document_scripts.size(), 1u);
  EXPECT_NE(browser->document_scripts[0].find(L"window.__kivwl"), std::wstring::npos);
  EXPECT_TRUE(view->find_tab(tab)->locator_ready);
  // The counterpart is the check for 0 after the element is destroyed: every handler registered
  // here must be removed again.
  EXPECT_EQ(browser->registered_handlers(), 7);

  // The page hangs under the window's root visual, at the element's place.
  standin::Visual* root = standin::Composition::get().root.get();
  ASSERT_EQ(root->children.size(), 1u);
  standin::Visual* page = root->children[0];
  EXPECT_EQ(static_cast<IUnknown*>(static_cast<IDCompositionVisual*>(page)), browser->root_visual_target.get());
  // The element's place is held by the visual's offset, and its size by the browser's bounds,
  // which start at 0. A box at (40, 50) of 200 by 120 gives offset (40, 50) and bounds reaching to
  // 200 and 120.
  EXPECT_EQ(page->x, static_cast<float>(view->bounds.x));
  EXPECT_EQ(page->y, static_cast<float>(view->bounds.y));
  EXPECT_EQ(browser->bounds.left, 0);
  EXPECT_EQ(browser->bounds.right, view->bounds.w);
  EXPECT_EQ(browser->bounds.bottom, view->bounds.h);
  EXPECT_EQ(browser->bounds_mode, mui::webview2::kBoundsRawPixels);
  EXPECT_EQ(browser->rasterization_scale, static_cast<double>(f.window().dpi_scale));
  EXPECT_TRUE(browser->visible);

  // Destroying the element closes the browser, takes its page down and deletes the folder.
  browser->AddRef();
  EXPECT_EQ(_UI_Destroy(f.hwnd(), web), 1);
  f.pump();
  EXPECT_TRUE(browser->closed);
  EXPECT_EQ(browser->registered_handlers(), 0);
  EXPECT_TRUE(root->children.empty());
  EXPECT_FALSE(folder_exists(folder));
  // This and the next check hold only while nothing else lies in these two folders, so a test that
  // puts folders there has to remove them.
  EXPECT_FALSE(folder_exists(expected_parent)) << "empty program and library folders go too";
  EXPECT_FALSE(folder_exists(parent_of(expected_parent)));
  browser->Release();
}

// Ids are handed out when a tab is asked for, before any browser exists. The two early tabs get 1
// and 2, and the web view's own address, opened after them, gets 3.
TEST(WebViewHost, TabsAskedForBeforeTheFirstPaintOpenFirst) {
  Fixture f;
  const int web = f.web_view(L"https://example.com/first");
  EXPECT_EQ(_UI_WebViewNewTab(f.hwnd(), web, L"https://a.example/"), 1);
  EXPECT_EQ(_UI_WebViewNewTab(f.hwnd(), web, nullptr), 2);
  EXPECT_EQ(_UI_WebViewGetTabCount(f.hwnd(), web), 0);
  f.paint();
  f.settle();
  ASSERT_EQ(_UI_WebViewGetTabCount(f.hwnd(), web), 3);
  // In the order of the tab ids. The second entry comes from the null address, which opens the
  // blank page.
  const std::wstring expected[] = {L"https://a.example/", L"about:blank", L"https://example.com/first"};
  for (int i = 0; i < 3; ++i) {
    const int tab = _UI_WebViewGetTabIdAt(f.hwnd(), web, i);
    EXPECT_EQ(tab, i + 1);
    EXPECT_EQ(f.browser_of(web, tab)->navigations, std::vector<std::wstring>{expected[i]});
  }
  EXPECT_EQ(_UI_WebViewGetCurrentTab(f.hwnd(), web), 3) << "each new tab becomes current as it arrives";
  EXPECT_EQ(f.runtime().browsers.size(), 3u);
  int visible = 0;
  for (standin::Browser* browser : f.runtime().browsers) visible += browser->visible ? 1 : 0;
  EXPECT_EQ(visible, 1) << "only the current tab shows";
}

TEST(WebViewHost, AnInitialAddressOfAnotherSchemeOpensTheBlankPage) {
  Fixture f;
  // The export refuses such an address; an element made otherwise falls back.
  EXPECT_EQ(_UI_WebView(f.hwnd(), 0, L"ftp://example.com/", 0, 0, 100, 100), 0);
  EXPECT_EQ(_UI_GetLastError(), 4);
  // Adds the element to the tree by hand, without the export's check of the address. It needs its
  // requested box before relayout() turns that into bounds, and both before the paint that starts
  // the runtime.
  auto* view = f.window().root->add_child<WebView>(L"ftp://example.com/");
  view->requested = mui::Rect{0, 0, 100, 100};
  f.window().register_element(view);
  f.window().relayout();
  f.paint();
  f.settle();
  ASSERT_EQ(view->m_tabs.size(), 1u);
  EXPECT_EQ(static_cast<standin::Browser*>(view->m_tabs[0]->webview)->navigations,
            std::vector<std::wstring>{L"about:blank"});
}

// Runs the same steps for each place where the runtime can say no. All of them must leave one
// counted tab with the error and the failure title; they differ in whether the web view can still
// open tabs afterwards.
TEST(WebViewHost, EveryFailureOfTheRuntimeLeavesAFailedTab) {
  struct Case {
    const char* what;
    void (*arrange)(standin::Runtime&);
    HRESULT error;
    // True when the failure concerns the environment, which all tabs of the web view share. False
    // when it concerns one browser, so that the next tab can still succeed.
    bool environment_failed;
  };
  // The *_call_result fields make the call itself fail, while environment_result and
  // controller_results arrive later as the answer to a call that was accepted. Both routes have to
  // end in the same kind of failed tab.
  const Case cases[] = {
      {"environment refused at once", [](standin::Runtime& r) { r.environment_call_result = E_ACCESSDENIED; },
       E_ACCESSDENIED, true},
      {"environment failed later",
       [](standin::Runtime& r) { r.environment_result = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND); },
       HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), true},
      {"environment without composition", [](standin::Runtime& r) { r.offer_environment3 = false; }, E_NOINTERFACE,
       true},
      {"browser refused at once", [](standin::Runtime& r) { r.controller_call_result = E_OUTOFMEMORY; }, E_OUTOFMEMORY,
       false},
      {"browser failed later", [](standin::Runtime& r) { r.controller_results.push_back(E_ABORT); }, E_ABORT, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new fixture for each row, so the failure set up for one does not carry over to the next.
    Fixture f;
    LogCapture log;
    // Has to come before the web view starts, because starting it already uses the environment and
    // the first browser.
    c.arrange(f.runtime());
    const int web = f.started_web_view();
    // Lets the second tab below get its browser in the row where the call itself was refused. The
    // row that pushes E_ABORT needs no such reset, as that result is used up by the first browser.
    f.runtime().controller_call_result = S_OK;
    ASSERT_EQ(_UI_WebViewGetTabCount(f.hwnd(), web), 1);
    const int tab = _UI_WebViewGetCurrentTab(f.hwnd(), web);
    EXPECT_EQ(f.tab_title(web, tab), L"WebView2 \u521B\u5EFA\u5931\u8D25");
    EXPECT_EQ(f.view(web)->find_tab(tab)->error, c.error);
    EXPECT_EQ(events(), (std::vector<Event>{{"tab", web, mui::TabAdded, tab}}));
    EXPECT_TRUE(log.contains(L"WebView tab creation failed (web=" + std::to_wstring(web) + L" tab=1 hr=" +
                             hex32(c.error) + L")"));
    // The flag that decides about later tabs: once it is set, a new tab is refused with 0 and last
    // error 8, as checked below.
    EXPECT_EQ(f.view(web)->m_init_failed, c.environment_failed);
    // A new tab after a failed environment is refused; otherwise it opens.
    const int next = _UI_WebViewNewTab(f.hwnd(), web, L"https://example.com/again");
    if (c.environment_failed) {
      EXPECT_EQ(next, 0);
      EXPECT_EQ(_UI_GetLastError(), 8);
    } else {
      // The failed tab keeps id 1, so the next one gets 2.
      EXPECT_EQ(next, 2);
      f.settle();
      EXPECT_NE(f.browser_of(web, 2), nullptr);
    }
    // The failed tab can be switched to and closed like any other.
    EXPECT_EQ(_UI_WebViewSwitchTab(f.hwnd(), web, tab), 1);
    EXPECT_EQ(_UI_WebViewCloseTab(f.hwnd(), web, tab), 1);
  }
}

// The third fixture argument turns composition off. The page has nowhere to hang then, so the web
// view counts its environment as failed, although the runtime itself was not told to fail.
TEST(WebViewHost, WithoutCompositionTheTabFailsAndTheEnvironmentWithIt) {
  Fixture f(640, 480, false);
  LogCapture log;
  const int web = f.started_web_view();
  EXPECT_EQ(f.view(web)->find_tab(1)->error, E_NOINTERFACE);
  EXPECT_TRUE(f.view(web)->m_init_failed);
  EXPECT_TRUE(log.contains(L"spawn_tab: composition unavailable (env3/dcomp missing)"));
}

// The profile folder is made before the environment is asked for. When that fails, the runtime is
// never called, and both the tab asked for early and the web view's own tab have to carry the
// error.
TEST(WebViewHost, NoProfileFolderFailsEveryPendingTab) {
  wchar_t saved_tmp[MAX_PATH] = {};
  wchar_t saved_temp[MAX_PATH] = {};
  // GetTempPathW looks at TMP before TEMP, so both are redirected and both are put back.
  GetEnvironmentVariableW(L"TMP", saved_tmp, MAX_PATH);
  GetEnvironmentVariableW(L"TEMP", saved_temp, MAX_PATH);
  Fixture f;
  LogCapture log;
  const int web = f.web_view();
  EXPECT_EQ(_UI_WebViewNewTab(f.hwnd(), web, L"https://example.com/b"), 1);
  // A temporary folder under a file cannot hold folders.
  wchar_t program[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  const std::wstring blocked = std::wstring(program) + L"\\";
  SetEnvironmentVariableW(L"TMP", blocked.c_str());
  SetEnvironmentVariableW(L"TEMP", blocked.c_str());
  f.paint();
  // The folder is attempted inside paint(), so the variables can be restored at once and settle()
  // already runs with the usual ones.
  SetEnvironmentVariableW(L"TMP", saved_tmp);
  SetEnvironmentVariableW(L"TEMP", saved_temp);
  f.settle();
  EXPECT_TRUE(log.contains(L"WebView could not create an isolated profile directory"));
  EXPECT_EQ(f.runtime().environments_created, 0);
  ASSERT_EQ(_UI_WebViewGetTabCount(f.hwnd(), web), 2);
  // The cast is needed because the literal does not fit a signed 32-bit value and is therefore
  // unsigned, while HRESULT is signed.
  for (int tab : {1, 2}) EXPECT_EQ(f.view(web)->find_tab(tab)->error, static_cast<HRESULT>(0x80070052));
}

// Destroys the element while an answer is still owed, once for the environment and once for the
// browser. settle() then lets the late answer arrive, and it must not reach the freed element or
// report a tab.
TEST(WebViewHost, LateAnswersAfterTheElementIsGoneDoNothing) {
  for (bool during_browser : {false, true}) {
    SCOPED_TRACE(during_browser ? "browser being made" : "environment being made");
    Fixture f;
    const int web = f.web_view();
    f.paint();
    if (during_browser) f.runtime().deliver(1);  // the environment arrives; the browser is owed
    EXPECT_EQ(_UI_Destroy(f.hwnd(), web), 1);
    f.pump();
    f.settle();
    EXPECT_TRUE(events().empty());
    if (during_browser) {
      ASSERT_EQ(f.runtime().browsers.size(), 1u);
      EXPECT_EQ(f.runtime().browsers[0]->registered_handlers(), 0) << "nobody took the late browser";
      EXPECT_TRUE(f.runtime().browsers[0]->navigations.empty());
    }
  }
}

TEST(WebViewHost, BoundsReachTheBrowsersOnlyWhenTheyChange) {
  Fixture f;
  const int web = f.started_web_view();
  // The new tab becomes the current one, so the first browser is hidden from here on. That lets
  // the test check that hidden tabs are moved and resized too.
  _UI_WebViewNewTab(f.hwnd(), web, nullptr);
  f.settle();
  standin::Browser* first = f.browser_of(web, 1);
  standin::Browser* second = f.browser_of(web, 2);
  f.paint();  // the tabs' first bounds
  // Counts taken once everything is in place; the checks below look only at the difference. The
  // second browser is measured against this number as well, so both must have been notified
  // equally often so far.
  const int notes = first->position_notes;
  standin::Device* device = standin::Composition::get().device.get();
  const int commits = device->commits;
  f.paint();
  EXPECT_EQ(first->position_notes, notes) << "nothing moved";
  EXPECT_EQ(device->commits, commits);

  ASSERT_EQ(_UI_SetBounds(f.hwnd(), web, 40, 50, 200, 120), 1);
  f.window().relayout();
  f.paint();
  const mui::Rect bounds = f.view(web)->bounds;
  for (standin::Browser* browser : {first, second}) {
    // Exactly one more: changing place and size together is passed on as a single notification.
    EXPECT_EQ(browser->position_notes, notes + 1);
    EXPECT_EQ(browser->bounds.right, bounds.w);
    EXPECT_EQ(browser->bounds.bottom, bounds.h);
    auto* page = static_cast<standin::Visual*>(static_cast<IDCompositionVisual*>(
        static_cast<IUnknown*>(browser->root_visual_target.get())));
    EXPECT_EQ(page->x, static_cast<float>(bounds.x));
    EXPECT_EQ(page->y, static_cast<float>(bounds.y));
  }
  // Changes to a composition tree take effect only with a commit, so moving the visuals without
  // one would show nothing.
  EXPECT_GT(device->commits, commits);
}

// A whole frame that leaves the web view out (below the window) still does
// what its paint would besides drawing: the browser is made, and the page
// follows the element's box rather than staying where it last showed.
TEST(WebViewHost, AWebViewOutOfTheWindowStartsAndFollowsItsBox) {
  Fixture f;
  const int web = f.web_view(L"https://example.com/", 10, 2000, 300, 200);
  f.paint();
  // The box starts at y 2000, below the window, so the element is not drawn, and yet the paint
  // starts the runtime.
  EXPECT_EQ(f.runtime().environments_created, 1);
  f.settle();
  standin::Browser* browser = f.browser_of(web, 1);
  ASSERT_NE(browser, nullptr);
  // The new box is outside the window again, so the page has to follow it without ever having been
  // shown.
  ASSERT_EQ(_UI_SetBounds(f.hwnd(), web, 40, 2400, 200, 120), 1);
  f.window().relayout();
  f.paint();
  const mui::Rect bounds = f.view(web)->bounds;
  auto* page = static_cast<standin::Visual*>(
      static_cast<IDCompositionVisual*>(static_cast<IUnknown*>(browser->root_visual_target.get())));
  EXPECT_EQ(page->y, static_cast<float>(bounds.y));
  EXPECT_EQ(browser->bounds.right, bounds.w);
}

// The page is a visual over everything the window draws: it shows only the
// part of the element inside its scroll view, goes while none of it is, and
// comes back where the element is when scrolled back. It keeps its full size
// all along, so it neither reflows nor shifts inside the part that shows.
TEST(WebViewHost, APageShowsOnlyThePartOfItsElementInsideItsScrollView) {
  Fixture f;
  const int scroll = _UI_ScrollView(f.hwnd(), 0, 10, 300, 400, 100);
  const int content = _UI_ScrollGetContent(f.hwnd(), scroll);
  // The panel above pushes the web view down, and the one below makes the content long enough to
  // scroll. Together the three are at least 100 + 80 + 300 = 480 high, so a view of 100 can scroll
  // to 380 or more, past the largest position used, 300.
  ASSERT_GT(_UI_Panel(f.hwnd(), content, 0, 0, 300, 100), 0);
  const int web = _UI_WebView(f.hwnd(), content, L"https://example.com/", 0, 0, 300, 80);
  ASSERT_GT(web, 0);
  ASSERT_GT(_UI_Panel(f.hwnd(), content, 0, 0, 300, 300), 0);
  f.paint();
  f.settle();
  standin::Browser* browser = f.browser_of(web, 1);
  ASSERT_NE(browser, nullptr);
  auto* page = static_cast<standin::Visual*>(
      static_cast<IDCompositionVisual*>(static_cast<IUnknown*>(browser->root_visual_target.get())));

  // The scroll view spans y 300 to 400; the web view, 80 high, starts 108
  // below the top of its content.
  struct Case {
    const char* what;
    int position;
    int page_y;
    bool visible;
    float clip_top;  // relative to the page; meaningful while visible
    float clip_bottom;
  };
  // The page's y is 300 + 108 minus the scroll position. At 48 it is 360, so the page would end at
  // 440; the view ends at 400, which leaves 0 to 40 of the page. At 148 it is 260, so the 40 above
  // the view are cut and 40 to 80 shows. At 0 the page starts at 408, and at 300 it ends at 188,
  // both outside the view.
  const Case cases[] = {
      {"below the view", 0, 408, false, 0, 0},
      {"cut at the bottom", 48, 360, true, 0, 40},
      {"wholly inside", 108, 300, true, 0, 80},
      {"cut at the top", 148, 260, true, 40, 80},
      {"above the view", 300, 108, false, 0, 0},
      {"scrolled back", 108, 300, true, 0, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(_UI_ScrollSetPosition(f.hwnd(), scroll, c.position), 1);
    f.paint();
    const mui::Rect bounds = f.view(web)->bounds;
    EXPECT_EQ(bounds.y, c.page_y);
    EXPECT_EQ(page->x, static_cast<float>(bounds.x));
    // Checked in the hidden cases too: the visual keeps following the element, so it is in the
    // right place when it shows again.
    EXPECT_EQ(page->y, static_cast<float>(c.page_y));
    EXPECT_EQ(browser->bounds.right, bounds.w);
    EXPECT_EQ(browser->bounds.bottom, 80);
    EXPECT_EQ(browser->visible, c.visible);
    if (!c.visible) continue;
    // A failed EXPECT lets the remaining positions run, and the line after it keeps the empty
    // optional from being dereferenced.
    EXPECT_TRUE(page->clip.has_value());
    if (!page->clip) continue;
    EXPECT_EQ(page->clip->left, 0.0f);
    EXPECT_EQ(page->clip->top, c.clip_top);
    EXPECT_EQ(page->clip->right, static_cast<float>(bounds.w));
    EXPECT_EQ(page->clip->bottom, c.clip_bottom);
  }
}

// Hides the page in two ways, by the element's own visibility and by an overlay above it, and
// checks after each that it comes back with the same browser.
TEST(WebViewHost, ThePageHidesWithTheElementAndUnderOverlays) {
  Fixture f;
  const int web = f.started_web_view();
  standin::Browser* browser = f.current_browser(web);
  ASSERT_TRUE(browser->visible);

  ASSERT_EQ(_UI_SetVisible(f.hwnd(), web, 0), 1);
  f.paint();
  EXPECT_FALSE(browser->visible);
  ASSERT_EQ(_UI_SetVisible(f.hwnd(), web, 1), 1);
  f.paint();
  EXPECT_TRUE(browser->visible);

  // An open overlay over the element: the page goes and a panel stands in.
  struct Cover : mui::Element {
    mui::Rect area;
    mui::Rect overlay_rect() const override { return area; }
  } cover;
  // The same box as the web view, so the overlay covers the page completely.
  cover.area = f.view(web)->bounds;
  f.window().overlays.push_back(&cover);
  f.paint();
  EXPECT_FALSE(browser->visible);
  EXPECT_TRUE(f.view(web)->m_covered);
  f.window().overlays.clear();
  f.paint();
  EXPECT_TRUE(browser->visible);
  EXPECT_EQ(browser->navigations.size(), 1u) << "the page shows again without reloading";
}

TEST(WebViewHost, MouseInputGoesToTheCurrentPageRelativeToTheElement) {
  Fixture f;
  const int web = f.started_web_view();
  WebView* view = f.view(web);
  standin::Browser* browser = f.current_browser(web);
  // 7 and 9 pixels inside the element, wherever layout has put it. The page has to receive exactly
  // (7, 9).
  const int x = view->bounds.x + 7;
  const int y = view->bounds.y + 9;
  view->on_mouse_down(x, y, mui::MouseButton::Left);
  view->on_mouse_move(x + 1, y);
  view->on_mouse_up(x + 1, y, mui::MouseButton::Left);
  view->on_mouse_down(x, y, mui::MouseButton::Right);
  ASSERT_EQ(browser->mouse.size(), 4u);
  EXPECT_EQ(browser->focus_moves, 2) << "a press gives the page the focus first";
  // One code for each of the four calls above, in the same order.
  const int kinds[] = {0x201, 0x200, 0x202, 0x204};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(browser->mouse[static_cast<std::size_t>(i)].kind, kinds[i]);
  EXPECT_EQ(browser->mouse[0].point.x, 7);
  EXPECT_EQ(browser->mouse[0].point.y, 9);

  // The wheel arrives unscaled, and a small turn never becomes 0.
  f.window().dpi_scale = 1.5f;
  browser->mouse.clear();
  // The turn is divided by the scale: 180 / 1.5 = 120. For 1 the result is about 0.67, which would
  // be cut to 0 and lose the turn, so it is kept at 1, and likewise at -1 for the other direction.
  for (int delta : {1, -1, 180, -180}) view->on_mouse_wheel(delta);
  const int expected[] = {1, -1, 120, -120};
  ASSERT_EQ(browser->mouse.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(browser->mouse[static_cast<std::size_t>(i)].kind, 0x20A);
    EXPECT_EQ(static_cast<int>(browser->mouse[static_cast<std::size_t>(i)].data), expected[i]);
  }
  f.window().dpi_scale = 1.0f;

  browser->mouse.clear();
  view->on_mouse_leave();
  ASSERT_EQ(browser->mouse.size(), 1u);
  // Leaving is sent on as an event of its own, with no keys and a point of 0 instead of the last
  // position.
  EXPECT_EQ(browser->mouse[0].kind, 0x2A3);
  EXPECT_EQ(browser->mouse[0].keys, 0);
  EXPECT_EQ(browser->mouse[0].point.x, 0);
}

TEST(WebViewHost, NewDrawingObjectsTakeThePagesAlong) {
  Fixture f;
  const int web = f.started_web_view();
  standin::Browser* browser = f.current_browser(web);
  // Holds its own reference to the old root, so its children can still be read after the window
  // drops it. It also keeps the address in use, so the new root cannot be given the same one and
  // the comparison below means something.
  mui::ComRef<standin::Visual> old_root = mui::ComRef<standin::Visual>::share(standin::Composition::get().root.get());
  ASSERT_EQ(old_root->children.size(), 1u);
  // As after a lost device: the window makes its drawing objects anew.
  mui::release_render_target(f.window());
  f.paint();
  standin::Visual* new_root = standin::Composition::get().root.get();
  ASSERT_NE(new_root, old_root.get());
  EXPECT_TRUE(old_root->children.empty());
  ASSERT_EQ(new_root->children.size(), 1u);
  // The visual under the new root is still the one the browser draws into, so the page has moved
  // over and was not made again.
  EXPECT_EQ(static_cast<IUnknown*>(static_cast<IDCompositionVisual*>(new_root->children[0])),
            browser->root_visual_target.get());
  EXPECT_EQ(new_root->children[0]->x, static_cast<float>(f.view(web)->bounds.x));
  EXPECT_TRUE(browser->visible);
}

TEST(WebViewHost, RuntimePresenceIsReadFromTheVersionQuery) {
  Fixture f;
  EXPECT_EQ(_UI_WebViewIsRuntimeInstalled(), 1);
  f.runtime().installed = false;
  EXPECT_EQ(_UI_WebViewIsRuntimeInstalled(), 0);
}

// ---- stale profile folders -----------------------------------------------------------------------

void write_file(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << testing::PrintToString(path);
  DWORD written = 0;
  WriteFile(file, "x", 1, &written, nullptr);
  CloseHandle(file);
}
// Also true for folders, so it can be used to check that nothing at all is left under a name.
bool file_exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Another process of the session that still runs.
DWORD running_process() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless the structure's size is filled in first.
  entry.dwSize = sizeof entry;
  DWORD found = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && found == 0; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == 0 || entry.th32ProcessID == GetCurrentProcessId()) continue;
    // SYNCHRONIZE is all that waiting needs. Processes that refuse even this are passed over.
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, entry.th32ProcessID);
    if (process == nullptr) continue;
    // With a timeout of 0 this only looks: a process handle is signalled once the process has
    // ended, so WAIT_TIMEOUT means it still runs.
    if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) found = entry.th32ProcessID;
    CloseHandle(process);
  }
  CloseHandle(snapshot);
  return found;
}

// Lays out one stale folder and five that must stay, then makes a new profile folder, which is
// what sets off the clean-up. Everything is placed under the folder of this very test program,
// since that is where the clean-up looks.
TEST(WebViewHost, OnlyFoldersOfFinishedProcessesAreCleanedAndLinksAreNotFollowed) {
  wchar_t temp_buffer[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp_buffer);
  const std::wstring temp = temp_buffer;
  wchar_t program[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  const std::wstring words = temp + L"KIV_WebView2";
  const std::wstring level3 = words + L"\\" + mui::hash_text(mui::program_path_hash(program));
  // CreateDirectoryW makes one level at a time, so the outer folder comes first. The results are
  // not checked because the folders may already exist.
  CreateDirectoryW(words.c_str(), nullptr);
  CreateDirectoryW(level3.c_str(), nullptr);

  // A folder outside, reachable through a link inside a stale folder.
  const std::wstring outside = temp + L"kiv_webview_outside";
  CreateDirectoryW(outside.c_str(), nullptr);
  write_file(outside + L"\\keep.txt");

  const std::wstring guid = L"_0F8FAD5BD9CB469FA16570867728950E";
  const DWORD running = running_process();
  ASSERT_NE(running, 0u);
  // 4000000000 still fits a 32-bit process id but is far above the ids in normal use, so it stands
  // for a process that has ended.
  const std::wstring gone = level3 + L"\\4000000000" + guid;
  // Folders the clean-up must leave alone: one of another running process, one of this process,
  // one with id 0, one with a letter after the digits, and one whose name has no id at all.
  const std::wstring kept[] = {
      level3 + L"\\" + std::to_wstring(running) + guid,
      level3 + L"\\" + std::to_wstring(GetCurrentProcessId()) + guid,
      level3 + L"\\0" + guid,
      level3 + L"\\4000000000x" + guid,
      level3 + L"\\notours",
  };
  CreateDirectoryW(gone.c_str(), nullptr);
  CreateDirectoryW((gone + L"\\Default").c_str(), nullptr);
  write_file(gone + L"\\Default\\Cookies");
  // DeleteFileW refuses a read-only file, so the clean-up has to clear this attribute to get the
  // folder away.
  SetFileAttributesW((gone + L"\\Default\\Cookies").c_str(), FILE_ATTRIBUTE_READONLY);
  // Where the system makes links (Wine 8 does not), one inside the stale folder
  // must go without what it points at.
  CreateSymbolicLinkW((gone + L"\\link").c_str(), outside.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY | 0x2);
  const DWORD link_attributes = GetFileAttributesW((gone + L"\\link").c_str());
  // Used only in the failure message below, to tell whether the link could be made on this system.
  const bool linked = link_attributes != INVALID_FILE_ATTRIBUTES && (link_attributes & FILE_ATTRIBUTE_REPARSE_POINT);
  for (const std::wstring& folder : kept) CreateDirectoryW(folder.c_str(), nullptr);

  std::wstring made;
  // The clean-up runs as part of making the new folder, so every check after this line depends on
  // it.
  ASSERT_TRUE(WebView::make_profile_folder(&made));
  EXPECT_FALSE(file_exists(gone)) << "the folder of a finished process goes with all it holds";
  // Deleting through the link instead of removing the link itself would have taken this file
  // along.
  EXPECT_TRUE(file_exists(outside + L"\\keep.txt")) << "linked=" << linked;
  for (const std::wstring& folder : kept) EXPECT_TRUE(folder_exists(folder)) << testing::PrintToString(folder);
  EXPECT_TRUE(folder_exists(made));
  // kept[1] carries this process's id too, so the two names can differ only in the GUID.
  EXPECT_NE(made, kept[1]) << "a fresh GUID for every folder";

  // Deletes the new folder and would go on to the program's folder if that were empty. The five
  // kept folders are still in it, so it has to stay.
  WebView::delete_profile_folder(made);
  EXPECT_TRUE(folder_exists(level3)) << "a program folder that still holds others stays";
  // RemoveDirectoryW takes only empty folders, so the tidying goes from the inside out.
  for (const std::wstring& folder : kept) RemoveDirectoryW(folder.c_str());
  DeleteFileW((outside + L"\\keep.txt").c_str());
  RemoveDirectoryW(outside.c_str());
  RemoveDirectoryW(level3.c_str());
  RemoveDirectoryW(words.c_str());
}

}  // namespace
