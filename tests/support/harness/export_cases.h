#pragma once
// Case tables of exports called through the DLL: each row an export with its
// arguments, the integer result it must give and the last error it must leave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/harness/caller.h"

namespace harness {

struct ExportCase {
  const char* what;
  const char* name;
  std::vector<Arg> args;
  long long result;
  int code;
};

inline void expect_cases(const std::vector<ExportCase>& cases) {
  for (const ExportCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(static_cast<long long>(call(c.name, c.args)), c.result) << c.name;
    EXPECT_EQ(last_error(), c.code) << c.name;
  }
}

// A creator's result: the new element's id, 0 on failure.
inline int call_id(const char* name, const std::vector<Arg>& args) { return static_cast<int>(call(name, args)); }

// Arguments joined: the head followed by the tail.
inline std::vector<Arg> join(std::vector<Arg> head, const std::vector<Arg>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// x, y, w, h as four int arguments.
inline std::vector<Arg> bounds_args(int x, int y, int w, int h) {
  return {arg_int(x), arg_int(y), arg_int(w), arg_int(h)};
}

// A text an element gives out through a copy-out export (buffer, capacity).
inline std::wstring copied_text(const char* name, HWND window, int id) {
  wchar_t buffer[256] = {};
  call(name, {arg_ptr(window), arg_int(id), arg_ptr(buffer), arg_int(256)});
  return buffer;
}

}  // namespace harness
