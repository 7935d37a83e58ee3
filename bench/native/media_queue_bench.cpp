// Cost of queuing a runtime event in the media event queue: a stream of
// position changes (merged into the one queued event) and a stream of
// distinct events (appended), beside the floor of the same work on a bare
// mutex-guarded deque. The queue's lookup of the window's bucket and its merge
// scan are what it adds; the ratio to the floor is the figure to watch.
#include <benchmark/benchmark.h>

#include <deque>
#include <mutex>

#include "src/services/media/media_rules.h"

namespace {

bool no_post(uintptr_t) { return true; }

mui::QueuedMediaEvent event(int code) {
  mui::QueuedMediaEvent e;
  e.window = 1;
  e.window_serial = 2;
  e.element_id = 3;
  e.element_serial = 4;
  e.session_key = 5;
  e.code = code;
  return e;
}

// Position changes: every one merges into the queued event of its element.
void BM_QueueMergedPositions(benchmark::State& state) {
  mui::MediaEventQueue queue(&no_post);
  const mui::QueuedMediaEvent e = event(mui::kMediaPositionChanged);
  for (auto _ : state) benchmark::DoNotOptimize(queue.enqueue(e));
}
BENCHMARK(BM_QueueMergedPositions);

// The floor of a merge: under a mutex, find the queued event of the same
// element, session and code in a deque of one and overwrite its arguments.
void BM_FloorDequeMergedPositions(benchmark::State& state) {
  std::mutex mutex;
  std::deque<mui::QueuedMediaEvent> events{event(mui::kMediaPositionChanged)};
  const mui::QueuedMediaEvent e = event(mui::kMediaPositionChanged);
  for (auto _ : state) {
    std::lock_guard<std::mutex> lock(mutex);
    for (mui::QueuedMediaEvent& queued : events) {
      if (queued.element_id == e.element_id && queued.session_key == e.session_key && queued.code == e.code) {
        queued.a = e.a;
        queued.b = e.b;
        break;
      }
    }
    benchmark::DoNotOptimize(events.front());
  }
}
BENCHMARK(BM_FloorDequeMergedPositions);

// Distinct events appended and drained in rounds of 64, as a window drains them.
void BM_QueueAppendAndDrain(benchmark::State& state) {
  mui::MediaEventQueue queue(&no_post);
  const mui::QueuedMediaEvent e = event(mui::kMediaPlaying);
  mui::QueuedMediaEvent out;
  for (auto _ : state) {
    for (int i = 0; i < mui::kMediaEventsPerDrain; ++i) queue.enqueue(e);
    queue.begin_drain(1, 2);
    while (queue.pop(1, 2, &out)) benchmark::DoNotOptimize(out);
    queue.end_drain(1, 2);
  }
  state.SetItemsProcessed(state.iterations() * mui::kMediaEventsPerDrain);
}
BENCHMARK(BM_QueueAppendAndDrain);

// The floor: the same appends and pops on a mutex-guarded deque.
void BM_FloorDequeAppendAndDrain(benchmark::State& state) {
  std::mutex mutex;
  std::deque<mui::QueuedMediaEvent> events;
  const mui::QueuedMediaEvent e = event(mui::kMediaPlaying);
  for (auto _ : state) {
    for (int i = 0; i < mui::kMediaEventsPerDrain; ++i) {
      std::lock_guard<std::mutex> lock(mutex);
      events.push_back(e);
    }
    for (;;) {
      std::lock_guard<std::mutex> lock(mutex);
      if (events.empty()) break;
      benchmark::DoNotOptimize(events.front());
      events.pop_front();
    }
  }
  state.SetItemsProcessed(state.iterations() * mui::kMediaEventsPerDrain);
}
BENCHMARK(BM_FloorDequeAppendAndDrain);

}  // namespace
