// Date, time and colour pickers through KIV.dll: their texts and ranges, and
// popups opened, navigated by keys and chosen from by posted clicks, with the
// value callback's encodings (yyyymmdd, hour x 100 + minute, ARGB).
#include <string>

#include "tests/win/data_widgets/widget_script.h"

namespace {

using namespace widgets_test;

// The callback hands a colour over as a signed int, so an opaque ARGB value arrives negative. The
// cast gives the same text record_value writes: 0xFFF8BBD0 becomes "value -476208".
std::string value_event(uint32_t v) { return "value " + std::to_string(static_cast<int>(v)); }

// A date picker at (20, 20, 160, 32) opens its 252 x 268 calendar at (20, 56):
// arrows at (26..57) and (234..265) on the header y 56..93, the title between,
// day cells of 34 x 34 from (26, 120), year cells of 59 x 72 from (28, 100).
struct DateFixture : ScriptWindow {
  int picker = 0;
  // A null limit leaves that side open; the range then reads back as 0001-01-01 or 9999-12-31.
  explicit DateFixture(const wchar_t* date = L"2024-03-10", const wchar_t* min = nullptr,
                       const wchar_t* max = nullptr) {
    picker = call<int>("_UI_DatePicker", handle, 0, date, min, max, 20, 20, 160, 32);
    // Bound after creation, so a test's record begins with what happens to a finished picker.
    call<int>("_UI_OnValue", handle, picker, &record_value);
  }
  // Reads the stored date, which can differ from the month on show: paging the calendar leaves it
  // alone.
  std::wstring date() const { return text_of("_UI_DatePickerGetDate", picker); }
  int open() const { return call<int>("_UI_DatePickerGetOpen", handle, picker); }
  // The centre of day cell `cell` (column cell % 7, row cell / 7).
  void click_cell(int cell) const { click(26 + (cell % 7) * 34 + 17, 120 + (cell / 7) * 34 + 17); }
};

TEST(DatePicker, TextsAreRepairedOrRefusedAndRangesKeepTheDateInside) {
  ScriptWindow w;
  struct Case {
    const wchar_t *date, *min, *max;
    int parent;
    int code;
    const wchar_t* shown;
  };
  // A well-formed text with an impossible day or month is repaired: 30 February 2024 becomes the
  // 29th, and zeros rise to 1. The repaired date is then moved into the range. A text of another
  // shape, or a minimum after the maximum, creates nothing; the reversed range is refused even
  // with a null date.
  const Case cases[] = {
      {L"2024-02-30", nullptr, nullptr, 0, 0, L"2024-02-29"},
      {L"0000-00-00", L"", L"", 0, 0, L"0001-01-01"},
      {L"2024-02-10", L"2024-03-01", nullptr, 0, 0, L"2024-03-01"},
      {L"2024-2-3", nullptr, nullptr, 0, kInvalidArgument, nullptr},
      {L"20240203", nullptr, nullptr, 0, kInvalidArgument, nullptr},
      {L"2024/02/03", nullptr, nullptr, 0, kInvalidArgument, nullptr},
      {nullptr, L"2024-05-01", L"2024-04-30", 0, kInvalidArgument, nullptr},
      {L"bad", nullptr, nullptr, 999, kInvalidArgument, nullptr},  // texts are checked before the parent
      {nullptr, nullptr, nullptr, 999, kNoElement, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.date ? c.date : L"(null)"));
    // expect_created reads last_error() first, so no other library call may come between the
    // creation and the check.
    expect_created(w, call<int>("_UI_DatePicker", w.handle, c.parent, c.date, c.min, c.max, 0, 0, 160, 32), c.code,
                   c.shown, "_UI_DatePickerGetDate");
  }

  // A second window beside w. Its constructor empties the shared event list, so the check for
  // silent setters further down covers the calls on f.
  DateFixture f(L"2023-02-28");
  // 2023 is no leap year, so the text is repaired to the 28th and the call succeeds. A null date,
  // which the creator accepts, is refused by the setter.
  EXPECT_EQ(call<int>("_UI_DatePickerSetDate", f.handle, f.picker, L"2023-02-29"), 1);
  EXPECT_EQ(f.date(), L"2023-02-28");
  EXPECT_EQ(call<int>("_UI_DatePickerSetDate", f.handle, f.picker, nullptr), 0);
  EXPECT_EQ(last_error(), kInvalidArgument);
  EXPECT_EQ(call<int>("_UI_DatePickerSetRange", f.handle, f.picker, L"2024-05-01", L"2024-04-30"), 0);
  EXPECT_EQ(last_error(), kInvalidArgument);
  // The capacity passed is 11: ten characters of yyyy-mm-dd and the terminator. Passing 10 below
  // is refused, not answered with a shortened text, and a null buffer for either end is refused
  // too.
  wchar_t lo[16] = {}, hi[16] = {};
  EXPECT_EQ(call<int>("_UI_DatePickerGetRange", f.handle, f.picker, lo, 11, hi, 11), 1);
  EXPECT_EQ(std::wstring(lo) + L" " + hi, L"0001-01-01 9999-12-31") << "a refused range changes nothing";
  // The stored 2023-02-28 lies before the new minimum, so accepting the range also moves the date.
  EXPECT_EQ(call<int>("_UI_DatePickerSetRange", f.handle, f.picker, L"2024-03-01", L"2024-03-31"), 1);
  EXPECT_EQ(f.date(), L"2024-03-01") << "moved to the nearer end";
  EXPECT_EQ(call<int>("_UI_DatePickerGetRange", f.handle, f.picker, lo, 10, hi, 11), 0);
  EXPECT_EQ(last_error(), kInvalidArgument);
  EXPECT_EQ(call<int>("_UI_DatePickerGetRange", f.handle, f.picker, lo, 11, nullptr, 11), 0);
  EXPECT_EQ(last_error(), kInvalidArgument);

  // _UI_SetText goes through the picker's own text rules.
  EXPECT_EQ(call<int>("_UI_SetText", f.handle, f.picker, L"2024-03-30"), 1);
  EXPECT_EQ(f.date(), L"2024-03-30");
  EXPECT_EQ(call<int>("_UI_SetText", f.handle, f.picker, L"soon"), 0);
  EXPECT_EQ(last_error(), kInvalidArgument);
  EXPECT_EQ(f.date(), L"2024-03-30");
  EXPECT_TRUE(events().empty()) << "setters report nothing";

  // Opening fails because of the picker's state, not its arguments, hence kInvalidState.
  ASSERT_EQ(call<int>("_UI_SetEnabled", f.handle, f.picker, 0), 1);
  EXPECT_EQ(call<int>("_UI_DatePickerOpen", f.handle, f.picker), 0);
  EXPECT_EQ(last_error(), kInvalidState);
}

TEST(DatePicker, MonthViewKeysCommitEveryChange) {
  DateFixture f(L"2024-02-28");
  // Posted keys go to the focused element; without this the picker would not receive them.
  ASSERT_EQ(call<int>("_UI_SetFocus", f.handle, f.picker), 1);
  // Enter works both ways: it opens the closed calendar here and closes the open one after the key
  // table.
  f.key(VK_RETURN);
  ASSERT_EQ(f.open(), 1);
  // Each step starts from the date the one before left. Right crosses the leap day and the month's
  // end (28 February, 29 February, 1 March), Up and Down move seven days, Page Up and Page Down a
  // month, and Home and End go to the month's first and last day.
  f.expect_keys({
      {VK_RIGHT, {"value 20240229"}},
      {VK_RIGHT, {"value 20240301"}},
      {VK_DOWN, {"value 20240308"}},
      {VK_UP, {"value 20240301"}},
      {VK_PRIOR, {"value 20240201"}},
      {VK_END, {"value 20240229"}},
      {VK_HOME, {"value 20240201"}},
      {VK_NEXT, {"value 20240301"}},
      {VK_LEFT, {"value 20240229"}},
  });
  EXPECT_EQ(f.date(), L"2024-02-29");
  EXPECT_EQ(f.open(), 1) << "keys leave the calendar open";
  f.key(VK_RETURN);
  EXPECT_EQ(f.open(), 0);

  call<int>("_UI_DatePickerSetDate", f.handle, f.picker, L"9999-12-30");
  // Space opens the calendar as Enter does. Seven days on from 30 December 9999 would pass the
  // last date, so Down stops at the 31st.
  f.keys({VK_SPACE, VK_DOWN});
  EXPECT_EQ(f.date(), L"9999-12-31");
  call<int>("_UI_DatePickerSetDate", f.handle, f.picker, L"0001-01-01");
  // Drops the report of the Down key above, as keys() does not empty the list itself.
  events().clear();
  f.key(VK_LEFT);
  // 1 x 10000 + 1 x 100 + 1 is 10101; the year is not padded to four digits.
  EXPECT_EQ(events(), std::vector<std::string>{"value 10101"}) << "the first day stays, and is reported";
  f.key(VK_ESCAPE);
  EXPECT_EQ(f.open(), 0);
}

TEST(DatePicker, ClicksChooseDaysYearsAndPages) {
  DateFixture f(L"2024-03-10");
  // A point inside the field, which spans x 20..179 and y 20..51.
  f.click(100, 36);
  ASSERT_EQ(f.open(), 1);
  // March 2024 starts on a Friday: with Sunday first, the 15th is cell 19.
  f.click_cell(19);
  // The 1st is in column 5, so the 15th is cell 5 + 14 = 19: column 5 of row 2, clicked at (213,
  // 205).
  EXPECT_EQ(events(), std::vector<std::string>{"value 20240315"});
  EXPECT_EQ(f.open(), 0) << "a chosen day closes the calendar";

  events().clear();
  f.click(100, 36);
  // From March the three clicks lead to April, March and February. Paging reports nothing, so the
  // day click below is the sole event.
  f.click(250, 75);  // next month
  f.click(41, 75);   // previous month, twice
  f.click(41, 75);
  f.click_cell(4);  // 1 February 2024 is a Thursday
  EXPECT_EQ(events(), std::vector<std::string>{"value 20240201"});

  events().clear();
  f.click(100, 36);
  f.click(146, 75);                     // the title: the year view, page 2017 - 2028
  // Years run four to a row from 2017, so 2020 has index 3 and is clicked at (234, 136). Choosing
  // it returns to the month view with February kept and reports nothing; the day click that
  // follows commits.
  f.click(28 + 3 * 59 + 29, 100 + 36);  // 2020, fourth cell of the first row
  f.click_cell(6);                      // 1 February 2020 is a Saturday
  EXPECT_EQ(events(), std::vector<std::string>{"value 20200201"});

  events().clear();
  f.click(100, 36);
  // Inside the 640 x 520 window but clear of the calendar, which ends at x 272 and y 324.
  f.click(600, 480);
  EXPECT_EQ(f.open(), 0) << "a press outside closes the calendar";
  EXPECT_TRUE(events().empty());
}

TEST(DatePicker, TheWeekStartsWhereTheWindowsLocaleSays) {
  DateFixture f(L"2024-01-20");
  // Replaces the en-US locale that ScriptWindow sets, before the calendar is opened.
  ASSERT_EQ(call<int>("_UI_WindowSetLocale", f.handle, L"de-DE"), 1);
  f.click(100, 36);
  f.click_cell(0);
  EXPECT_EQ(events(), std::vector<std::string>{"value 20240101"}) << "1 January 2024, a Monday, in the first cell";

  events().clear();
  // The first part stored 1 January, so the calendar opens on January 2024 again. With Sunday
  // first that Monday moves to cell 1, and a click on the empty cell 0 neither reports nor closes.
  ASSERT_EQ(call<int>("_UI_WindowSetLocale", f.handle, L"en-US"), 1);
  f.click(100, 36);
  f.click_cell(0);
  EXPECT_TRUE(events().empty()) << "with Sunday first the first cell is empty";
  EXPECT_EQ(f.open(), 1);
}

// Year-view keys move the year alone, but the stored date stays a real date
// of the range and the field shows it; nothing is reported until a commit.
TEST(DatePicker, YearViewKeysKeepARealDateOfTheRange) {
  // The minimum falls in the middle of 2021, so a year can be partly in range and a move by whole
  // years can land before it.
  DateFixture f(L"2024-02-29", L"2021-06-15");
  ASSERT_EQ(call<int>("_UI_SetFocus", f.handle, f.picker), 1);
  f.click(100, 36);
  f.click(146, 75);
  struct Case {
    int key;
    const wchar_t* date;
  };
  // Each key starts from the date stored by the one before, so the 29th lost in 2023 does not come
  // back in 2024. Up goes back a row of four years, to 2020, and is moved up to the minimum. Page
  // Down adds a page of twelve: 2021 to 2033.
  const Case cases[] = {
      {VK_LEFT, L"2023-02-28"},  // 2023 has no 29 February
      {VK_RIGHT, L"2024-02-28"},
      {VK_UP, L"2021-06-15"},  // 2020-02-28 lies before the minimum
      {VK_NEXT, L"2033-06-15"},
  };
  // Uses key() rather than expect_keys(), which would clear the list at every step; the check
  // after the loop covers all four keys.
  for (const Case& c : cases) {
    f.key(c.key);
    EXPECT_EQ(f.date(), c.date) << "key " << c.key;
  }
  EXPECT_TRUE(events().empty());
  // In the year view Enter goes back a level instead of closing the calendar. Right then moves
  // from 15 to 16 June 2033 and makes the first report.
  f.key(VK_RETURN);  // back to the month view of the selected year
  f.key(VK_RIGHT);
  EXPECT_EQ(events(), std::vector<std::string>{"value 20330616"});
}

// A time picker at (20, 20, 120, 32) with step 5 opens a 280 x 270 popup at
// (20, 56): hour cells 43 x 30 from (30, 110), minute cells from (30, 252).
struct TimeFixture : ScriptWindow {
  int picker = 0;
  // The default step of 5 gives twelve minute cells, 00 to 55.
  explicit TimeFixture(const wchar_t* time, int step = 5) {
    picker = call<int>("_UI_TimePicker", handle, 0, time, step, 20, 20, 120, 32);
    call<int>("_UI_OnValue", handle, picker, &record_value);
  }
  std::wstring time() const { return text_of("_UI_TimePickerGetTime", picker); }
  int open() const { return call<int>("_UI_TimePickerGetOpen", handle, picker); }
};

TEST(TimePicker, TimesSnapToTheStepAndBadTextsAreRefused) {
  ScriptWindow w;
  struct Case {
    const wchar_t* time;
    int step;
    int code;
    const wchar_t* shown;
  };
  // The minute goes to the nearest slot within its hour, and a tie goes down: with step 15, 8 is
  // nearer 15 and 7 nearer 0; with step 2, 5 lies midway and becomes 4. 10:55 with step 10 falls
  // to 50, since 60 is no slot. Steps run from 1 to 60, and a time needs two digits, a colon and
  // two digits.
  const Case cases[] = {
      {L"10:08", 15, 0, L"10:15"},
      {L"10:07", 15, 0, L"10:00"},
      {L"10:55", 10, 0, L"10:50"},
      {L"10:05", 2, 0, L"10:04"},
      {nullptr, 5, 0, L"00:00"},
      {L"", 60, 0, L"00:00"},
      {L"24:00", 5, kInvalidArgument, nullptr},
      {L"9:30", 5, kInvalidArgument, nullptr},
      {L"09-30", 5, kInvalidArgument, nullptr},
      {L"09:60", 5, kInvalidArgument, nullptr},
      {L"09:30", 0, kInvalidArgument, nullptr},
      {L"09:30", 61, kInvalidArgument, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.time ? c.time : L"(null)") << " step " << c.step);
    expect_created(w, call<int>("_UI_TimePicker", w.handle, 0, c.time, c.step, 0, 0, 120, 32), c.code, c.shown,
                   "_UI_TimePickerGetTime");
  }

  TimeFixture f(L"10:20");
  // A new step snaps the stored time at once: 20 is nearer 30 than 0.
  EXPECT_EQ(call<int>("_UI_TimePickerSetMinuteStep", f.handle, f.picker, 30), 1);
  EXPECT_EQ(f.time(), L"10:30");
  EXPECT_EQ(call<int>("_UI_TimePickerGetMinuteStep", f.handle, f.picker), 30);
  EXPECT_EQ(call<int>("_UI_TimePickerSetMinuteStep", f.handle, f.picker, 0), 0);
  EXPECT_EQ(last_error(), kInvalidArgument);
  EXPECT_EQ(call<int>("_UI_TimePickerSetTime", f.handle, f.picker, L"07:44"), 1);
  EXPECT_EQ(f.time(), L"07:30");
  EXPECT_EQ(call<int>("_UI_TimePickerSetTime", f.handle, f.picker, nullptr), 0);
  EXPECT_EQ(last_error(), kInvalidArgument);
  EXPECT_EQ(call<int>("_UI_SetText", f.handle, f.picker, L"09:60"), 0);
  EXPECT_EQ(last_error(), kInvalidArgument);
  EXPECT_EQ(call<int>("_UI_SetText", f.handle, f.picker, L"08:50"), 1);
  EXPECT_EQ(f.time(), L"08:30") << "a minute never snaps into the next hour";
  EXPECT_TRUE(events().empty()) << "setters report nothing";
}

TEST(TimePicker, KeysAndCellsChangeTheTimeWhileThePopupStaysOpen) {
  TimeFixture f(L"23:55");
  ASSERT_EQ(call<int>("_UI_SetFocus", f.handle, f.picker), 1);
  f.key(VK_RETURN);
  ASSERT_EQ(f.open(), 1);
  // Up and Down move one slot of 5 minutes, Page Up and Page Down five slots (25 minutes), Left
  // and Right an hour. Moves wrap round midnight: 23:55 plus 25 minutes is 00:20, reported as 20,
  // and plus an hour is 00:55, reported as 55.
  f.expect_keys({
      {VK_DOWN, {"value 0"}},
      {VK_UP, {"value 2355"}},
      {VK_NEXT, {"value 20"}},
      {VK_PRIOR, {"value 2355"}},
      {VK_RIGHT, {"value 55"}},
      {VK_LEFT, {"value 2355"}},
  });
  f.key(VK_ESCAPE);
  EXPECT_EQ(f.open(), 0);

  events().clear();
  f.click(60, 36);
  ASSERT_EQ(f.open(), 1);
  // Hours run six to a row, so row 2, column 2 is 2 x 6 + 2 = 14. The minute stays at 55, hence
  // 1455.
  f.click(30 + 2 * 43 + 21, 110 + 2 * 30 + 15);  // hour 14
  // Minutes also run six to a row: row 1, column 1 is cell 7, and 7 x 5 minutes is 35.
  f.click(30 + 43 + 21, 252 + 30 + 15);          // minute cell 7: 35
  EXPECT_EQ(events(), (std::vector<std::string>{"value 1455", "value 1435"}));
  EXPECT_EQ(f.open(), 1) << "choosing a cell leaves the popup open";
  EXPECT_EQ(f.time(), L"14:35");

  // A step of 60 leaves minute 0 as the one slot, so 14:35 becomes 14:00 and two Downs give 15:00
  // and 16:00.
  call<int>("_UI_TimePickerSetMinuteStep", f.handle, f.picker, 60);
  events().clear();
  f.keys({VK_DOWN, VK_DOWN});
  EXPECT_EQ(events(), (std::vector<std::string>{"value 1500", "value 1600"})) << "one slot an hour";
}

// A colour picker at (20, 20, 140, 32) opens its palette at (20, 56): cells of
// 26 x 26 from (30, 66), eight to a row.
TEST(ColorPicker, PaletteChoicesReportTheARGBColour) {
  ScriptWindow w;
  // Created with an alpha of 0 to show that the getter returns the value as given, while the text
  // shows red, green and blue alone.
  const int picker = call<int>("_UI_ColorPicker", w.handle, 0, 0x00FF0000u, 20, 20, 140, 32);
  ASSERT_GT(picker, 0);
  call<int>("_UI_OnValue", w.handle, picker, &record_value);
  EXPECT_EQ(w.text_of("_UI_GetText", picker), L"#FF0000");
  EXPECT_EQ(call<uint32_t>("_UI_ColorPickerGetColor", w.handle, picker), 0x00FF0000u) << "the alpha byte is kept";
  EXPECT_EQ(call<int>("_UI_ColorPickerGetPaletteCount", w.handle, picker), 40);
  EXPECT_EQ(call<uint32_t>("_UI_ColorPickerGetPaletteColor", w.handle, picker, 39), 0xFFFFEB3Bu);
  // 0 could also be a colour, so the error code is what tells an index past the end.
  EXPECT_EQ(call<uint32_t>("_UI_ColorPickerGetPaletteColor", w.handle, picker, 40), 0u);
  EXPECT_EQ(last_error(), kOutOfRange);

  // One entry more than the palette takes. The colours differ by index, so reading entry 63 back
  // as 0xFF00003F shows that the last of 64 arrived.
  uint32_t colours[65];
  for (uint32_t i = 0; i < 65; ++i) colours[i] = 0xFF000000u | i;
  EXPECT_EQ(call<int>("_UI_ColorPickerSetPalette", w.handle, picker, colours, 65), 0);
  EXPECT_EQ(last_error(), kInvalidArgument);
  EXPECT_EQ(call<int>("_UI_ColorPickerSetPalette", w.handle, picker, nullptr, 3), 0);
  EXPECT_EQ(last_error(), kInvalidArgument);
  EXPECT_EQ(call<int>("_UI_ColorPickerGetPaletteCount", w.handle, picker), 40) << "refused palettes change nothing";
  EXPECT_EQ(call<int>("_UI_ColorPickerSetPalette", w.handle, picker, colours, 64), 1);
  EXPECT_EQ(call<uint32_t>("_UI_ColorPickerGetPaletteColor", w.handle, picker, 63), 0xFF00003Fu);
  // Brings back the 40 default colours, which the click on cell 9 below relies on.
  EXPECT_EQ(call<int>("_UI_ColorPickerResetPalette", w.handle, picker), 1);
  EXPECT_EQ(call<int>("_UI_ColorPickerGetPaletteCount", w.handle, picker), 40);

  ASSERT_EQ(call<int>("_UI_SetFocus", w.handle, picker), 1);
  w.key(VK_RETURN);
  EXPECT_EQ(call<int>("_UI_ColorPickerGetOpen", w.handle, picker), 1);
  w.key(VK_RETURN);
  EXPECT_EQ(call<int>("_UI_ColorPickerGetOpen", w.handle, picker), 0);
  EXPECT_TRUE(events().empty()) << "Enter opens and closes without choosing";

  w.click(60, 36);
  ASSERT_EQ(call<int>("_UI_ColorPickerGetOpen", w.handle, picker), 1);
  // Row 1, column 1 of eight to a row is cell 9, clicked at (69, 105).
  w.click(30 + 26 + 13, 66 + 26 + 13);  // cell 9, the second of the second row
  EXPECT_EQ(events(), std::vector<std::string>{value_event(0xFFF8BBD0u)});
  EXPECT_EQ(call<uint32_t>("_UI_ColorPickerGetColor", w.handle, picker), 0xFFF8BBD0u);
  EXPECT_EQ(w.text_of("_UI_GetText", picker), L"#F8BBD0");
  // A chosen colour closes the palette, unlike a cell of the time popup.
  EXPECT_EQ(call<int>("_UI_ColorPickerGetOpen", w.handle, picker), 0);

  EXPECT_EQ(call<int>("_UI_ColorPickerOpen", w.handle, picker), 1);
  EXPECT_EQ(call<int>("_UI_ColorPickerClose", w.handle, picker), 1);
  EXPECT_EQ(call<int>("_UI_ColorPickerGetOpen", w.handle, picker), 0);
}

}  // namespace
