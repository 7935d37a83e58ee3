// Linked into every Windows test program that links the runtime in: each test
// starts with the display's real pointer parked where no window lies, so that
// no test finds it where the one before left it, over the windows it makes
// (harness/real_pointer.h says what the pointer does to posted input).
#include <gtest/gtest.h>

#include "tests/support/harness/real_pointer.h"

namespace {

class ParkThePointer : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { harness::park_real_pointer(); }
};

const bool parked_before_each_test = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new ParkThePointer);
  return true;
}();

}  // namespace
