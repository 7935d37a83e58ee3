// Each overlay drawn open in a light and a dark window, written as PNG files
// (render_png/overlay_*.png beside the test program) for a person to look at,
// and checked at pixels whose colour the look fixes.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>

#include "src/core/theme/theme.h"
#include "src/core/layout/item_rows.h"
#include "src/widgets/context_menu.h"
#include "src/widgets/dialog.h"
#include "src/widgets/drawer.h"
#include "src/widgets/menu.h"
#include "src/widgets/popover.h"
#include "tests/win/overlays/overlay_test_support.h"

namespace {

using namespace overlay_test;
using render_test::Image;
using render_test::hex;
using render_test::near_color;

struct Mode {
  const char* name;
  int flags;
};
// Both modes leave out the title bar and fix the size, so the same client coordinates hold in each
// and only the theme differs. The name goes into the failure trace and into the PNG's file name.
const Mode kModes[] = {
    {"light", mui::kWindowLight | mui::kWindowNoTitleBar | mui::kWindowFixedSize},
    {"dark", mui::kWindowDark | mui::kWindowNoTitleBar | mui::kWindowFixedSize},
};

// Darkens an opaque colour by a black layer of the given alpha.
uint32_t under_black(uint32_t argb, int alpha) {
  // Integer scaling that rounds down, one channel at a time: 240 under alpha 153 gives 240 * 102 /
  // 255 = 96. The result is opaque whatever top byte the colour came with.
  const auto dim = [alpha](uint32_t c) { return c * static_cast<uint32_t>(255 - alpha) / 255u; };
  return 0xFF000000u | (dim((argb >> 16) & 0xFF) << 16) | (dim((argb >> 8) & 0xFF) << 8) | dim(argb & 0xFF);
}

using render_test::over;

// The fatal check keeps image.at inside the picture, but it returns from this helper only, so the
// calling test goes on to its next pixel.
void expect_pixel(const Image& image, int x, int y, uint32_t want, const char* what, int tolerance = 3) {
  ASSERT_TRUE(x >= 0 && y >= 0 && x < image.width && y < image.height) << what;
  EXPECT_TRUE(near_color(image.at(x, y), want, tolerance))
      << what << " at (" << x << ", " << y << "): " << hex(image.at(x, y)) << ", want " << hex(want);
}

// Builds the overlay in a fresh window of each mode, draws it, saves the PNG
// and runs the pixel checks.
void for_each_mode(const char* name, const std::function<void(Session&, const Image&)>& build_and_check,
                   const std::function<void(Session&)>& build) {
  // Each mode gets a Session of its own, so no overlay from the light pass shows in the dark one.
  // A failed ASSERT in this body leaves the whole loop, so a light window that cannot be made
  // skips the dark pass too.
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    Session s(mode.flags);
    ASSERT_TRUE(s.window);
    // Must run before build_and_check: the tests hand the overlay's id from one lambda to the
    // other through a variable both capture by reference. The draw between them fills in the
    // rectangles the checks read.
    build(s);
    const Image image = s.draw();
    ASSERT_FALSE(image.empty());
    // Saved ahead of the checks, so the picture can be looked at even when a pixel is wrong. The
    // names are widened one char at a time, which suits plain ASCII only; the dialog gives
    // overlay_dialog_light.
    render_test::save_png(image, std::wstring(L"overlay_") + std::wstring(name, name + strlen(name)) + L"_" +
                                     std::wstring(mode.name, mode.name + strlen(mode.name)));
    build_and_check(s, image);
  }
}

TEST(OverlayGallery, Dialog) {
  int id = 0;
  for_each_mode(
      "dialog",
      [&](Session& s, const Image& image) {
        const mui::Theme& t = s.window->theme;
        auto* dialog = s.element<mui::Dialog>(id);
        ASSERT_NE(dialog, nullptr);
        // Alpha 0x99 is 153, which leaves 102 / 255 or two fifths of the background: a channel of
        // 255 becomes 102.
        expect_pixel(image, 3, 3, under_black(t.window_bg, 0x99), "scrim");
        const mui::Rect view = dialog->body_view;
        // Ten to the left of the body's view there is panel but no body text that could colour the
        // pixel.
        expect_pixel(image, view.x - 10, view.y + 4, t.panel_bg, "panel");
        ASSERT_EQ(dialog->button_rects.size(), 3u);
        const mui::Rect ok = dialog->button_rects[2];
        // Near the lower left corner, away from the label, so the fill is what gets read. The last
        // of the three buttons is the default one, hence the accent colour.
        expect_pixel(image, ok.x + 8, ok.y + ok.h - 7, t.accent, "default button");
        const mui::Rect other = dialog->button_rects[0];
        expect_pixel(image, other.x + 8, other.y + other.h / 2, t.panel_bg, "other button");
        EXPECT_EQ(ok.y, other.y) << "three buttons share one row";
        EXPECT_LT(other.x, ok.x);
      },
      [&](Session& s) {
        id = _UI_Dialog(s.handle(), L"Delete 3 files?",
                        L"The files will be moved to the recycle bin. You can restore them from there later.",
                        L"Cancel|Keep|Delete");
      });
}

TEST(OverlayGallery, Popover) {
  int id = 0;
  for_each_mode(
      "popover",
      [&](Session& s, const Image& image) {
        const mui::Theme& t = s.window->theme;
        auto* popover = s.element<mui::Popover>(id);
        ASSERT_NE(popover, nullptr);
        const mui::Rect panel = popover->panel_rect();
        // Two line breaks make three lines of 22, with 14 of padding above and below: 28 + 66 =
        // 94.
        EXPECT_EQ(popover->content_height, 2 * 14 + 3 * 22) << "three lines";
        expect_pixel(image, panel.x + 4, panel.y + panel.h - 4, t.panel_bg, "panel");
        expect_pixel(image, popover->bounds.x + 3, popover->bounds.y + popover->bounds.h / 2, t.accent, "open trigger");
        // Three above the panel's top edge is already outside the panel's rectangle, so its colour
        // there comes from the arrow.
        expect_pixel(image, panel.x + panel.w / 2, panel.y - 3, t.panel_bg, "arrow toward the trigger");
      },
      [&](Session& s) {
        id = _UI_Popover(s.handle(), 0, L"Details", L"Line one\nCaf\u00E9 \U0001F600 emoji\nLast line", 180, 40, 120,
                         36);
        s.window->relayout();
        _UI_PopoverOpen(s.handle(), id);
        s.draw();  // the first frame measures the content
      });
}

TEST(OverlayGallery, Drawer) {
  int id = 0;
  for_each_mode(
      "drawer",
      [&](Session& s, const Image& image) {
        const mui::Theme& t = s.window->theme;
        auto* drawer = s.element<mui::Drawer>(id);
        const mui::Rect panel = drawer->panel_rect();
        EXPECT_EQ(panel, (mui::Rect{0, 0, 220, 360}));
        // x 300 lies to the right of the 220 wide panel. The scrim's full alpha of 102 leaves 153
        // / 255 of the background.
        expect_pixel(image, 300, 300, under_black(t.window_bg, 102), "scrim");
        expect_pixel(image, 200, 340, t.panel_bg, "panel");
        expect_pixel(image, 5, 25, t.panel_bg, "title band");
      },
      [&](Session& s) {
        id = _UI_Drawer(s.handle(), L"Filters", mui::DrawerLeft, 220);
        _UI_Panel(s.handle(), id, 0, 0, 0, 60);
        _UI_DrawerOpen(s.handle(), id);
        // Gives the opening slide time to end; the checks need the panel at x 0 and the scrim at
        // its full strength.
        pump_for(300);
      });
}

TEST(OverlayGallery, NotificationStack) {
  for_each_mode(
      "notifications",
      [&](Session& s, const Image& image) {
        const mui::Theme& t = s.window->theme;
        const uint32_t strips[] = {t.info, t.success, t.warning, t.danger};
        const mui::Rect stack = s.window->notifications.last_stack;
        EXPECT_TRUE(s.window->notifications.stack_drawn);
        // Counted from the client's right edge: a margin of 16, a card of 320 and 4 more around
        // the stack, so 480 - 340 = 140. The cards themselves begin at 144.
        EXPECT_EQ(stack.x, 480 - 16 - 320 - 4);
        EXPECT_EQ(stack.y, 16 - 4);
        // Walk down the strip column: each card's strip in its kind's colour.
        const int strip_x = 480 - 16 - 320 + 2;
        int found = 0;
        // found is tested before strips[found] is read in the body, which keeps the index inside
        // the array. The search turns to the next colour only after a match, so cards in the wrong
        // order leave found below 4.
        for (int y = 16; y < image.height && found < 4; ++y) {
          if (near_color(image.at(strip_x, y), strips[found], 3)) {
            ++found;
            y += 40;  // past this card's strip
          }
        }
        EXPECT_EQ(found, 4) << "four strips in order";
        expect_pixel(image, 480 - 16 - 10, 16 + 5, t.elevated_bg, "card");
      },
      [&](Session& s) {
        // Kinds 0 to 3 are posted in the order of the strips array in the check. A life of 60000
        // ms keeps all four cards up until the draw.
        _UI_Notify(s.handle(), L"Update available", L"Version 2.4 can be installed now.", 0, 60000);
        _UI_Notify(s.handle(), L"Saved", L"", 1, 60000);
        _UI_Notify(s.handle(), L"Low disk space",
                   L"Less than 1 GB is left on drive C:. Remove files you no longer need to make room.", 2, 60000);
        _UI_Notify(s.handle(), L"", L"The connection was lost.", 3, 60000);
      });
}

TEST(OverlayGallery, Menu) {
  int id = 0;
  for_each_mode(
      "menu",
      [&](Session& s, const Image& image) {
        const mui::Theme& t = s.window->theme;
        auto* menu = s.element<mui::Menu>(id);
        const mui::Rect list = menu->dropdown_rect();
        // Three in from the left edge is still inside the list's padding of 4, so no row's
        // highlight reaches this pixel.
        expect_pixel(image, list.x + 3, list.y + list.h / 2, t.panel_bg, "list");
        const mui::Rect row = mui::item_row_rect(list, 1, 4, 4);
        // hover_bg is blended over whatever lies behind it, so the wanted colour differs between a
        // row on the list and the button on the window.
        expect_pixel(image, row.x + 3, row.y + row.h / 2, over(t.hover_bg, t.panel_bg), "highlighted row");
        expect_pixel(image, menu->bounds.x + 4, menu->bounds.y + menu->bounds.h / 2, over(t.hover_bg, t.window_bg), "open button");
      },
      [&](Session& s) {
        // A hex escape takes in every hex digit that follows it, so the character after one must
        // not be a digit or a letter from a to f. The tab and the bar end these.
        id = _UI_Menu(s.handle(), 0, L"File", L"\xE710\tNew|\xE8E5\tOpen\x2026|\xE74E\tSave|Exit", 20, 20, 100, 32);
        _UI_Menu(s.handle(), 0, L"Edit", L"Undo|Redo", 128, 20, 100, 32);
        _UI_MenuSetItemEnabled(s.handle(), id, 3, 0);
        s.window->relayout();
        s.draw();  // the button's paint sizes the list
        _UI_MenuOpen(s.handle(), id);
        // Set directly in place of a pointer move, and after opening so that opening cannot change
        // it. The draw in for_each_mode then paints row 1 highlighted.
        s.element<mui::Menu>(id)->highlighted = 1;
      });
}

TEST(OverlayGallery, ContextMenu) {
  int id = 0;
  for_each_mode(
      "context_menu",
      [&](Session& s, const Image& image) {
        const mui::Theme& t = s.window->theme;
        auto* menu = s.element<mui::ContextMenu>(id);
        const mui::Rect list = menu->list_rect();
        // The list fits below and to the right of the point, so its corner is exactly the point
        // given to _UI_ContextMenuShowAt.
        EXPECT_EQ(list.x, 140);
        EXPECT_EQ(list.y, 90);
        expect_pixel(image, list.x + 3, list.y + list.h / 2, t.panel_bg, "list");
        const mui::Rect row = mui::item_row_rect(list, 0, 4, 4);
        expect_pixel(image, row.x + 3, row.y + row.h / 2, over(t.hover_bg, t.panel_bg), "highlighted row");
      },
      [&](Session& s) {
        id = _UI_ContextMenu(s.handle(), 0, L"Cut|Copy|Paste|Select all");
        _UI_ContextMenuSetItemEnabled(s.handle(), id, 2, 0);
        _UI_ContextMenuShowAt(s.handle(), id, 140, 90);
        s.draw();  // the first paint sizes the list
        s.element<mui::ContextMenu>(id)->highlighted = 0;
      });
}

}  // namespace
