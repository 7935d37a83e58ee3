#pragma once
// The one place where the runtime's parts are connected: the window
// procedure, the renderer, the task window, the system sources, the widgets
// and the services reach each other only through the hooks installed here.
// It stands above everything it connects: nothing in core, widgets or
// services includes it.

#include <string>
#include <vector>

namespace mui {

// Installs every hook of the runtime. Idempotent and cheap after the first
// call; it only stores pointers, so it may run under the loader lock. Called
// at load (DllMain) and by the entry of every program that links the runtime
// in (the designer, the test and timing programs) before it makes a window.
void wire_runtime();

// The names of the hook slots ("WindowHooks.render_frame",
// "ServiceHooks.cancel_all_tasks") that are still empty.
std::vector<std::string> unwired_hooks();

}  // namespace mui
