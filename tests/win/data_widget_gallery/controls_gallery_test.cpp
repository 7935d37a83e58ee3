// Sliders, a split pane, a scroll view, pagination, steps, a timeline and a
// description list, drawn light and dark.
#include "src/widgets/descriptions.h"
#include "src/widgets/pagination.h"
#include "src/widgets/scroll_view.h"
#include "src/widgets/slider.h"
#include "src/widgets/split_pane.h"
#include "src/widgets/steps.h"
#include "src/widgets/timeline.h"
#include "tests/win/data_widget_gallery/gallery_support.h"

namespace {

using namespace gallery;

TEST(ControlsGallery, EveryControlInBothThemes) {
  for (const Look& look : kLooks) {
    SCOPED_TRACE(testing::Message() << look.name);
    TestWindow w(look.flags, 900, 640);
    ASSERT_TRUE(w.window);
    const mui::Theme& t = w->theme;

    place<mui::Slider>(w, {20, 20, 200, 30}, nullptr, 50, 0, 100, 1);
    auto* hovered = place<mui::Slider>(w, {20, 60, 200, 30}, nullptr, 80, 0, 100, 1);
    hovered->hover_progress = 1.0f;
    place<mui::Slider>(w, {20, 100, 200, 30}, nullptr, 0, 0, 100, 1);

    auto* split = place<mui::SplitPane>(w, {260, 20, 306, 120}, nullptr, false);
    place<mui::Panel>(w, {0, 0, 140, 40}, split->first)->background = 0xFF5C8DD6;
    place<mui::Panel>(w, {0, 0, 140, 40}, split->second)->background = 0xFF6CBF84;
    auto* folding = place<mui::SplitPane>(w, {600, 20, 280, 120}, nullptr, true);
    folding->collapse_handle = 2;
    place<mui::Panel>(w, {0, 0, 200, 30}, folding->first)->background = 0xFFE0A040;

    auto* view = place<mui::ScrollView>(w, {20, 150, 220, 140}, nullptr);
    for (uint32_t c : {0xFF8E6CD6u, 0xFF5CA8D6u, 0xFFD65C7Au})
      place<mui::Panel>(w, {0, 0, 200, 70}, view->content)->background = c;
    view->scroll_offset = 30;

    auto* pages = place<mui::Pagination>(w, {260, 160, 400, 32}, nullptr, 200, 10, 10);
    pages->hover = 3;
    auto* steps = place<mui::Steps>(w, {260, 210, 600, 60}, nullptr,
                                    std::vector<std::wstring>{L"Order", L"Pay", L"Ship", L"Done"}, 1);
    steps->set_status(2, mui::StepError);

    place<mui::Timeline>(
        w, {20, 320, 260, 190}, nullptr,
        mui::TextPairs::split(L"Created\t2024-03-01|Reviewed\tby two people|Merged", mui::PairSplit::AtTab), false);
    place<mui::Descriptions>(w, {320, 320, 360, 170}, nullptr, L"Person",
                             mui::TextPairs::split(L"Name=Ann|Age\t7|City=Oslo", mui::PairSplit::AtTabOrEquals), false);
    w->relayout();
    const Image image = w.frame();
    ASSERT_FALSE(image.empty());
    save_png(image, std::wstring(L"data_controls_") + look.name);

    // Slider at 50: the accent fills the track to its middle, the knob sits
    // there with an inner disc; the hovered knob is larger.
    EXPECT_PIXEL(image, 60, 34, t.accent);
    EXPECT_PIXEL(image, 180, 34, t.border);
    EXPECT_PIXEL(image, 120, 35, t.text_inverted);
    EXPECT_PIXEL(image, 127, 35, t.accent);
    EXPECT_PIXEL(image, 20 + 160 + 9, 75, t.accent) << "a hovered knob of radius 10";
    EXPECT_PIXEL(image, 20 + 8, 75, t.accent);

    // Split pane: the panes either side of the divider at x 410..415.
    EXPECT_PIXEL(image, 300, 40, 0xFF5C8DD6u);
    EXPECT_PIXEL(image, 450, 40, 0xFF6CBF84u);
    EXPECT_PIXEL(image, 412, 30, t.border);
    // The stacked pane with a handle: a line across and the handle at its middle.
    const mui::Rect h = folding->handle_rect;
    EXPECT_EQ(h.w, 28);
    EXPECT_EQ(h.h, 14);
    EXPECT_PIXEL(image, h.x + 3, h.y + 7, t.panel_bg);

    // Scroll view scrolled by 30: the first row shows its last 40 pixels
    // (y 150..189), the second row follows after the gap of 8.
    EXPECT_PIXEL(image, 100, 152, 0xFF8E6CD6u);
    EXPECT_PIXEL(image, 100, 187, 0xFF8E6CD6u);
    EXPECT_PIXEL(image, 100, 193, t.window_bg);
    EXPECT_PIXEL(image, 100, 200, 0xFF5CA8D6u);

    // Pagination on page 10: its cell in the accent colour.
    ASSERT_FALSE(pages->cells.empty());
    for (std::size_t k = 0; k < pages->entries.size(); ++k) {
      if (pages->entries[k] != 10) continue;
      EXPECT_PIXEL(image, pages->cells[k].x + 4, pages->cells[k].y + 16, t.accent);
    }

    // Steps: finished and current in the accent, the error step in danger,
    // the waiting step as a ring.
    const int c = 600 / 4;
    const int cy = 210 + 2 + 13;
    EXPECT_PIXEL(image, 260 + c / 2 - 11, cy, t.accent);
    EXPECT_PIXEL(image, 260 + c + c / 2 - 11, cy, t.accent);
    EXPECT_PIXEL(image, 260 + 2 * c + c / 2 - 11, cy, t.danger);
    EXPECT_PIXEL(image, 260 + 3 * c + c / 2 - 12, cy, t.border_strong);
    EXPECT_PIXEL(image, 260 + 3 * c + c / 2 - 9, cy, t.panel_bg);

    // Timeline dots on the rail, the description card's fill.
    EXPECT_PIXEL(image, 20 + 13, 320 + 12, t.accent);
    EXPECT_PIXEL(image, 20 + 13, 320 + 58 + 12, t.accent);
    EXPECT_PIXEL(image, 330, 480, t.panel_bg);
  }
}

}  // namespace
