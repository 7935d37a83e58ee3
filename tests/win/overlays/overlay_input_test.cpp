// Overlays driven by real input posted to a window: dialog keys and buttons,
// outside presses that close only the top overlay or go nowhere, the
// drawer's slide on the animation tick, popover toggles, notification
// expiry. Every answer must reach its callback exactly once.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "src/core/base/last_error.h"
#include "src/core/window/overlays.h"
#include "src/widgets/dialog.h"
#include "src/widgets/drawer.h"
#include "src/widgets/popover.h"
#include "tests/win/overlays/overlay_test_support.h"

namespace {

using namespace overlay_test;

std::string answer(int id, int value) { return std::to_string(id) + ":" + std::to_string(value); }

TEST(DialogInput, KeysMoveAmongTheButtonsAndAnswerOnce) {
  Session s;
  ASSERT_TRUE(s.window);
  const int id = _UI_Dialog(s.handle(), L"Save changes?", L"Body", L"Yes|No|Cancel");
  auto* dialog = s.element<mui::Dialog>(id);
  ASSERT_NE(dialog, nullptr);
  record_answers(*dialog);

  struct Step {
    const char* what;
    int key;
    std::initializer_list<int> held;
    int focused;
  };
  const Step steps[] = {
      {"Tab from the last button wraps to the first", VK_TAB, {}, 0},
      {"Tab", VK_TAB, {}, 1},
      {"Shift+Tab", VK_TAB, {VK_SHIFT}, 0},
      {"Left wraps backwards", VK_LEFT, {}, 2},
      {"Down wraps forwards", VK_DOWN, {}, 0},
      {"End", VK_END, {}, 2},
      {"Home", VK_HOME, {}, 0},
      {"Escape without a cancel button does nothing", VK_ESCAPE, {}, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    s.key(step.key, step.held);
    EXPECT_EQ(dialog->focused_button, step.focused);
  }
  EXPECT_TRUE(answers().empty());
  // Disabling the focused button moves the focus on; Enter on a disabled
  // focused button would fall back to the default.
  _UI_DialogSetButtonEnabled(s.handle(), id, 0, 0);
  EXPECT_EQ(dialog->focused_button, 1);
  s.key(VK_RETURN);
  EXPECT_EQ(answers(), std::vector<std::string>{answer(id, 1)});
  EXPECT_EQ(_UI_DialogGetOpen(s.handle(), id), 0);
  EXPECT_EQ(mui::last_error(), mui::LastErrorCode::NoElement) << "the answered dialog is gone";
  EXPECT_TRUE(s.window->overlays.empty());
  s.key(VK_RETURN);
  EXPECT_EQ(answers().size(), 1u);
}

TEST(DialogInput, EnterFallsBackToTheDefaultAndEscapeChoosesTheBuiltInCancel) {
  Session s;
  ASSERT_TRUE(s.window);
  // Focused and default both disabled: Enter does nothing.
  const int stuck = _UI_Dialog(s.handle(), L"T", L"", L"A|B");
  auto* dialog = s.element<mui::Dialog>(stuck);
  record_answers(*dialog);
  _UI_DialogSetButtonEnabled(s.handle(), stuck, 1, 0);  // focus moves to 0
  dialog->focused_button = 1;                            // as if it had stayed on the disabled button
  s.key(VK_RETURN);
  EXPECT_TRUE(answers().empty());

  const int pair = _UI_Dialog(s.handle(), L"T", L"", nullptr);
  EXPECT_EQ(s.element(stuck), nullptr) << "a new dialog removes the old one without an answer";
  record_answers(*s.element(pair));
  s.key(VK_ESCAPE);
  EXPECT_EQ(answers(), std::vector<std::string>{answer(pair, 0)});
}

TEST(DialogInput, AClickOnAButtonAnswersAndClicksElsewhereDoNot) {
  Session s;
  ASSERT_TRUE(s.window);
  // Something focusable behind the dialog: keys must still reach the dialog
  // after a click on it.
  const int behind = _UI_Popover(s.handle(), 0, L"behind", L"", 10, 10, 80, 30);
  mui::set_focus(*s.window, s.element(behind));
  const int id = _UI_Dialog(s.handle(), L"T", L"Body", L"One|Two|Three");
  auto* dialog = s.element<mui::Dialog>(id);
  record_answers(*dialog);
  s.draw();
  ASSERT_EQ(dialog->button_rects.size(), 3u);

  s.press(5, 5);  // on the scrim, outside the panel
  EXPECT_TRUE(mui::is_overlay_open(*s.window, dialog)) << "nothing outside the dialog is reachable";
  EXPECT_TRUE(s.element(behind)->focused) << "the dialog never takes the focus";
  s.key(VK_TAB);
  EXPECT_EQ(dialog->focused_button, 0) << "Tab stays among the dialog's buttons";

  const mui::Rect target = centre_of(dialog->button_rects[1]);
  s.move(target.x, target.y);
  EXPECT_EQ(dialog->hovered_button, 1);
  s.press(target.x, target.y);
  EXPECT_EQ(answers(), std::vector<std::string>{answer(id, 1)});
  EXPECT_EQ(s.element(id), nullptr);
}

TEST(DrawerInput, TheSlideAndScrimFollowTheTick) {
  Session s;
  ASSERT_TRUE(s.window);
  const int id = _UI_Drawer(s.handle(), L"Filters", mui::DrawerRight, 200);
  auto* drawer = s.element<mui::Drawer>(id);
  ASSERT_EQ(_UI_DrawerOpen(s.handle(), id), 1);
  EXPECT_TRUE(s.window->timing.overlays_animating);
  EXPECT_EQ(drawer->panel_rect().x, 480) << "it starts outside the right edge";

  std::vector<int> lefts;
  for (int i = 0; i < 100 && drawer->progress.value < 1.0f; ++i) {
    pump_for(16);
    lefts.push_back(drawer->panel_rect().x);
  }
  ASSERT_GE(lefts.size(), 3u) << "the slide takes several ticks";
  for (std::size_t i = 1; i < lefts.size(); ++i) EXPECT_LE(lefts[i], lefts[i - 1]);
  EXPECT_EQ(drawer->panel_rect(), (mui::Rect{280, 0, 200, 360}));
  EXPECT_EQ(drawer->bounds, drawer->panel_rect()) << "the tick lays the drawer out where it is drawn";
  const render_test::Image open = s.draw();
  ASSERT_FALSE(open.empty());
  // Scrim at full strength: window background darkened by black of alpha 102.
  const uint32_t bg = s.window->theme.window_bg;
  const int dimmed = render_test::channel(bg, 16) * (255 - 102) / 255;
  EXPECT_NEAR(render_test::channel(open.at(20, 300), 16), dimmed, 3);

  // Closing from half way takes max(70, 180 x 0.5) = 90 ms.
  drawer->progress.value = 0.5f;
  ASSERT_EQ(_UI_DrawerClose(s.handle(), id), 1);
  EXPECT_FLOAT_EQ(drawer->progress.duration_ms, 90.0f);
  pump_for(250);
  EXPECT_FALSE(drawer->shown);
  EXPECT_FALSE(mui::is_overlay_open(*s.window, drawer)) << "the drawer leaves the stack when the slide ends";
  EXPECT_FALSE(s.window->timing.overlays_animating);
  EXPECT_TRUE(answers().empty()) << "closing by the script reports nothing";
}

TEST(DrawerInput, AnOutsidePressSlidesItOutAndGoesNoFurther) {
  Session s;
  ASSERT_TRUE(s.window);
  const int below = _UI_Panel(s.handle(), 0, 0, 0, 480, 360);
  int clicks = 0;
  static int* click_count = nullptr;
  click_count = &clicks;
  s.element(below)->on_click = [](int) { ++*click_count; };
  const int id = _UI_Drawer(s.handle(), L"Menu", mui::DrawerLeft, 150);
  auto* drawer = s.element<mui::Drawer>(id);
  record_answers(*drawer);
  const int inside = _UI_Panel(s.handle(), id, 0, 0, 100, 40);
  ASSERT_GT(inside, 0);
  s.press(400, 200);
  EXPECT_EQ(clicks, 1) << "the panel takes clicks while the drawer is closed";

  _UI_DrawerOpen(s.handle(), id);
  pump_for(300);
  ASSERT_FLOAT_EQ(drawer->progress.value, 1.0f);
  EXPECT_TRUE(s.element(inside)->visible) << "the drawer's children show while it is open";
  s.press(30, 200);  // inside the panel: nothing closes
  EXPECT_TRUE(drawer->opening);
  s.press(400, 200);
  EXPECT_EQ(clicks, 1) << "the press that closed the drawer went nowhere else";
  EXPECT_FALSE(drawer->opening);
  EXPECT_EQ(answers(), std::vector<std::string>{answer(id, 0)});
  s.press(400, 200);  // still sliding out: consumed again, no second answer
  EXPECT_EQ(answers().size(), 1u);
  pump_for(250);
  EXPECT_FALSE(s.element(inside)->visible);
  s.press(400, 200);
  EXPECT_EQ(clicks, 2);
}

TEST(PopoverInput, TogglesReportEveryUserOpenAndCloseOnce) {
  Session s;
  ASSERT_TRUE(s.window);
  const int id = _UI_Popover(s.handle(), 0, L"Info", L"Some text", 180, 40, 120, 36);
  auto* popover = s.element<mui::Popover>(id);
  record_answers(*popover);
  s.window->relayout();

  s.press(200, 50);  // on the trigger
  ASSERT_TRUE(popover->open);
  s.draw();
  const mui::Rect panel = popover->panel_rect();
  EXPECT_EQ(panel.w, 260);
  EXPECT_GT(panel.y, 76) << "below the trigger";
  s.press(panel.x + 20, panel.y + 20);  // inside the panel
  EXPECT_TRUE(popover->open);
  s.press(20, 300);  // outside: dismissed
  EXPECT_FALSE(popover->open);
  EXPECT_EQ(answers(), (std::vector<std::string>{answer(id, 1), answer(id, 0)}));

  mui::set_focus(*s.window, popover);
  s.key(VK_SPACE);
  s.key(VK_ESCAPE);
  s.key(VK_ESCAPE);  // already closed: nothing
  EXPECT_EQ(answers(), (std::vector<std::string>{answer(id, 1), answer(id, 0), answer(id, 1), answer(id, 0)}));
  _UI_PopoverOpen(s.handle(), id);
  EXPECT_EQ(answers().size(), 4u) << "opening by the script reports nothing";
}

TEST(PopoverInput, AnOutsidePressClosesOnlyTheTopOverlay) {
  Session s;
  ASSERT_TRUE(s.window);
  const int drawer_id = _UI_Drawer(s.handle(), L"Drawer", mui::DrawerLeft, 240);
  const int popover_id = _UI_Popover(s.handle(), drawer_id, L"Help", L"Inside the drawer", 0, 0, 100, 30);
  ASSERT_GT(popover_id, 0);
  auto* drawer = s.element<mui::Drawer>(drawer_id);
  auto* popover = s.element<mui::Popover>(popover_id);
  _UI_DrawerOpen(s.handle(), drawer_id);
  pump_for(300);
  ASSERT_EQ(_UI_PopoverOpen(s.handle(), popover_id), 1);
  EXPECT_EQ(s.window->overlays, (std::vector<mui::Element*>{drawer, popover})) << "the drawer holds the popover";

  s.press(200, 330);  // inside the drawer, outside the popover
  EXPECT_FALSE(popover->open);
  EXPECT_TRUE(drawer->opening) << "only the top overlay closed";
  EXPECT_EQ(s.window->overlays, std::vector<mui::Element*>{drawer});
}

TEST(NotifyInput, ACardOfOneMillisecondGoesAtTheNextTick) {
  Session s;
  ASSERT_TRUE(s.window);
  ASSERT_EQ(_UI_Notify(s.handle(), L"Short", L"", 0, 1), 1);
  ASSERT_EQ(_UI_Notify(s.handle(), L"Long", L"", 1, 60000), 2);
  EXPECT_TRUE(s.window->animation_timer_armed);
  pump_for(60);
  EXPECT_EQ(_UI_NotifyGetCount(s.handle()), 1);
  EXPECT_EQ(s.window->notifications.records.front().id, 2);
}

}  // namespace
