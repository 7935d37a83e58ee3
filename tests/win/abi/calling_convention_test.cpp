// What a script host relies on at the binary level, beyond the export names:
// every export pops exactly the argument bytes its signature row says (stdcall
// on 32-bit Windows), and float, double and 64-bit results come back where a
// caller reads them (st(0), edx:eax). This program starts no thread of its own:
// it must also run where 32-bit programs go through a user-mode emulator, which
// is brought down by the threads some exports start (see below).
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/harness/caller.h"
#include "tests/support/harness/sweep.h"
#include "tests/support/harness/window_fixture.h"

namespace {

using namespace harness;

// Where 32-bit programs run through a user-mode emulator, the test command
// runs this program with KIV_TEST_UNDER_EMULATOR=1. Two things bring such a
// process down there:
// - a worker thread of the library (the background tasks' workers): the
//   emulated side fails to create it or crashes soon after (the rows marked
//   kStartsThreads start one).
// - a library window: its graphics device draws through Wine's OpenGL path,
//   which under the emulator hangs while a window is made after other work,
//   or crashes while one is closed or at the process's exit.
// So the tests that need either are in the suite
// CallingConventionNotUnderEmulator, which the test programs' main leaves out
// there through GoogleTest's filter (they show as not run, and run wherever
// 32-bit programs run natively); the CallingConvention tests open no window,
// start no thread, and run everywhere.

// Calls every swept row whose kStartsThreads trait is `starting_threads` with
// harmless arguments and checks that the stack balanced and that real results
// arrive where a caller reads them. With `in_a_window` the rows act on one
// window and element; without, on a handle that names no window and an
// element id never given out, so each row returns through its failure path:
// a stdcall function pops the same bytes on every path, so the stack check
// holds all the same.
void expect_rows_balance_the_stack(bool starting_threads, bool in_a_window) {
  std::optional<ScopedWindow> owned;
  HWND window = bogus_handle();
  int element = 999999;
  auto new_element = [&window] {
    return static_cast<int>(
        call("_UI_Panel", {arg_ptr(window), arg_int(0), arg_int(0), arg_int(0), arg_int(100), arg_int(60)}));
  };
  if (in_a_window) {
    owned.emplace();
    ASSERT_NE(owned->get(), nullptr);
    window = owned->get();
    element = new_element();
    ASSERT_GT(element, 0);
  }
  ArgumentStore store;
  for (const ExportSignature& row : kSignatures) {
    if (row.traits & (kNotSwept | kDestroys)) continue;
    if (((row.traits & kStartsThreads) != 0) != starting_threads) continue;
    const Signature signature = parse_signature(row.signature);
    const CallResult result = call_export(row.name, signature.result, harmless_args(signature, window, store, element));
    EXPECT_EQ(result.unpopped, 0) << row.name << ": the stack did not balance";
    if (signature.result == 'f' || signature.result == 'd') {
      EXPECT_FALSE(std::isnan(result.real)) << row.name << ": no real result where the caller reads it";
    }
    // A row may have removed or reshaped the element: later rows get a new one.
    if (in_a_window && call("_UI_IsVisible", {arg_ptr(window), arg_int(element)}) == 0 && last_error() == 2) {
      element = new_element();
    }
  }
  // After hundreds of calls the floating-point state is intact: a callee that
  // left or took an x87 register would show here as a wrong sum or a NaN.
  volatile double a = 0.1, b = 0.2;
  EXPECT_DOUBLE_EQ(a + b, 0.30000000000000004);
  if (in_a_window) {
    EXPECT_EQ(call("_UI_IsAlive", {arg_ptr(window)}), 1);
  }
}

TEST(CallingConvention, RowsThatStartNoThreadBalanceTheStackOnTheirFailurePath) {
  expect_rows_balance_the_stack(/*starting_threads=*/false, /*in_a_window=*/false);
}

TEST(CallingConventionNotUnderEmulator, RowsThatStartNoThreadBalanceTheStackWithHarmlessArguments) {
  expect_rows_balance_the_stack(/*starting_threads=*/false, /*in_a_window=*/true);
}

TEST(CallingConventionNotUnderEmulator, RowsThatStartThreadsBalanceTheStackWithHarmlessArguments) {
  expect_rows_balance_the_stack(/*starting_threads=*/true, /*in_a_window=*/true);
}

// Exports with float, double or 64-bit results, each with arguments that give
// a known answer. Families with such results add their rows here.
struct WideResult {
  const char* name;
  std::function<std::vector<Arg>(HWND)> args;
  double expected;
};

// A number input holding 2.5 in steps of 0.25.
int number_input(HWND window) {
  return static_cast<int>(call("_UI_NumberInput", {arg_ptr(window), arg_int(0), arg_double(2.5), arg_double(0),
                                                   arg_double(10), arg_double(0.25), arg_int(0), arg_int(0),
                                                   arg_int(100), arg_int(30)}));
}

// A data grid with rows of ids 1 and 2, row 1 selected and checked; or, when
// `virtual_ids`, a virtual grid whose row ids (from the script's callback)
// need both halves of the result.
int64_t __stdcall wide_row_id(HWND, int, int row) { return 0x100000000LL + row; }
int data_view(HWND window, bool virtual_ids) {
  const int grid = static_cast<int>(call("_UI_DataView", {arg_ptr(window), arg_int(0), arg_ptr(L"A"), arg_ptr(L"a\nb"),
                                                          arg_int(1), arg_int(0), arg_int(0), arg_int(100), arg_int(60)}));
  if (virtual_ids) {
    call("_UI_DataViewVirtual", {arg_ptr(window), arg_int(grid), arg_int(10), arg_int(1)});
    call("_UI_DataViewOnRowId", {arg_ptr(window), arg_int(grid), arg_ptr(reinterpret_cast<const void*>(&wide_row_id))});
  }
  call("_UI_DataViewSetSelected", {arg_ptr(window), arg_int(grid), arg_int(1)});
  call("_UI_DataViewSetChecked", {arg_ptr(window), arg_int(grid), arg_int(1), arg_int(1)});
  return grid;
}

// Calls each case sixteen times and compares its result with the known answer.
void expect_wide_results(const std::vector<WideResult>& cases, HWND window) {
  for (const WideResult& row : cases) {
    SCOPED_TRACE(row.name);
    for (int repeat = 0; repeat < 16; ++repeat) {
      EXPECT_EQ(call(row.name, row.args(window)), row.expected);
    }
  }
}

TEST(CallingConvention, RealAndWideResultsWithoutAWindowArriveWhereACallerReadsThem) {
  // A handle that names no window gets the failure value, which comes back
  // where a caller reads it like any other.
  const std::vector<WideResult> windowless = {
      {"_UI_GetDpiScale", [](HWND) { return std::vector<Arg>{arg_ptr(bogus_handle())}; }, 1.0},
      {"_UI_GetPaintMs", [](HWND) { return std::vector<Arg>{arg_ptr(bogus_handle())}; }, 0.0},
      {"_UI_TreeGetSelectedAt", [](HWND) { return std::vector<Arg>{arg_ptr(bogus_handle()), arg_int(1), arg_int(0)}; },
       -1.0},
      {"_UI_WebViewGetZoom", [](HWND) { return std::vector<Arg>{arg_ptr(bogus_handle()), arg_int(1)}; }, 1.0},
      {"_UI_SplitGetRatio", [](HWND) { return std::vector<Arg>{arg_ptr(bogus_handle()), arg_int(1)}; }, -1.0},
  };
  expect_wide_results(windowless, bogus_handle());
}

TEST(CallingConventionNotUnderEmulator, RealAndWideResultsArriveWhereACallerReadsThem) {
  ScopedWindow window;
  ASSERT_NE(window.get(), nullptr);
  // A tree with a top-level node 1 and its child 2: node ids come back as
  // 64-bit results, -1 (all ones in both halves) or small ids (a zero high half).
  const int tree = static_cast<int>(
      call("_UI_Tree", {arg_ptr(window.get()), arg_int(0), arg_int(0), arg_int(0), arg_int(100), arg_int(60)}));
  ASSERT_GT(tree, 0);
  ASSERT_EQ(call("_UI_TreeAdd", {arg_ptr(window.get()), arg_int(tree), arg_int64(-1), arg_ptr(L"top")}), 1);
  ASSERT_EQ(call("_UI_TreeAdd", {arg_ptr(window.get()), arg_int(tree), arg_int64(1), arg_ptr(L"child")}), 2);
  auto tree_args = [tree](std::vector<Arg> rest) {
    return [tree, rest](HWND w) {
      std::vector<Arg> args{arg_ptr(w), arg_int(tree)};
      args.insert(args.end(), rest.begin(), rest.end());
      return args;
    };
  };
  // A media view without media and with volume 0.25: its real results are
  // the stored volume and zero times, its 64-bit counters zero.
  const int media = static_cast<int>(call("_UI_MediaView", {arg_ptr(window.get()), arg_int(0), arg_ptr(L""), arg_int(0),
                                                             arg_int(0), arg_int(100), arg_int(60)}));
  ASSERT_GT(media, 0);
  ASSERT_EQ(call("_UI_MediaViewSetVolume", {arg_ptr(window.get()), arg_int(media), arg_double(0.25)}), 1);
  auto media_args = [media](HWND w) { return std::vector<Arg>{arg_ptr(w), arg_int(media)}; };
  const std::vector<WideResult> cases = {
      {"_UI_GetDpiScale", [](HWND w) { return std::vector<Arg>{arg_ptr(w)}; }, 1.0},
      {"_UI_TreeGetNodeAt", tree_args({arg_int(1)}), 2.0},
      {"_UI_TreeGetParent", tree_args({arg_int64(2)}), 1.0},
      {"_UI_TreeGetParent", tree_args({arg_int64(1)}), -1.0},
      {"_UI_TreeGetChildAt", tree_args({arg_int64(-1), arg_int(0)}), 1.0},
      {"_UI_TreeFindText", tree_args({arg_ptr(L"CHILD"), arg_int(0), arg_int(0)}), 2.0},
      {"_UI_TreeGetVisibleAt", tree_args({arg_int(1)}), 2.0},
      {"_UI_TreeGetSelected", tree_args({}), -1.0},
      {"_UI_TreeGetContextNode", tree_args({}), -1.0},
      {"_UI_Notify",
       [](HWND w) { return std::vector<Arg>{arg_ptr(w), arg_ptr(L"t"), arg_ptr(L"b"), arg_int(9), arg_int(100)}; },
       0.0},
      {"_UI_NumberInputGetValue", [](HWND w) { return std::vector<Arg>{arg_ptr(w), arg_int(number_input(w))}; }, 2.5},
      {"_UI_NumberInputGetStep", [](HWND w) { return std::vector<Arg>{arg_ptr(w), arg_int(number_input(w))}; }, 0.25},
      {"_UI_SplitGetRatio",
       [](HWND w) {
         const int id = static_cast<int>(call("_UI_SplitPane", {arg_ptr(w), arg_int(0), arg_int(0), arg_int(0),
                                                                arg_int(0), arg_int(300), arg_int(200)}));
         call("_UI_SplitSetRatio", {arg_ptr(w), arg_int(id), arg_double(0.25)});
         return std::vector<Arg>{arg_ptr(w), arg_int(id)};
       },
       0.25},
      {"_UI_ChartGetPointValue",
       [](HWND w) {
         const int id = static_cast<int>(call("_UI_Chart", {arg_ptr(w), arg_int(0), arg_int(0), arg_ptr(L"1.5|2.75"),
                                                            arg_ptr(nullptr), arg_int(0), arg_int(0), arg_int(300),
                                                            arg_int(200)}));
         return std::vector<Arg>{arg_ptr(w), arg_int(id), arg_int(1)};
       },
       2.75},
      {"_UI_MediaViewGetVolume", media_args, 0.25},
      {"_UI_MediaViewGetPosition", media_args, 0.0},
      {"_UI_MediaViewGetDuration", media_args, 0.0},
      {"_UI_MediaViewGetBufferedEnd", media_args, 0.0},
      {"_UI_MediaViewGetDownloadBitrate", media_args, 0.0},
      {"_UI_MediaViewGetPlaybackBitrate", media_args, 0.0},
      {"_UI_MediaViewGetReceivedBytes", media_args, 0.0},
      {"_UI_MediaViewGetResourceCompletedCount", media_args, 0.0},
      {"_UI_MediaViewGetResourceFailureCount", media_args, 0.0},
      {"_UI_DataViewGetRowId", [](HWND w) { return std::vector<Arg>{arg_ptr(w), arg_int(data_view(w, false)), arg_int(1)}; }, 2.0},
      {"_UI_DataViewGetRowId", [](HWND w) { return std::vector<Arg>{arg_ptr(w), arg_int(data_view(w, true)), arg_int(3)}; },
       4294967299.0},
      {"_UI_DataViewGetSelectedRowIdAt",
       [](HWND w) { return std::vector<Arg>{arg_ptr(w), arg_int(data_view(w, true)), arg_int(0)}; }, 4294967297.0},
      {"_UI_DataViewGetCheckedRowIdAt",
       [](HWND w) { return std::vector<Arg>{arg_ptr(w), arg_int(data_view(w, false)), arg_int(0)}; }, 2.0},
  };
  expect_wide_results(cases, window.get());
}

}  // namespace
