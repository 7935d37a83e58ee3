// The main of every Windows test program. After the tests and the global
// environments' teardown it writes the verdict to the file KIV_TEST_RECORD
// names, when that is set: one line of JSON,
//   {"passed": true, "exit_code": 0}
// The runner (cmake/wine-test.sh) reads it when the program's Unix process was
// killed after the report was written: the report does not carry a failing
// teardown or the exit code, and the record shows main got that far. A crash
// or an abort after this point overwrites it with a failing one
// (crash_report_win32.cpp).
//
// KIV_TEST_UNDER_EMULATOR=1 (set by the test command for the 32-bit program
// it runs through a user-mode emulator) says that the program runs where a
// library window or a worker thread of the library brings the process down:
// every test of a suite whose name ends in "NotUnderEmulator" is then left
// out through GoogleTest's filter, so that it shows as not run rather than
// as passed, and checked where 32-bit programs run natively.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/test_record.h"

namespace {

bool under_emulator() {
  const char* value = std::getenv("KIV_TEST_UNDER_EMULATOR");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

constexpr char kNotUnderEmulator[] = "NotUnderEmulator";

// Adds the suites named *NotUnderEmulator to the negative part of the filter
// the user gave (after its '-', or a new one), and prints what is left out.
// Not a GoogleTest skip: GoogleTest hands every skip message to
// OutputDebugString too, whose exception the emulated process does not
// reliably survive.
void leave_out_what_cannot_run_under_the_emulator() {
  std::string filter = GTEST_FLAG_GET(filter);
  filter += filter.find('-') == std::string::npos ? "-" : ":";
  filter += std::string("*") + kNotUnderEmulator + ".*";
  GTEST_FLAG_SET(filter, filter);
  std::string left_out;
  const testing::UnitTest& tests = *testing::UnitTest::GetInstance();
  for (int i = 0; i < tests.total_test_suite_count(); ++i) {
    const testing::TestSuite& suite = *tests.GetTestSuite(i);
    const std::string name = suite.name();
    if (name.size() < sizeof kNotUnderEmulator - 1 ||
        name.compare(name.size() - (sizeof kNotUnderEmulator - 1), std::string::npos, kNotUnderEmulator) != 0) {
      continue;
    }
    for (int j = 0; j < suite.total_test_count(); ++j) {
      left_out += std::string(left_out.empty() ? "" : ", ") + name + "." + suite.GetTestInfo(j)->name();
    }
  }
  if (!left_out.empty()) {
    std::printf("Left out under the emulator (KIV_TEST_UNDER_EMULATOR=1), checked where 32-bit programs run natively: "
                "%s\n",
                left_out.c_str());
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const bool emulated = under_emulator();
  if (emulated) leave_out_what_cannot_run_under_the_emulator();
  const int exit_code = RUN_ALL_TESTS();
  if (!test_support::write_test_record(testing::UnitTest::GetInstance()->Passed(), exit_code) &&
      GetLastError() != ERROR_ENVVAR_NOT_FOUND) {
    std::fprintf(stderr, "The test record could not be written: system error %lu\n",
                 static_cast<unsigned long>(GetLastError()));
  }
  // Under the emulator, the emulated loader often crashes while a 32-bit
  // process that loaded the library ends normally, after every test has
  // passed. The report and the record are written by now, so the process ends
  // here at once, with the same exit code.
  if (emulated && sizeof(void*) == 4) {
    std::fflush(stdout);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exit_code));
  }
  return exit_code;
}
