#pragma once
// Timing of the programs under bench/win: CPU time of the calling thread and
// of the whole process (the drawing library may work on threads of its own)
// and wall time, the run of one measured step many times over, and the checks
// of what the timed steps depend on.
#include <windows.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <utility>
#include <vector>

#include "src/core/loop/queue_round.h"

namespace bench {

// ---- checks -------------------------------------------------------------------------

inline int& failed_checks() {
  static int failed = 0;
  return failed;
}

// Checks what a timed step depends on (a creator answered an id, the count
// after a fill, the order after a sort): a figure of a step whose work was
// not done is no figure. A failed check is printed at once; the run then
// prints no ratio (ratios_hold()) and ends with exit_code() 3.
inline bool check(bool holds, const char* what, ...) {
  if (holds) return true;
  ++failed_checks();
  std::fflush(stdout);
  std::fprintf(stderr, "check failed: ");
  va_list args;
  va_start(args, what);
  std::vfprintf(stderr, what, args);
  va_end(args);
  std::fprintf(stderr, "\n");
  std::fflush(stderr);
  return false;
}

// Whether the run's ratios may be printed: false after a failed check, said
// once on the output in place of the first ratio.
inline bool ratios_hold() {
  static bool said = false;
  if (failed_checks() == 0) return true;
  if (!said) std::printf("(ratios left out: %d check(s) of the timed steps failed, see above)\n", failed_checks());
  said = true;
  return false;
}

inline int exit_code() { return failed_checks() == 0 ? 0 : 3; }

struct Times {
  double thread_ms = 0;
  double process_ms = 0;
  double wall_ms = 0;
};

inline double filetime_ms(const FILETIME& a, const FILETIME& b) {
  ULARGE_INTEGER x, y;
  x.LowPart = a.dwLowDateTime;
  x.HighPart = a.dwHighDateTime;
  y.LowPart = b.dwLowDateTime;
  y.HighPart = b.dwHighDateTime;
  return static_cast<double>(x.QuadPart + y.QuadPart) / 10000.0;  // 100 ns units
}

inline double wall_clock_ms() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

inline Times now() {
  Times t;
  FILETIME created, exited, kernel, user;
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
  t.thread_ms = filetime_ms(kernel, user);
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  t.process_ms = filetime_ms(kernel, user);
  t.wall_ms = wall_clock_ms();
  return t;
}

inline Times since(const Times& start) {
  const Times end = now();
  return Times{end.thread_ms - start.thread_ms, end.process_ms - start.process_ms, end.wall_ms - start.wall_ms};
}

// Handles what is queued (other windows' paints, the system's own messages)
// and what handling it queues (the frame a posted message asks for), in one
// round of the queue: a timer or pointer move that came due again meanwhile
// waits for the next drain, so that a drain ends on a loaded machine, where
// an animation's frame can take longer than its period. A round that still
// has not ended after `cap_ms` (messages that keep queuing others) gives up,
// saying so and after how long, and counts as a failed check.
inline constexpr double kDrainCapMs = 20000;

inline bool drain(double cap_ms = kDrainCapMs) {
  const double started = wall_clock_ms();
  mui::QueueRound round;
  MSG msg;
  for (int handled = 0; round.take(msg); ++handled) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    const double spent = wall_clock_ms() - started;
    if (spent > cap_ms) {
      return check(false, "a drain of the message queue gave up after %.0f ms and %d messages; the queue kept filling",
                   spent, handled + 1);
    }
  }
  return true;
}

// Runs `step` n times after five warming runs and reports the cost per run.
template <class Step>
Times measure(int n, Step&& step) {
  for (int i = 0; i < 5; ++i) step(i);  // warm caches and drivers
  drain();
  const Times start = now();
  for (int i = 0; i < n; ++i) step(i);
  const Times total = since(start);
  return Times{total.thread_ms / n, total.process_ms / n, total.wall_ms / n};
}

// Runs `prepare` untimed and then `step` timed, n times after one warming
// run, and reports the cost per step: for a step that needs a fresh start
// each time (the first sort of rows just set).
template <class Prepare, class Step>
Times measure_prepared(int n, Prepare&& prepare, Step&& step) {
  prepare();
  step();  // warm caches and drivers
  Times total;
  for (int i = 0; i < n; ++i) {
    prepare();
    drain();
    const Times start = now();
    step();
    const Times spent = since(start);
    total.thread_ms += spent.thread_ms;
    total.process_ms += spent.process_ms;
    total.wall_ms += spent.wall_ms;
  }
  return Times{total.thread_ms / n, total.process_ms / n, total.wall_ms / n};
}

// The round whose `figure` is the median of the rounds.
inline Times median_round(std::vector<Times> rounds, double Times::*figure) {
  if (rounds.empty()) return Times{};
  std::sort(rounds.begin(), rounds.end(), [figure](const Times& a, const Times& b) { return a.*figure < b.*figure; });
  return rounds[rounds.size() / 2];
}

// Two steps measured in alternating rounds of `per_round` runs each (`before_a`
// and `before_b` run untimed ahead of each round, e.g. to bring a window to
// the front), each stood for by its median round by `figure`: a machine that
// is busy for a while slows both alike.
template <class BeforeA, class StepA, class BeforeB, class StepB>
std::pair<Times, Times> alternating_rounds(int rounds, int per_round, double Times::*figure, BeforeA&& before_a,
                                           StepA&& step_a, BeforeB&& before_b, StepB&& step_b) {
  std::vector<Times> a, b;
  for (int round = 0; round < rounds; ++round) {
    before_a();
    a.push_back(measure(per_round, step_a));
    before_b();
    b.push_back(measure(per_round, step_b));
  }
  return {median_round(std::move(a), figure), median_round(std::move(b), figure)};
}

inline void print(const char* what, const Times& t, int n) {
  std::printf("%-50s %9.3f %9.3f %9.3f   (%d runs)\n", what, t.thread_ms, t.process_ms, t.wall_ms, n);
}

}  // namespace bench
