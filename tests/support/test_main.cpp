// The main of every Windows test program. Before anything else it marks the
// start in the file KIV_TEST_RECORD names, {"started": true}: the runner
// (cmake/wine-test.sh) starts a program a second time only when its first
// start never got here, and fails one that did and then ended without its
// report and verdict (killed from outside, out of memory, a crash on Wine's
// Unix side), however quietly its tests ran. After the tests and the global
// environments' teardown (where the runtime's shutdown is checked), it
// unloads KIV.dll if the program loaded it, so that the library's own
// teardown runs while the crash report still watches (a fault there is
// reported and fails the run), then writes the verdict to the file
// KIV_TEST_RECORD names, when that is set, over the start mark: one line of
// JSON,
//   {"passed": true, "exit_code": 0}
// and, the output flushed, ends the process at once with its exit code
// (TerminateProcess of itself). Nothing after the verdict can turn a pass
// into a crash: the normal exit (static destructors, atexit handlers, the
// DLLs' detach, and under Wine the graphics stack's Unix-side destructors,
// which crash now and then while Wine stops the process's threads) never
// runs. The runner (cmake/wine-test.sh) reads the record when the program's
// Unix process was killed after the report was written: the report does not
// carry a failing teardown or the exit code, and the record shows main got
// that far.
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
#include <iostream>
#include <string>

#include "tests/support/crash_report.h"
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

// Unloads KIV.dll, as often as the program loaded it; true when it is gone
// or was never loaded. A library that stays loaded (pinned, or loaded by
// another library that is still loaded) is left, and counts as unloaded.
// Any fault in its teardown is reported as a crash (report_faults_from_here):
// the loader may handle an exception raised in a library's detach itself,
// which would hide it.
bool unload_the_library() {
  const HMODULE library = GetModuleHandleW(L"KIV.dll");
  if (library == nullptr) return true;
  test_support::report_faults_from_here();
  for (int i = 0; i < 256 && GetModuleHandleW(L"KIV.dll") == library; ++i) {
    if (!FreeLibrary(library)) {
      std::fprintf(stderr, "KIV.dll could not be unloaded: system error %lu\n",
                   static_cast<unsigned long>(GetLastError()));
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // A mark that cannot be written is said on the standard error, which counts
  // as output of the program's own: the runner does not start it again.
  if (!test_support::write_test_start_mark() && GetLastError() != ERROR_ENVVAR_NOT_FOUND) {
    std::fprintf(stderr, "The test record's start mark could not be written: system error %lu\n",
                 static_cast<unsigned long>(GetLastError()));
    std::fflush(stderr);
  }
  testing::InitGoogleTest(&argc, argv);
  const bool emulated = under_emulator();
  if (emulated) leave_out_what_cannot_run_under_the_emulator();
  int exit_code = RUN_ALL_TESTS();
  bool passed = testing::UnitTest::GetInstance()->Passed();
  // Under the emulator the library stays loaded: the emulated process often
  // crashes in the teardown of a process that loaded it, after every test
  // has passed, and the library's detach is part of that teardown.
  if (!emulated && !unload_the_library()) {
    passed = false;
    if (exit_code == 0) exit_code = 1;
  }
  if (!test_support::write_test_record(passed, exit_code) && GetLastError() != ERROR_ENVVAR_NOT_FOUND) {
    std::fprintf(stderr, "The test record could not be written: system error %lu\n",
                 static_cast<unsigned long>(GetLastError()));
  }
  std::cout.flush();
  std::cerr.flush();
  std::fflush(stdout);
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exit_code));
  return exit_code;  // not reached: TerminateProcess of the own process does not return
}
