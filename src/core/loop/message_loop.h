#pragma once
// The message loop on the script's own thread: _UI_Run blocks until a quit or
// last-window message, giving each window's idle callback a slice whenever the
// queue is empty; _UI_PumpOnce handles what is queued and returns. Every
// dispatched message runs inside a dispatch scope, so that objects retired
// meanwhile are freed only once nothing is being handled.
#include <windows.h>

namespace mui {

// _UI_Run: claims the UI thread (code 3 and -1 when another thread holds it)
// and runs until WM_QUIT (its exit code) or the last-window message read with
// no window registered (0).
int run_loop();
// _UI_PumpOnce: dispatches what is queued without waiting and without idle
// callbacks; the count, or -1 when a quit or last-window message was taken.
// Called from inside a callback it stops at input, timer, close and the
// library's event messages and leaves them queued for the outer loop.
int pump_once();

// One message inside a dispatch scope; one that takes a second or more is
// logged, as the user interface was frozen meanwhile.
void dispatch_message(const MSG& msg);
// One idle pass: calls every active idle callback once. The longest the loop
// may sleep (ms), or -1 for no limit.
int run_idle_slices();
// Messages a nested pump leaves queued (with everything behind them).
bool held_back_in_nested_pump(UINT message);

}  // namespace mui
