// Linked into every Windows test program: an exception that nothing handles is
// written to the standard error with its code and address, and the process
// ends at once with a failing exit code. Without it the system's crash handler
// may start a debugger that waits for a person, and the test would hang until
// its time-out instead of failing with the reason.
//
// The report names the test that was running, the thread, and the module and
// offset of the faulting address and of the frames above it (for 32-bit code,
// the return addresses a scan of the stack finds), so that a crash
// seen once on a loaded machine can be placed afterwards (addr2line on the
// module with its image base plus the offset).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

DWORD g_main_thread = GetCurrentThreadId();
// A real handle to the main thread, so that a crash on another thread can also
// show where the main thread was at the time.
HANDLE g_main_thread_handle = [] {
  HANDLE handle = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &handle,
                       THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE, 0)) {
    return static_cast<HANDLE>(nullptr);
  }
  return handle;
}();
// The running test's name, kept in a fixed buffer so that the handler reads it
// without taking GoogleTest's lock or allocating.
char g_running_test[256] = "";

class RunningTestName : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo& info) override {
    std::snprintf(g_running_test, sizeof g_running_test, "%s.%s", info.test_suite_name(), info.name());
  }
  void OnTestEnd(const testing::TestInfo&) override { g_running_test[0] = '\0'; }
};

bool readable(const void* address, size_t size) {
  MEMORY_BASIC_INFORMATION region{};
  if (VirtualQuery(address, &region, sizeof region) != sizeof region || region.State != MEM_COMMIT) return false;
  if ((region.Protect & (PAGE_NOACCESS | PAGE_GUARD)) != 0) return false;
  const auto start = reinterpret_cast<uintptr_t>(address);
  return start + size <= reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
}

// The module that holds `address`, or null.
HMODULE module_at(uintptr_t address) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(address), &module)) {
    return nullptr;
  }
  return module;
}

// Writes "  #n module.dll+0xoffset (address)", or the bare address outside
// every module. Returns whether the address lies in a module.
bool print_frame(int index, uintptr_t address) {
  const HMODULE module = module_at(address);
  char path[MAX_PATH] = "";
  if (module != nullptr && GetModuleFileNameA(module, path, MAX_PATH) != 0) {
    const char* name = std::strrchr(path, '\\');
    name = name != nullptr ? name + 1 : path;
    std::fprintf(stderr, "  #%d %s+0x%lx (%p)\n", index, name,
                 static_cast<unsigned long>(address - reinterpret_cast<uintptr_t>(module)),
                 reinterpret_cast<void*>(address));
    return true;
  }
  std::fprintf(stderr, "  #%d %p\n", index, reinterpret_cast<void*>(address));
  return false;
}

constexpr int kMaxFrames = 32;

// Frame 0 at the context's instruction, then the frames above it.
void print_stack(const CONTEXT& faulting) {
#if defined(_M_X64) || defined(__x86_64__)
  print_frame(0, static_cast<uintptr_t>(faulting.Rip));
  CONTEXT context = faulting;
  for (int i = 1; i < kMaxFrames; ++i) {
    DWORD64 image_base = 0;
    RUNTIME_FUNCTION* function = RtlLookupFunctionEntry(context.Rip, &image_base, nullptr);
    if (function != nullptr) {
      void* handler_data = nullptr;
      DWORD64 establisher = 0;
      RtlVirtualUnwind(UNW_FLAG_NHANDLER, image_base, context.Rip, function, &context, &handler_data, &establisher,
                       nullptr);
    } else {
      // A leaf function: its return address is on top of the stack.
      const auto* top = reinterpret_cast<const DWORD64*>(context.Rsp);
      if (!readable(top, sizeof *top)) return;
      context.Rip = *top;
      context.Rsp += sizeof *top;
    }
    if (context.Rip == 0 || !print_frame(i, static_cast<uintptr_t>(context.Rip))) return;
  }
#elif defined(_M_IX86) || defined(__i386__)
  // Optimised 32-bit code keeps no frame-pointer chain, so the stack is
  // scanned instead: a word that points into a module just after a call
  // instruction is most likely a return address. Stale words can show up too.
  print_frame(0, static_cast<uintptr_t>(faulting.Eip));
  const auto* word = reinterpret_cast<const uintptr_t*>(faulting.Esp);
  int index = 1;
  for (int scanned = 0; scanned < 2048 && index < kMaxFrames; ++scanned, ++word) {
    if (!readable(word, sizeof *word)) return;
    const uintptr_t candidate = *word;
    if (candidate < 8 || !readable(reinterpret_cast<const void*>(candidate - 7), 7)) continue;
    const auto* code = reinterpret_cast<const unsigned char*>(candidate);
    const bool after_call = code[-5] == 0xE8 ||                                     // call rel32
                            (code[-2] == 0xFF && (code[-1] & 0x38) == 0x10) ||      // call reg / [reg]
                            (code[-3] == 0xFF && (code[-2] & 0x38) == 0x10) ||      // call [reg+disp8]
                            (code[-6] == 0xFF && (code[-5] & 0x38) == 0x10) ||      // call [disp32] / [reg+disp32]
                            (code[-7] == 0xFF && (code[-6] & 0x38) == 0x10);        // call [sib+disp32]
    if (after_call && module_at(candidate) != nullptr) print_frame(index++, candidate);
  }
#else
  (void)faulting;
#endif
}

LONG WINAPI report_unhandled(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* record = info != nullptr ? info->ExceptionRecord : nullptr;
  std::fprintf(stderr, "Unhandled exception 0x%08lx at address %p\n",
               record != nullptr ? static_cast<unsigned long>(record->ExceptionCode) : 0ul,
               record != nullptr ? record->ExceptionAddress : nullptr);
  if (record != nullptr && record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2) {
    std::fprintf(stderr, "  %s address %p\n", record->ExceptionInformation[0] != 0 ? "writing" : "reading",
                 reinterpret_cast<void*>(record->ExceptionInformation[1]));
  }
  const DWORD thread = GetCurrentThreadId();
  std::fprintf(stderr, "  in thread %lu (%s), test %s\n", static_cast<unsigned long>(thread),
               thread == g_main_thread ? "the main thread" : "not the main thread",
               g_running_test[0] != '\0' ? g_running_test : "(none running)");
  if (info != nullptr && info->ContextRecord != nullptr) {
    print_stack(*info->ContextRecord);
  } else if (record != nullptr) {
    print_frame(0, reinterpret_cast<uintptr_t>(record->ExceptionAddress));
  }
  if (thread != g_main_thread && g_main_thread_handle != nullptr &&
      SuspendThread(g_main_thread_handle) != static_cast<DWORD>(-1)) {
    CONTEXT main_context{};
    main_context.ContextFlags = CONTEXT_FULL;
    if (GetThreadContext(g_main_thread_handle, &main_context)) {
      std::fprintf(stderr, "  the main thread at the time:\n");
      print_stack(main_context);
    }
  }
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_EXECUTE_HANDLER;
}

struct InstallCrashReport {
  InstallCrashReport() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(report_unhandled);
    testing::UnitTest::GetInstance()->listeners().Append(new RunningTestName);
  }
} install_crash_report;

}  // namespace
