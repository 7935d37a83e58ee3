#include "tests/support/test_record.h"

#include <windows.h>

namespace test_support {
namespace {

// The record's file, opened at start-up and kept open to the end, so that a
// crash handler rewrites it through the handle: opening a path at crash time
// would convert the path on the process heap and take the heap's lock, which a
// corrupted heap, or another thread stopped while holding the lock, makes
// fault or wait for ever before the report is written.
struct RecordFile {
  // Null until the start-up open below has run, which reads as "no record
  // asked for": a crash in another file's static initialiser writes none, and
  // no passing record exists yet to correct. INVALID_HANDLE_VALUE when the
  // open failed, with the system's error code in open_error.
  HANDLE handle;
  DWORD open_error;
};

RecordFile open_record_file() {
  // 4096 characters hold any path the runner hands over (its temporary folder
  // plus a short name).
  wchar_t path[4096];
  const DWORD length = GetEnvironmentVariableW(L"KIV_TEST_RECORD", path, ARRAYSIZE(path));
  // Too long for the buffer: the variable's length is returned and nothing is
  // copied; no record is written, and the runner counts a run without one
  // only on its exit code and report.
  if (length == 0 || length >= ARRAYSIZE(path)) return {nullptr, 0};
  // The handle is not inherited: a program the tests start never writes here.
  const HANDLE file =
      CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  return {file, file == INVALID_HANDLE_VALUE ? GetLastError() : 0};
}

RecordFile g_record = open_record_file();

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

// Replaces whatever the file held with `line`. A record cut short reads as no
// verdict, so an error here cannot pass a run.
bool replace_record(const char* line, DWORD size) {
  const HANDLE file = g_record.handle;
  if (file == nullptr) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return false;
  }
  if (file == INVALID_HANDLE_VALUE) {
    SetLastError(g_record.open_error);
    return false;
  }
  DWORD written = 0;
  const LARGE_INTEGER start{};
  return SetFilePointerEx(file, start, nullptr, FILE_BEGIN) && WriteFile(file, line, size, &written, nullptr) &&
         written == size && SetEndOfFile(file);
}

}  // namespace

bool write_test_record(bool passed, int exit_code) {
  char line[64];
  const char* end = line + sizeof line;
  char* out = append(line, end, passed ? "{\"passed\": true, \"exit_code\": " : "{\"passed\": false, \"exit_code\": ");
  out = append_int(out, end, exit_code);
  out = append(out, end, "}\n");
  return replace_record(line, static_cast<DWORD>(out - line));
}

bool write_test_start_mark() {
  static const char kMark[] = "{\"started\": true}\n";
  return replace_record(kMark, sizeof kMark - 1);
}

}  // namespace test_support
