#pragma once
// Web views of the library linked into the test program, driven through the
// exports as a script calls them, with the stand-in runtime and composition
// behind the seams. A window is drawn with the frame renderer (the first
// paint starts a web view's browser), and settle() delivers what the
// stand-in owes and pumps the window's messages until both are quiet.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "src/core/base/log_format.h"
#include "src/core/log/log.h"
#include "src/core/render/frame_renderer.h"
#include "src/core/window/window.h"
#include "src/wiring/runtime_wiring.h"
#include "src/widgets/webview.h"
#include "tests/win/webview/standin_runtime.h"

// The exports, linked from the library's own objects.
extern "C" {
using WebViewCallback = void(__stdcall*)(HWND, int, int, int);
int __stdcall _UI_GetLastError();
int __stdcall _UI_PumpOnce();
int __stdcall _UI_Destroy(HWND, int);
int __stdcall _UI_SetBounds(HWND, int, int, int, int, int);
int __stdcall _UI_SetVisible(HWND, int, int);
int __stdcall _UI_Panel(HWND, int, int, int, int, int);
int __stdcall _UI_ScrollView(HWND, int, int, int, int, int);
int __stdcall _UI_ScrollGetContent(HWND, int);
int __stdcall _UI_ScrollSetPosition(HWND, int, int);
int __stdcall _UI_RegisterHotkey(HWND, int, int, void(__stdcall*)(HWND, int, int));
int __stdcall _UI_WebView(HWND, int, const wchar_t*, int, int, int, int);
int __stdcall _UI_WebViewNavigate(HWND, int, const wchar_t*);
int __stdcall _UI_WebViewReload(HWND, int);
int __stdcall _UI_WebViewBack(HWND, int);
int __stdcall _UI_WebViewForward(HWND, int);
int __stdcall _UI_WebViewBindAddressBar(HWND, int, int);
int __stdcall _UI_WebViewNewTab(HWND, int, const wchar_t*);
int __stdcall _UI_WebViewCloseTab(HWND, int, int);
int __stdcall _UI_WebViewSwitchTab(HWND, int, int);
int __stdcall _UI_WebViewGetTabCount(HWND, int);
int __stdcall _UI_WebViewGetCurrentTab(HWND, int);
int __stdcall _UI_WebViewGetTabIdAt(HWND, int, int);
int __stdcall _UI_WebViewGetTabTitle(HWND, int, int, wchar_t*, int);
int __stdcall _UI_WebViewGetTabUrl(HWND, int, int, wchar_t*, int);
int __stdcall _UI_WebViewOnTabAdded(HWND, int, WebViewCallback);
int __stdcall _UI_WebViewOnTabTitle(HWND, int, WebViewCallback);
int __stdcall _UI_WebViewOnTabClosed(HWND, int, WebViewCallback);
int __stdcall _UI_WebViewOnTabLoading(HWND, int, WebViewCallback);
int __stdcall _UI_WebViewOnPick(HWND, int, WebViewCallback);
int __stdcall _UI_WebViewLocatorAsync(HWND, int, int, const wchar_t*, const wchar_t*, int, const wchar_t*,
                                      WebViewCallback);
int __stdcall _UI_WebViewGetTabLoading(HWND, int, int);
int __stdcall _UI_WebViewSetZoom(HWND, int, double);
double __stdcall _UI_WebViewGetZoom(HWND, int);
int __stdcall _UI_WebViewExecuteScriptAsync(HWND, int, const wchar_t*, WebViewCallback);
int __stdcall _UI_WebViewCallCdpAsync(HWND, int, const wchar_t*, const wchar_t*, WebViewCallback);
int __stdcall _UI_WebViewResultStatus(HWND, int, int);
int __stdcall _UI_WebViewResultGet(HWND, int, int, wchar_t*, int);
int __stdcall _UI_WebViewResultError(HWND, int, int);
int __stdcall _UI_WebViewResultRelease(HWND, int, int);
int __stdcall _UI_WebViewStartPick(HWND, int);
int __stdcall _UI_WebViewStopPick(HWND, int);
int __stdcall _UI_WebViewIsPicking(HWND, int);
int __stdcall _UI_WebViewGetPick(HWND, int, wchar_t*, int);
int __stdcall _UI_WebViewIsRuntimeInstalled();
}

namespace webview_test {

// What the script's callbacks received, in order.
struct Event {
  const char* kind;  // "tab" (tab and pick callbacks) or "request"
  int element;
  int a;
  int b;
  friend bool operator==(const Event& x, const Event& y) {
    return std::string_view(x.kind) == y.kind && x.element == y.element && x.a == y.a && x.b == y.b;
  }
};
inline std::vector<Event>& events() {
  static std::vector<Event> list;
  return list;
}
inline void __stdcall on_tab_event(HWND, int element, int code, int tab) { events().push_back({"tab", element, code, tab}); }
inline void __stdcall on_request(HWND, int element, int request, int status) {
  events().push_back({"request", element, request, status});
}
inline std::ostream& operator<<(std::ostream& out, const Event& e) {
  return out << e.kind << "(" << e.element << ", " << e.a << ", " << e.b << ")";
}

// The library log written to a file of the test, read back as UTF-8.
class LogCapture {
 public:
  LogCapture() {
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    path_ = std::wstring(folder) + L"kiv_webview_test.log";
    mui::log_open(path_.c_str());
    mui::set_log_level(mui::kLogLevelTrace);
  }
  ~LogCapture() {
    mui::log_open(nullptr);
    DeleteFileW(path_.c_str());
  }
  std::string text() const {
    std::string bytes;
    HANDLE file = CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    char chunk[65536];
    DWORD read = 0;
    while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0) bytes.append(chunk, read);
    CloseHandle(file);
    return bytes;
  }
  bool contains(std::wstring_view line) const { return text().find(mui::utf16_to_utf8(line)) != std::string::npos; }
  std::size_t count(std::wstring_view line) const {
    const std::string all = text();
    const std::string needle = mui::utf16_to_utf8(line);
    std::size_t n = 0;
    for (std::size_t at = all.find(needle); at != std::string::npos; at = all.find(needle, at + 1)) ++n;
    return n;
  }

 private:
  std::wstring path_;
};

inline std::wstring hex32(HRESULT hr) {
  wchar_t text[16];
  swprintf(text, 16, L"0x%08lx", static_cast<unsigned long>(hr));
  return text;
}

// A window (no title bar) with the stand-ins installed for its whole life.
class Fixture {
 public:
  // `composition` false: the window presents without a composition tree.
  explicit Fixture(int width = 640, int height = 480, bool composition = true) {
    mui::wire_runtime();
    standin::Composition::get().install();
    standin::Composition::get().composition = composition;
    standin::Runtime::get().install();
    events().clear();
    window_ = std::make_unique<mui::Window>();
    if (!window_->create(L"web", -1, -1, width, height, 0x0010 | 0x0080)) window_.reset();
    if (!window_) ADD_FAILURE() << "no window";
  }
  ~Fixture() {
    close();
    standin::Runtime::get().uninstall();
    standin::Composition::get().uninstall();
  }
  Fixture(const Fixture&) = delete;
  Fixture& operator=(const Fixture&) = delete;

  void close() {
    if (window_) {
      window_->destroy();
      window_.reset();
    }
  }
  mui::Window& window() { return *window_; }
  HWND hwnd() const { return window_ ? window_->handle : nullptr; }
  standin::Runtime& runtime() { return standin::Runtime::get(); }

  // A web view of the window's root with every tab callback bound.
  int web_view(const wchar_t* url = L"https://example.com/", int x = 10, int y = 20, int w = 300, int h = 200) {
    const int id = _UI_WebView(hwnd(), 0, url, x, y, w, h);
    EXPECT_GT(id, 0);
    for (auto bind : {&_UI_WebViewOnTabAdded, &_UI_WebViewOnTabTitle, &_UI_WebViewOnTabClosed, &_UI_WebViewOnTabLoading,
                      &_UI_WebViewOnPick}) {
      EXPECT_EQ(bind(hwnd(), id, &on_tab_event), 1);
    }
    return id;
  }
  mui::WebView* view(int id) { return dynamic_cast<mui::WebView*>(window_->element_by_id(id)); }

  void paint() { mui::render_frame(*window_, nullptr); }

  // Delivers what the runtime owes and runs the window's messages until
  // neither has anything left.
  void settle() {
    for (int round = 0; round < 64; ++round) {
      const int delivered = runtime().deliver();
      const int pumped = pump();
      if (delivered == 0 && pumped == 0) return;
    }
    ADD_FAILURE() << "the web view did not settle";
  }
  // The library's own pump: it also frees removed elements afterwards.
  int pump() {
    const int count = _UI_PumpOnce();
    return count > 0 ? count : 0;
  }
  // A web view started: painted and settled with its first tab.
  int started_web_view(const wchar_t* url = L"https://example.com/") {
    const int id = web_view(url);
    paint();
    settle();
    return id;
  }
  // The browser of the tab with this id (browsers are made in the order tabs open).
  standin::Browser* browser_of(int web, int tab_id) {
    mui::WebView::Tab* tab = view(web)->find_tab(tab_id);
    if (tab == nullptr || tab->webview == nullptr) return nullptr;
    return static_cast<standin::Browser*>(tab->webview);
  }
  standin::Browser* current_browser(int web) { return browser_of(web, _UI_WebViewGetCurrentTab(hwnd(), web)); }

  std::wstring tab_title(int web, int tab) {
    wchar_t buffer[256] = {};
    _UI_WebViewGetTabTitle(hwnd(), web, tab, buffer, 256);
    return buffer;
  }
  std::wstring tab_url(int web, int tab) {
    wchar_t buffer[1024] = {};
    _UI_WebViewGetTabUrl(hwnd(), web, tab, buffer, 1024);
    return buffer;
  }
  std::wstring result(int web, int request) {
    const int length = _UI_WebViewResultGet(hwnd(), web, request, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    _UI_WebViewResultGet(hwnd(), web, request, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return text;
  }

 private:
  std::unique_ptr<mui::Window> window_;
};

}  // namespace webview_test
