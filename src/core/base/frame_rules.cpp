/*
 * Range and copy decisions made from plain numbers; no buffer is touched here. A copy plan starts
 * out as result 0 with nothing to write, and each branch sets only what differs.
 */
#include "src/core/base/frame_rules.h"

#include <algorithm>

namespace mui {

bool bounds_in_range(int x, int y, int w, int h) {
  return x >= -kMaxCoordinate && x <= kMaxCoordinate && y >= -kMaxCoordinate && y <= kMaxCoordinate && w >= 0 &&
         w <= kMaxCoordinate && h >= 0 && h <= kMaxCoordinate;
}

CopyOutPlan plan_copy_out(std::size_t length, bool has_buffer, int capacity) {
  CopyOutPlan plan;
  if (length > static_cast<std::size_t>(INT32_MAX)) {
    plan.code = LastErrorCode::OutOfMemory;
    plan.write_nul = has_buffer && capacity > 0;
    return plan;
  }
  if (!has_buffer) {
    if (capacity == 0) {
      plan.result = static_cast<int>(length);
    } else {
      plan.code = LastErrorCode::InvalidArgument;
    }
    return plan;
  }
  if (capacity <= 0) {
    plan.code = LastErrorCode::InvalidArgument;
    return plan;
  }
  // Capacity is at least 1 here, so the subtraction cannot wrap. Length 5 with capacity 4 copies 3
  // units, reports Truncated and still returns 5.
  plan.copy = std::min(static_cast<std::size_t>(capacity) - 1, length);
  plan.write_nul = true;
  plan.code = plan.copy == length ? LastErrorCode::Success : LastErrorCode::Truncated;
  plan.result = static_cast<int>(length);
  return plan;
}

}  // namespace mui
