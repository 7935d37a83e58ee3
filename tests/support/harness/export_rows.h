#pragma once
// Case tables of exports: each row calls one export through its signature
// row and names the result and the last error it must leave. Rows run in
// order, so a table can build on its own earlier rows.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/harness/caller.h"

namespace harness {

struct Row {
  const char* what;
  const char* name;
  std::vector<Arg> args;
  long long result;  // as a number of the export's result type
  int code;
};

inline void expect_rows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(call(row.name, row.args), static_cast<double>(row.result)) << row.name;
    EXPECT_EQ(last_error(), row.code) << row.name;
  }
}

inline int call_int(const char* name, const std::vector<Arg>& args) { return static_cast<int>(call(name, args)); }

}  // namespace harness
