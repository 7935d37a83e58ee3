// Connects the image services to the runtime's shutdown.
#include "src/services/images/image_services.h"

#include "src/core/loop/service_hooks.h"
#include "src/services/images/image_decoder.h"
#include "src/services/net/net_image_loader.h"

namespace mui {

void install_image_services() {
  ServiceHooks& hooks = service_hooks();
  hooks.stop_image_decoder = [] { ImageDecoder::shutdown(); };
  hooks.stop_network_image_workers = [] { worker_pool_stop(worker_pool()); };
}

}  // namespace mui
