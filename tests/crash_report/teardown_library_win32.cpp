// crash_report_library: a stand-in for KIV.dll, built as KIV.dll in a folder
// of its own (crash_report_library/ beside the test programs), which
// crash_report_child loads in the scenarios where the library's own teardown
// faults: the test programs' main unloads KIV.dll after the tests, and a
// fault in its detach must still fail the run.
#include <windows.h>

#include <cstring>

namespace {

// 0: a clean teardown; 1: a fault in it; 2: the process heap corrupted, then
// a fault.
volatile LONG g_teardown = 0;

}  // namespace

extern "C" __declspec(dllexport) void __cdecl arm_teardown_fault(LONG kind) { g_teardown = kind; }

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  // Unloaded by FreeLibrary (reserved is null), not by the process's end.
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr && g_teardown != 0) {
    if (g_teardown == 2) std::memset(GetProcessHeap(), 0xdd, 256);
    // Reserved and never committed: the write faults, and the compiler must
    // keep it.
    *static_cast<volatile int*>(VirtualAlloc(nullptr, 4096, MEM_RESERVE, PAGE_NOACCESS)) = 1;
  }
  return TRUE;
}
