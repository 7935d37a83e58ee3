#pragma once
// Calls KIV.dll's exports as a script's DllCall does: by name, with stdcall
// stack slots laid out from a signature row, and checks that the export
// popped exactly the bytes its row says it takes.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/harness/signatures.h"

namespace harness {

// One parameter of a parsed signature.
struct Param {
  char kind = 0;
  std::size_t limit = 0;     // text limit in UTF-16 units, 0 = none
  bool has_default = false;  // a harmless value was given in braces
  std::string default_text;
};

struct Signature {
  char result = 'v';
  std::vector<Param> params;
};

Signature parse_signature(const char* text);

// One argument: on 32-bit Windows a stack slot of 4 bytes, or 8 for 'd' and
// 'l'; on x64 always one 8-byte slot (register or stack).
struct Arg {
  uint64_t bits = 0;
  bool wide = false;
};
Arg arg_int(int32_t value);
Arg arg_uint(uint32_t value);
Arg arg_ptr(const void* pointer);
Arg arg_float(float value);
Arg arg_double(double value);
Arg arg_int64(int64_t value);

struct CallResult {
  uint64_t value = 0;      // edx:eax on 32-bit Windows, rax on x64
  double real = 0.0;       // st(0) or xmm0 for float and double results
  int32_t unpopped = 0;    // bytes a stdcall callee left on the stack (0 when the row is right)
  // The result as a number of the signature's result type.
  double as_number(char result) const;
};

// The loaded library (LoadLibraryW("KIV.dll")) and an export by name.
HMODULE library();
FARPROC export_address(const char* name);

// Calls `name` with the arguments; the result kind comes from the row.
CallResult call_export(const char* name, char result_kind, const std::vector<Arg>& args);

// The row of an export, or null.
const ExportSignature* find_signature(const char* name);

// Convenience for tests: call by row, returning the numeric result; fails the
// current test when the stack did not balance.
double call(const char* name, const std::vector<Arg>& args);

// _UI_GetLastError through the library.
int last_error();

// Every name in the library's export directory.
std::vector<std::string> exported_names();

}  // namespace harness
