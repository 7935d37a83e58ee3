// The crash report and the record that every Windows test program links
// (tests/support), and the way a test program ends, checked from outside:
// each case runs one scenario of crash_report_child.exe (beside this
// program) in a process of its own, with a record file of its own in place
// of this program's, and checks how it ended, what it printed on its
// standard error and what its record says. The scenarios that fault in the
// library's teardown load a stand-in for KIV.dll (crash_report_library).
#include <windows.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <ostream>
#include <string>
#include <vector>

namespace {

// What a crash leaves: the C runtime's abort() code, and the record that says
// the run failed with it.
constexpr DWORD kCrashExitCode = 3;
constexpr char kCrashedRecord[] = "{\"passed\": false, \"exit_code\": 3}\n";

// A scenario that ends within this many seconds does not hang. A Wine process
// starts within a few seconds even on a loaded machine; a report that waits
// for a lock, or enters itself over and over, never ends.
constexpr DWORD kHangSeconds = 60;

struct ChildRun {
  bool ended = false;  // false: still running after kHangSeconds, and ended here
  DWORD exit_code = 0;
  DWORD seconds = 0;
  std::string output;  // standard output: GoogleTest's progress
  std::string report;  // standard error: the crash report
  std::string record;  // the record file; "(no file)" when there is none
};

std::wstring folder_of_this_program() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return path.substr(0, path.find_last_of(L"\\/") + 1);
}

std::string read_file(const std::wstring& path, const char* absent) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return absent;
  std::string text;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
  CloseHandle(file);
  return text;
}

// This program's environment with the runner's paths taken out and the
// child's record put in: the child writes neither this program's report nor
// its record, so its crash cannot make this run look crashed.
std::vector<wchar_t> child_environment(const std::wstring& record_path) {
  std::vector<wchar_t> block;
  wchar_t* const strings = GetEnvironmentStringsW();
  for (const wchar_t* entry = strings; *entry != L'\0'; entry += wcslen(entry) + 1) {
    if (_wcsnicmp(entry, L"GTEST_OUTPUT=", 13) == 0 || _wcsnicmp(entry, L"KIV_TEST_RECORD=", 16) == 0) continue;
    block.insert(block.end(), entry, entry + wcslen(entry) + 1);
  }
  FreeEnvironmentStringsW(strings);
  const std::wstring record = L"KIV_TEST_RECORD=" + record_path;
  block.insert(block.end(), record.c_str(), record.c_str() + record.size() + 1);
  block.push_back(L'\0');
  return block;
}

HANDLE create_output_file(const std::wstring& path) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

// Runs crash_report_child.exe --gtest_filter=CrashScenario.<scenario> in a
// folder of its own under the temporary folder, removed afterwards.
ChildRun run_scenario(const char* scenario) {
  ChildRun run;
  wchar_t temporary[MAX_PATH + 1];
  const DWORD length = GetTempPathW(ARRAYSIZE(temporary), temporary);
  EXPECT_TRUE(length > 0 && length < ARRAYSIZE(temporary));
  static int runs = 0;
  const std::wstring folder = std::wstring(temporary) + L"kiv-crash-report-" +
                              std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++runs) + L"\\";
  EXPECT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << "error " << GetLastError();
  const std::wstring record_path = folder + L"record.json";
  const std::wstring output_path = folder + L"output.txt";
  const std::wstring report_path = folder + L"report.txt";

  const HANDLE output = create_output_file(output_path);
  const HANDLE report = create_output_file(report_path);
  EXPECT_NE(output, INVALID_HANDLE_VALUE);
  EXPECT_NE(report, INVALID_HANDLE_VALUE);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = output;
  startup.hStdError = report;
  std::wstring command = L"\"" + folder_of_this_program() + L"crash_report_child.exe\" --gtest_filter=CrashScenario.";
  for (const char* c = scenario; *c != '\0'; ++c) command += static_cast<wchar_t>(*c);
  std::vector<wchar_t> environment = child_environment(record_path);
  PROCESS_INFORMATION process{};
  const ULONGLONG started = GetTickCount64();
  const bool created = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                                      environment.data(), nullptr, &startup, &process);
  EXPECT_TRUE(created) << "error " << GetLastError();
  CloseHandle(output);
  CloseHandle(report);
  if (created) {
    run.ended = WaitForSingleObject(process.hProcess, kHangSeconds * 1000) == WAIT_OBJECT_0;
    if (!run.ended) {
      TerminateProcess(process.hProcess, 1);
      WaitForSingleObject(process.hProcess, INFINITE);
    }
    run.seconds = static_cast<DWORD>((GetTickCount64() - started) / 1000);
    GetExitCodeProcess(process.hProcess, &run.exit_code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  run.output = read_file(output_path, "");
  run.report = read_file(report_path, "");
  run.record = read_file(record_path, "(no file)");
  for (const std::wstring& path : {record_path, output_path, report_path}) DeleteFileW(path.c_str());
  RemoveDirectoryW(folder.c_str());
  return run;
}

size_t occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

struct Scenario {
  const char* name;  // the child's test CrashScenario.<name>
  // The crash comes after the child's test passed, so main wrote a passing
  // record first, which the crash must overwrite.
  bool after_passing_tests;
  std::vector<std::string> report_says;
};

const Scenario kScenarios[] = {
    {"CrashInTheLibrarysTeardown", true, {"(the main thread), test (none running)"}},
    {"CrashInTheLibrarysTeardownWithTheHeapCorrupted", true, {"(the main thread), test (none running)"}},
    {"CrashOnAWorkerWhileTheMainThreadHoldsTheErrorStream",
     false,
     {"(not the main thread), test CrashScenario.CrashOnAWorkerWhileTheMainThreadHoldsTheErrorStream",
      "  the main thread at the time:\n  #0 "}},
#if defined(__x86_64__)
    // Only the x86-64 report unwinds the main thread's frames from their
    // unwind entries; the 32-bit one scans its stack, checking each word is
    // readable before it reads it.
    {"FaultInTheReportOfTheMainThread",
     false,
     {"(not the main thread), test CrashScenario.FaultInTheReportOfTheMainThread",
      "  the main thread at the time:\n  #0 ",
      "  (a second fault while writing the report; the process ends here)\n"}},
#endif
};

void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

// At most the first 4000 characters of `text`: a report that enters itself
// over and over runs to thousands of lines.
std::string beginning_of(const std::string& text) {
  constexpr size_t kShown = 4000;
  if (text.size() <= kShown) return text;
  return text.substr(0, kShown) + "\n(" + std::to_string(text.size() - kShown) + " more characters)";
}

class CrashReport : public testing::TestWithParam<Scenario> {};

// Each crash ends its process with the crash exit code, without hanging, with
// one report on the standard error and a record that says it failed.
TEST_P(CrashReport, EndsTheProcessWithOneReportAndAFailedRecord) {
  const Scenario& scenario = GetParam();
  const ChildRun run = run_scenario(scenario.name);
  SCOPED_TRACE("the scenario's standard error:\n" + beginning_of(run.report) + "\nits standard output:\n" +
               beginning_of(run.output));
  ASSERT_TRUE(run.ended) << "still running after " << kHangSeconds << " s";
  EXPECT_EQ(run.exit_code, kCrashExitCode) << "after " << run.seconds << " s";
  EXPECT_EQ(run.record, kCrashedRecord);
  EXPECT_EQ(occurrences(run.report, "Unhandled exception 0xc0000005 at address "), 1u);
  EXPECT_EQ(occurrences(run.report, "  writing address "), 1u);
  for (const std::string& text : scenario.report_says) EXPECT_NE(run.report.find(text), std::string::npos) << text;
  if (scenario.after_passing_tests) {
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test."), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, CrashReport, testing::ValuesIn(kScenarios),
                         [](const testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

// A program whose tests passed ends as soon as its verdict is written, with
// its exit code: what the normal exit would run (here an exit handler that
// crashes) never runs, so it cannot turn the pass into a crash.
TEST(TheEnd, APassingProgramEndsBeforeItsExitHandlersRun) {
  const ChildRun run = run_scenario("AnExitHandlerThatWouldCrash");
  SCOPED_TRACE("the scenario's standard error:\n" + beginning_of(run.report) + "\nits standard output:\n" +
               beginning_of(run.output));
  ASSERT_TRUE(run.ended) << "still running after " << kHangSeconds << " s";
  EXPECT_EQ(run.exit_code, 0u);
  EXPECT_EQ(run.record, "{\"passed\": true, \"exit_code\": 0}\n");
  EXPECT_EQ(run.report, "");
  EXPECT_NE(run.output.find("[  PASSED  ] 1 test."), std::string::npos);
}

// A program ended in the middle of its tests, as a kill from outside ends it,
// leaves the start mark its main wrote before the first test, and nothing
// else: the runner reads that mark, fails the run, and does not start the
// program a second time, though it printed nothing.
TEST(TheEnd, AProgramEndedWhileItsTestsRunLeavesItsStartMark) {
  const ChildRun run = run_scenario("EndedFromOutsideWhileItsTestsRun");
  SCOPED_TRACE("the scenario's standard error:\n" + beginning_of(run.report) + "\nits standard output:\n" +
               beginning_of(run.output));
  ASSERT_TRUE(run.ended) << "still running after " << kHangSeconds << " s";
  EXPECT_EQ(run.exit_code, 5u);
  EXPECT_EQ(run.record, "{\"started\": true}\n");
  EXPECT_EQ(run.report, "");
}

}  // namespace
