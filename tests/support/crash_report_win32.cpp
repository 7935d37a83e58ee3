// Linked into every Windows test program: an exception that nothing handles is
// written to the standard error with its code and address, and the process
// ends at once with a failing exit code. Without it the system's crash handler
// may start a debugger that waits for a person, and the test would hang until
// its time-out instead of failing with the reason. abort() (which
// std::terminate calls) ends the process the same way.
//
// The report names the test that was running, the thread, and the module and
// offset of the faulting address and of the frames above it (for 32-bit code,
// the return addresses a scan of the stack finds), so that a crash
// seen once on a loaded machine can be placed afterwards (addr2line on the
// module with its image base plus the offset).
//
// The handler runs while the other threads hold whatever they held: when
// another thread crashed, the main thread is suspended in the middle of its
// work, perhaps holding the process heap, the loader lock or a stream lock of
// the C runtime. So nothing in the handler takes one of them: the modules'
// ranges and names are copied into a fixed table at start-up and whenever a
// DLL is loaded or unloaded, the x86-64 unwind entries are read from the
// mapped images themselves, and the report is formatted on the stack and
// written with WriteFile. Before the report, the record the test main wrote
// is overwritten with a failing one, through the handle the record keeps open
// from start-up (test_record_win32.cpp): a crash after the tests (static
// destructors, atexit handlers, DLL detach) must not leave a record that says
// passed. tests/crash_report checks these from outside.
#include <windows.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cwchar>

#include "tests/support/crash_report.h"
#include "tests/support/test_record.h"

namespace {

// The exit code of a crash or an abort, the same as the C runtime's abort().
constexpr UINT kCrashExitCode = 3;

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

// The loaded modules, kept for the handler. Slots are only written under
// g_modules_writing (the start-up walk and the loader's notifications) and
// read without a lock at crash time: a slot's base is published last and
// cleared first, so a reader sees either no module or a whole one.
struct KnownModule {
  volatile uintptr_t base;
  uintptr_t size;
  char name[64];
};
constexpr LONG kMaxModules = 512;
KnownModule g_modules[kMaxModules];
volatile LONG g_module_slots = 0;  // slots ever used; a cleared slot has base 0
SRWLOCK g_modules_writing = SRWLOCK_INIT;

void remember_module(uintptr_t base, uintptr_t size, const wchar_t* name, size_t length) {
  AcquireSRWLockExclusive(&g_modules_writing);
  LONG slot = -1;
  for (LONG i = 0; i < g_module_slots; ++i) {
    if (g_modules[i].base == base) {
      ReleaseSRWLockExclusive(&g_modules_writing);
      return;  // seen by both the walk and a notification
    }
    if (g_modules[i].base == 0 && slot < 0) slot = i;
  }
  if (slot < 0 && g_module_slots < kMaxModules) slot = g_module_slots;
  if (slot >= 0) {
    KnownModule& module = g_modules[slot];
    module.size = size;
    // Module names are ASCII in practice; anything else shows as '?'.
    size_t out = 0;
    for (; out < length && out + 1 < sizeof module.name; ++out) {
      module.name[out] = name[out] < 0x80 ? static_cast<char>(name[out]) : '?';
    }
    module.name[out] = '\0';
    MemoryBarrier();
    module.base = base;
    if (slot == g_module_slots) InterlockedIncrement(&g_module_slots);
  }
  ReleaseSRWLockExclusive(&g_modules_writing);
}

void forget_module(uintptr_t base) {
  AcquireSRWLockExclusive(&g_modules_writing);
  for (LONG i = 0; i < g_module_slots; ++i) {
    if (g_modules[i].base == base) g_modules[i].base = 0;
  }
  ReleaseSRWLockExclusive(&g_modules_writing);
}

// The loader's DLL notifications (ntdll's LdrRegisterDllNotification, found
// at run time). Loaded and unloaded notifications share this layout.
struct DllNotificationData {
  ULONG flags;
  const UNICODE_STRING* full_name;
  const UNICODE_STRING* base_name;
  void* base;
  ULONG size;
};
constexpr ULONG kDllLoaded = 1;
constexpr ULONG kDllUnloaded = 2;
using DllNotification = void(CALLBACK*)(ULONG reason, const DllNotificationData* data, void* context);
using RegisterDllNotification = LONG(NTAPI*)(ULONG flags, DllNotification notification, void* context,
                                             void** cookie);

void CALLBACK on_dll_notification(ULONG reason, const DllNotificationData* data, void*) {
  if (data == nullptr) return;
  const auto base = reinterpret_cast<uintptr_t>(data->base);
  if (reason == kDllLoaded) {
    const UNICODE_STRING* name = data->base_name;
    remember_module(base, data->size, name != nullptr ? name->Buffer : L"",
                    name != nullptr && name->Buffer != nullptr ? name->Length / sizeof(wchar_t) : 0);
  } else if (reason == kDllUnloaded) {
    forget_module(base);
  }
}

// Fills the table with the modules loaded now and keeps it current. The
// notification is registered first, so a DLL loaded during the walk is seen
// by one or the other. Without the notification (a system without it) the
// table holds what was loaded at start-up, and later modules' addresses are
// printed bare.
void track_modules() {
  if (const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
    const auto register_notification = reinterpret_cast<RegisterDllNotification>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "LdrRegisterDllNotification")));
    void* cookie = nullptr;
    if (register_notification != nullptr) register_notification(0, on_dll_notification, nullptr, &cookie);
  }
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  MODULEENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Module32FirstW(snapshot, &entry); more; more = Module32NextW(snapshot, &entry)) {
    remember_module(reinterpret_cast<uintptr_t>(entry.modBaseAddr), entry.modBaseSize, entry.szModule,
                    wcsnlen(entry.szModule, ARRAYSIZE(entry.szModule)));
  }
  CloseHandle(snapshot);
}

// The known module that holds `address`, or null.
const KnownModule* module_at(uintptr_t address) {
  const LONG slots = g_module_slots;
  for (LONG i = 0; i < slots && i < kMaxModules; ++i) {
    const uintptr_t base = g_modules[i].base;
    if (base != 0 && address - base < g_modules[i].size) return &g_modules[i];
  }
  return nullptr;
}

// One line of the report, formatted on the stack and written to the standard
// error with WriteFile: no heap, no stream lock. A line too long is cut.
class ReportLine {
 public:
  ReportLine& text(const char* text) {
    while (*text != '\0' && size_ < sizeof buffer_ - 1) buffer_[size_++] = *text++;
    return *this;
  }
  ReportLine& decimal(uintptr_t value) { return number(value, 10, 1); }
  ReportLine& hex(uintptr_t value, int min_digits = 1) { return text("0x").number(value, 16, min_digits); }
  ~ReportLine() {
    buffer_[size_++] = '\n';
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), buffer_, static_cast<DWORD>(size_), &written, nullptr);
  }

 private:
  ReportLine& number(uintptr_t value, unsigned radix, int min_digits) {
    char digits[24];
    int count = 0;
    do {
      digits[count++] = "0123456789abcdef"[value % radix];
      value /= radix;
    } while (value != 0);
    while (count < min_digits && count < static_cast<int>(sizeof digits)) digits[count++] = '0';
    while (count > 0 && size_ < sizeof buffer_ - 1) buffer_[size_++] = digits[--count];
    return *this;
  }

  char buffer_[512];
  size_t size_ = 0;
};

bool readable(const void* address, size_t size) {
  MEMORY_BASIC_INFORMATION region{};
  if (VirtualQuery(address, &region, sizeof region) != sizeof region || region.State != MEM_COMMIT) return false;
  if ((region.Protect & (PAGE_NOACCESS | PAGE_GUARD)) != 0) return false;
  const auto start = reinterpret_cast<uintptr_t>(address);
  return start + size <= reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
}

// Writes "  #n module.dll+0xoffset (0xaddress)", or the bare address outside
// every known module. Returns whether the address lies in a module.
bool print_frame(int index, uintptr_t address) {
  ReportLine line;
  line.text("  #").decimal(static_cast<uintptr_t>(index)).text(" ");
  const KnownModule* module = module_at(address);
  if (module == nullptr) {
    line.hex(address);
    return false;
  }
  line.text(module->name).text("+").hex(address - module->base).text(" (").hex(address).text(")");
  return true;
}

constexpr int kMaxFrames = 32;

#if defined(_M_X64) || defined(__x86_64__)
// The unwind entry of `address` in `module`, found as the system's lookup
// finds it (a binary search of the RUNTIME_FUNCTION table of the image's
// exception directory), but without the loader's lock that lookup takes.
RUNTIME_FUNCTION* function_entry(const KnownModule& module, uintptr_t address) {
  const uintptr_t base = module.base;
  const uintptr_t size = module.size;
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (size < sizeof *dos || dos->e_magic != IMAGE_DOS_SIGNATURE || dos->e_lfanew <= 0 ||
      static_cast<uintptr_t>(dos->e_lfanew) + sizeof(IMAGE_NT_HEADERS64) > size) {
    return nullptr;
  }
  const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
  if (headers->Signature != IMAGE_NT_SIGNATURE || headers->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC ||
      headers->OptionalHeader.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_EXCEPTION) {
    return nullptr;
  }
  const IMAGE_DATA_DIRECTORY& directory = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXCEPTION];
  if (directory.VirtualAddress == 0 || static_cast<uintptr_t>(directory.VirtualAddress) + directory.Size > size) {
    return nullptr;
  }
  auto* entries = reinterpret_cast<RUNTIME_FUNCTION*>(base + directory.VirtualAddress);
  const auto offset = static_cast<DWORD>(address - base);
  size_t low = 0;
  size_t high = directory.Size / sizeof(RUNTIME_FUNCTION);
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    if (offset < entries[middle].BeginAddress) {
      high = middle;
    } else if (offset >= entries[middle].EndAddress) {
      low = middle + 1;
    } else {
      // An entry whose unwind data has its low bit set names, by its offset,
      // the entry that holds the unwind information (fragments of one
      // function share it).
      RUNTIME_FUNCTION* entry = &entries[middle];
      for (int hops = 0; (entry->UnwindData & 1) != 0; ++hops) {
        const uintptr_t target = entry->UnwindData & ~static_cast<DWORD>(1);
        if (hops == 8 || target + sizeof(RUNTIME_FUNCTION) > size) return nullptr;
        entry = reinterpret_cast<RUNTIME_FUNCTION*>(base + target);
      }
      return entry;
    }
  }
  return nullptr;
}
#endif

// Frame 0 at the context's instruction, then the frames above it.
void print_stack(const CONTEXT& faulting) {
#if defined(_M_X64) || defined(__x86_64__)
  // Frame 0 may lie outside every module (a call through a bad pointer):
  // the frames above it are still found, from the return address on top.
  print_frame(0, static_cast<uintptr_t>(faulting.Rip));
  CONTEXT context = faulting;
  for (int i = 1; i < kMaxFrames; ++i) {
    const KnownModule* module = module_at(static_cast<uintptr_t>(context.Rip));
    RUNTIME_FUNCTION* function =
        module != nullptr ? function_entry(*module, static_cast<uintptr_t>(context.Rip)) : nullptr;
    if (function != nullptr) {
      void* handler_data = nullptr;
      DWORD64 establisher = 0;
      RtlVirtualUnwind(UNW_FLAG_NHANDLER, module->base, context.Rip, function, &context, &handler_data, &establisher,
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
    if (candidate < 8 || module_at(candidate) == nullptr ||
        !readable(reinterpret_cast<const void*>(candidate - 7), 7)) {
      continue;
    }
    const auto* code = reinterpret_cast<const unsigned char*>(candidate);
    const bool after_call = code[-5] == 0xE8 ||                                     // call rel32
                            (code[-2] == 0xFF && (code[-1] & 0x38) == 0x10) ||      // call reg / [reg]
                            (code[-3] == 0xFF && (code[-2] & 0x38) == 0x10) ||      // call [reg+disp8]
                            (code[-6] == 0xFF && (code[-5] & 0x38) == 0x10) ||      // call [disp32] / [reg+disp32]
                            (code[-7] == 0xFF && (code[-6] & 0x38) == 0x10);        // call [sib+disp32]
    if (after_call) print_frame(index++, candidate);
  }
#else
  (void)faulting;
#endif
}

void print_thread_and_test() {
  const DWORD thread = GetCurrentThreadId();
  ReportLine()
      .text("  in thread ")
      .decimal(thread)
      .text(thread == g_main_thread ? " (the main thread), test " : " (not the main thread), test ")
      .text(g_running_test[0] != '\0' ? g_running_test : "(none running)");
}

// The thread writing the report, 0 while none is.
volatile LONG g_reporting_thread = 0;
volatile LONG g_second_fault_noted = 0;

// Returns when the calling thread is the first to end the process with a
// report. A fault inside the report itself would enter the handler again on
// the same thread, and over again: that ends the process at once. Another
// thread that crashes meanwhile waits for the first to end the process, and
// ends it itself should the first never get there.
void become_the_only_reporter() {
  const auto self = static_cast<LONG>(GetCurrentThreadId());
  const LONG reporting = InterlockedCompareExchange(&g_reporting_thread, self, 0);
  if (reporting == 0) return;
  if (reporting == self) {
    if (InterlockedExchange(&g_second_fault_noted, 1) == 0) {
      ReportLine().text("  (a second fault while writing the report; the process ends here)");
    }
  } else {
    Sleep(5000);
  }
  TerminateProcess(GetCurrentProcess(), kCrashExitCode);
}

[[noreturn]] void end_process() {
  TerminateProcess(GetCurrentProcess(), kCrashExitCode);
  // TerminateProcess on the own process does not return; should it, the
  // exit code is the same.
  ExitProcess(kCrashExitCode);
}

LONG WINAPI report_unhandled(EXCEPTION_POINTERS* info) {
  become_the_only_reporter();
  test_support::write_test_record(false, static_cast<int>(kCrashExitCode));
  const EXCEPTION_RECORD* record = info != nullptr ? info->ExceptionRecord : nullptr;
  ReportLine()
      .text("Unhandled exception ")
      .hex(record != nullptr ? record->ExceptionCode : 0, 8)
      .text(" at address ")
      .hex(record != nullptr ? reinterpret_cast<uintptr_t>(record->ExceptionAddress) : 0);
  if (record != nullptr && record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2) {
    ReportLine()
        .text(record->ExceptionInformation[0] != 0 ? "  writing address " : "  reading address ")
        .hex(record->ExceptionInformation[1]);
  }
  print_thread_and_test();
  if (info != nullptr && info->ContextRecord != nullptr) {
    print_stack(*info->ContextRecord);
  } else if (record != nullptr) {
    print_frame(0, reinterpret_cast<uintptr_t>(record->ExceptionAddress));
  }
  if (GetCurrentThreadId() != g_main_thread && g_main_thread_handle != nullptr &&
      SuspendThread(g_main_thread_handle) != static_cast<DWORD>(-1)) {
    CONTEXT main_context{};
    main_context.ContextFlags = CONTEXT_FULL;
    if (GetThreadContext(g_main_thread_handle, &main_context)) {
      ReportLine().text("  the main thread at the time:");
      print_stack(main_context);
    }
  }
  end_process();
}

// abort() raises SIGABRT first, std::terminate included: the record is
// overwritten as failed and the process ends with abort's own exit code.
void report_abort(int) {
  become_the_only_reporter();
  test_support::write_test_record(false, static_cast<int>(kCrashExitCode));
  ReportLine().text("abort() was called (std::terminate calls it too)");
  print_thread_and_test();
  CONTEXT context{};
  RtlCaptureContext(&context);
  print_stack(context);
  end_process();
}

// A fault, as opposed to an exception raised on purpose (a C++ exception,
// a debugger's notice), which some frame may expect to handle.
bool is_fault(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_STACK_OVERFLOW:
    case STATUS_HEAP_CORRUPTION:
    case STATUS_STACK_BUFFER_OVERRUN:
      return true;
    default:
      return false;
  }
}

LONG WINAPI report_fault_first(EXCEPTION_POINTERS* info) {
  if (info == nullptr || info->ExceptionRecord == nullptr || !is_fault(info->ExceptionRecord->ExceptionCode)) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  return report_unhandled(info);
}

struct InstallCrashReport {
  InstallCrashReport() {
    track_modules();
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(report_unhandled);
    std::signal(SIGABRT, report_abort);
    testing::UnitTest::GetInstance()->listeners().Append(new RunningTestName);
  }
} install_crash_report;

}  // namespace

namespace test_support {

void report_faults_from_here() {
  // First in the chain: before any frame's handler sees the fault.
  AddVectoredExceptionHandler(1, report_fault_first);
}

}  // namespace test_support
