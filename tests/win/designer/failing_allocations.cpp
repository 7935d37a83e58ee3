/*
 * Replaces the global operator new so that allocations on one armed thread can be made to throw
 * std::bad_alloc, by count or by size. Arming resets the counters the operator updates, and
 * disarming comes before the report is returned.
 */
#include "tests/win/designer/failing_allocations.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace kiv::designer::designer_test {
namespace {

// The armed thread's id, 0 while nothing is armed; the rest is touched by that thread only.
std::atomic<DWORD> armedThread{0};
AllocationFailure armed;
AllocationReport report;
long firstRefused = 0;  // the count at the first refused allocation, 0 before it

}  // namespace

AllocationReport runWithFailingAllocations(const AllocationFailure& failure, const std::function<void()>& action) {
  armed = failure;
  report = AllocationReport{};
  firstRefused = 0;
  armedThread.store(GetCurrentThreadId());
  try {
    action();
  } catch (...) {
    // Disarmed before rethrowing, so that handling the exception allocates as usual.
    armedThread.store(0);
    throw;
  }
  armedThread.store(0);
  return report;
}

void failNextAllocation() {
  // The count excludes the coming allocation: after 4, nth becomes 5, replacing the armed value.
  if (armedThread.load() == GetCurrentThreadId()) armed.nth = report.allocations + 1;
}

}  // namespace kiv::designer::designer_test

void* operator new(std::size_t size) {
  using namespace kiv::designer::designer_test;
  const DWORD thread = armedThread.load(std::memory_order_relaxed);
  if (thread != 0 && thread == GetCurrentThreadId()) {
    ++report.allocations;
    // With nth 3 and thenNth 2, allocations 3 and 5 fail; nth 0 never matches, as the count is
    // already at least 1.
    const bool counted = report.allocations == armed.nth ||
                         (armed.thenNth != 0 && firstRefused != 0 && report.allocations == firstRefused + armed.thenNth);
    if (counted || (armed.atLeast != 0 && size >= armed.atLeast)) {
      ++report.refused;
      // A refusal by size also starts thenNth's count.
      if (firstRefused == 0) firstRefused = report.allocations;
      throw std::bad_alloc();
    }
  }
  // malloc(0) may return null, which would read as exhausted memory.
  if (size == 0) size = 1;
  for (;;) {
    if (void* block = std::malloc(size)) return block;
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}
