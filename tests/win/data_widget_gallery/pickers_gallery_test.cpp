// The date, time and colour pickers with their popups open, light and dark.
#include "src/core/icons/icon_glyphs.h"
#include "src/widgets/color_picker.h"
#include "src/widgets/date_picker.h"
#include "src/widgets/time_picker.h"
#include "tests/win/data_widget_gallery/gallery_support.h"

namespace {

using namespace gallery;

void show_open(TestWindow& w, mui::PickerField* picker) {
  picker->open = true;
  w->overlays.push_back(picker);
}

TEST(PickersGallery, OpenPopupsInBothThemes) {
  for (const Look& look : kLooks) {
    SCOPED_TRACE(testing::Message() << look.name);
    TestWindow w(look.flags, 1100, 460);
    ASSERT_TRUE(w.window);
    const mui::Theme& t = w->theme;

    auto* month = place<mui::DatePicker>(w, {20, 20, 160, 32}, nullptr);
    month->set_date({2024, 3, 15});
    month->hovered_day = 20;
    auto* year = place<mui::DatePicker>(w, {300, 20, 160, 32}, nullptr);
    year->set_date({2024, 3, 15});
    auto* time = place<mui::TimePicker>(w, {580, 20, 120, 32}, nullptr, 15);
    time->set_time_text(L"14:30");
    time->hovered_hour = 3;
    auto* colour = place<mui::ColorPicker>(w, {880, 20, 140, 32}, nullptr, 0xFF2196F3u);
    colour->hovered = 1;
    w->relayout();
    for (mui::PickerField* p : std::initializer_list<mui::PickerField*>{month, year, time, colour}) show_open(w, p);
    year->view_mode = 1;
    year->year_page = 2017;
    const Image image = w.frame();
    ASSERT_FALSE(image.empty());
    save_png(image, std::wstring(L"data_pickers_") + look.name);

    // Month view of March 2024: the 15th in its accent circle.
    const int start = mui::first_day_of_week(L"");
    const int cell = (mui::first_weekday_of_month(2024, 3) - start + 7) % 7 + 14;
    EXPECT_PIXEL(image, 26 + (cell % 7) * 34 + 17, 120 + (cell / 7) * 34 + 17 - 12, t.accent);
    EXPECT_PIXEL(image, 24, 100, t.panel_bg) << "inside the calendar, left of the grid";
    EXPECT_PIXEL(image, 20 + 6, 20 + 16, t.panel_bg) << "the field";
    // Year view: 2024 is the eighth cell (third column from the right, second row).
    EXPECT_PIXEL(image, 308 + 3 * 59 + 12, 100 + 72 + 10, t.accent);
    // Time: hour 14 and minute slot 2 (30) marked, hour 3 hovered.
    EXPECT_PIXEL(image, 590 + 2 * 43 + 4, 110 + 2 * 30 + 4, t.accent);
    EXPECT_PIXEL(image, 590 + 2 * 43 + 4, 252 + 4, t.accent);
    EXPECT_PIXEL(image, 590 + 3 * 43 + 4, 110 + 4, over(t.hover_bg, t.panel_bg));
    // Colour: the popup moved left to stay inside the window; the current
    // colour's swatch (cell 36) and the field's swatch.
    EXPECT_PIXEL(image, 866 + 10 + 4 * 26 + 13, 56 + 10 + 4 * 26 + 13, 0xFF2196F3u);
    EXPECT_PIXEL(image, 880 + 10 + 9, 20 + 16, 0xFF2196F3u);
  }
}

}  // namespace
