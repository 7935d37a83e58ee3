/*
 * Scans the typed text once from left to right in 64-bit arithmetic and clamps to 32 bits only at
 * the end, so unusable input still yields a number.
 */
#include "designer/app/field_numbers.h"

#include <limits>

namespace kiv::designer {

int32_t parseFieldNumber(const std::wstring& text) {
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
  std::size_t i = 0;
  while (i < text.size() && (text[i] == L' ' || text[i] == L'\t' || text[i] == L'\r' || text[i] == L'\n')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    // Stop growing past the range so that long digit runs cannot overflow.
    if (value <= kMax + 1) value = value * 10 + (text[i] - L'0');
  }
  if (negative) value = -value;
  // 2147483648 arrives here exact: with a minus sign it equals kMin and passes, without one it is
  // cut to kMax.
  if (value > kMax) return static_cast<int32_t>(kMax);
  if (value < kMin) return static_cast<int32_t>(kMin);
  return static_cast<int32_t>(value);
}

}  // namespace kiv::designer
