/*
 * Checks that the last error belongs to its thread: a new thread starts at Success, what it sets
 * leaves the caller's Truncated alone, and reading clears nothing.
 */
#include <gtest/gtest.h>

#include <thread>

#include "src/core/base/last_error.h"

namespace {

TEST(LastError, IsPerThreadAndSurvivesReads) {
  mui::set_last_error(mui::LastErrorCode::Truncated);
  mui::LastErrorCode seen_elsewhere = mui::LastErrorCode::Failed;
  std::thread([&] {
    seen_elsewhere = mui::last_error();
    mui::set_last_error(mui::LastErrorCode::NoWindow);
  }).join();
  EXPECT_EQ(seen_elsewhere, mui::LastErrorCode::Success);
  EXPECT_EQ(mui::last_error(), mui::LastErrorCode::Truncated);
  EXPECT_EQ(mui::last_error(), mui::LastErrorCode::Truncated);
}

}  // namespace
