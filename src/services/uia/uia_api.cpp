/*
 * Resolves four entry points of uiautomationcore.dll on first use and hands out the same table
 * from then on. Concurrent first callers wait until the lookups are done, so none sees a
 * half-filled table.
 */
#include "src/services/uia/uia_api.h"

#include <mutex>

#include "src/core/platform/system_library.h"

namespace mui::uia {

const CoreFunctions& core_functions() {
  static CoreFunctions functions;
  static std::once_flag loaded;
  std::call_once(loaded, [] {
    HMODULE core = load_system_library(L"uiautomationcore.dll");
    // Leaves each pointer null, and since the once flag is then spent, the load is not tried again
    // in this process.
    if (!core) return;
    functions.return_raw_element_provider = reinterpret_cast<decltype(functions.return_raw_element_provider)>(
        reinterpret_cast<void*>(GetProcAddress(core, "UiaReturnRawElementProvider")));
    functions.host_provider_from_hwnd = reinterpret_cast<decltype(functions.host_provider_from_hwnd)>(
        reinterpret_cast<void*>(GetProcAddress(core, "UiaHostProviderFromHwnd")));
    functions.clients_are_listening = reinterpret_cast<decltype(functions.clients_are_listening)>(
        reinterpret_cast<void*>(GetProcAddress(core, "UiaClientsAreListening")));
    functions.raise_automation_event = reinterpret_cast<decltype(functions.raise_automation_event)>(
        reinterpret_cast<void*>(GetProcAddress(core, "UiaRaiseAutomationEvent")));
  });
  return functions;
}

}  // namespace mui::uia
