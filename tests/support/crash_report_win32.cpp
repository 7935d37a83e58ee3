// Linked into every Windows test program: an exception that nothing handles is
// written to the standard error with its code and address, and the process
// ends at once with a failing exit code. Without it the system's crash handler
// may start a debugger that waits for a person, and the test would hang until
// its time-out instead of failing with the reason.
#include <windows.h>

#include <cstdio>

namespace {

LONG WINAPI report_unhandled(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* record = info != nullptr ? info->ExceptionRecord : nullptr;
  std::fprintf(stderr, "Unhandled exception 0x%08lx at address %p\n",
               record != nullptr ? static_cast<unsigned long>(record->ExceptionCode) : 0ul,
               record != nullptr ? record->ExceptionAddress : nullptr);
  if (record != nullptr && record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2) {
    std::fprintf(stderr, "  %s address %p\n", record->ExceptionInformation[0] != 0 ? "writing" : "reading",
                 reinterpret_cast<void*>(record->ExceptionInformation[1]));
  }
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_EXECUTE_HANDLER;
}

struct InstallCrashReport {
  InstallCrashReport() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(report_unhandled);
  }
} install_crash_report;

}  // namespace
