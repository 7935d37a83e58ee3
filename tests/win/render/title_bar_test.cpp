// The title bar's parts, its clicks turned into system commands, and the
// theme toggle.
#include "src/core/window/title_bar.h"
#include "tests/win/render/render_support.h"

namespace {

using render_test::TestWindow;

TEST(TitleBar, PartsFromTheRightFollowTheShownButtons) {
  struct Case {
    const char* name;
    bool min_max;
    bool toggle;
    int height;
    int x;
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
    EXPECT_EQ(mui::title_bar_button_at(bar, c.x, 5), c.part);
  }
  mui::Element plain;
  plain.bounds = {0, 0, 480, 36};
  EXPECT_EQ(mui::title_bar_button_at(plain, 479, 5), 0);
}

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
    EXPECT_EQ(bar->type_name(), L"TitleBar");
    EXPECT_EQ(bar->show_min_max, c.min_max);
    EXPECT_EQ(bar->show_theme_toggle, c.toggle);
    EXPECT_EQ(bar->text, L"Render");
  }
  TestWindow without(0x0210);
  ASSERT_TRUE(without.window);
  EXPECT_EQ(without->title_bar, nullptr);
}

// Takes the first queued message of the kind for the window; 0 when none.
WPARAM take_message(HWND window, UINT message) {
  MSG msg;
  return PeekMessageW(&msg, window, message, message, PM_REMOVE) ? (msg.wParam ? msg.wParam : 1) : 0;
}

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

  ShowWindow(handle, SW_MAXIMIZE);  // the bar is laid out across the new width
  const int maximised_x = bar->bounds.x + bar->bounds.w - 3 * bar->bounds.h / 2;
  ASSERT_EQ(bar->button_at(maximised_x, y), mui::kTitleBarMaximize);
  bar->on_mouse_down(maximised_x, y, mui::MouseButton::Left);
  bar->on_mouse_up(maximised_x, y, mui::MouseButton::Left);
  EXPECT_EQ(take_message(handle, WM_SYSCOMMAND), static_cast<WPARAM>(SC_RESTORE)) << "a maximised window restores";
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
  const auto light_bg = w->theme.window_bg;

  bar->on_mouse_down(toggle_x, y, mui::MouseButton::Left);
  bar->on_mouse_up(toggle_x, y, mui::MouseButton::Left);
  EXPECT_EQ(w->theme_mode, mui::kThemeModeDark);
  EXPECT_EQ(w->theme.window_bg, mui::make_dark_theme().window_bg);
  render_test::save_png(w.frame(), L"title_bar_dark_moon");

  bar->on_mouse_down(toggle_x, y, mui::MouseButton::Left);
  bar->on_mouse_up(toggle_x, y, mui::MouseButton::Left);
  EXPECT_EQ(w->theme_mode, mui::kThemeModeLight);
  EXPECT_EQ(w->theme.window_bg, light_bg);
}

}  // namespace
