/*
 * Runs the shared sweeps over the exports and checks a few calls by hand. The sweep helpers do the
 * work for each export; the tests here supply the handle, the window or the thread, and two of
 * them end by asking whether the real window is still alive.
 */
#include <gtest/gtest.h>
#include <windows.h>


#include "tests/support/harness/caller.h"
#include "tests/support/harness/sweep.h"
#include "tests/support/harness/window_fixture.h"

namespace {

using namespace harness;

TEST(Sweep, HandlesThatNameNoLibraryWindow) {
  ScopedWindow window;
  ASSERT_NE(window.get(), nullptr);
  HWND closed = nullptr;
  {
    ScopedWindow gone;
    closed = gone.get();
  }
  ASSERT_FALSE(IsWindow(closed));
  for (HWND handle : {HWND{}, bogus_handle(), GetDesktopWindow(), closed}) expect_lookup_failure(handle, 1);
}

TEST(Sweep, SecondThreadGetsCodeThreeAndLeavesTheFirstThreadsCode) {
  ScopedWindow window;
  ASSERT_NE(window.get(), nullptr);
  // The code is kept per thread: the 7 set here must still be there after the other thread has
  // collected its 3s.
  prime_last_error();
  run_on_other_thread([&] {
    expect_lookup_failure(window.get(), 3);
    EXPECT_EQ(call("_UI_IsAlive", {arg_ptr(window.get())}), 0);
    EXPECT_EQ(call("_UI_WindowCreate", {arg_ptr(L"other"), arg_int(100), arg_int(100)}), 0);
    EXPECT_EQ(last_error(), 3);
    // The loop cannot be run, pumped or shut down from here either.
    for (const char* name : {"_UI_Run", "_UI_PumpOnce", "_UI_Shutdown"}) {
      SCOPED_TRACE(name);
      prime_last_error();
      // The failing result comes from the export's row because it differs: -1 for the loop calls,
      // 0 for _UI_Shutdown.
      EXPECT_EQ(call(name, {}), find_signature(name)->failure);
      EXPECT_EQ(last_error(), 3);
    }
    // Exports that work on any thread still do.
    EXPECT_EQ(call("_UI_GetVersion", {arg_ptr(nullptr), arg_int(0)}), 14);
  });
  EXPECT_EQ(last_error(), 7);
  EXPECT_EQ(call("_UI_IsAlive", {arg_ptr(window.get())}), 1);
}

TEST(Sweep, HostileParametersWithARealWindow) {
  ScopedWindow window;
  ASSERT_NE(window.get(), nullptr);
  sweep_parameters(window.get());
  EXPECT_EQ(call("_UI_IsAlive", {arg_ptr(window.get())}), 1);
}

}  // namespace
