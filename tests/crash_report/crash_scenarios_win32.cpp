// crash_report_child: the crashes that win_crash_report starts one at a time,
// each as a run of this program with --gtest_filter=CrashScenario.<name>, and
// judges from outside: how the process ended, what the crash report printed
// and what the record says. Each of these tests ends its process by a crash,
// so the program is built but never run as a test of its own.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// The crash report runs after the tests have passed and main has written a
// passing record, from the C runtime's exit.
TEST(CrashScenario, CrashInAnAtExitHandler) {
  std::atexit(crash);
}

// The same, with the process heap unusable first: a stray write over the
// heap's own header, after which the heap refuses or faults on every
// allocation. The record is rewritten and the report printed without it.
TEST(CrashScenario, CrashAtExitWithTheHeapCorrupted) {
  std::atexit([] {
    std::memset(GetProcessHeap(), 0xdd, 256);
    crash();
  });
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
