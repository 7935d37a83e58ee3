/*
 * Gives the process an application identity and shows toast notifications under it. Registration
 * validates its input, sets the process's explicit application id, writes the display name and
 * icon to the current user's registry, and only then remembers the id. Showing a toast needs that
 * remembered id, so registration must succeed first. Both paths ask the current ToastPlatform for
 * support, and it also delivers the toast XML. Exceptions inside their try blocks become
 * LastErrorCode values.
 */
#include "src/services/toasts/system_notify.h"

#include <shobjidl.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <vector>

#include "src/services/toasts/toast_rules.h"
#include "src/services/winrt/windows_runtime.h"

namespace mui {

namespace {

constexpr HRESULT kChangedMode = static_cast<HRESULT>(0x80010106);  // RPC_E_CHANGED_MODE
constexpr DWORD kPathLimit = 32768;

// Guards g_registered_app_id, and is held across the system calls of a registration so that two of
// them cannot interleave.
std::mutex g_registration_mutex;
std::wstring g_registered_app_id;
std::atomic<ToastPlatform*> g_platform{nullptr};

std::wstring executable_path() {
  std::vector<wchar_t> buffer(1024);
  for (;;) {
    // A full buffer may mean a truncated path, so the result counts only with room to spare: with
    // 1024 units, 1022 characters are accepted, while 1023 or more retry with 2048, up to 32768.
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size() - 1) return std::wstring(buffer.data(), n);
    if (buffer.size() >= kPathLimit) return {};
    buffer.resize(std::min<std::size_t>(buffer.size() * 2, kPathLimit));
  }
}

// The icon's full path: an existing file that is not a directory.
bool icon_full_path(const wchar_t* icon, std::wstring& out) {
  // The sizing call counts the terminating null, the second does not: "C:\a.ico" gives 9, then 8.
  // A second result of 9 or more means the path no longer fits.
  const DWORD required = GetFullPathNameW(icon, 0, nullptr, nullptr);
  if (required < 1 || required > kPathLimit) return false;
  std::vector<wchar_t> buffer(required);
  const DWORD n = GetFullPathNameW(icon, required, buffer.data(), nullptr);
  if (n == 0 || n >= required) return false;
  out.assign(buffer.data(), n);
  const DWORD attributes = GetFileAttributesW(out.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool write_text_value(HKEY key, const wchar_t* name, const std::wstring& value) {
  // REG_SZ data includes the terminating null, so "App" is stored as 8 bytes.
  const DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes) == ERROR_SUCCESS;
}

bool write_app_user_model_id_keys(const std::wstring& app_id, const std::wstring& display_name,
                                  const std::wstring& icon) {
  const std::wstring path = L"Software\\Classes\\AppUserModelId\\" + app_id;
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  const bool ok = write_text_value(key, L"DisplayName", display_name) && write_text_value(key, L"IconUri", icon);
  RegCloseKey(key);
  return ok;
}

// The process's explicit application id, when it has one.
bool current_explicit_app_id(std::wstring& out) {
  PWSTR id = nullptr;
  if (FAILED(GetCurrentProcessExplicitAppUserModelID(&id)) || id == nullptr) return false;
  out = id;
  CoTaskMemFree(id);
  return true;
}

}  // namespace

ToastPlatform& toast_platform() {
  // Loaded once, so the null test and the use see the same pointer even if another thread replaces
  // it.
  ToastPlatform* installed = g_platform.load();
  return installed != nullptr ? *installed : windows_toast_platform();
}

// The pointer is not owned and must outlive its use; null brings back the Windows platform.
void set_toast_platform(ToastPlatform* platform) { g_platform.store(platform); }

bool system_notify_is_supported() { return toast_platform().available(); }

std::wstring registered_app_id() {
  std::lock_guard<std::mutex> lock(g_registration_mutex);
  return g_registered_app_id;
}

LastErrorCode system_notify_register(const wchar_t* app_id, const wchar_t* display_name, const wchar_t* icon_path) {
  try {
    if (!system_notify_is_supported()) return LastErrorCode::InvalidState;
    if (!is_valid_app_id(app_id) || !is_valid_display_name(display_name)) return LastErrorCode::InvalidArgument;
    const std::wstring exe = executable_path();
    if (exe.empty()) return LastErrorCode::Failed;
    std::wstring icon = exe;
    // A null or empty icon path keeps the executable as icon; a given path that fails the check is
    // an error, with no fallback.
    if (icon_path != nullptr && icon_path[0] != L'\0' && !icon_full_path(icon_path, icon)) {
      return LastErrorCode::Failed;
    }
    const std::wstring id(app_id);
    std::lock_guard<std::mutex> lock(g_registration_mutex);
    // One id per process: repeating the same id is allowed and rewrites the name and icon.
    if (!g_registered_app_id.empty() && g_registered_app_id != id) return LastErrorCode::InvalidArgument;
    std::wstring current;
    if (current_explicit_app_id(current) && current != id) return LastErrorCode::InvalidArgument;
    if (FAILED(SetCurrentProcessExplicitAppUserModelID(id.c_str()))) return LastErrorCode::Failed;
    if (!write_app_user_model_id_keys(id, display_name, icon)) return LastErrorCode::Failed;
    g_registered_app_id = id;
    return LastErrorCode::Success;
  } catch (const std::bad_alloc&) {
    return LastErrorCode::OutOfMemory;
  } catch (...) {
    return LastErrorCode::Failed;
  }
}

LastErrorCode system_notify_show(const wchar_t* title, const wchar_t* body, int duration) {
  if (title == nullptr || body == nullptr) return LastErrorCode::InvalidArgument;
  try {
    if (!system_notify_is_supported()) return LastErrorCode::InvalidState;
    if (duration != 0 && duration != 1) return LastErrorCode::OutOfRange;
    if (!validate_toast_text(title) || !validate_toast_text(body)) return LastErrorCode::InvalidArgument;
    // Either text may be empty, but not both.
    if (title[0] == L'\0' && body[0] == L'\0') return LastErrorCode::InvalidArgument;
    const std::wstring app_id = registered_app_id();
    if (app_id.empty()) return LastErrorCode::InvalidState;
    const std::wstring xml = build_toast_xml(title, body, duration);
    const HRESULT init = winrt::initialize_single_threaded();
    // A thread already in another apartment mode can still show the toast, but that failed call
    // must not be balanced by an uninitialize.
    if (FAILED(init) && init != kChangedMode) return LastErrorCode::Failed;
    HRESULT hr = E_FAIL;
    try {
      hr = toast_platform().show(app_id, xml);
    } catch (...) {
      // Balances the initialization before the outer handlers turn the exception into an error
      // code.
      if (SUCCEEDED(init)) winrt::uninitialize();
      throw;
    }
    if (SUCCEEDED(init)) winrt::uninitialize();
    if (hr == E_OUTOFMEMORY) return LastErrorCode::OutOfMemory;
    return SUCCEEDED(hr) ? LastErrorCode::Success : LastErrorCode::Failed;
  } catch (const std::bad_alloc&) {
    return LastErrorCode::OutOfMemory;
  } catch (...) {
    return LastErrorCode::Failed;
  }
}

}  // namespace mui
