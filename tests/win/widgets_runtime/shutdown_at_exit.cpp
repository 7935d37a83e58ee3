// After the last test the runtime is shut down, as a script ends: windows,
// graphics devices and factories are released while the program still runs,
// not left to the process exit, where the emulated graphics stack may trip
// over objects that are still alive.
#include <gtest/gtest.h>

#include "src/core/loop/startup.h"

namespace {

class ShutDownAfterTheLastTest : public testing::Environment {
 public:
  void TearDown() override { EXPECT_TRUE(mui::shutdown_library()); }
};

testing::Environment* const shut_down = testing::AddGlobalTestEnvironment(new ShutDownAfterTheLastTest);

}  // namespace
