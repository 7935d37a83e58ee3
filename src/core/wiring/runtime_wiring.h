#pragma once
// The one place where the runtime's parts are connected: the window
// procedure, the renderer, the task window, the system sources and the
// services reach each other only through the hooks installed here.

#include <string>
#include <vector>

namespace mui {

// Installs every hook of the runtime. Idempotent and cheap after the first
// call; it only stores pointers, so it may run under the loader lock. Called
// at load (DllMain), by the designer's entry point and by the first claim of
// the UI thread.
void wire_runtime();

// The names of the hook slots ("WindowHooks.render_frame",
// "ServiceHooks.cancel_all_tasks") that are still empty.
std::vector<std::string> unwired_hooks();

// Installers, each beside what it installs.
void install_window_procedure();
void install_render_hooks();
void install_task_window_hook();
void install_system_sources();
void install_notifications();
void install_background_tasks();  // src/services/tasks
void install_image_services();    // src/services/images
void install_media_services();    // src/services/media/media_events.cpp

}  // namespace mui
