// Entry point of KIV.dll. It runs under the loader lock, where loading or
// freeing a library can deadlock the host process, so it only uses modules
// that are already in memory. Thread notifications stay on: the runtime's
// per-thread storage (the last-error slot of worker threads) is released
// through them when a thread ends.
#include <windows.h>

#include "src/core/loop/startup.h"
#include "src/wiring/runtime_wiring.h"

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    mui::wire_runtime();
    mui::set_dpi_awareness_at_load();
  }
  return TRUE;
}
