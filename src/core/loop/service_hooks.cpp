#include "src/core/loop/service_hooks.h"

namespace mui {

ServiceHooks& service_hooks() {
  // Filled by the services' static initialisers; a function-local object so
  // that it exists before any of them runs.
  static ServiceHooks hooks;
  return hooks;
}

}  // namespace mui
