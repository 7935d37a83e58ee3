#pragma once
// The system's tick count as the library's interface clock (ui_clock.h).

namespace mui {

// Installs GetTickCount64 as the interface clock (called by wire_runtime).
void install_system_clock();

}  // namespace mui
