// Linked into every Windows test program that links the runtime in: the
// runtime is wired before the first test, as the library is at load and the
// designer at its entry, so that windows made in the tests reach the window
// procedure, the renderer and the services.
#include <gtest/gtest.h>

#include "src/wiring/runtime_wiring.h"

namespace {

class WiredRuntime : public testing::Environment {
 public:
  void SetUp() override { mui::wire_runtime(); }
};

testing::Environment* const wired_runtime = testing::AddGlobalTestEnvironment(new WiredRuntime);

}  // namespace
