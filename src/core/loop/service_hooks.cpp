#include "src/core/loop/service_hooks.h"

namespace mui {

ServiceHooks& service_hooks() {
  // Filled by wire_runtime; a function-local object so that it exists before
  // the first call.
  static ServiceHooks hooks;
  return hooks;
}

}  // namespace mui
