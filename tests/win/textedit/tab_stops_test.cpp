// Tabbed text as the editors draw it, light and dark (written to PNG): a tab
// takes the room up to the next tab stop, 4 font sizes apart, and the text
// after it is drawn where the caret and the selection say it is. These cases
// use the runtime linked into this program, not KIV.dll.
#include <string>

#include "src/core/theme/theme.h"
#include "src/widgets/combo_box.h"
#include "src/widgets/input.h"
#include "src/widgets/text_area.h"
#include "tests/win/render/render_support.h"

namespace {

using render_test::add;
using render_test::Image;
using render_test::near_color;
using render_test::over;
using render_test::save_png;
using render_test::TestWindow;

// The leftmost column of [left, right) in rows [top, top + height) that holds
// ink (a pixel away from the background); -1 when none does.
int first_ink(const Image& image, int left, int right, int top, int height, uint32_t background) {
  for (int x = left; x < right; ++x)
    for (int y = top; y < top + height; ++y)
      if (!near_color(image.at(x, y), background, 60)) return x;
  return -1;
}

TEST(TabStops, TextAfterTabsIsDrawnAtTheStopsWhereTheCaretStands) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    TestWindow w(dark ? 0x0100 | 0x0010 : 0x0200 | 0x0010, 520, 300, L"Tabs");
    ASSERT_TRUE(w.window);
    auto* area = add<mui::TextArea>(w, {20, 20, 460, 170}, L"",
                                    L"Func Build()\n\tIf $x Then\n\t\tReturn 1\n\tEndIf\nab\tcd\tX\nEndFunc");
    auto* input = add<mui::Input>(w, {20, 220, 460, 36}, L"", L"key\tvalue\t\tend");
    w->relayout();
    w.frame();
    mui::set_focus(*w, area);
    area->set_selection(area->line_start(2), area->line_start(2) + 2);  // the two tabs of "\t\tReturn 1"
    const Image image = w.frame();
    ASSERT_FALSE(image.empty());
    save_png(image, dark ? L"tabs_dark" : L"tabs_light");

    const float stop = 4.0f * w->theme.font_size * w->dpi_scale;
    struct Case {
      mui::TextEditBase* editor;
      int position;
      int stops;  // the stop the character at `position` starts at
    };
    const int row = area->line_start(1);
    const Case cases[] = {
        {area, row + 1, 1},                       // "\tIf": one tab
        {area, area->line_start(2) + 2, 2},       // "\t\tReturn": two tabs
        {area, area->line_start(4) + 3, 1},       // "ab\tcd": a tab after text reaches the same stop
        {area, area->line_start(4) + 6, 2},       // "cd\tX": and the next one the next stop
        {input, 4, 1},                            // "key\tvalue"
        {input, 11, 3},                           // "value\t\tend": past the second stop, two tabs
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.position);
      int x = 0, y = 0, h = 0;
      ASSERT_TRUE(c.editor->caret_rect(c.position, &x, &y, &h));
      EXPECT_NEAR(x - c.editor->text_origin_x, c.stops * stop, 1.0) << "the caret before the character";
      const uint32_t background = c.editor->background != 0 ? c.editor->background : w->theme.panel_bg;
      const int ink = first_ink(image, x - static_cast<int>(stop) / 2, x + static_cast<int>(stop), y + 3, h - 6,
                                background);
      EXPECT_GE(ink, x - 1) << "nothing drawn in the tab's room";
      EXPECT_LE(ink, x + 3) << "the character drawn at the caret";
    }
    int x = 0, y = 0, h = 0;
    ASSERT_TRUE(area->caret_rect(area->line_start(2), &x, &y, &h));
    const uint32_t selection = over(w->theme.selected_bg, w->theme.panel_bg);
    for (int at : {x + 2, x + static_cast<int>(stop * 1.5f), x + static_cast<int>(2.0f * stop) - 3}) {
      EXPECT_TRUE(near_color(image.at(at, y + h / 2), selection, 6)) << "selected tabs cover their room at " << at;
    }
  }
}

// Text drawn and measured by the render context (labels and the like): the
// text after a tab is drawn at the stop, and measured to there.
TEST(TabStops, DrawnAndMeasuredTextReachesTheStop) {
  render_test::Canvas canvas(300, 40);
  ASSERT_TRUE(canvas.ready());
  const std::wstring family = mui::ui_font_family();
  constexpr float kFont = 14.0f;
  constexpr int kStop = 56;
  float with_tab = 0.0f, alone = 0.0f;
  const Image image = canvas.draw(1.0f, [&](mui::RenderContext& ctx) {
    ctx.draw_text(L"a\tX", mui::Rect{10, 5, 280, 30}, 0xFF000000, kFont, family, mui::kAlignLeading,
                  mui::kAlignCentre, false, false);
    with_tab = ctx.measure_text(kFont, L"a\tX", family, false);
    alone = ctx.measure_text(kFont, L"X", family, false);
  });
  const int ink = first_ink(image, 10 + kStop / 2, 10 + kStop + 10, 5, 30, 0xFFFFFFFF);
  EXPECT_GE(ink, 10 + kStop - 1) << "nothing drawn in the tab's room";
  EXPECT_LE(ink, 10 + kStop + 3) << "X drawn at the stop";
  EXPECT_NEAR(with_tab, kStop + alone, 1.0f);
}

// The combo box draws its shown item through a layout of its own (cut with an
// ellipsis): a tab there reaches the stop too, light and dark.
TEST(TabStops, TheComboBoxShowsItsItemWithTabsOnTheStops) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    TestWindow w(dark ? 0x0100 | 0x0010 : 0x0200 | 0x0010, 420, 120, L"Tabs");
    ASSERT_TRUE(w.window);
    auto* combo = add<mui::ComboBox>(w, {20, 20, 360, 36}, std::vector<std::wstring>{L"a\tX", L"b"}, 0);
    w->relayout();
    const Image image = w.frame();
    ASSERT_FALSE(image.empty());
    save_png(image, dark ? L"tabs_combo_dark" : L"tabs_combo_light");
    const float scale = w->dpi_scale;
    const int stop = static_cast<int>(4.0f * w->theme.font_size * scale);
    const int text_x = combo->bounds.x + static_cast<int>(12.0f * scale);
    const int top = combo->bounds.y + 4;
    const int height = combo->bounds.h - 8;
    const int start = first_ink(image, text_x - 2, text_x + stop / 2, top, height, w->theme.panel_bg);
    EXPECT_GE(start, text_x - 2) << "the text starts at its cell";
    EXPECT_LE(start, text_x + 3) << "the text starts at its cell";
    const int ink = first_ink(image, text_x + stop / 2, text_x + stop + 10, top, height, w->theme.panel_bg);
    EXPECT_GE(ink, text_x + stop - 1) << "nothing drawn in the tab's room";
    EXPECT_LE(ink, text_x + stop + 3) << "X drawn at the stop";
  }
}

}  // namespace
