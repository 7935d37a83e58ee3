#pragma once
// One round of handling the calling thread's queue without waiting: what was
// queued when the round began, what handling it queues (a paint, a posted
// event), and each timer's message and pointer move once beyond that.
//
// A timer's message and a pointer move are made anew by the system whenever
// they come due: a timer whose handling (with the frame it asks for) takes
// longer than its period, or a pointer that keeps moving over a window whose
// frames are slow, never leaves the queue empty. The same one showing up again
// after it came due during the round waits for the next round, so that a
// round ends on a loaded machine too.
#include <windows.h>

#include <vector>

namespace mui {

class QueueRound {
 public:
  QueueRound();

  // Takes the round's next message into `msg`. False, leaving the queue as it
  // is, when the queue is empty, when its next message is a timer or pointer
  // move that came due again during the round, or when `held_back` names it.
  bool take(MSG& msg, bool (*held_back)(UINT message) = nullptr);

 private:
  struct Renewed {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM timer_id = 0;
  };
  bool came_due_again(const MSG& shown) const;

  std::vector<Renewed> renewed_;
  DWORD started_ = 0;  // on the clock that stamps queued messages
};

}  // namespace mui
