/*
 * Splits a list's padded height into rows by integer proportion and maps a point back to a row
 * index, working in 64 bits so the products cannot overflow.
 */
#include "src/core/layout/item_rows.h"

#include <algorithm>
#include <cstdint>

namespace mui {

Rect item_row_rect(const Rect& list, int index, int count, int padding) {
  if (index < 0 || index >= count) return Rect{};
  const int64_t top = int64_t{list.y} + padding;
  const int64_t usable = std::max(top, int64_t{list.y} + list.h - padding) - top;
  if (usable <= 0) return Rect{};
  // Each row ends where the next begins: 100 pixels over 3 rows give tops at 0, 33 and 66 and
  // heights of 33, 33 and 34.
  const int64_t y0 = top + int64_t{index} * usable / count;
  const int64_t y1 = top + (int64_t{index} + 1) * usable / count;
  return Rect{list.x + padding, static_cast<int32_t>(y0), std::max(0, list.w - 2 * padding),
              static_cast<int32_t>(std::max<int64_t>(0, y1 - y0))};
}

int item_row_at(const Rect& list, int x, int y, int count, int padding) {
  if (count <= 0 || x < list.x || int64_t{x} >= int64_t{list.x} + list.w) return -1;
  const int64_t top = int64_t{list.y} + padding;
  const int64_t bottom = std::max(top, int64_t{list.y} + list.h - padding);
  // A list without inner height has bottom equal to top and always returns here, which keeps the
  // division below from dividing by zero.
  if (y < top || y >= bottom) return -1;
  const int64_t row = int64_t{count} * (y - top) / (bottom - top);
  return row >= 0 && row < count ? static_cast<int>(row) : -1;
}

}  // namespace mui
