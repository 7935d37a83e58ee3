// The editors as they are drawn (light and dark galleries written to PNG and
// checked at key pixels), and the line colours of a text area, which scripts
// cannot read back, checked on the element itself. These cases use the
// runtime linked into this program, not KIV.dll.
#include <algorithm>
#include <string>

#include "src/widgets/auto_complete.h"
#include "src/widgets/input.h"
#include "src/widgets/number_input.h"
#include "src/widgets/text_area.h"
#include "tests/win/render/render_support.h"

namespace {

using render_test::capture;
using render_test::differing_pixels;
using render_test::partial_frame;
using render_test::hex;
using render_test::add;
using render_test::Image;
using render_test::near_color;
using render_test::save_png;
using render_test::TestWindow;

using render_test::over;

// Scans the rectangle row by row and stops at the first pixel near the colour. The right and
// bottom edges are excluded, so a rectangle of zero width or height finds nothing. One hit is
// enough because text and borders cover only part of the area they are looked for in.
bool any_pixel(const Image& image, mui::Rect r, uint32_t color, int tolerance = 8) {
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x)
      if (near_color(image.at(x, y), color, tolerance)) return true;
  return false;
}

TEST(Gallery, EditorsLightAndDark) {
  // Both themes run the same steps in a window of their own, and the expected colours are read
  // from that window's theme, so the checks below hold no colour for light or dark.
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    TestWindow w(dark ? 0x0100 | 0x0010 : 0x0200 | 0x0010, 520, 420, L"Editors");
    ASSERT_TRUE(w.window);
    auto* plain = add<mui::Input>(w, {20, 20, 220, 36}, L"Placeholder", L"");
    auto* focused = add<mui::Input>(w, {20, 70, 220, 36}, L"", L"Selected text here");
    auto* error = add<mui::Input>(w, {20, 120, 220, 36}, L"", L"Wrong value");
    error->error_text = L"This field is required";
    error->error_shown = true;
    auto* secret = add<mui::PasswordInput>(w, {20, 190, 220, 36}, L"", L"h\u00E9llo");
    auto* number = add<mui::NumberInput>(w, {20, 240, 220, 36}, 42.5, 0.0, 100.0, 0.5);
    auto* area = add<mui::TextArea>(w, {260, 20, 240, 180}, L"",
                                    L"First line\nSecond line, coloured\n中文文本和 English\n\n"
                                    L"A long line that wraps inside the text area because it is wide\n"
                                    L"6\n7\n8\n9\n10\n11\n12");
    auto* suggest = add<mui::AutoComplete>(w, {260, 230, 240, 36}, L"Search", L"apple|apricot|grape|pineapple");
    w->relayout();
    w.frame();  // the first frame makes the layouts the next one measures with

    mui::set_focus(*w, focused);
    // Units 0 to 8 are the word "Selected", which puts the highlight at the left of the box, where
    // the selection check samples.
    focused->set_selection(0, 8);
    area->set_line_color(1, 0xFFD03030);
    // The text and caret are set on the fields directly, so no typing opens the list and it is
    // opened and synced by hand. "apple" and "apricot" both begin with "ap", so a second row
    // exists for highlight 1. The highlight is set last, after the rows have been filled.
    suggest->text = L"ap";
    suggest->caret = 2;
    suggest->open_popup();
    suggest->sync_popup();
    suggest->highlight = 1;
    const Image image = w.frame();
    ASSERT_FALSE(image.empty());
    save_png(image, dark ? L"editors_dark" : L"editors_light");

    const mui::Theme& t = w->theme;
    const mui::Rect f = focused->bounds;
    EXPECT_TRUE(any_pixel(image, {f.x, f.y + f.h / 2, 2, 1}, t.accent, 40)) << "focused border";
    // The highlight is expected as a blend over the box fill, so the theme's selection colour is
    // combined with the panel colour before it is compared.
    const uint32_t selection = over(t.selected_bg, t.panel_bg);
    EXPECT_TRUE(any_pixel(image, {f.x + 12, f.y + f.h / 2, 30, 1}, selection, 4)) << "selection";
    const mui::Rect e = error->bounds;
    EXPECT_TRUE(any_pixel(image, {e.x, e.y + e.h / 2, 2, 1}, t.danger, 40)) << "error border";
    // The message is drawn under the box, outside the element's bounds. The box ends at y 156 and
    // the strip covers 160 to 174, which stays clear of the password editor starting at 190.
    EXPECT_TRUE(any_pixel(image, {e.x + 2, e.y + e.h + 4, 120, 14}, t.danger, 60)) << "error text";
    const mui::Rect p = plain->bounds;
    EXPECT_TRUE(any_pixel(image, {p.x + 12, p.y + 8, 80, p.h - 16}, t.text_disabled, 60)) << "placeholder";
    // The sample lies 20 pixels in from the right edge at mid-height, past the placeholder's text,
    // so only the fill is there and an exact match can be asked for.
    EXPECT_EQ(hex(image.at(p.x + p.w - 20, p.y + p.h / 2)), hex(t.panel_bg)) << "box fill";
    EXPECT_EQ(secret->display_text, std::wstring(5, L'\u2022')) << "one bullet per cluster";
    const mui::Rect a = area->bounds;
    // The text has twelve lines before wrapping. At the 22 pixels a row used below, that is at
    // least 264 pixels in a box 180 high, so the vertical bar has to show.
    EXPECT_TRUE(any_pixel(image, {a.x + a.w - 14, a.y + 10, 10, 40}, t.border_strong, 4)) << "vertical scroll bar";
    EXPECT_TRUE(any_pixel(image, {a.x + 10, a.y + 10 + 22, 100, 22}, 0xFFD03030, 60)) << "coloured line";
    const mui::Rect drop = suggest->dropdown_rect();
    EXPECT_GT(drop.y, suggest->bounds.y + suggest->bounds.h);
    // The offsets are 4 pixels of padding, one row of 32, and 4 more to land inside the second
    // row, which is index 1, the highlighted one.
    EXPECT_TRUE(any_pixel(image, {drop.x + 6, drop.y + 4 + 32 + 4, 6, 6}, selection, 4)) << "highlighted row";
    EXPECT_EQ(number->text, L"42.5");
  }
}

// The colours are pairs of line index and colour in line order, and a line without a colour has no
// entry. Each step below starts from the text the one before it left, so the steps cannot be
// reordered.
TEST(TextAreaColors, FollowLineBreaksTypedAndUndone) {
  TestWindow w(0x0200 | 0x0010, 400, 300);
  ASSERT_TRUE(w.window);
  auto* area = add<mui::TextArea>(w, {10, 10, 300, 200}, L"", L"l0\nl1\nl2\nl3");
  w->relayout();
  w.frame();
  mui::set_focus(*w, area);
  area->set_line_color(1, 0xFFFF0000);
  area->set_line_color(3, 0xFF00FF00);
  using Colors = mui::LineColors;

  // "l0" and its line break take units 0 to 2, so offset 4 falls between the "l" and the "1".
  area->set_selection(4, 4);  // inside "l1"
  area->on_char(L'\r');
  EXPECT_EQ(area->text, L"l0\nl\n1\nl2\nl3");
  EXPECT_EQ(area->line_colors, (Colors{{1, 0xFFFF0000}, {2, 0xFFFF0000}, {4, 0xFF00FF00}}));

  // Character 8 is a backspace. The caret stands just after the new line break, so that break is
  // what it removes, and the two equal entries become one.
  area->on_char(8);  // joins the two halves again
  EXPECT_EQ(area->text, L"l0\nl1\nl2\nl3");
  EXPECT_EQ(area->line_colors, (Colors{{1, 0xFFFF0000}, {3, 0xFF00FF00}}));

  // Only the backspace is undone, which shows that the line break and its removal are separate
  // steps. The text is the split one again.
  ASSERT_TRUE(area->undo(false));
  EXPECT_EQ(area->line_colors, (Colors{{1, 0xFFFF0000}, {2, 0xFFFF0000}, {4, 0xFF00FF00}}))
      << "undo restores the colours of its step";
  // The new text is the current one with "x" and a line break put in front, so every coloured line
  // moves down by one: 1, 2 and 4 become 2, 3 and 5.
  ASSERT_TRUE(area->set_text_from_script(L"x\nl0\nl\n1\nl2\nl3"));
  EXPECT_EQ(area->line_colors, (Colors{{2, 0xFFFF0000}, {3, 0xFFFF0000}, {5, 0xFF00FF00}}))
      << "a whole new text moves colours by where it differs";

  area->clear_line_colors();
  ASSERT_TRUE(area->set_text_from_script(L"a"));
  area->set_line_color(0, 0xFF0000FF);
  EXPECT_EQ(area->append(L"x", 0, false), 0);
  EXPECT_TRUE(area->line_colors.empty()) << "appending with no colour uncolours the line it extends";
  EXPECT_EQ(area->append(L"y\nz", 0xFF123456, true), 0);
  EXPECT_EQ(area->text, L"axy\nz\n");
  EXPECT_EQ(area->line_colors, (Colors{{0, 0xFF123456}, {1, 0xFF123456}})) << "the new empty last line has none";
}

}  // namespace

namespace {

// "line 0\n" to "line <count - 1>\n".
std::wstring numbered_lines(int count) {
  std::wstring text;
  // Every line ends with a break, so the text also has an empty last line: a count of 200 gives
  // 201 lines.
  for (int i = 0; i < count; ++i) text += L"line " + std::to_wstring(i) + L"\n";
  return text;
}

// A focused text area scrolled by the user (the wheel, a drag of the bar's
// thumb) stays where the user put it, frame after frame, with the caret out
// of view; typing a character brings the caret back into view.
TEST(TextAreaScroll, TheUsersScrollStaysUntilTheTextChanges) {
  TestWindow w(0x0200 | 0x0010, 400, 300);
  ASSERT_TRUE(w.window);
  const std::wstring text = numbered_lines(200);
  auto* area = add<mui::TextArea>(w, {10, 10, 300, 200}, L"", text.c_str());
  w->relayout();
  mui::set_focus(*w, area);
  const auto caret_shown = [&] {
    int x = 0, y = 0, h = 0;
    // The caret counts as shown only when its whole height is inside the viewport; a failed
    // caret_rect counts as not shown.
    return area->caret_rect(area->caret, &x, &y, &h) && y >= area->viewport_top && y + h <= area->viewport_bottom;
  };
  struct Gesture {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing and get the text area
    // as their argument.
    void (*run)(mui::TextArea&);
  };
  const Gesture gestures[] = {
      {"wheel", [](mui::TextArea& a) { a.on_mouse_wheel(-120 * 5); }},
      {"thumb",
       [](mui::TextArea& a) {
         // The press lands in the middle of the thumb, not on the bare track, and the drag then
         // goes 60 pixels down.
         const int x = a.vthumb_hit.x + a.vthumb_hit.w / 2;
         const int y = a.vthumb_hit.y + a.vthumb_hit.h / 2;
         a.on_mouse_down(x, y, mui::MouseButton::Left);
         a.on_mouse_move(x, y + 60);
         a.on_mouse_up(x, y + 60, mui::MouseButton::Left);
       }},
  };
  for (const Gesture& g : gestures) {
    SCOPED_TRACE(g.name);
    ASSERT_TRUE(area->set_selection(2, 2));
    w.frame();
    ASSERT_EQ(area->scroll_offset, 0);
    ASSERT_TRUE(caret_shown());
    g.run(*area);
    w.frame();
    const int scrolled = area->scroll_offset;
    EXPECT_GT(scrolled, 3 * area->line_px) << "the view moved";
    EXPECT_FALSE(caret_shown());
    // The caret is still out of view here, so a frame that scrolled to a focused caret by itself
    // would be caught.
    w.frame();
    EXPECT_EQ(area->scroll_offset, scrolled) << "the next frame keeps the view";
    area->on_char(L'x');
    w.frame();
    EXPECT_TRUE(caret_shown()) << "typing brings the caret back";
  }
}

TEST(TextAreaRepaint, TypedCharactersRedrawOnlyTheirLineAndMatchAWholeFrame) {
  TestWindow w(0x0200 | 0x0010, 480, 320);
  ASSERT_TRUE(w.window);
  const std::wstring text = numbered_lines(200);
  auto* area = add<mui::TextArea>(w, {10, 10, 400, 260}, L"", text.c_str());
  w->show();  // a hidden window keeps no update region
  w->relayout();
  w.frame();
  mui::set_focus(*w, area);
  area->set_selection(area->line_start(3) + 2, area->line_start(3) + 2);
  w.frame();
  // Empties the update region left by showing the window and by the frames so far, so that the
  // rectangles measured below come from typing alone.
  ValidateRect(w->handle, nullptr);

  RECT updated{};
  for (wchar_t c : std::wstring(L"typed")) {
    area->on_char(c);
    partial_frame(w, &updated);
  }
  EXPECT_GT(updated.bottom, updated.top);
  EXPECT_LE(updated.bottom - updated.top, area->line_px) << "one row, not the whole text area";
  // The window has to be captured before the whole frame is drawn, since that frame would paint
  // over any stale pixels the comparison is looking for.
  const Image partial = capture(*w);
  const Image whole = w.frame();
  EXPECT_EQ(differing_pixels(partial, whole), 0) << "the partial frames left nothing stale";

  area->on_char(L'\r');
  partial_frame(w, &updated);
  EXPECT_GE(updated.bottom - updated.top, area->bounds.h) << "a new line moves everything below it";
  EXPECT_EQ(area->text.substr(static_cast<std::size_t>(area->line_start(3)), 7), L"lityped");
}

TEST(TextAreaRepaint, LinesLaidOutWhileIdleRedrawOnlyTheBarsAndMatchAWholeFrame) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    TestWindow w(dark ? 0x0100 | 0x0010 : 0x0200 | 0x0010, 480, 320);
    ASSERT_TRUE(w.window);
    // Short lines and lines of six words of 10 to 34 letters: those whose
    // words are a little wider than half the view wrap into more rows than
    // their summed widths suggest.
    std::wstring text;
    for (int i = 0; i < 2000; ++i) {
      if (i % 2 == 0) {
        text += L"line " + std::to_wstring(i) + L"\n";
      } else {
        // The word length repeats every 25 long lines: i = 1 gives 10 letters, i = 49 gives 34,
        // and i = 51 starts again at 10.
        for (int word = 0; word < 6; ++word) text += std::wstring(static_cast<std::size_t>(10 + i / 2 % 25), L'w') + L' ';
        text += L"\n";
      }
    }
    auto* area = add<mui::TextArea>(w, {10, 10, 400, 260}, L"", text.c_str());
    w->show();  // a hidden window keeps no update region
    w->relayout();
    w.frame();
    // Starting in the middle leaves lines above the view that are not laid out yet. When their
    // real heights replace the estimates, the offset has to move with them for the same line to
    // stay first.
    area->scroll_offset = area->content_height / 2;
    w.frame();
    ValidateRect(w->handle, nullptr);
    // Without lines left to lay out, the loop below would do nothing and the checks after it would
    // prove nothing.
    ASSERT_FALSE(area->all_lines_laid_out());
    const int first = area->first_visible_line();
    const int estimated_height = area->content_height;

    const int text_right =
        area->bounds.x + static_cast<int>(static_cast<float>(area->padding_left) * area->window_scale()) + area->viewport_w;
    RECT updated{};
    // The bound turns a layout that never finishes into a failed assertion after the loop instead
    // of a hang.
    for (int batch = 0; batch < 2000 && !area->all_lines_laid_out(); ++batch) {
      area->lay_out_while_idle();
      if (!GetUpdateRect(w->handle, nullptr, FALSE)) continue;  // the bars wait for a later share
      partial_frame(w, &updated);
      EXPECT_GE(updated.left, text_right) << "only the bar, not the text";
    }
    ASSERT_TRUE(area->all_lines_laid_out());
    EXPECT_EQ(area->first_visible_line(), first) << "the view stayed on its line";
    EXPECT_GT(area->content_height, estimated_height) << "the wide words took more rows than estimated";
    const Image partial = capture(*w);
    const Image whole = w.frame();
    save_png(whole, dark ? L"text_area_laid_out_dark" : L"text_area_laid_out_light");
    EXPECT_EQ(differing_pixels(partial, whole), 0) << "the bars drawn alone left nothing stale";
    // The thumb sits where the scroll puts it on the track.
    const int64_t track = area->vtrack_len - area->vthumb_len;
    // The free track is shared out in proportion to the scroll: with 200 free pixels and the view
    // halfway through its range, the thumb starts 100 below the track's top. The product is taken
    // in 64 bits so that a tall text cannot overflow it, and the divisor is at least 1 for content
    // that fits the view.
    const int thumb_top = area->vtrack_top +
                          static_cast<int>(track * area->scroll_offset / std::max(1, area->content_height - area->viewport_h));
    const mui::Rect a = area->bounds;
    EXPECT_TRUE(any_pixel(whole, {a.x + a.w - 16, thumb_top + 2, 12, 4}, w->theme.border_strong, 4)) << "thumb";
  }
}

}  // namespace
