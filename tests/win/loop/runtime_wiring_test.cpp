// Every hook the runtime calls is installed by the one wiring step. A slot left
// empty makes the host quietly do without its service, so a slot that should
// be filled and is not must fail here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/core/wiring/runtime_wiring.h"

namespace {

TEST(RuntimeWiring, EveryHookIsInstalledButThoseOfServicesNotBuiltYet) {
  mui::wire_runtime();
  // Services that are not part of the library yet; each one leaves this list
  // when it is built and wired.
  const std::vector<std::string> not_built = {
      "ServiceHooks.cancel_all_tasks",      "ServiceHooks.cancel_window_tasks",
      "ServiceHooks.deliver_task_progress", "ServiceHooks.deliver_task_done",
      "ServiceHooks.stop_image_decoder",    "ServiceHooks.stop_network_image_workers",
      "ServiceHooks.drop_media_events",     "ServiceHooks.begin_media_drain",
      "ServiceHooks.pop_media_event",       "ServiceHooks.end_media_drain",
      "ServiceHooks.adjust_set_bounds",
  };
  EXPECT_EQ(mui::unwired_hooks(), not_built);
}

}  // namespace
