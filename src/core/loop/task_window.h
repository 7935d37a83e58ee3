#pragma once
// Posted tasks: any thread hands a script callback and one pointer-sized
// parameter to the UI thread, where it runs on the next turn of the message
// loop. Tasks travel as a private message to a hidden message-only window (the
// task window) that the UI thread owns; each message carries the address of a
// record this library allocated, and only records that are still outstanding
// are run, so a forged or repeated message is dropped unread.
#include <windows.h>

namespace mui {

using TaskCallback = void(__stdcall*)(void* parameter);

// The task window, made (class and window) on the calling thread if needed;
// null on failure. Callers hold the task lock or are the UI thread.
HWND get_or_create_task_window();
// The same under the task lock; run after window creation and at the start of
// the loop and the pump. The result is ignored by its callers.
void ensure_task_window();

// _UI_PostTask: code 4 (no callback), 3 (no task window on this thread, or the
// post failed), 9 (no memory for the record), else 0 and true.
bool post_task(TaskCallback callback, void* parameter);
// _UI_Quit: ends the UI thread's loop with the exit code. Code 3 when no UI
// thread is claimed or the post to it fails; nothing set otherwise.
void quit_loop(int exit_code);

// Shutdown: takes the task window out (later posts find none), frees every
// queued record without running it, destroys the window and unregisters its
// class. False when the window or the class could not be removed.
bool close_task_window();

// Installs the hook that makes the task window (called by wire_runtime).
void install_task_window_hook();

}  // namespace mui
