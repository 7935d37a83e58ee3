#pragma once
// The fixture the designer's Windows suites share: a designer main window
// started on the login starter with dialogs that the suite answers, torn
// down after each case; the library is wired once per suite and shut down
// after it.
#include <gtest/gtest.h>
#include <windows.h>

#include "designer/app/designer_startup.h"
#include "designer/app/shell_state.h"
#include "src/core/loop/startup.h"
#include "src/core/wiring/runtime_wiring.h"

namespace kiv::designer::designer_test {

template <class Dialogs>
class RunningDesigner : public testing::Test {
 protected:
  static void SetUpTestSuite() { mui::wire_runtime(); }
  static void TearDownTestSuite() { EXPECT_TRUE(mui::shutdown_library()); }

  void SetUp() override {
    shell_.dialogs = &dialogs_;
    ASSERT_TRUE(startDesigner(shell_, L""));
  }
  void TearDown() override { closeDesigner(); }

  void closeDesigner() {
    teardownDesigner(shell_);
    if (IsWindow(shell_.hwnd)) DestroyWindow(shell_.hwnd);
  }

  Dialogs dialogs_;
  ShellState shell_;
};

}  // namespace kiv::designer::designer_test
