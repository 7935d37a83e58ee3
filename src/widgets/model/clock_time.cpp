/*
 * Converts times of day to and from text and does the slot arithmetic of a minute grid. Steps are
 * clamped to 1..60 before use, so a step of 0 cannot divide by zero. The slot count sets both the
 * grid's shape and the length of the day that step_time wraps around.
 */
#include "src/widgets/model/clock_time.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace mui {

namespace {
bool is_digit(wchar_t c) { return c >= L'0' && c <= L'9'; }
int usable_step(int step) { return std::clamp(step, kMinMinuteStep, kMaxMinuteStep); }
}  // namespace

std::optional<ClockTime> parse_time_text(std::wstring_view text) {
  if (text.size() != 5 || text[2] != L':') return std::nullopt;
  for (std::size_t i : {0, 1, 3, 4}) {
    if (!is_digit(text[i])) return std::nullopt;
  }
  const ClockTime t{(text[0] - L'0') * 10 + (text[1] - L'0'), (text[3] - L'0') * 10 + (text[4] - L'0')};
  if (t.hour >= 24 || t.minute >= 60) return std::nullopt;
  return t;
}

std::wstring format_time(const ClockTime& time) {
  wchar_t buffer[16];
  std::swprintf(buffer, 16, L"%02d:%02d", time.hour, time.minute);
  return buffer;
}

int snap_minute(int minute, int step) {
  const int s = usable_step(step);
  const int m = std::clamp(minute, 0, 59);
  const int lower = m - m % s;
  const int upper = lower + s;
  // With step 15, minute 58 lies between 45 and 60; 60 is no minute, so the result is 45, never a
  // carry into the next hour.
  if (upper <= 59 && upper - m < m - lower) return upper;
  return lower;
}

int minute_slot_count(int step) { return 59 / usable_step(step) + 1; }

int minute_columns(int step) { return minute_slot_count(step) > 24 ? 10 : 6; }

int minute_rows(int step) {
  const int c = minute_columns(step);
  return (minute_slot_count(step) + c - 1) / c;
}

ClockTime step_time(const ClockTime& time, int step, int k) {
  const int s = usable_step(step);
  const int n = minute_slot_count(s);
  const int64_t day = 24LL * n;
  int64_t index = int64_t{time.hour} * n + time.minute / s;
  // The second % makes a negative remainder positive: at step 15, one slot back from 00:00 gives
  // -1, then 95, which is 23:45.
  index = ((index + k) % day + day) % day;
  return ClockTime{static_cast<int>(index / n), static_cast<int>(index % n) * s};
}

}  // namespace mui
