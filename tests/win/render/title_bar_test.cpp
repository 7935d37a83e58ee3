// The title bar's parts, its clicks turned into system commands, and the
// theme toggle.
#include "src/core/window/title_bar.h"

#include <iterator>
#include <memory>
#include <vector>

#include "src/core/theme/theme.h"
#include "tests/win/render/render_support.h"

namespace {

using render_test::TestWindow;

// Slots are counted from the right edge in the order close, maximise, minimise, toggle, and a
// hidden button gives its slot to the next one. Each slot includes its left edge and stops short
// of its right: at height 36 close covers x 432 to 479, and 431 already belongs to the next slot.
TEST(TitleBar, PartsFromTheRightFollowTheShownButtons) {
  struct Case {
    const char* name;
    bool min_max;
    bool toggle;
    int height;
    int x;
    // The expected answer: 1 minimise, 2 maximise, 3 close, 4 theme toggle, and 0 for the caption
    // or a point outside the bar.
    int part;
  };
  // A bar 480 wide: buttons are 4 x height / 3 wide (48 at 36, 72 at 54).
  const Case cases[] = {
      {"close right edge", true, true, 36, 479, 3},    {"close left edge", true, true, 36, 432, 3},
      {"maximise", true, true, 36, 431, 2},            {"minimise", true, true, 36, 383, 1},
      {"theme toggle", true, true, 36, 335, 4},        {"caption left of toggle", true, true, 36, 287, 0},
      {"no toggle: caption", true, false, 36, 335, 0}, {"close only", false, false, 36, 431, 0},
      {"toggle and close", false, true, 36, 431, 4},   {"toggle and close: caption", false, true, 36, 383, 0},
      {"scale 1.5 close", true, true, 54, 408, 3},     {"scale 1.5 maximise", true, true, 54, 407, 2},
      {"outside the bar", true, true, 36, 480, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mui::TitleBar bar;
    bar.bounds = {0, 0, 480, c.height};
    bar.show_min_max = c.min_max;
    bar.show_theme_toggle = c.toggle;
    EXPECT_EQ(bar.button_at(c.x, 5), c.part);
    // The free function takes a plain element and must agree with the bar's own method.
    EXPECT_EQ(mui::title_bar_button_at(bar, c.x, 5), c.part);
  }
  // An element that is no title bar answers 0 even at x 479, where a bar of the same bounds has
  // its close button.
  mui::Element plain;
  plain.bounds = {0, 0, 480, 36};
  EXPECT_EQ(mui::title_bar_button_at(plain, 479, 5), 0);
}

// Bit 0x0400 takes minimise and maximise away and 0x0800 the theme toggle, so 0x0E00, which holds
// both, leaves close alone. With 0x0010 no bar is made and the pointer stays null.
TEST(TitleBar, ShownButtonsFollowTheWindowFlags) {
  struct Case {
    int flags;
    bool min_max;
    bool toggle;
  };
  for (const Case& c : {Case{0x0200, true, true}, Case{0x0600, false, true}, Case{0x0A00, true, false},
                        Case{0x0E00, false, false}}) {
    SCOPED_TRACE(c.flags);
    TestWindow w(c.flags);
    ASSERT_TRUE(w.window);
    auto* bar = static_cast<mui::TitleBar*>(w->title_bar);
    ASSERT_NE(bar, nullptr);
    // The static_cast above checks nothing at run time; the type name shows that the element
    // really is a title bar.
    EXPECT_EQ(bar->type_name(), L"TitleBar");
    EXPECT_EQ(bar->show_min_max, c.min_max);
    EXPECT_EQ(bar->show_theme_toggle, c.toggle);
    EXPECT_EQ(bar->text, L"Render");
  }
  TestWindow without(0x0210);
  ASSERT_TRUE(without.window);
  EXPECT_EQ(without->title_bar, nullptr);
}

// Bars narrower than their caption buttons, drawn side by side with a long
// title and without one, light and dark: the buttons that do not fit wholly
// are left out from the left, nothing of the bar lies outside it, and the
// title shows only in the room the buttons leave.
TEST(TitleBar, NarrowBarsDrawNothingOutsideThemAndNoTitleOverTheButtons) {
  using mui::kTitleBarClose, mui::kTitleBarMaximize, mui::kTitleBarMinimize, mui::kTitleBarThemeToggle;
  struct Case {
    int width;
    std::vector<int> parts;  // the buttons shown, from the left
    // Width less 16 at the left and 48 for each shown button, never below 0: 260 - 16 - 4 x 48 =
    // 52, while 200 - 16 - 192 is negative and gives 0.
    int title_room;
  };
  const Case cases[] = {
      {260, {kTitleBarThemeToggle, kTitleBarMinimize, kTitleBarMaximize, kTitleBarClose}, 52},
      {200, {kTitleBarThemeToggle, kTitleBarMinimize, kTitleBarMaximize, kTitleBarClose}, 0},
      {150, {kTitleBarMinimize, kTitleBarMaximize, kTitleBarClose}, 0},
      {120, {kTitleBarMaximize, kTitleBarClose}, 8},
      {96, {kTitleBarMaximize, kTitleBarClose}, 0},
      {60, {kTitleBarClose}, 0},
      {48, {kTitleBarClose}, 0},
      {40, {}, 24},
  };
  // A button is 4 x 36 / 3 = 48 wide. The row step is the bar height plus the margin, so 8 pixels
  // of background stay between rows.
  constexpr int kBarHeight = 36, kButton = 48, kRowStep = 44, kMargin = 8;
  constexpr int kTitled = 20, kUntitled = 300;  // the two columns' left edges
  const int height = kMargin + kRowStep * static_cast<int>(std::size(cases));
  render_test::Canvas canvas(580, height);
  ASSERT_TRUE(canvas.ready());
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    const mui::Theme theme = dark ? mui::make_dark_theme() : mui::make_light_theme_accented();
    std::vector<std::unique_ptr<mui::TitleBar>> bars;
    for (size_t row = 0; row < std::size(cases); ++row) {
      // The titled bar goes in first, so row r has its titled bar at index 2r and the untitled one
      // at 2r + 1; the checks below rely on this order. The widest bar ends at 20 + 260 = 280, so
      // the margins beside the two columns do not overlap.
      for (const int column : {kTitled, kUntitled}) {
        auto bar = std::make_unique<mui::TitleBar>();
        bar->bounds = {column, kMargin + kRowStep * static_cast<int>(row), cases[row].width, kBarHeight};
        bar->text = column == kTitled ? L"A window title far longer than its bar" : L"";
        bars.push_back(std::move(bar));
      }
    }
    const render_test::Image image = canvas.draw(1.0f, [&](mui::RenderContext& ctx) {
      // The whole canvas gets the window background first, because the later checks look for ink
      // by comparing with that colour.
      ctx.fill_rounded_rect(mui::Rect{0, 0, 580, height}, theme.window_bg, 0.0f);
      for (auto& bar : bars) bar->paint(ctx, theme);
    });
    ASSERT_FALSE(image.empty());
    render_test::save_png(image, dark ? L"title_bar_narrow_dark" : L"title_bar_narrow_light");

    for (size_t row = 0; row < std::size(cases); ++row) {
      const Case& c = cases[row];
      SCOPED_TRACE(c.width);
      const mui::TitleBar& titled = *bars[2 * row];
      const mui::Rect t = titled.bounds;
      const int shown = static_cast<int>(c.parts.size());
      // With no button shown this is the bar's right edge, so the loop below expects no part
      // anywhere and never indexes the empty list.
      const int buttons_x = t.x + t.w - shown * kButton;
      // The parts the bar answers, and ink in each shown button.
      for (int x = t.x; x < t.x + t.w; ++x) {
        // Whole-number division turns the distance from the first button into a slot: in the bar
        // 150 wide the buttons start at 26, so x 74 gives 48 / 48 = 1, maximise.
        const int want = x < buttons_x ? mui::kTitleBarNone : c.parts[(x - buttons_x) / kButton];
        ASSERT_EQ(titled.button_at(x, t.y + 5), want) << "at " << x - t.x;
      }
      for (int slot = 0; slot < shown; ++slot) {
        // Looks 8 pixels inside each button, so ink from a neighbour at the edge cannot pass for
        // this button's glyph.
        EXPECT_TRUE(render_test::drawn_in(image, {buttons_x + slot * kButton + 8, t.y + 8, kButton - 16, kBarHeight - 16},
                                          theme.window_bg, 40))
            << "no glyph in button " << slot;
      }
      // Beside the bar, left and right, the background alone.
      for (const mui::TitleBar* bar : {bars[2 * row].get(), bars[2 * row + 1].get()}) {
        const mui::Rect b = bar->bounds;
        EXPECT_FALSE(render_test::drawn_in(image, {b.x - kMargin, b.y, kMargin, b.h}, theme.window_bg, 0))
            << "drawn left of the bar at x " << b.x;
        EXPECT_FALSE(render_test::drawn_in(image, {b.x + b.w, b.y, kMargin, b.h}, theme.window_bg, 0))
            << "drawn right of the bar at x " << b.x;
      }
      // Outside the title's room the titled bar is the untitled one, pixel
      // for pixel; inside it the title shows when there is room.
      const int room_end = t.x + 16 + c.title_room;
      int differing = 0, differing_in_room = 0;
      for (int y = t.y; y < t.y + t.h; ++y) {
        for (int x = t.x; x < t.x + t.w; ++x) {
          // Compares with the same spot in the untitled twin, 280 pixels to the right. Glyphs and
          // background cancel out, and what differs comes from the title.
          if (image.at(x, y) == image.at(x - kTitled + kUntitled, y)) continue;
          // The room is empty when title_room is 0, so every differing pixel then counts as
          // outside it.
          if (x >= t.x + 16 && x < room_end) {
            ++differing_in_room;
          } else {
            ++differing;
          }
        }
      }
      EXPECT_EQ(differing, 0) << "the title outside its room";
      if (c.title_room > 0) {
        EXPECT_GT(differing_in_room, 5) << "no title in its room";
      } else {
        EXPECT_EQ(differing_in_room, 0);
      }
    }
  }
}

// Takes the first queued message of the kind for the window; 0 when none.
WPARAM take_message(HWND window, UINT message) {
  MSG msg;
  // A wParam of 0 is returned as 1, since 0 means that no message was found. PM_REMOVE empties the
  // queue of what was checked, so one click's message cannot answer for the next.
  return PeekMessageW(&msg, window, message, message, PM_REMOVE) ? (msg.wParam ? msg.wParam : 1) : 0;
}

// Calls the mouse handlers directly and takes the posted messages off the queue before they are
// dispatched, so the close and size commands found here are not carried out. The x positions fit a
// bar 480 wide with buttons of 48.
TEST(TitleBar, ClicksBecomeSystemCommandsOnlyWhenReleasedOnTheSameButton) {
  TestWindow w;
  ASSERT_TRUE(w.window);
  auto* bar = static_cast<mui::TitleBar*>(w->title_bar);
  HWND handle = w->handle;
  const int y = 10;
  const int close_x = 460, maximise_x = 410, minimise_x = 360;

  bar->on_mouse_down(close_x, y, mui::MouseButton::Left);
  bar->on_mouse_move(200, y);
  bar->on_mouse_up(200, y, mui::MouseButton::Left);
  EXPECT_EQ(take_message(handle, WM_CLOSE), 0u) << "pressing close, moving off and releasing closes nothing";
  EXPECT_FALSE(bar->pressed);

  bar->on_mouse_down(close_x, y, mui::MouseButton::Left);
  bar->on_mouse_up(-1, -1, mui::MouseButton::Left);  // capture lost
  EXPECT_EQ(take_message(handle, WM_CLOSE), 0u);

  bar->on_mouse_down(close_x, y, mui::MouseButton::Right);
  bar->on_mouse_up(close_x, y, mui::MouseButton::Right);
  EXPECT_EQ(take_message(handle, WM_CLOSE), 0u);

  bar->on_mouse_down(close_x, y, mui::MouseButton::Left);
  bar->on_mouse_up(close_x, y, mui::MouseButton::Left);
  EXPECT_NE(take_message(handle, WM_CLOSE), 0u);

  bar->on_mouse_down(maximise_x, y, mui::MouseButton::Left);
  bar->on_mouse_up(maximise_x, y, mui::MouseButton::Left);
  EXPECT_EQ(take_message(handle, WM_SYSCOMMAND), static_cast<WPARAM>(SC_MAXIMIZE));

  // The SC_MAXIMIZE taken above never reached the window, so it is maximised here for real.
  ShowWindow(handle, SW_MAXIMIZE);  // the bar is laid out across the new width
  // One and a half bar heights from the right edge falls in the second slot, which runs from 4/3
  // to 8/3 of the height: at 36 that is 54, between 48 and 96.
  const int maximised_x = bar->bounds.x + bar->bounds.w - 3 * bar->bounds.h / 2;
  ASSERT_EQ(bar->button_at(maximised_x, y), mui::kTitleBarMaximize);
  bar->on_mouse_down(maximised_x, y, mui::MouseButton::Left);
  bar->on_mouse_up(maximised_x, y, mui::MouseButton::Left);
  EXPECT_EQ(take_message(handle, WM_SYSCOMMAND), static_cast<WPARAM>(SC_RESTORE)) << "a maximised window restores";
  // Back at the normal width, minimise_x points at the minimise button again.
  ShowWindow(handle, SW_RESTORE);
  ShowWindow(handle, SW_HIDE);

  bar->on_mouse_down(minimise_x, y, mui::MouseButton::Left);
  bar->on_mouse_up(minimise_x, y, mui::MouseButton::Left);
  EXPECT_EQ(take_message(handle, WM_SYSCOMMAND), static_cast<WPARAM>(SC_MINIMIZE));

  bar->on_mouse_move(close_x, y);
  EXPECT_EQ(bar->hovered_part, mui::kTitleBarClose);
  bar->on_mouse_leave();
  EXPECT_EQ(bar->hovered_part, mui::kTitleBarNone);
}

TEST(TitleBar, ThemeToggleSwitchesAndFixesTheMode) {
  TestWindow w;
  ASSERT_TRUE(w.window);
  auto* bar = static_cast<mui::TitleBar*>(w->title_bar);
  const int toggle_x = 300, y = 10;
  ASSERT_EQ(bar->button_at(toggle_x, y), mui::kTitleBarThemeToggle);
  // A copy taken before the first click, since the toggle replaces the window's theme.
  const auto light_bg = w->theme.window_bg;

  bar->on_mouse_down(toggle_x, y, mui::MouseButton::Left);
  bar->on_mouse_up(toggle_x, y, mui::MouseButton::Left);
  // Checked straight after the release with no message pumped: the toggle acts within the handler,
  // whereas the other buttons post a message.
  EXPECT_EQ(w->theme_mode, mui::kThemeModeDark);
  EXPECT_EQ(w->theme.window_bg, mui::make_dark_theme().window_bg);
  render_test::save_png(w.frame(), L"title_bar_dark_moon");

  bar->on_mouse_down(toggle_x, y, mui::MouseButton::Left);
  bar->on_mouse_up(toggle_x, y, mui::MouseButton::Left);
  // The second click must set the light mode explicitly, not only bring the light colours back.
  EXPECT_EQ(w->theme_mode, mui::kThemeModeLight);
  EXPECT_EQ(w->theme.window_bg, light_bg);
}

}  // namespace
