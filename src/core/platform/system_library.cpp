/*
 * Loads DLLs with the search limited to System32, and finds the module containing this code from a
 * function's address.
 */
#include "src/core/platform/system_library.h"

namespace mui {

HMODULE load_system_library(const wchar_t* name) {
  if (name == nullptr || *name == L'\0') return nullptr;
  return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

HINSTANCE library_module() {
  HMODULE module = nullptr;
  // No reference is taken here, so callers must not free the handle.
  if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&library_module), &module)) {
    return module;
  }
  return GetModuleHandleW(nullptr);
}

}  // namespace mui
