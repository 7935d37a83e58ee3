#include "tests/support/test_record.h"

#include <windows.h>

namespace test_support {
namespace {

// Zero until the start-up read below has run, which reads as "no record asked
// for": a crash in another file's static initialiser writes none, and no
// passing record exists yet to correct. 4096 characters hold any path the
// runner hands over (its temporary folder plus a short name).
wchar_t g_record_path[4096];

const bool g_record_path_read = [] {
  const DWORD length = GetEnvironmentVariableW(L"KIV_TEST_RECORD", g_record_path, ARRAYSIZE(g_record_path));
  // Too long for the buffer: the variable's length is returned and nothing is
  // copied; no record is written, and the runner counts a run without one
  // only on its exit code and report.
  if (length == 0 || length >= ARRAYSIZE(g_record_path)) g_record_path[0] = L'\0';
  return g_record_path[0] != L'\0';
}();

// Appends `text`, then returns the new end; `end` bounds the buffer.
char* append(char* out, const char* end, const char* text) {
  while (*text != '\0' && out < end) *out++ = *text++;
  return out;
}

char* append_int(char* out, const char* end, int value) {
  if (value < 0 && out < end) *out++ = '-';
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (count > 0 && out < end) *out++ = digits[--count];
  return out;
}

}  // namespace

bool write_test_record(bool passed, int exit_code) {
  if (!g_record_path_read) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return false;
  }
  char line[64];
  const char* end = line + sizeof line;
  char* out = append(line, end, passed ? "{\"passed\": true, \"exit_code\": " : "{\"passed\": false, \"exit_code\": ");
  out = append_int(out, end, exit_code);
  out = append(out, end, "}\n");
  // A record cut short reads as no verdict, so an error here cannot pass a run.
  const HANDLE file =
      CreateFileW(g_record_path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const DWORD size = static_cast<DWORD>(out - line);
  DWORD written = 0;
  const bool complete = WriteFile(file, line, size, &written, nullptr) && written == size;
  const DWORD error = GetLastError();
  CloseHandle(file);
  SetLastError(error);
  return complete;
}

}  // namespace test_support
