// The platform components the library reaches through interfaces it declares
// itself, which no header of the toolchain declares and the test machines
// lack: the Windows Runtime media player, the system's SVG documents, the
// browser runtime of the web view, the toast classes, and UI Automation as a
// client of the system sees it. A person runs this on Windows 10 or 11 beside
// KIV.dll; it drives the library as a script does (by export name, stdcall)
// and prints one line per check, PASS or FAIL with what was seen. The exit
// code is the number of failed checks.
//
//   platform_smoke.exe [clip]     clip: a sound or video file to play
//                                 (default C:\Windows\Media\tada.wav)
// The web view check opens https://example.com/, so it needs a connection.
#include <windows.h>
#include <ole2.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace {

HMODULE g_library = nullptr;
int g_failures = 0;

template <class F>
F get(const char* name) {
  auto function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(g_library, name)));
  if (function == nullptr) {
    std::printf("FAIL export %s is missing\n", name);
    std::exit(100);
  }
  return function;
}

void report(bool passed, const char* check, const std::string& detail) {
  std::printf("%s %-28s %s\n", passed ? "PASS" : "FAIL", check, detail.c_str());
  std::fflush(stdout);
  if (!passed) ++g_failures;
}

std::string narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                       nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

using PumpOnce = int(WINAPI*)();
PumpOnce g_pump = nullptr;

// Pumps the library's messages until `done` holds or `ms` have passed.
bool pump_until(int ms, const std::function<bool()>& done) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(ms);
  while (GetTickCount64() < end) {
    g_pump();
    if (done()) return true;
    Sleep(15);
  }
  g_pump();
  return done();
}

// The colour on screen at a client point given in the library's units.
COLORREF screen_colour(HWND window, int x, int y) {
  const double scale = GetDpiForWindow(window) / 96.0;
  POINT at{static_cast<LONG>(x * scale), static_cast<LONG>(y * scale)};
  ClientToScreen(window, &at);
  HDC screen = GetDC(nullptr);
  const COLORREF colour = GetPixel(screen, at.x, at.y);
  ReleaseDC(nullptr, screen);
  return colour;
}

// The UI Automation client interfaces, which the toolchain does not declare:
// their ids and the table slots of the methods used here.
constexpr GUID kClsidAutomation = {0xff48dba4, 0x60ef, 0x4201, {0xaa, 0x87, 0x54, 0x10, 0x3e, 0xef, 0x59, 0x4e}};
constexpr GUID kIidAutomation = {0x30cbe57d, 0xd9d0, 0x452a, {0xab, 0x13, 0x7a, 0xc5, 0xac, 0x48, 0x25, 0xee}};
namespace slot {
constexpr int kElementFromHandle = 6, kCreatePropertyCondition = 23;    // IUIAutomation
constexpr int kFindFirst = 5, kGetCurrentPropertyValue = 10;            // IUIAutomationElement
constexpr int kGetCurrentPattern = 16;
constexpr int kToggle = 3, kGetCurrentToggleState = 4;                  // IUIAutomationTogglePattern
constexpr int kInvoke = 3;                                              // IUIAutomationInvokePattern
}  // namespace slot
constexpr int kTreeScopeDescendants = 4;
constexpr int kControlTypeProperty = 30003, kNameProperty = 30005;
constexpr int kInvokePattern = 10000, kTogglePattern = 10015;
constexpr int kButtonControlType = 50000, kCheckBoxControlType = 50002;

template <class... Args>
HRESULT call(void* object, int index, Args... args) {
  if (object == nullptr) return E_POINTER;
  using Method = HRESULT(STDMETHODCALLTYPE*)(void*, Args...);
  void** table = *static_cast<void***>(object);
  return reinterpret_cast<Method>(table[index])(object, args...);
}

void release(void* object) {
  if (object != nullptr) static_cast<IUnknown*>(object)->Release();
}

// UI Automation as a client outside the library sees it: finds the check box
// and the button by name, toggles the check box and invokes the button. Runs
// on a thread of its own while the UI thread pumps, as a screen reader would.
std::string automation_client(HWND window, bool& passed) {
  passed = false;
  if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return "CoInitializeEx failed";
  void* automation = nullptr;
  if (FAILED(CoCreateInstance(kClsidAutomation, nullptr, CLSCTX_INPROC_SERVER, kIidAutomation, &automation))) {
    CoUninitialize();
    return "no automation client object";
  }
  auto find = [&](void* root, const wchar_t* name) -> void* {
    VARIANT value{};
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(name);
    void* condition = nullptr;
    void* found = nullptr;
    if (SUCCEEDED(call(automation, slot::kCreatePropertyCondition, kNameProperty, value, &condition))) {
      call(root, slot::kFindFirst, kTreeScopeDescendants, condition, &found);
      release(condition);
    }
    VariantClear(&value);
    return found;
  };
  auto control_type = [](void* element) {
    VARIANT value{};
    if (element == nullptr || FAILED(call(element, slot::kGetCurrentPropertyValue, kControlTypeProperty, &value))) {
      return 0L;
    }
    const long type = value.vt == VT_I4 ? value.lVal : 0;
    VariantClear(&value);
    return type;
  };
  std::string detail;
  void* root = nullptr;
  if (SUCCEEDED(call(automation, slot::kElementFromHandle, window, &root)) && root != nullptr) {
    void* check = find(root, L"KIV smoke option");
    void* button = find(root, L"KIV smoke button");
    int before = -1, after = -1;
    void* toggle = nullptr;
    if (check != nullptr && SUCCEEDED(call(check, slot::kGetCurrentPattern, kTogglePattern, &toggle)) && toggle) {
      call(toggle, slot::kGetCurrentToggleState, &before);
      call(toggle, slot::kToggle);
      call(toggle, slot::kGetCurrentToggleState, &after);
      release(toggle);
    }
    void* invoke = nullptr;
    HRESULT invoked = E_FAIL;
    if (button != nullptr && SUCCEEDED(call(button, slot::kGetCurrentPattern, kInvokePattern, &invoke)) && invoke) {
      invoked = call(invoke, slot::kInvoke);
      release(invoke);
    }
    const long check_type = control_type(check), button_type = control_type(button);
    passed = check_type == kCheckBoxControlType && button_type == kButtonControlType && before == 0 && after == 1 &&
             SUCCEEDED(invoked);
    detail = std::string("check box ") + (check ? "found" : "not found") + " (type " + std::to_string(check_type) +
             "), button " + (button ? "found" : "not found") + " (type " + std::to_string(button_type) + "), toggle " +
             std::to_string(before) + " -> " + std::to_string(after) + ", invoke " +
             (SUCCEEDED(invoked) ? "done" : "failed");
    release(check);
    release(button);
    release(root);
  } else {
    detail = "the window has no automation element";
  }
  release(automation);
  CoUninitialize();
  return detail;
}

}  // namespace

int main(int argc, char** argv) {
  std::wstring clip = L"C:\\Windows\\Media\\tada.wav";
  if (argc > 1) {
    const int size = MultiByteToWideChar(CP_ACP, 0, argv[1], -1, nullptr, 0);
    clip.assign(static_cast<std::size_t>(size > 0 ? size - 1 : 0), L'\0');
    MultiByteToWideChar(CP_ACP, 0, argv[1], -1, clip.data(), size);
  }
  g_library = LoadLibraryW(L"KIV.dll");
  if (g_library == nullptr) {
    std::printf("FAIL KIV.dll did not load (run this beside it)\n");
    return 100;
  }
  g_pump = get<PumpOnce>("_UI_PumpOnce");
  const auto create_window = get<HWND(WINAPI*)(const wchar_t*, int, int, int, int, int)>("_UI_WindowCreateEx");
  const auto show_window = get<int(WINAPI*)(HWND)>("_UI_WindowShow");
  const auto last_error = get<int(WINAPI*)()>("_UI_GetLastError");
  const auto runtime_installed = get<int(WINAPI*)()>("_UI_WebViewIsRuntimeInstalled");
  const auto web_view = get<int(WINAPI*)(HWND, int, const wchar_t*, int, int, int, int)>("_UI_WebView");
  const auto current_tab = get<int(WINAPI*)(HWND, int)>("_UI_WebViewGetCurrentTab");
  const auto tab_loading = get<int(WINAPI*)(HWND, int, int)>("_UI_WebViewGetTabLoading");
  const auto tab_title = get<int(WINAPI*)(HWND, int, int, wchar_t*, int)>("_UI_WebViewGetTabTitle");
  const auto image = get<int(WINAPI*)(HWND, int, const wchar_t*, int, int, int, int)>("_UI_Image");
  const auto svg_markup = get<int(WINAPI*)(HWND, int, const wchar_t*)>("_UI_SvgSetMarkup");
  const auto load_state = get<int(WINAPI*)(HWND, int)>("_UI_ImageGetLoadState");
  const auto media_view = get<int(WINAPI*)(HWND, int, const wchar_t*, int, int, int, int)>("_UI_MediaView");
  const auto media_play = get<int(WINAPI*)(HWND, int)>("_UI_MediaViewPlay");
  const auto media_state = get<int(WINAPI*)(HWND, int)>("_UI_MediaViewGetState");
  const auto media_position = get<double(WINAPI*)(HWND, int)>("_UI_MediaViewGetPosition");
  const auto media_error = get<int(WINAPI*)(HWND, int)>("_UI_MediaViewGetErrorCode");
  const auto toasts_supported = get<int(WINAPI*)()>("_UI_SystemNotifyIsSupported");
  const auto toasts_register = get<int(WINAPI*)(const wchar_t*, const wchar_t*, const wchar_t*)>(
      "_UI_SystemNotifyRegister");
  const auto toast_show = get<int(WINAPI*)(const wchar_t*, const wchar_t*, int)>("_UI_SystemNotifyShow");
  const auto checkbox = get<int(WINAPI*)(HWND, int, const wchar_t*, int, int, int, int, int)>("_UI_Checkbox");
  const auto checkbox_checked = get<int(WINAPI*)(HWND, int)>("_UI_CheckboxGetChecked");
  const auto button = get<int(WINAPI*)(HWND, int, const wchar_t*, int, int, int, int, int)>("_UI_Button");

  HWND window = create_window(L"KIV platform smoke", 80, 80, 920, 560, 0);
  if (window == nullptr) {
    std::printf("FAIL the library window was not created (error %d)\n", last_error());
    return 100;
  }
  show_window(window);
  pump_until(500, [] { return false; });

  // ---- web view: the browser runtime opens a page --------------------------------
  const bool installed = runtime_installed() == 1;
  report(installed, "web runtime", installed ? "installed" : "not installed");
  {
    // The library opens web addresses only (http, https): a page on the
    // network, so the machine needs a connection for this check.
    const wchar_t* const page = L"https://example.com/";
    const int view = web_view(window, 0, page, 10, 10, 420, 300);
    std::wstring title;
    const bool opened = installed && view > 0 && pump_until(20000, [&] {
                          const int tab = current_tab(window, view);
                          if (tab < 0 || tab_loading(window, view, tab) != 0) return false;
                          wchar_t buffer[256] = {};
                          tab_title(window, view, tab, buffer, 256);
                          title = buffer;
                          return title == L"Example Domain";  // the page's own title
                        });
    report(opened, "web view opens a page",
           view > 0 ? "title \"" + narrow(title) + "\"" : "not created, error " + std::to_string(last_error()));
  }

  // ---- SVG document: markup drawn by the system's SVG support --------------------
  {
    const int picture = image(window, 0, L"", 450, 10, 120, 120);
    const int set = picture > 0 ? svg_markup(window, picture,
                                             L"<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'>"
                                             L"<rect width='10' height='10' fill='#ff0000'/></svg>")
                                : 0;
    const bool loaded = set != 0 && pump_until(5000, [&] { return load_state(window, picture) == 2; });
    pump_until(300, [] { return false; });
    const COLORREF colour = screen_colour(window, 510, 70);
    const bool red = GetRValue(colour) > 200 && GetGValue(colour) < 60 && GetBValue(colour) < 60;
    char detail[96];
    std::snprintf(detail, sizeof detail, "load state %d, centre #%02x%02x%02x", load_state(window, picture),
                  GetRValue(colour), GetGValue(colour), GetBValue(colour));
    report(loaded && red, "SVG image draws", detail);
  }

  // ---- media view: the runtime's media player plays a clip -----------------------
  {
    const int view = media_view(window, 0, clip.c_str(), 590, 10, 300, 200);
    const bool started = view > 0 && media_play(window, view) != 0;
    const bool playing = started && pump_until(15000, [&] {
                           return media_state(window, view) == 3 && media_position(window, view) > 0.2;
                         });
    char detail[160];
    std::snprintf(detail, sizeof detail, "%s: state %d, position %.2f s, error %d", narrow(clip).c_str(),
                  view > 0 ? media_state(window, view) : -1, view > 0 ? media_position(window, view) : 0.0,
                  view > 0 ? media_error(window, view) : last_error());
    report(playing, "media view plays a clip", detail);
  }

  // ---- toasts: the system shows one ----------------------------------------------
  {
    const bool supported = toasts_supported() == 1;
    const bool registered = supported && toasts_register(L"KIV.PlatformSmoke", L"KIV platform smoke", nullptr) != 0;
    const bool shown =
        registered && toast_show(L"KIV platform smoke", L"This toast comes from the platform smoke check.", 0) != 0;
    report(shown, "toast shown",
           shown ? "look for it in the notification area"
                 : std::string(supported ? "" : "not supported; ") + "error " + std::to_string(last_error()));
  }

  // ---- UI Automation: a client finds, toggles and invokes ------------------------
  {
    const int option = checkbox(window, 0, L"KIV smoke option", 0, 10, 340, 200, 28);
    const int press = button(window, 0, L"KIV smoke button", 1, 10, 380, 200, 32);
    pump_until(300, [] { return false; });
    bool passed = false;
    std::string detail;
    std::atomic<bool> done{false};
    std::thread client([&] {
      detail = automation_client(window, passed);
      done = true;
    });
    pump_until(30000, [&] { return done.load(); });
    if (!done) detail = "the client did not finish in 30 s";
    client.join();
    const bool checked = option > 0 && checkbox_checked(window, option) == 1;
    report(passed && checked && press > 0, "automation client", detail + (checked ? ", library sees it checked" : ""));
  }

  std::printf("%d check(s) failed\n", g_failures);
  DestroyWindow(window);
  pump_until(200, [] { return false; });
  return g_failures;
}
