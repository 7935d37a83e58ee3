// Timing of the message loop as a script drives it through KIV.dll:
//  - posted-task throughput: tasks per second from _UI_PostTask until the task
//    ran on the UI thread, posted by the UI thread itself before _UI_Run, and
//    by one and by eight other threads while _UI_Run drains the queue;
//  - the loop's cost per dispatched message: a batch of posted messages to a
//    library window handled by _UI_PumpOnce and by _UI_Run, beside the same
//    batch handled by a bare PeekMessage / TranslateMessage / DispatchMessage
//    loop on a plain window of the default procedure.
// Each figure is the median of several rounds. Prints one line per figure.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench/win/bench_timing.h"
#include "bench/win/dll_bench.h"

namespace {

using dll_bench::call;
using dll_bench::median;
using dll_bench::now_seconds;

constexpr int kRounds = 5;
// Below the system's limit of posted messages per queue (10,000).
constexpr int kBatch = 8000;

// ---- posted tasks -----------------------------------------------------------------

std::atomic<int> g_remaining{0};

void __stdcall counting_task(void*) {
  if (g_remaining.fetch_sub(1) == 1) call<void>("_UI_Quit", 0);
}

// Posts until accepted: a full queue refuses a post, which is then repeated.
long post_counting_task() {
  long refused = 0;
  while (call<int>("_UI_PostTask", &counting_task, nullptr) != 1) {
    ++refused;
    Sleep(0);
  }
  return refused;
}

// The UI thread posts a batch, then runs the loop until every task ran.
void tasks_from_the_ui_thread() {
  std::vector<double> post_rates, run_rates, total_rates;
  for (int round = 0; round < kRounds; ++round) {
    g_remaining = kBatch;
    const double start = now_seconds();
    for (int i = 0; i < kBatch; ++i) post_counting_task();
    const double posted = now_seconds();
    call<int>("_UI_Run");
    const double ran = now_seconds();
    bench::check(g_remaining == 0, "every task the UI thread posted ran (%d left)", g_remaining.load());
    post_rates.push_back(kBatch / (posted - start));
    run_rates.push_back(kBatch / (ran - posted));
    total_rates.push_back(kBatch / (ran - start));
  }
  std::printf("posted tasks, UI thread posts %d then runs: post %.0f tasks/s, run %.0f tasks/s, together %.0f tasks/s\n",
              kBatch, median(post_rates), median(run_rates), median(total_rates));
}

// `threads` posters of `per_thread` tasks each while the UI thread runs.
void tasks_from_other_threads(int threads, int per_thread) {
  std::vector<double> rates;
  long refused_total = 0;
  for (int round = 0; round < kRounds; ++round) {
    g_remaining = threads * per_thread;
    std::atomic<long> refused{0};
    std::vector<std::thread> posters;
    const double start = now_seconds();
    for (int t = 0; t < threads; ++t) {
      posters.emplace_back([&] {
        long mine = 0;
        for (int i = 0; i < per_thread; ++i) mine += post_counting_task();
        refused += mine;
      });
    }
    call<int>("_UI_Run");
    const double ran = now_seconds();
    for (std::thread& poster : posters) poster.join();
    bench::check(g_remaining == 0, "every task %d thread(s) posted ran (%d left)", threads, g_remaining.load());
    rates.push_back(threads * per_thread / (ran - start));
    refused_total += refused.load();
  }
  std::printf("posted tasks, %d thread%s x %d while the UI thread runs: %.0f tasks/s (%ld posts refused by a full queue and repeated, all rounds)\n",
              threads, threads == 1 ? "" : "s", per_thread, median(rates), refused_total);
}

// ---- loop overhead per message ---------------------------------------------------------

constexpr UINT kProbeMessage = WM_USER + 1;  // handled by the default procedure

// Posts a batch to the window, lets `drain` handle the queue (it answers how
// many messages it handled) and gives the median cost per message in ns.
template <class Drain>
double ns_per_message(HWND window, Drain drain) {
  std::vector<double> costs;
  for (int round = 0; round < kRounds; ++round) {
    for (int i = 0; i < kBatch; ++i) PostMessageW(window, kProbeMessage, 0, 0);
    const double start = now_seconds();
    const int handled = drain();
    bench::check(handled >= kBatch, "the batch of %d posted messages was handled (%d)", kBatch, handled);
    costs.push_back((now_seconds() - start) * 1e9 / std::max(handled, 1));
  }
  return median(costs);
}

int drain_by_pumping() {
  int handled = 0;
  for (int n; handled < kBatch && (n = call<int>("_UI_PumpOnce")) > 0;) handled += n;
  return handled;
}

// A quit is read once the queue is empty, so it ends the loop after the batch.
int drain_by_running() {
  call<void>("_UI_Quit", 0);
  call<int>("_UI_Run");
  return kBatch;
}

int drain_by_bare_loop() {
  int handled = 0;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    ++handled;
  }
  return handled;
}

void loop_overhead() {
  HWND library_window = call<HWND>("_UI_WindowCreateEx", L"bench", -1, -1, 320, 200, 0x0080 | 0x0010 | 0x1000);
  WNDCLASSW plain{};
  plain.lpfnWndProc = DefWindowProcW;
  plain.hInstance = GetModuleHandleW(nullptr);
  plain.lpszClassName = L"KivBenchPlain";
  RegisterClassW(&plain);
  HWND plain_window = CreateWindowExW(0, L"KivBenchPlain", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                      plain.hInstance, nullptr);
  // Settle both queues first.
  while (call<int>("_UI_PumpOnce") > 0) {
  }
  const double pumped = ns_per_message(library_window, drain_by_pumping);
  const double run = ns_per_message(library_window, drain_by_running);
  const double bare = ns_per_message(plain_window, drain_by_bare_loop);
  std::printf("dispatch per message, batches of %d: bare loop to a plain window %.0f ns; to a library window: "
              "_UI_PumpOnce %.0f ns (%+.0f ns), _UI_Run %.0f ns (%+.0f ns)\n",
              kBatch, bare, pumped, pumped - bare, run, run - bare);
  DestroyWindow(plain_window);
  call<int>("_UI_WindowClose", library_window);
  while (call<int>("_UI_PumpOnce") > 0) {
  }
}

}  // namespace

int main() {
  // A window keeps the loop from ending on its own while the task rounds run.
  HWND keeper = call<HWND>("_UI_WindowCreateEx", L"keeper", -1, -1, 200, 100, 0x0080 | 0x0010 | 0x1000);
  if (keeper == nullptr) {
    bench::check(false, "no window: code %d", call<int>("_UI_GetLastError"));
    return bench::exit_code();
  }
  tasks_from_the_ui_thread();
  tasks_from_other_threads(1, 40000);
  tasks_from_other_threads(8, 10000);
  loop_overhead();
  call<int>("_UI_Shutdown");
  return bench::exit_code();
}
