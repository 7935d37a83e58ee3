#include "src/services/webview/web_runtime.h"

#include <objbase.h>

#include <mutex>
#include <string>

namespace mui {
namespace {

constexpr wchar_t kLoaderLibrary[] = L"WebView2Loader.dll";

std::mutex g_mutex;
HMODULE g_loader = nullptr;
bool g_stand_in_set = false;
WebRuntimeEntryPoints g_stand_in;

// The folder of the module that holds this code (KIV.dll, or the program that
// links the runtime), with its trailing separator; empty when unknown.
std::wstring own_folder() {
  HMODULE self = nullptr;
  // The address of own_folder names the module; with the unchanged-refcount flag no FreeLibrary is
  // owed.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&own_folder), &self)) {
    return {};
  }
  std::wstring path(32768, L'\0');
  const DWORD length = GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size()));
  // A length equal to the buffer size means the path was cut off, so it counts as unknown.
  if (length == 0 || length >= path.size()) return {};
  path.resize(length);
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring{} : path.substr(0, slash + 1);
}

HMODULE load_loader() {
  const std::wstring folder = own_folder();
  if (!folder.empty()) {
    // A full path: only that file, and its own dependencies from the system.
    const std::wstring beside = folder + kLoaderLibrary;
    if (HMODULE module = LoadLibraryExW(beside.c_str(), nullptr,
                                        LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32)) {
      return module;
    }
  }
  return LoadLibraryExW(kLoaderLibrary, nullptr,
                        LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_USER_DIRS |
                            LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace

WebRuntimeEntryPoints web_runtime() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_stand_in_set) return g_stand_in;
  // Loading under the lock keeps two first callers from both loading the library.
  if (g_loader == nullptr) g_loader = load_loader();
  WebRuntimeEntryPoints points;
  if (g_loader == nullptr) return points;
  // A missing export leaves just that member null, so callers test the pointer they need.
  points.create_environment = reinterpret_cast<webview2::CreateEnvironmentWithOptionsFunction>(
      GetProcAddress(g_loader, "CreateCoreWebView2EnvironmentWithOptions"));
  points.browser_version = reinterpret_cast<webview2::GetAvailableBrowserVersionStringFunction>(
      GetProcAddress(g_loader, "GetAvailableCoreWebView2BrowserVersionString"));
  return points;
}

void set_web_runtime(const WebRuntimeEntryPoints* stand_in) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_stand_in_set = stand_in != nullptr;
  g_stand_in = stand_in != nullptr ? *stand_in : WebRuntimeEntryPoints{};
}

bool web_runtime_installed() {
  const WebRuntimeEntryPoints points = web_runtime();
  if (points.browser_version == nullptr) return false;
  LPWSTR version = nullptr;
  const HRESULT hr = points.browser_version(nullptr, &version);
  const bool found = SUCCEEDED(hr) && version != nullptr;
  // Freed whatever hr says, so a text handed back with a failure does not leak.
  if (version != nullptr) CoTaskMemFree(version);
  return found;
}

}  // namespace mui
