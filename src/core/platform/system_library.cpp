#include "src/core/platform/system_library.h"

namespace mui {

HMODULE load_system_library(const wchar_t* name) {
  if (name == nullptr || *name == L'\0') return nullptr;
  return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace mui
