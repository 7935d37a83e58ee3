#pragma once
// Process start-up and shutdown of the library.

namespace mui {

// At load: makes the process per-monitor DPI aware with what is already in
// memory. The loader lock is held then, so no library is loaded: where only
// the older interface of a module that is not loaded yet would do, the step is
// left pending for the first claim of the UI thread.
void set_dpi_awareness_at_load();
// Completes a pending DPI-awareness step (once); cheap when none is pending.
void apply_pending_dpi_awareness();

// _UI_Shutdown, on the UI thread outside every callback: stops the background
// services, destroys every window, drops queued posted tasks, unregisters the
// window classes, releases the graphics devices, gives up the UI thread and
// closes the log. Code 3 off the UI thread, 8 inside a callback, the code of
// the window destruction when a window stays (the rest is then left as it is),
// 10 when a later step failed.
bool shutdown_library();

}  // namespace mui
