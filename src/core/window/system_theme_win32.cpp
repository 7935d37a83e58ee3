/*
 * Connects the theme and text code to Windows in both directions. Two source objects without state
 * answer questions about settings, colours, locale and character classes, and become reachable
 * once install_system_sources has handed out their addresses. In the other direction, the frame
 * functions write window-manager attributes through one helper, which picks the installed setter
 * or the system's and turns the HRESULT into a bool. The dwmapi and ntdll functions are looked up
 * at run time, so a missing one becomes a failed result instead of keeping the program from
 * loading.
 */
#include "src/core/window/system_theme_win32.h"

#include <string>

#include "src/core/platform/system_library.h"

#include "src/core/text/system_text.h"
#include "src/core/theme/system_theme.h"

namespace mui {
namespace {

constexpr DWORD kAttributeDarkModeOld = 19;
constexpr DWORD kAttributeDarkMode = 20;
constexpr DWORD kAttributeBorderColor = 34;

using DwmSetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);

// dwmapi is looked up once per process; without it every attribute call fails.
DwmSetWindowAttributeFn dwm_set_window_attribute() {
  // The static is initialised once, even with several threads calling. A null result is remembered
  // as well, so a failed lookup is not repeated.
  static const DwmSetWindowAttributeFn function = []() -> DwmSetWindowAttributeFn {
    HMODULE module = load_system_library(L"dwmapi.dll");
    if (module == nullptr) return nullptr;
    return reinterpret_cast<DwmSetWindowAttributeFn>(GetProcAddress(module, "DwmSetWindowAttribute"));
  }();
  return function;
}

HRESULT system_attribute_setter(HWND window, DWORD attribute, const void* value, DWORD size) {
  const DwmSetWindowAttributeFn set = dwm_set_window_attribute();
  // E_NOTIMPL is a failure code, so callers treat a missing function like a refusal.
  return set != nullptr ? set(window, attribute, value, size) : E_NOTIMPL;
}

WindowAttributeSetter g_attribute_setter = nullptr;

bool set_dword_attribute(HWND window, DWORD attribute, DWORD value) {
  const WindowAttributeSetter set = g_attribute_setter != nullptr ? g_attribute_setter : &system_attribute_setter;
  return SUCCEEDED(set(window, attribute, &value, sizeof(value)));
}

class Win32SystemTheme final : public SystemThemeSource {
 public:
  // A missing key or value, or one of the wrong form, counts as light.
  bool prefers_dark() const override {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", 0,
                      KEY_READ, &key) != ERROR_SUCCESS) {
      return false;
    }
    DWORD value = 1;
    DWORD size = sizeof(value);
    DWORD type = 0;
    const LONG status =
        RegQueryValueExW(key, L"AppsUseLightTheme", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    // The query accepts a value of any registry type that fits the buffer. Without the type and
    // size tests, four zero bytes stored as binary data would read as dark.
    return status == ERROR_SUCCESS && type == REG_DWORD && size == sizeof(value) && value == 0;
  }

  bool high_contrast_on() const override {
    HIGHCONTRASTW info{};
    // Windows requires the structure size to be filled in before the call.
    info.cbSize = sizeof(info);
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(info), &info, 0) && (info.dwFlags & HCF_HIGHCONTRASTON);
  }

  SystemColors colors() const override {
    SystemColors colors;
    // GetSysColor returns 0x00BBGGRR without alpha, and the values are passed on in that form.
    colors.window = GetSysColor(COLOR_WINDOW);
    colors.button_face = GetSysColor(COLOR_BTNFACE);
    colors.highlight = GetSysColor(COLOR_HIGHLIGHT);
    colors.window_text = GetSysColor(COLOR_WINDOWTEXT);
    colors.gray_text = GetSysColor(COLOR_GRAYTEXT);
    colors.highlight_text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    return colors;
  }

  // RtlGetVersion reports the running system, whereas the answer of GetVersionEx depends on the
  // application's manifest. ntdll is loaded in every process, so its handle can be taken without
  // loading it. A result of 0 means the build is unknown.
  std::uint32_t build_number() const override {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll == nullptr) return 0;
    const auto get_version = reinterpret_cast<RtlGetVersionFn>(GetProcAddress(ntdll, "RtlGetVersion"));
    if (get_version == nullptr) return 0;
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    if (get_version(&info) != 0) return 0;
    return info.dwBuildNumber;
  }
};

class Win32SystemText final : public SystemTextSource {
 public:
  std::wstring user_default_locale_name() const override {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    // The buffer size includes the terminating null; on failure the name is empty.
    if (GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) == 0) return {};
    return name;
  }

  std::uint16_t mark_classes(char16_t c) const override {
    const wchar_t unit = static_cast<wchar_t>(c);
    WORD type = 0;
    // The length of 1 means no terminator is needed. A single UTF-16 unit is classified, so each
    // half of a surrogate pair is judged alone.
    if (!GetStringTypeW(CT_CTYPE3, &unit, 1, &type)) return 0;
    // Precomposed letters (é, Å) carry the mark classes of their accent as
    // well; they are letters, and a letter never joins the cluster before it.
    if (type & C3_ALPHA) return 0;
    return static_cast<std::uint16_t>(type & (C3_NONSPACING | C3_DIACRITIC | C3_VOWELMARK));
  }
};

// Static objects, because the installed sources keep being used through these addresses.
const Win32SystemTheme system_theme;
const Win32SystemText system_text;

}  // namespace

void install_system_sources() {
  set_system_theme_source(&system_theme);
  set_system_text_source(&system_text);
}

// mark_classes returns the raw Windows bits, which its users read through the kMark constants. A
// difference between the two must stop the build.
static_assert(C3_NONSPACING == kMarkNonspacing && C3_DIACRITIC == kMarkDiacritic && C3_VOWELMARK == kMarkVowel);

bool set_dark_title_bar(HWND window, bool dark) {
  if (window == nullptr) return false;
  const DWORD value = dark ? 1 : 0;
  // The newer number goes first, and the older one is tried only after a refusal.
  if (set_dword_attribute(window, kAttributeDarkMode, value)) return true;
  return set_dword_attribute(window, kAttributeDarkModeOld, value);
}

bool set_window_border_color(HWND window, std::uint32_t argb) {
  if (window == nullptr) return false;
  return set_dword_attribute(window, kAttributeBorderColor, border_color_attribute_value(argb));
}

bool set_window_dword_attribute(HWND window, DWORD attribute, DWORD value) {
  return window != nullptr && set_dword_attribute(window, attribute, value);
}

void set_window_attribute_setter(WindowAttributeSetter setter) { g_attribute_setter = setter; }

bool apply_theme_to_window_frame(HWND window, const Theme& theme) {
  set_dark_title_bar(window, theme_is_dark(theme));
  const bool border_applied = set_window_border_color(window, theme.window_border);
  // The guard matters: InvalidateRect with a null handle would invalidate every window on the
  // desktop. The two setters above already return false for null.
  if (window != nullptr) InvalidateRect(window, nullptr, FALSE);
  return border_applied;
}

}  // namespace mui
