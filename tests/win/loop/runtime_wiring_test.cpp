// Every hook the runtime calls is installed by the one wiring step. A slot left
// empty makes the host quietly do without its service, so a slot that should
// be filled and is not must fail here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/wiring/runtime_wiring.h"

namespace {

TEST(RuntimeWiring, EveryHookIsInstalled) {
  mui::wire_runtime();
  EXPECT_EQ(mui::unwired_hooks(), std::vector<std::string>{}) << "every hook slot the runtime calls is installed";
}

}  // namespace
