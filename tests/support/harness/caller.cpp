/*
 * Turns an export name and a list of arguments into a real machine call on the loaded DLL, and the
 * raw registers back into a number. A call by row finds the signature, resolves the address in the
 * module loaded on first use, flattens the arguments into slots or words, and hands them to an
 * assembly trampoline chosen at build time. The row's first letter then decides how the raw
 * outcome is read. An unknown row or export records a test failure and yields zero instead of
 * calling through a null address.
 */
#include "tests/support/harness/caller.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

namespace harness {

#if defined(__x86_64__)
// The trampoline lays every argument out in an 8-byte slot, as the x64 calling
// convention wants: the first four also go into rcx, rdx, r8 and r9 and into
// xmm0-xmm3 (each slot into both, so integer and floating parameters both find
// their value), the rest above the 32-byte home area. It stores rax and xmm0.
// The caller owns the stack there, so nothing can be left unpopped.
struct RawOutcome {
  // The assembly writes these fields by byte offset (0 and 8), so their order and sizes must
  // change together with it.
  uint64_t rax;
  uint64_t xmm0;
};
extern "C" void harness_call_x64(const void* function, const uint64_t* slots, uint64_t count, RawOutcome* out);

// At least four slots are reserved even for fewer arguments, because the callee may spill its
// register parameters there. Five slots need 40 bytes: 5 * 8 + 15 = 55 is subtracted and rsp is
// rounded down to a multiple of 16, the alignment the call requires. The four registers pushed
// after rbp explain the -32 that finds them again.
asm(R"(
    .text
    .globl harness_call_x64
harness_call_x64:
    pushq %rbp
    movq  %rsp, %rbp
    pushq %rbx
    pushq %rsi
    pushq %rdi
    pushq %r12
    movq  %rcx, %r10
    movq  %rdx, %rsi
    movq  %r8, %rbx
    movq  %r9, %r12
    movq  %rbx, %rax
    cmpq  $4, %rax
    jae   1f
    movq  $4, %rax
1:
    shlq  $3, %rax
    addq  $15, %rax
    subq  %rax, %rsp
    andq  $-16, %rsp
    xorq  %rcx, %rcx
2:
    cmpq  %rbx, %rcx
    jae   3f
    movq  (%rsi,%rcx,8), %rax
    movq  %rax, (%rsp,%rcx,8)
    incq  %rcx
    jmp   2b
3:
    movq  0(%rsp), %rcx
    movq  8(%rsp), %rdx
    movq  16(%rsp), %r8
    movq  24(%rsp), %r9
    movq  %rcx, %xmm0
    movq  %rdx, %xmm1
    movq  %r8, %xmm2
    movq  %r9, %xmm3
    call  *%r10
    movq  %rax, 0(%r12)
    movq  %xmm0, 8(%r12)
    leaq  -32(%rbp), %rsp
    popq  %r12
    popq  %rdi
    popq  %rsi
    popq  %rbx
    popq  %rbp
    ret
)");
#else
// The trampoline pushes `count` words (the last one first, as stdcall wants),
// calls the export, stores eax, edx and (for real results) st(0), and records
// how many bytes the callee did not pop, then restores the stack itself so a
// wrong row cannot corrupt the caller.
struct RawOutcome {
  // Written by the assembly at offsets 0, 4, 8 and 16.
  uint32_t eax;
  uint32_t edx;
  double st0;
  int32_t unpopped;
};
// real_result must be nonzero exactly when the export returns a float or double: the value then
// has to be popped off the x87 stack, and otherwise there is none to pop.
extern "C" void harness_call_stdcall(const void* function, const uint32_t* words, uint32_t count, RawOutcome* out,
                                     uint32_t real_result);

// ebx keeps esp from before the pushes and survives the call, as stdcall preserves it. With three
// words pushed (12 bytes) and a callee that pops 8, ebx - esp gives 4; a callee that pops too much
// gives a negative number.
asm(R"(
    .text
    .globl _harness_call_stdcall
_harness_call_stdcall:
    pushl %ebp
    movl  %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl  12(%ebp), %esi
    movl  16(%ebp), %ecx
    movl  20(%ebp), %edi
    movl  %esp, %ebx
    testl %ecx, %ecx
    jz    2f
1:
    pushl -4(%esi,%ecx,4)
    decl  %ecx
    jnz   1b
2:
    movl  8(%ebp), %eax
    call  *%eax
    movl  %eax, 0(%edi)
    movl  %edx, 4(%edi)
    cmpl  $0, 24(%ebp)
    je    3f
    fstpl 8(%edi)
3:
    movl  %ebx, %ecx
    subl  %esp, %ecx
    movl  %ecx, 16(%edi)
    movl  %ebx, %esp
    popl  %edi
    popl  %esi
    popl  %ebx
    popl  %ebp
    ret
)");
#endif

// "i:hs64{abc}" gives result 'i', a plain 'h', and an 's' with limit 64 and default "abc". Text
// without a colon gives a result and no parameters.
Signature parse_signature(const char* text) {
  Signature signature;
  signature.result = text[0];
  const char* cursor = std::strchr(text, ':');
  if (cursor == nullptr) return signature;
  ++cursor;
  while (*cursor != '\0') {
    Param param;
    param.kind = *cursor++;
    while (std::isdigit(static_cast<unsigned char>(*cursor))) param.limit = param.limit * 10 + (*cursor++ - '0');
    if (*cursor == '{') {
      const char* end = std::strchr(cursor, '}');
      // Set apart from the text, so that empty braces still count as a default.
      param.has_default = true;
      param.default_text.assign(cursor + 1, end);
      cursor = end + 1;
    }
    signature.params.push_back(param);
  }
  return signature;
}

// Going through uint32_t zero-extends: -1 becomes 0xFFFFFFFF in the low half, with the upper half
// clear.
Arg arg_int(int32_t value) { return Arg{static_cast<uint32_t>(value), false}; }
Arg arg_uint(uint32_t value) { return Arg{value, false}; }
// Not marked wide even on x64, where the whole slot is passed anyway; only the 32-bit path reads
// that flag.
Arg arg_ptr(const void* pointer) { return Arg{reinterpret_cast<uintptr_t>(pointer), false}; }
// The bit pattern is kept, not converted, and stays a single 4-byte word.
Arg arg_float(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof(bits));
  return Arg{bits, false};
}
Arg arg_double(double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof(bits));
  return Arg{bits, true};
}
Arg arg_int64(int64_t value) { return Arg{static_cast<uint64_t>(value), true}; }

double CallResult::as_number(char result) const {
  switch (result) {
    // Only the low 32 bits count, so 0xFFFFFFFF reads as -1 whatever the upper half holds.
    case 'i': return static_cast<double>(static_cast<int32_t>(value));
    case 'h': return static_cast<double>(static_cast<uintptr_t>(value));
    case 'l': return static_cast<double>(static_cast<int64_t>(value));
    case 'f':
    case 'd': return real;
    default: return 0.0;
  }
}

HMODULE library() {
  // Loaded once; a failed load stays null for the rest of the run.
  static HMODULE module = LoadLibraryW(L"KIV.dll");
  return module;
}

FARPROC export_address(const char* name) {
  return library() != nullptr ? GetProcAddress(library(), name) : nullptr;
}

CallResult call_export(const char* name, char result_kind, const std::vector<Arg>& args) {
  CallResult result;
  const FARPROC function = export_address(name);
  if (function == nullptr) {
    ADD_FAILURE() << name << " is not exported";
    return result;
  }
  const bool real = result_kind == 'f' || result_kind == 'd';
#if defined(__x86_64__)
  std::vector<uint64_t> slots;
  for (const Arg& arg : args) slots.push_back(arg.bits);
  RawOutcome raw{};
  harness_call_x64(reinterpret_cast<const void*>(function), slots.data(), slots.size(), &raw);
  result.value = raw.rax;
  // A float fills only the low 32 bits of xmm0, so it is extracted before widening.
  if (result_kind == 'f') {
    float single = 0.0f;
    const uint32_t low = static_cast<uint32_t>(raw.xmm0);
    std::memcpy(&single, &low, sizeof(single));
    result.real = single;
  } else if (real) {
    std::memcpy(&result.real, &raw.xmm0, sizeof(result.real));
  }
#else
  std::vector<uint32_t> words;
  for (const Arg& arg : args) {
    // Low word first: the trampoline pushes from the end, which leaves the low word at the lower
    // address, as a 64-bit value lies in memory.
    words.push_back(static_cast<uint32_t>(arg.bits));
    if (arg.wide) words.push_back(static_cast<uint32_t>(arg.bits >> 32));
  }
  RawOutcome raw{};
  harness_call_stdcall(reinterpret_cast<const void*>(function), words.data(), static_cast<uint32_t>(words.size()),
                       &raw, real ? 1u : 0u);
  result.value = (uint64_t{raw.edx} << 32) | raw.eax;
  result.real = raw.st0;
  result.unpopped = raw.unpopped;
#endif
  return result;
}

const ExportSignature* find_signature(const char* name) {
  for (const ExportSignature& row : kSignatures) {
    if (std::strcmp(row.name, name) == 0) return &row;
  }
  return nullptr;
}

double call(const char* name, const std::vector<Arg>& args) {
  const ExportSignature* row = find_signature(name);
  if (row == nullptr) {
    ADD_FAILURE() << name << " has no signature row";
    return 0.0;
  }
  const CallResult result = call_export(name, row->signature[0], args);
  // Does not stop the test; the result is still returned. On x64 the count stays 0, so this can
  // only fail in 32-bit builds.
  EXPECT_EQ(result.unpopped, 0) << name << ": the stack did not balance";
  return result.as_number(row->signature[0]);
}

int last_error() { return static_cast<int>(call("_UI_GetLastError", {})); }

std::vector<std::string> exported_names() {
  std::vector<std::string> names;
  // A module handle is its base address, and the offsets in the headers below are relative to it.
  const auto base = reinterpret_cast<const unsigned char*>(library());
  if (base == nullptr) return names;
  const auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (directory.VirtualAddress == 0) return names;
  const auto exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
  const auto name_rvas = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  // Counts names, not functions, so exports by ordinal alone are not listed.
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
    names.emplace_back(reinterpret_cast<const char*>(base + name_rvas[i]));
  }
  return names;
}

}  // namespace harness
