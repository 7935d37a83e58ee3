#pragma once
// Times of day for the time picker: the strict "hh:mm" text, snapping a minute
// to the minute step, the grid of minute slots and stepping through the slots
// of a whole day.
#include <optional>
#include <string>
#include <string_view>

namespace mui {

struct ClockTime {
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59

  // hour x 100 + minute: what the value callback reports.
  int key() const { return hour * 100 + minute; }
  friend bool operator==(const ClockTime&, const ClockTime&) = default;
};

inline constexpr int kMinMinuteStep = 1;
inline constexpr int kMaxMinuteStep = 60;

// Exactly five characters: two ASCII digits, ':', two digits; hour below 24
// and minute below 60. Anything else is refused.
std::optional<ClockTime> parse_time_text(std::wstring_view text);
// "%02d:%02d".
std::wstring format_time(const ClockTime& time);

// The minute on the step's grid nearest to m (clamped to 0..59); the upper
// candidate only when it is at most 59 and strictly nearer, so a tie goes down.
int snap_minute(int minute, int step);

// Number of minute slots of a step: 59 / step + 1 (slot i is minute i x step).
int minute_slot_count(int step);
// Columns of the minute grid: 10 when there are more than 24 slots, else 6.
int minute_columns(int step);
// Rows of the minute grid.
int minute_rows(int step);

// Moves k slots through the day's 24 x slots, wrapping past 23 to 0 and back.
ClockTime step_time(const ClockTime& time, int step, int k);

}  // namespace mui
