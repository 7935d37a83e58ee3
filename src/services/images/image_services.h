#pragma once
// The image services' part of the runtime's shutdown.

namespace mui {

// Fills the image slots of the service hooks (called by wire_runtime).
void install_image_services();

}  // namespace mui
