#include "src/core/loop/queue_round.h"

#include <algorithm>

namespace mui {

namespace {

bool renews_itself(UINT message) { return message == WM_TIMER || message == WM_MOUSEMOVE; }

// The time on the clock that stamps queued messages, read from a thread
// message of the round's own, posted and taken back at once. GetTickCount is
// not that clock everywhere: under Wine a message posted before the round
// began can carry a time a millisecond after the tick count read then.
DWORD queue_clock_now() {
  static const UINT mark = RegisterWindowMessageW(L"KIV.PumpStart");
  MSG taken;
  if (mark != 0 && PostThreadMessageW(GetCurrentThreadId(), mark, 0, 0) &&
      PeekMessageW(&taken, reinterpret_cast<HWND>(-1), mark, mark, PM_REMOVE)) {
    return taken.time;
  }
  return GetTickCount();
}

// Takes the message that PeekMessage just showed, and only that one: a
// filter on its window and number keeps a message that arrived meanwhile (and
// that a held-back message must keep behind it) in the queue.
bool take_shown_message(const MSG& shown, MSG& taken) {
  if (shown.message == WM_NULL) return PeekMessageW(&taken, nullptr, 0, 0, PM_REMOVE) != FALSE;
  return PeekMessageW(&taken, shown.hwnd, shown.message, shown.message, PM_REMOVE) != FALSE;
}

}  // namespace

QueueRound::QueueRound() : started_(queue_clock_now()) {}

// A timer is queued at most once at a time, so a second one of a handled
// timer came due during the round; pointer moves queue up (posted ones do not
// merge), so a move counts as renewed only when it was queued after the round
// began.
bool QueueRound::came_due_again(const MSG& shown) const {
  if (!renews_itself(shown.message)) return false;
  if (shown.message == WM_MOUSEMOVE && static_cast<LONG>(shown.time - started_) <= 0) return false;
  const WPARAM timer_id = shown.message == WM_TIMER ? shown.wParam : 0;
  return std::any_of(renewed_.begin(), renewed_.end(), [&](const Renewed& r) {
    return r.hwnd == shown.hwnd && r.message == shown.message && r.timer_id == timer_id;
  });
}

bool QueueRound::take(MSG& msg, bool (*held_back)(UINT message)) {
  // Looks before it takes: a held-back message, and a timer or pointer move
  // that came due again, stay queued.
  MSG shown;
  if (!PeekMessageW(&shown, nullptr, 0, 0, PM_NOREMOVE) || (held_back != nullptr && held_back(shown.message)) ||
      came_due_again(shown) || !take_shown_message(shown, msg)) {
    return false;
  }
  if (renews_itself(msg.message)) {
    renewed_.push_back(Renewed{msg.hwnd, msg.message, msg.message == WM_TIMER ? msg.wParam : 0});
  }
  return true;
}

}  // namespace mui
