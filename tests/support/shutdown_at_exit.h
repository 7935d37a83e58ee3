#pragma once
// After the last test the runtime is shut down, as a script ends: windows,
// graphics devices, factories and the background workers are released while
// the program still runs, not left to the process exit, where the graphics
// stack under Wine may trip over objects that are still alive (seen under the
// emulator, and on a loaded machine as a crash after every test had passed).
// Both copies of the runtime are shut down: the one linked into the test
// program and, when the program loaded it, the one in KIV.dll.
//
// Every Windows test program that links the runtime in registers it, through
// shutdown_at_exit.cpp beside this header.
#include <windows.h>

#include <gtest/gtest.h>

#include "src/core/loop/startup.h"

namespace test_support {

class ShutDownAfterTheLastTest : public testing::Environment {
 public:
  void TearDown() override {
    if (HMODULE dll = GetModuleHandleW(L"KIV.dll")) {
      using Shutdown = int(__stdcall*)();
      auto shutdown = reinterpret_cast<Shutdown>(GetProcAddress(dll, "_UI_Shutdown"));
      if (shutdown != nullptr) {
        EXPECT_EQ(shutdown(), 1) << "KIV.dll did not shut down";
      }
    }
    EXPECT_TRUE(mui::shutdown_library());
  }
};

}  // namespace test_support
