#pragma once
// The pure rules of the export boundary, kept free of the platform so that
// they are tested natively: the bounds check of requested rectangles, the
// bounded length scan of incoming texts, and the decision table of
// copy_out_string.
#include <cstddef>
#include <cstdint>

#include "src/core/base/last_error.h"

namespace mui {

// -1,000,000 <= x, y <= 1,000,000 and 0 <= w, h <= 1,000,000.
inline constexpr int kMaxCoordinate = 1000000;
bool bounds_in_range(int x, int y, int w, int h);

// Length of a NUL-terminated text, reading at most limit + 1 units: a result
// of limit + 1 means "longer than limit" and the rest is never read.
template <class Char>
std::size_t bounded_length(const Char* text, std::size_t limit) {
  std::size_t length = 0;
  while (length <= limit && text[length] != Char{0}) ++length;
  return length;
}

// What copy_out_string does for a text of `length` units, a buffer that is
// present or not, and a capacity.
struct CopyOutPlan {
  int result = 0;           // returned to the script
  LastErrorCode code = LastErrorCode::Success;
  std::size_t copy = 0;     // units to copy before the NUL
  bool write_nul = false;   // write a NUL at buffer[copy]
};
CopyOutPlan plan_copy_out(std::size_t length, bool has_buffer, int capacity);

// A 32-bit counter that stops at its maximum instead of wrapping.
inline int saturating_increment(int value) { return value == INT32_MAX ? value : value + 1; }

}  // namespace mui
