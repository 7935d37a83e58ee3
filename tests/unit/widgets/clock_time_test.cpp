// The time text, minute snapping and stepping of the time picker.
#include <gtest/gtest.h>

#include "src/widgets/model/clock_time.h"

namespace {

using mui::ClockTime;

TEST(ClockTime, TimeTextIsFiveCharactersOfAValidTime) {
  struct Case {
    const wchar_t* text;
    bool ok;
    ClockTime want;
  };
  // " 9:30" has five characters, so length alone does not refuse it: the space fails as a digit.
  const Case cases[] = {
      {L"00:00", true, {0, 0}}, {L"23:59", true, {23, 59}}, {L"09:30", true, {9, 30}}, {L"24:00", false, {}},
      {L"9:30", false, {}},     {L"09-30", false, {}},      {L"09:60", false, {}},     {L"09:30:00", false, {}},
      {L"", false, {}},         {L" 9:30", false, {}},
  };
  for (const Case& c : cases) {
    const auto parsed = mui::parse_time_text(c.text);
    EXPECT_EQ(parsed.has_value(), c.ok) << c.text;
    // Reads the value only when there is one; a wrong outcome has already been reported by the
    // line above.
    if (parsed && c.ok) {
      EXPECT_EQ(*parsed, c.want) << c.text;
    }
  }
  EXPECT_EQ(mui::format_time({7, 5}), L"07:05");
}

TEST(ClockTime, MinutesSnapToTheNearestSlotAndTiesGoDown) {
  struct Case {
    int minute;
    int step;
    int want;
  };
  // Slots are the multiples of the step below 60. Minute 55 with step 10 is as far from 50 as from
  // 60 and goes down. Minute 58 with step 5 is nearer to 60, which is no slot, so it gets the last
  // one, 55. Minutes outside the hour go to the first or last slot.
  const Case cases[] = {
      {8, 15, 15}, {7, 15, 0}, {55, 10, 50}, {5, 2, 4},    {59, 1, 59},  {59, 60, 0},
      {58, 5, 55}, {-3, 5, 0}, {75, 5, 55},  {20, 30, 30}, {45, 30, 30}, {44, 30, 30},
  };
  for (const Case& c : cases) EXPECT_EQ(mui::snap_minute(c.minute, c.step), c.want) << c.minute << " step " << c.step;
}

TEST(ClockTime, MinuteGridHasASlotPerStep) {
  struct Case {
    int step, slots, columns, rows;
  };
  // Steps 1 and 2 use ten columns, the larger ones six. Rows are rounded up, so five slots still
  // get one row.
  const Case cases[] = {{1, 60, 10, 6}, {2, 30, 10, 3}, {5, 12, 6, 2}, {12, 5, 6, 1}, {15, 4, 6, 1}, {60, 1, 6, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    EXPECT_EQ(mui::minute_slot_count(c.step), c.slots);
    EXPECT_EQ(mui::minute_columns(c.step), c.columns);
    EXPECT_EQ(mui::minute_rows(c.step), c.rows);
  }
}

TEST(ClockTime, StepsWrapThroughTheDay) {
  struct Case {
    ClockTime from;
    int step, k;
    ClockTime want;
  };
  // Time moves by step * k minutes modulo 1440. From 10:40, 640 + 25 = 665 is 11:05. Going back
  // from 00:00 gives -5, which must wrap to 1435, or 23:55, though the C++ remainder keeps the
  // minus sign.
  const Case cases[] = {
      {{23, 55}, 5, 1, {0, 0}},    {{0, 0}, 5, -1, {23, 55}}, {{10, 40}, 5, 5, {11, 5}},
      {{10, 0}, 60, 1, {11, 0}},   {{0, 0}, 60, -1, {23, 0}}, {{10, 40}, 5, -24 * 12, {10, 40}},
      {{12, 30}, 30, -5, {10, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mui::step_time(c.from, c.step, c.k), c.want) << mui::format_time(c.from) << " by " << c.k;
  }
}

}  // namespace
