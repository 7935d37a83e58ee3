// The element picker (the stand-in reads the nonce from the picker script the
// host sends) and script requests: results by format, staleness, limits,
// release, DevTools calls and the exact text of locator calls.
#include "tests/win/webview/webview_fixture.h"

namespace {

using namespace webview_test;
using mui::WebView;

// These wrap Win32 codes as HRESULTs: 0x8007 in the high half, the code in the low half, so 0x3E3
// is 995. The literals are unsigned and too large for the signed HRESULT, hence the casts.
constexpr HRESULT kAborted = static_cast<HRESULT>(0x800703E3);
constexpr HRESULT kNotReady = static_cast<HRESULT>(0x80070015);
constexpr HRESULT kLocatorMissing = static_cast<HRESULT>(0x8007045A);

// Both the address the picker page is loaded from and the sender that an accepted message must
// carry.
const std::wstring kPage = L"https://example.com/page";
const std::wstring kPayload =
    L"{\"css\":\"#main > a\",\"xpath\":\"/html/body/a\",\"tag\":\"a\",\"id\":\"\",\"cls\":\"x\",\"txt\":\"Go\"}";

// Member order and the lack of spaces matter: the rejection table below cuts this text at fixed
// offsets. The payload goes in unquoted, so a caller passes JSON, either an object or a bare null.
std::wstring message(const std::wstring& nonce, int tab, uint64_t navigation, const std::wstring& type = L"pick",
                     const std::wstring& payload = kPayload) {
  return L"{\"v\":1,\"type\":\"" + type + L"\",\"nonce\":\"" + nonce + L"\",\"tabId\":" + std::to_wstring(tab) +
         L",\"navigation\":" + std::to_wstring(navigation) + L",\"payload\":" + payload + L"}";
}

// A web view on kPage whose picker scripts answer 1.
struct PickFixture : Fixture {
  int web = 0;
  standin::Browser* browser = nullptr;
  PickFixture() {
    // The answer is keyed on a substring, so both the start and the stop script match. With
    // nullopt this hook gives no answer for other scripts.
    runtime().script_answers = [](const std::wstring& script) -> std::optional<std::pair<HRESULT, std::wstring>> {
      if (script.find(L"__wlp") != std::wstring::npos) return std::pair{S_OK, std::wstring(L"1")};
      return std::nullopt;
    };
    web = started_web_view(kPage.c_str());
    browser = current_browser(web);
    browser->load(kPage);
    settle();
    // Starting the web view and loading the page raise events of their own. They are dropped here
    // so that tests can compare the whole list.
    events().clear();
  }
  // Starts a pick and answers the picker script; the nonce the page got.
  std::wstring start() {
    // The answer 1 to the picker script arrives during settle(), so the pick is confirmed by the
    // time the nonce is read. The nonce is taken from the last script sent, which holds only while
    // nothing else runs a script in between.
    EXPECT_EQ(_UI_WebViewStartPick(hwnd(), web), 1);
    settle();
    return browser->pick_nonce(browser->scripts.size() - 1);
  }
  // Asks for the length first, then copies into a buffer with one more place for the terminator,
  // which the resize cuts off again. The full copy consumes the pick, so a second call gives an
  // empty string. With no result the length is 0 and the buffer holds just the terminator.
  std::wstring pick() {
    const int length = _UI_WebViewGetPick(hwnd(), web, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    _UI_WebViewGetPick(hwnd(), web, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return text;
  }
  // The same event reports a result and a pick that ended without one. Only reading the pick tells
  // them apart.
  std::vector<Event> pick_ready() const { return {{"tab", web, mui::PickReady, 1}}; }
};

TEST(WebViewPick, OnlyTheRunningPicksOwnMessageIsAccepted) {
  PickFixture f;
  LogCapture log;
  const std::wstring nonce = f.start();
  // 32 hex digits, 4 hyphens and 2 braces make 38.
  ASSERT_EQ(nonce.size(), 38u) << "a GUID with its braces";
  const std::wstring& script = f.browser->scripts.back().text;
  EXPECT_EQ(script.rfind(L"(function(nonce,tabId,navigation){", 0), 0u);
  // The nonce, tab 1 and navigation 1 are passed as arguments of the script's outer function. The
  // page has to send the same three values back in its message.
  EXPECT_NE(script.find(L"})(\"" + nonce + L"\",1,1)"), std::wstring::npos);
  EXPECT_EQ(_UI_WebViewIsPicking(f.hwnd(), f.web), 1);
  EXPECT_GE(f.browser->focus_moves, 1) << "the keyboard goes to the page";

  const uint64_t navigation = f.view(f.web)->find_tab(1)->navigation;
  // Each row spoils one thing and leaves the rest valid, so a rejection can be traced to that
  // check alone. The substr(1) drops the opening brace to put a member in front; substr(6) drops
  // the six characters {"v":1 to write the version anew.
  const struct {
    const char* what;
    std::wstring from;
    std::wstring text;
    bool as_string;
  } rejected[] = {
      {"a wrong nonce", kPage, message(L"{00000000-0000-0000-0000-000000000000}", 1, navigation), true},
      {"another tab id", kPage, message(nonce, 2, navigation), true},
      {"an older navigation", kPage, message(nonce, 1, navigation - 1), true},
      {"a seventh member", kPage, L"{\"x\":1," + message(nonce, 1, navigation).substr(1), true},
      {"v written as 1.0", kPage, L"{\"v\":1.0" + message(nonce, 1, navigation).substr(6), true},
      {"a payload member that is a number", kPage,
       message(nonce, 1, navigation, L"pick",
               L"{\"css\":1,\"xpath\":\"/a\",\"tag\":\"a\",\"id\":\"\",\"cls\":\"\",\"txt\":\"\"}"),
       true},
      {"another page", L"https://evil.example/", message(nonce, 1, navigation), true},
      {"not a string", kPage, message(nonce, 1, navigation), false},
  };
  // The rows share one running pick, so each rejection must leave it intact for the next row and
  // for the valid message after the loop.
  for (const auto& c : rejected) {
    SCOPED_TRACE(c.what);
    f.browser->web_message(c.from, c.text, c.as_string);
    f.settle();
    EXPECT_EQ(_UI_WebViewIsPicking(f.hwnd(), f.web), 1) << "a forged or stale message never ends the pick";
    EXPECT_TRUE(events().empty());
  }
  // Eight rows, seven log lines. The log names tab 1 even for the message that claims tab 2, so it
  // reports the receiving tab and not the message's own claim.
  EXPECT_EQ(log.count(L"WebMessageReceived: rejected invalid or stale pick message (tab=1)"), 7u)
      << "the non-string message is ignored without a log";

  // Picking ends inside the message handler, while the event waits until settle(). A caller can
  // therefore see the pick as over before its callback has run.
  f.browser->web_message(kPage, message(nonce, 1, navigation));
  EXPECT_EQ(_UI_WebViewIsPicking(f.hwnd(), f.web), 0);
  EXPECT_TRUE(events().empty()) << "the callback comes on a later step";
  f.settle();
  EXPECT_EQ(events(), f.pick_ready());
  EXPECT_TRUE(log.contains(L"WebMessageReceived: accepted pick result"));

  // The pick is read once: a length query and a cut copy keep it.
  EXPECT_EQ(_UI_WebViewGetPick(f.hwnd(), f.web, nullptr, 0), static_cast<int>(kPayload.size()));
  // The payload has 81 characters, so 8 places cannot hold it. The return value is still the full
  // 81, and error 6 marks the cut copy, so the caller can retry with a larger buffer.
  wchar_t small[8] = {};
  EXPECT_EQ(_UI_WebViewGetPick(f.hwnd(), f.web, small, 8), static_cast<int>(kPayload.size()));
  EXPECT_EQ(_UI_GetLastError(), 6);
  EXPECT_EQ(f.pick(), kPayload);
  EXPECT_EQ(_UI_WebViewGetPick(f.hwnd(), f.web, nullptr, 0), 0);

  // The same message again, after the pick ended: rejected.
  f.browser->web_message(kPage, message(nonce, 1, navigation));
  f.settle();
  // The list was not cleared, so the one event is the PickReady of the accepted message; the
  // replay added none.
  EXPECT_EQ(events().size(), 1u);
}

TEST(WebViewPick, EveryEndOfAPickReachesTheCallbackWithoutAResult) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing. What they need comes
    // in as the fixture and the nonce, and those that don't use the nonce leave it unnamed.
    void (*end)(PickFixture& f, const std::wstring& nonce);
  };
  const Case cases[] = {
      {"Escape in the page",
       [](PickFixture& f, const std::wstring& nonce) {
         // A cancel needs the same nonce, tab and navigation as a result; only the type and the
         // null payload differ.
         f.browser->web_message(kPage, message(nonce, 1, f.view(f.web)->find_tab(1)->navigation, L"cancel", L"null"));
       }},
      {"the page navigates", [](PickFixture& f, const std::wstring&) { f.browser->load(L"https://example.com/next"); }},
      {"the tab closes", [](PickFixture& f, const std::wstring&) { _UI_WebViewCloseTab(f.hwnd(), f.web, 1); }},
      {"the script stops it",
       [](PickFixture& f, const std::wstring&) {
         EXPECT_EQ(_UI_WebViewStopPick(f.hwnd(), f.web), 1);
         EXPECT_EQ(f.browser->scripts.back().text,
                   L"(function(){if(window.__wlp_stop)window.__wlp_stop();if(window.__wlp)window.__wlp.on=false;})()");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new fixture for each case, since an ending may leave the tab closed or on another page.
    PickFixture f;
    const std::wstring nonce = f.start();
    c.end(f, nonce);
    // Checked before settle(): each of the four endings stops the pick at once, and only the
    // callback is deferred.
    EXPECT_EQ(_UI_WebViewIsPicking(f.hwnd(), f.web), 0);
    f.settle();
    std::vector<Event> got;
    // Navigating or closing a tab can add other tab events, so only PickReady is kept. The
    // comparison then also proves that it came exactly once.
    for (const Event& e : events()) {
      if (e.a == mui::PickReady) got.push_back(e);
    }
    EXPECT_EQ(got, f.pick_ready());
    EXPECT_EQ(f.pick(), L"");
  }
}

TEST(WebViewPick, AMessageFromTheNextPageIsStale) {
  PickFixture f;
  const std::wstring nonce = f.start();
  const uint64_t old_navigation = f.view(f.web)->find_tab(1)->navigation;
  f.browser->load(L"https://example.com/next");
  f.settle();
  // Drops the PickReady caused by the navigation itself, so that an event seen below could come
  // only from the message.
  events().clear();
  // The sender is the page now loaded and the navigation number is raised by one, but the nonce
  // belongs to the pick that the navigation ended.
  f.browser->web_message(L"https://example.com/next", message(nonce, 1, old_navigation + 1));
  f.settle();
  EXPECT_TRUE(events().empty());
}

TEST(WebViewPick, APickerThatDoesNotAnswerOneEndsThePick) {
  for (bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "the script fails" : "the script answers something else");
    PickFixture f;
    // Replaces the fixture's hook, so it must be set before the pick starts. A successful call
    // that answers null counts as a failure just like E_FAIL, because the script has to answer 1.
    f.runtime().script_answers = [fails](const std::wstring&) -> std::optional<std::pair<HRESULT, std::wstring>> {
      return fails ? std::pair{E_FAIL, std::wstring(L"null")} : std::pair{S_OK, std::wstring(L"null")};
    };
    EXPECT_EQ(_UI_WebViewStartPick(f.hwnd(), f.web), 1);
    // The start succeeds and the pick runs until the bad answer is delivered by settle().
    EXPECT_EQ(_UI_WebViewIsPicking(f.hwnd(), f.web), 1);
    f.settle();
    EXPECT_EQ(_UI_WebViewIsPicking(f.hwnd(), f.web), 0);
    EXPECT_EQ(events(), f.pick_ready());
  }

  // A start that the browser refuses changes nothing, with no code.
  PickFixture f;
  f.browser->execute_result = E_FAIL;
  EXPECT_EQ(_UI_WebViewStartPick(f.hwnd(), f.web), 0);
  EXPECT_EQ(_UI_GetLastError(), 0);
  EXPECT_EQ(_UI_WebViewIsPicking(f.hwnd(), f.web), 0);
}

// ---- requests ------------------------------------------------------------------------------------

// The request callbacks among the events (tab events interleave with them).
std::vector<Event> requests() {
  std::vector<Event> got;
  for (const Event& e : events()) {
    // The string_view makes this a comparison of characters, not of pointers.
    if (std::string_view(e.kind) == "request") got.push_back(e);
  }
  return got;
}

// No script answers are installed here: a request stays pending until the test calls
// answer_script() with the script's index in the order sent.
struct RequestFixture : Fixture {
  int web = 0;
  standin::Browser* browser = nullptr;
  RequestFixture() {
    web = started_web_view();
    browser = current_browser(web);
    events().clear();
  }
  int run(const wchar_t* script) { return _UI_WebViewExecuteScriptAsync(hwnd(), web, script, &on_request); }
  int status(int request) { return _UI_WebViewResultStatus(hwnd(), web, request); }
  // Converted to HRESULT so that it compares with the constants without a mix of types.
  HRESULT error(int request) { return static_cast<HRESULT>(_UI_WebViewResultError(hwnd(), web, request)); }
  std::wstring result(int request) { return Fixture::result(web, request); }
};

TEST(WebViewRequests, ResultsKeepTheirFormat) {
  RequestFixture f;
  const struct {
    const char* what;
    bool locator;
    std::wstring answer;
    std::wstring result;
  } cases[] = {
      {"a number", false, L"2", L"2"},
      {"a string, raw", false, L"\"a \\\"b\\\"\"", L"\"a \\\"b\\\"\""},
      {"undefined, raw", false, L"null", L"null"},
      {"a string from a locator call", true, L"\"a \\\"b\\\"\\u2028\"", L"a \"b\"\u2028"},
      {"a number from a locator call", true, L"-1", L"-1"},
      {"null from a locator call", true, L"null", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int request = c.locator ? _UI_WebViewLocatorAsync(f.hwnd(), f.web, 13, L"css", L"p", 0, nullptr, &on_request)
                                  : f.run(L"1 + 1");
    ASSERT_GT(request, 0);
    EXPECT_EQ(_UI_GetLastError(), 0);
    // The status goes from 0, pending, to 1, done, or 2, failed. It is -1 with last error 7 once
    // the request has been released.
    EXPECT_EQ(f.status(request), 0);
    events().clear();
    f.browser->answer_script(f.browser->scripts.size() - 1, S_OK, c.answer);
    EXPECT_EQ(f.status(request), 1);
    EXPECT_TRUE(events().empty()) << "never from inside the runtime's handler";
    f.settle();
    EXPECT_EQ(events(), (std::vector<Event>{{"request", f.web, request, 1}}));
    EXPECT_EQ(f.result(request), c.result);
    EXPECT_EQ(f.error(request), S_OK);
    EXPECT_EQ(_UI_WebViewResultRelease(f.hwnd(), f.web, request), 1);
    EXPECT_EQ(f.status(request), -1);
    EXPECT_EQ(_UI_GetLastError(), 7);
  }
}

TEST(WebViewRequests, StaleAndImpossibleRequestsFail) {
  RequestFixture f;
  // The page navigates before the answer: the request ends as aborted at once.
  const int before = f.run(L"document.title");
  // Navigation aborts the pending request before settle() runs. The script's later answer must not
  // turn the failed request into a finished one.
  f.browser->load(L"https://example.com/other");
  EXPECT_EQ(f.status(before), 2);
  EXPECT_EQ(f.error(before), kAborted);
  f.browser->answer_script(0, S_OK, L"\"late\"");
  EXPECT_EQ(f.error(before), kAborted) << "a late answer changes nothing";
  f.settle();
  EXPECT_EQ(requests(), (std::vector<Event>{{"request", f.web, before, 2}}));
  // Filled beforehand so that the check on the first character proves the failed call wrote the
  // terminator.
  wchar_t buffer[16] = L"stale";
  EXPECT_EQ(_UI_WebViewResultGet(f.hwnd(), f.web, before, buffer, 16), 0);
  EXPECT_EQ(_UI_GetLastError(), 8);
  EXPECT_EQ(buffer[0], L'\0') << "an empty string is written on every path";

  // The browser refuses the call.
  f.browser->execute_result = E_ACCESSDENIED;
  // Unlike a refused pick, a refused script still yields a request number. The browser's own
  // HRESULT is kept under it, and the status and callback report the failure.
  const int refused = f.run(L"1");
  EXPECT_EQ(f.error(refused), E_ACCESSDENIED);
  f.browser->execute_result = S_OK;

  // The runtime's own failure.
  const int failing = f.run(L"throw 1");
  f.browser->answer_script(f.browser->scripts.size() - 1, E_INVALIDARG, L"");
  EXPECT_EQ(f.status(failing), 2);
  EXPECT_EQ(f.error(failing), E_INVALIDARG);

  // A failed tab as the current one: not ready; no current tab at all: aborted.
  f.runtime().controller_results.push_back(E_FAIL);
  _UI_WebViewNewTab(f.hwnd(), f.web, nullptr);
  f.settle();
  const int no_browser = f.run(L"1");
  EXPECT_EQ(f.error(no_browser), kNotReady);
  // Set directly to reach the state without a current tab.
  f.view(f.web)->m_current = -1;
  // Clears what the earlier requests reported. The callback of no_browser is still owed at this
  // point, since nothing has settled since, so it shows up below together with that of no_tab.
  events().clear();
  const int no_tab = f.run(L"1");
  EXPECT_GT(no_tab, 0);
  EXPECT_EQ(_UI_GetLastError(), 0);
  EXPECT_EQ(f.status(no_tab), 2);
  EXPECT_EQ(f.error(no_tab), kAborted);
  EXPECT_TRUE(events().empty()) << "failed requests are reported on a later step";
  f.settle();
  EXPECT_EQ(requests(), (std::vector<Event>{{"request", f.web, no_browser, 2}, {"request", f.web, no_tab, 2}}));
}

TEST(WebViewRequests, TheLimitOfHeldRequestsAndTheirRelease) {
  RequestFixture f;
  LogCapture log;
  std::vector<int> ids;
  // None of these is answered, so all 256 stay held. Numbers start at 1, which makes the last one
  // 256.
  for (int i = 0; i < 256; ++i) ids.push_back(f.run(L"1"));
  EXPECT_EQ(ids.back(), 256);
  EXPECT_EQ(f.run(L"1"), 0);
  EXPECT_EQ(_UI_GetLastError(), 9);
  // Locator calls count against the same limit as scripts. This second refusal also shows that the
  // limit is logged once, not per refusal.
  EXPECT_EQ(_UI_WebViewLocatorAsync(f.hwnd(), f.web, 19, nullptr, nullptr, 0, nullptr, nullptr), 0);
  EXPECT_EQ(_UI_GetLastError(), 9);
  EXPECT_EQ(log.count(L"WebView request limit reached"), 1u) << "logged once in the web view's life";
  EXPECT_EQ(log.count(L"WARNING: WebView retains"), 2u) << "at 192 and at 224";

  // A released pending request makes room, and its answer reaches nobody.
  EXPECT_EQ(_UI_WebViewResultRelease(f.hwnd(), f.web, ids[0]), 1);
  f.browser->answer_script(0, S_OK, L"1");
  f.settle();
  EXPECT_TRUE(events().empty());
  // Releasing request 1 frees its place but not its number: the next request is 257, so an old
  // number can't come to mean a new request.
  EXPECT_EQ(f.run(L"1"), 257);
}

// A request callback that releases its request and closes the tab.
void __stdcall release_and_close(HWND window, int element, int request, int status) {
  events().push_back({"request", element, request, status});
  _UI_WebViewResultRelease(window, element, request);
  _UI_WebViewCloseTab(window, element, 1);
}

TEST(WebViewRequests, ACallbackMayReleaseItsRequestAndCloseTheTab) {
  RequestFixture f;
  const int first = _UI_WebViewExecuteScriptAsync(f.hwnd(), f.web, L"1", &release_and_close);
  const int second = _UI_WebViewExecuteScriptAsync(f.hwnd(), f.web, L"2", &on_request);
  // Only the first script is answered. Its callback closes the tab while the second request is
  // pending, and the same settle() must then deliver the abort of that one.
  f.browser->answer_script(0, S_OK, L"1");
  f.settle();
  // The tab closed under the second request: it ends aborted.
  EXPECT_EQ(requests(), (std::vector<Event>{{"request", f.web, first, 1}, {"request", f.web, second, 2}}));
  EXPECT_EQ(f.error(second), kAborted);
  EXPECT_EQ(f.status(first), -1);
}

TEST(WebViewRequests, DevToolsCallsAndArguments) {
  RequestFixture f;
  // Null parameters are sent as an empty JSON object. The reply needs no answer from the test and
  // is complete after settle().
  const int request = _UI_WebViewCallCdpAsync(f.hwnd(), f.web, L"Page.reload", nullptr, &on_request);
  ASSERT_GT(request, 0);
  ASSERT_EQ(f.browser->devtools.size(), 1u);
  EXPECT_EQ(f.browser->devtools[0].method, L"Page.reload");
  EXPECT_EQ(f.browser->devtools[0].parameters, L"{}");
  f.settle();
  EXPECT_EQ(f.result(request), L"{\"result\":{}}");
  _UI_WebViewCallCdpAsync(f.hwnd(), f.web, L"Runtime.evaluate", L"{\"expression\":\"1\"}", nullptr);
  EXPECT_EQ(f.browser->devtools[1].parameters, L"{\"expression\":\"1\"}");

  // An empty method name is refused with error 4, as is a null script. An empty script differs
  // from a null one and gets a request.
  EXPECT_EQ(_UI_WebViewCallCdpAsync(f.hwnd(), f.web, L"", nullptr, nullptr), 0);
  EXPECT_EQ(_UI_GetLastError(), 4);
  EXPECT_EQ(_UI_WebViewExecuteScriptAsync(f.hwnd(), f.web, nullptr, nullptr), 0);
  EXPECT_EQ(_UI_GetLastError(), 4);
  EXPECT_GT(f.run(L""), 0) << "an empty script is run";
}

TEST(WebViewRequests, AnAnswerTooLongForTheLimitsFails) {
  RequestFixture f;
  const int request = f.run(L"'x'.repeat(1 << 23)");
  // One character more than 2^23, which is 8388608. The length of this answer is what counts; the
  // script text above is never evaluated.
  std::wstring huge(8388609, L'1');
  f.browser->answer_script(0, S_OK, huge);
  EXPECT_EQ(f.error(request), static_cast<HRESULT>(0x800700DF));
  // The refused answer must not stay in the count of retained bytes, or it would use up room
  // without holding a result.
  EXPECT_EQ(f.view(f.web)->m_retained_bytes, 0u);
}

TEST(WebViewLocator, CallsReachThePageAsGuardedLibraryCalls) {
  RequestFixture f;
  // Mixes quotes, a backslash, a line feed and U+2028, each of which has to be escaped inside a
  // script string. A backslash and quote in the selector become two backslashes and an escaped
  // quote; the apostrophe in the value passes unchanged.
  const std::wstring selector = L"a[title=\"say \\\"hi\\\"\"]\n\u2028";
  const int request =
      _UI_WebViewLocatorAsync(f.hwnd(), f.web, 5, L"css", selector.c_str(), 2, L"it's \"new\"", &on_request);
  ASSERT_GT(request, 0);
  // The wrapper answers null when the library is missing or throws, and a locator call turns null
  // into an empty result. The page's exception therefore doesn't fail the request.
  EXPECT_EQ(f.browser->scripts.back().text,
            L"(function(){try{return window.__kivwl?(window.__kivwl.setValue(\"css\",\"a[title=\\\"say "
            L"\\\\\\\"hi\\\\\\\"\\\"]\\n\\u2028\",2,\"it's \\\"new\\\"\")):null;}catch(e){return null;}})()");
  // This operation takes no arguments, so the null mode and selector and the index -7 are neither
  // checked nor sent.
  _UI_WebViewLocatorAsync(f.hwnd(), f.web, 19, nullptr, nullptr, -7, nullptr, nullptr);
  EXPECT_EQ(f.browser->scripts.back().text,
            L"(function(){try{return window.__kivwl?(window.__kivwl.pageInfo()):null;}catch(e){return null;}})()");

  // In order: two operation numbers out of range, a mode in the wrong case, an empty selector, a
  // negative index, a missing value for operation 5 and an empty value for operation 14.
  const struct {
    int op;
    const wchar_t* mode;
    const wchar_t* selector;
    int index;
    const wchar_t* value;
  } refused[] = {{22, L"css", L"a", 0, nullptr}, {-1, L"css", L"a", 0, nullptr}, {0, L"CSS", L"a", 0, nullptr},
                 {0, L"css", L"", 0, nullptr},   {13, L"css", L"a", -1, nullptr}, {5, L"css", L"a", 0, nullptr},
                 {14, L"css", L"a", 0, L""}};
  const std::size_t sent = f.browser->scripts.size();
  for (const auto& c : refused) {
    EXPECT_EQ(_UI_WebViewLocatorAsync(f.hwnd(), f.web, c.op, c.mode, c.selector, c.index, c.value, nullptr), 0);
    EXPECT_EQ(_UI_GetLastError(), 4) << c.op;
  }
  EXPECT_EQ(f.browser->scripts.size(), sent) << "no request for refused arguments";
}

TEST(WebViewLocator, WithoutTheLibraryInTheTabTheCallFailsAtOnce) {
  Fixture f;
  // Set before the web view starts, because the library is registered while the tab is being
  // created.
  f.runtime().add_script_result = E_FAIL;
  LogCapture log;
  const int web = f.started_web_view();
  EXPECT_TRUE(log.contains(L"WebView locator runtime injection failed (tab=1 hr=0x80004005)"));
  // The call still returns a request number, and its error can be read without settling.
  const int failed = _UI_WebViewLocatorAsync(f.hwnd(), web, 0, L"css", L"a", 0, nullptr, &on_request);
  EXPECT_EQ(static_cast<HRESULT>(_UI_WebViewResultError(f.hwnd(), web, failed)), kLocatorMissing);

  // Before the registration completes: not ready.
  Fixture g;
  const int pending_web = g.web_view();
  g.paint();
  // Stops delivery between the browser's arrival and the end of the registration. The tab already
  // counts as open, yet a locator call gets "not ready" rather than "library missing", since the
  // registration may still succeed.
  g.runtime().deliver(2);  // the environment and the browser; the registration is still owed
  ASSERT_EQ(_UI_WebViewGetTabCount(g.hwnd(), pending_web), 1);
  const int early = _UI_WebViewLocatorAsync(g.hwnd(), pending_web, 1, L"xpath", L"//a", 0, nullptr, nullptr);
  EXPECT_EQ(static_cast<HRESULT>(_UI_WebViewResultError(g.hwnd(), pending_web, early)), kNotReady);
}

}  // namespace
