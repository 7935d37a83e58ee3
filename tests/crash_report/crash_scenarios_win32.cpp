// crash_report_child: the crashes that win_crash_report starts one at a time,
// each as a run of this program with --gtest_filter=CrashScenario.<name>, and
// judges from outside: how the process ended, what the crash report printed
// and what the record says. Each of these tests ends its process by a crash
// or leaves one behind, so the program is built but never run as a test of
// its own.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#if defined(__x86_64__)
// spin_in_unreadable_frame(unreadable, entered): sets *entered to 1 and spins
// for ever in a frame whose unwind entry says that the caller's frame lies at
// rbp, with rbp pointing at `unreadable`: whoever walks this thread's stack
// faults reading the saved registers.
extern "C" [[noreturn]] void spin_in_unreadable_frame(void* unreadable, volatile LONG* entered);
asm(".text\n"
    ".globl spin_in_unreadable_frame\n"
    ".def spin_in_unreadable_frame; .scl 2; .type 32; .endef\n"
    ".seh_proc spin_in_unreadable_frame\n"
    "spin_in_unreadable_frame:\n"
    "  pushq %rbp\n"
    "  .seh_pushreg %rbp\n"
    "  movq %rsp, %rbp\n"
    "  .seh_setframe %rbp, 0\n"
    "  .seh_endprologue\n"
    "  movq %rcx, %rbp\n"
    "  movl $1, (%rdx)\n"
    "1:\n"
    "  pause\n"
    "  jmp 1b\n"
    "  .seh_endproc\n");
#endif

namespace {

// Reserved and never committed: reading or writing it faults. A fault through
// it, unlike one through null, is one the compiler must keep.
void* const g_unreadable = VirtualAlloc(nullptr, 4096, MEM_RESERVE, PAGE_NOACCESS);

void crash() { *static_cast<volatile int*>(g_unreadable) = 1; }

DWORD WINAPI crash_at_once(void*) {
  crash();
  return 0;
}

// The test passes and leaves a crash for the C runtime's exit: the program
// ends once its verdict is written, before any exit handler runs.
TEST(CrashScenario, AnExitHandlerThatWouldCrash) {
  std::atexit(crash);
}

// The process is ended with exit code 5 in the middle of its tests, the way a
// kill from outside ends it (out of memory, another process's
// TerminateProcess, a crash on Wine's Unix side): no report, no verdict, and
// nothing printed first, as a passing program in brief mode prints nothing
// until its summary. When KIV_FIRST_START_FILE names a file, only the start
// that creates it is ended so; a later start passes, as a program killed by
// something passing would on a second start.
TEST(CrashScenario, EndedFromOutsideWhileItsTestsRun) {
  wchar_t path[MAX_PATH + 1];
  const DWORD length = GetEnvironmentVariableW(L"KIV_FIRST_START_FILE", path, ARRAYSIZE(path));
  if (length > 0 && length < ARRAYSIZE(path)) {
    const HANDLE file =
        CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;  // not the first start
    CloseHandle(file);
  }
  TerminateProcess(GetCurrentProcess(), 5);
}

// The stand-in for KIV.dll (crash_report_library/KIV.dll beside this
// program), loaded and armed so that its detach faults when main unloads it
// after the tests have passed.
void load_library_whose_teardown_faults(LONG kind) {
  std::wstring path(MAX_PATH, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  path = path.substr(0, path.find_last_of(L"\\/") + 1) + L"crash_report_library\\KIV.dll";
  const HMODULE library = LoadLibraryW(path.c_str());
  ASSERT_NE(library, nullptr) << "error " << GetLastError();
  using Arm = void(__cdecl*)(LONG);
  const auto arm = reinterpret_cast<Arm>(reinterpret_cast<void*>(GetProcAddress(library, "arm_teardown_fault")));
  ASSERT_NE(arm, nullptr);
  arm(kind);
}

// A fault in the library's own teardown, after a passing test.
TEST(CrashScenario, CrashInTheLibrarysTeardown) {
  load_library_whose_teardown_faults(1);
}

// The same, with the process heap unusable first: a stray write over the
// heap's own header, after which the heap refuses or faults on every
// allocation. The record is rewritten and the report printed without it.
TEST(CrashScenario, CrashInTheLibrarysTeardownWithTheHeapCorrupted) {
  load_library_whose_teardown_faults(2);
}

// The C runtime DLL's own lock of a stream, which its stream functions take.
// The toolchain's _lock_file is a stand-in of its own, which its printf
// family takes; the DLL's may be another lock.
using StreamLock = void(__cdecl*)(FILE*);
StreamLock runtime_stream_function(const char* name) {
  const HMODULE runtime = GetModuleHandleW(L"msvcrt.dll");
  return runtime != nullptr ? reinterpret_cast<StreamLock>(reinterpret_cast<void*>(GetProcAddress(runtime, name)))
                            : nullptr;
}

// A worker crashes while the main thread holds the locks of the C runtime's
// standard error stream and waits for the worker: a report written through
// the stream would wait for ever.
TEST(CrashScenario, CrashOnAWorkerWhileTheMainThreadHoldsTheErrorStream) {
  const StreamLock lock = runtime_stream_function("_lock_file");
  const StreamLock unlock = runtime_stream_function("_unlock_file");
  _lock_file(stderr);
  if (lock != nullptr && unlock != nullptr) lock(stderr);
  const HANDLE worker = CreateThread(nullptr, 0, crash_at_once, nullptr, 0, nullptr);
  ASSERT_NE(worker, nullptr);
  WaitForSingleObject(worker, INFINITE);
  if (lock != nullptr && unlock != nullptr) unlock(stderr);
  _unlock_file(stderr);
}

#if defined(__x86_64__)
volatile LONG g_main_thread_spinning = 0;

DWORD WINAPI crash_once_the_main_thread_spins(void*) {
  while (g_main_thread_spinning == 0) Sleep(1);
  crash();
  return 0;
}

// A worker crashes while the main thread spins in a frame that cannot be
// unwound: the report faults itself when it shows where the main thread was,
// and would do so again on every entry.
TEST(CrashScenario, FaultInTheReportOfTheMainThread) {
  const HANDLE worker = CreateThread(nullptr, 0, crash_once_the_main_thread_spins, nullptr, 0, nullptr);
  ASSERT_NE(worker, nullptr);
  spin_in_unreadable_frame(g_unreadable, &g_main_thread_spinning);
}
#endif

}  // namespace
