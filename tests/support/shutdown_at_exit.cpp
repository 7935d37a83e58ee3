// Linked into every Windows test program that links the runtime in: the
// runtime is shut down after the last test (see shutdown_at_exit.h).
#include "tests/support/shutdown_at_exit.h"

namespace {

testing::Environment* const shut_down = testing::AddGlobalTestEnvironment(new test_support::ShutDownAfterTheLastTest);

}  // namespace
