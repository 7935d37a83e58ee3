#pragma once
// Allocation failures on demand, to show what the designer does when memory
// runs out. The test program replaces the global allocation function (the
// language's own seam for it; the designer's code knows nothing of it): while
// nothing is armed, it allocates as usual.
#include <cstddef>
#include <functional>

namespace kiv::designer::designer_test {

struct AllocationFailure {
  long nth = 0;              // the nth allocation of the action fails (1 = its first); 0: none by count
  std::size_t atLeast = 0;   // every allocation of at least this many bytes fails; 0: none by size
  long thenNth = 0;          // after the first refused allocation, the nth one after it fails too; 0: none
};

struct AllocationReport {
  long allocations = 0;  // allocations the action asked for, refused ones included
  long refused = 0;
};

// Runs the action with the failure armed on the calling thread only (the
// library's other threads allocate as usual).
AllocationReport runWithFailingAllocations(const AllocationFailure& failure, const std::function<void()>& action);

// While an action runs on this thread: its next allocation fails, for a test
// that fails an allocation right after a step it notes. Elsewhere: nothing.
void failNextAllocation();

}  // namespace kiv::designer::designer_test
