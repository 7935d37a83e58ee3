/*
 * Checks the loaded library as a whole, ahead of the finer export tests. A global environment
 * first probes the window exports while no window exists, then the tests compare the names the
 * library gives out with the signature table in both directions, so neither can gain or lose an
 * entry unnoticed.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <set>
#include <string>

#include "tests/support/harness/caller.h"
#include "tests/support/harness/sweep.h"

namespace {

using harness::expect_lookup_failure;

// Runs before every test, while no window exists and no UI thread is claimed:
// every window export answers "no window" (code 1) on any thread.
class BeforeAnyWindow : public testing::Environment {
 public:
  void SetUp() override {
    ASSERT_NE(harness::library(), nullptr) << "KIV.dll did not load";
    // The desktop window is a real window that the library did not make, so a check for mere
    // existence would not be enough to refuse it.
    for (HWND handle : {HWND{}, harness::bogus_handle(), GetDesktopWindow()}) expect_lookup_failure(handle, 1);
    harness::run_on_other_thread([] {
      for (HWND handle : {HWND{}, harness::bogus_handle(), GetDesktopWindow()}) expect_lookup_failure(handle, 1);
      EXPECT_EQ(harness::call("_UI_IsAlive", {harness::arg_ptr(GetDesktopWindow())}), 0);
    });
  }
};
// The initialiser registers the environment before main runs the tests. GoogleTest owns the
// object, so it must not be deleted here.
testing::Environment* const before_any_window = testing::AddGlobalTestEnvironment(new BeforeAnyWindow);

TEST(DllLoad, LoadsAndResolvesByUndecoratedName) {
  ASSERT_NE(harness::library(), nullptr);
  EXPECT_NE(GetProcAddress(harness::library(), "_UI_GetLastError"), nullptr);
  // 32-bit __stdcall decoration appends @ and the argument bytes, 0 for this call; scripts look up
  // the plain name.
  EXPECT_EQ(GetProcAddress(harness::library(), "_UI_GetLastError@0"), nullptr);
}

// The table the sweep works from must cover the library exactly.
TEST(SignatureTable, CoversEveryExportAndNothingElse) {
  std::set<std::string> exported;
  for (const std::string& name : harness::exported_names()) exported.insert(name);
  ASSERT_FALSE(exported.empty());
  std::set<std::string> rows;
  for (const harness::ExportSignature& row : harness::kSignatures) {
    EXPECT_TRUE(rows.insert(row.name).second) << row.name << " has two rows";
    EXPECT_EQ(exported.count(row.name), 1u) << row.name << " has a row but is not exported";
    const harness::Signature signature = harness::parse_signature(row.signature);
    EXPECT_NE(std::strchr("ihfdlv", signature.result), nullptr) << row.name;
    for (std::size_t i = 0; i < signature.params.size(); ++i) {
      const char kind = signature.params[i].kind;
      EXPECT_NE(std::strchr("hwiufdlecxsobnpq", kind), nullptr) << row.name << ": parameter kind " << kind;
      if (kind == 'b') {
        // The index test comes first, so a buffer in last place fails instead of reading past the
        // end.
        EXPECT_TRUE(i + 1 < signature.params.size() && signature.params[i + 1].kind == 'n')
            << row.name << ": a buffer must be followed by its capacity";
      }
    }
  }
  for (const std::string& name : exported) EXPECT_EQ(rows.count(name), 1u) << name << " has no signature row";
}

}  // namespace
