// The main of every Windows test program. After the tests and the global
// environments' teardown it writes the verdict to the file KIV_TEST_RECORD
// names, when that is set: one line of JSON,
//   {"passed": true, "exit_code": 0}
// The runner (cmake/wine-test.sh) reads it when the program's Unix process was
// killed after the report was written: the report does not carry a failing
// teardown or the exit code, and the record shows main got that far. A crash
// or an abort after this point overwrites it with a failing one
// (crash_report_win32.cpp).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/test_record.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int exit_code = RUN_ALL_TESTS();
  if (!test_support::write_test_record(testing::UnitTest::GetInstance()->Passed(), exit_code) &&
      GetLastError() != ERROR_ENVVAR_NOT_FOUND) {
    std::fprintf(stderr, "The test record could not be written: system error %lu\n",
                 static_cast<unsigned long>(GetLastError()));
  }
  // Where 32-bit programs run through a user-mode emulator (the test command
  // sets KIV_EMULATED_32=1 for the one 32-bit program it runs there), the
  // emulated loader often crashes while a process that loaded the library
  // ends normally, after every test has passed. The report and the record are
  // written by now, so the process ends here at once, with the same exit code.
  const char* emulated = std::getenv("KIV_EMULATED_32");
  if (sizeof(void*) == 4 && emulated != nullptr && std::strcmp(emulated, "1") == 0) {
    std::fflush(stdout);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exit_code));
  }
  return exit_code;
}
