#pragma once
// The hostile-argument sweep over the signature table: every row is called
// with handles that are not library windows, from a second thread, and, with
// a real window, with each parameter in turn replaced by hostile values while
// the others stay harmless.
#include <windows.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/harness/caller.h"

namespace harness {

// Holds the texts and scratch memory the arguments point into.
class ArgumentStore {
 public:
  const wchar_t* text(std::wstring value);
  wchar_t* buffer() { return buffer_; }
  static constexpr int kBufferUnits = 64;
  void* scratch() { return scratch_; }

 private:
  std::deque<std::wstring> texts_;
  wchar_t buffer_[kBufferUnits] = {};
  alignas(8) unsigned char scratch_[256] = {};
};

// The harmless arguments of a row, with `window` for every 'h' parameter and
// `element` for every 'e' parameter that names no id of its own.
std::vector<Arg> harmless_args(const Signature& signature, HWND window, ArgumentStore& store, int element = 0);

// A handle that names no window at all.
HWND bogus_handle();

// Sets a last error that no export of the sweep sets by itself (code 7 through
// an out-of-range log level), so that "the code was set" can be told apart
// from "the code was left".
void prime_last_error();

// Runs `body` on a new thread and waits for it. The thread's stack is committed
// up front: exceptions raised inside the library on that thread (the debugger
// output of a misuse report) then never meet a stack guard page while they are
// dispatched, which some emulated environments handle badly.
void run_on_other_thread(const std::function<void()>& body);

// Calls every swept row whose first parameter is a looked-up window handle with
// `handle` and expects its failure value with `code`.
void expect_lookup_failure(HWND handle, int code);

// Calls every swept row with a real window, varying one parameter at a time.
// A row with an element parameter works on a new element of that window (ids
// never given out are among the hostile values).
void sweep_parameters(HWND window);

}  // namespace harness
