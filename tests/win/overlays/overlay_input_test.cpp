// Overlays driven by real input posted to a window: dialog keys and buttons,
// outside presses that close only the top overlay or go nowhere, the
// drawer's slide on the animation tick, popover toggles, notification
// expiry. Every answer must reach its callback exactly once.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

#include "src/core/base/last_error.h"
#include "src/core/base/ui_clock.h"
#include "src/core/layout/item_rows.h"
#include "src/core/window/overlays.h"
#include "src/core/window/timers.h"
#include "src/widgets/context_menu.h"
#include "src/widgets/dialog.h"
#include "src/widgets/drawer.h"
#include "src/widgets/menu.h"
#include "src/widgets/popover.h"
#include "tests/win/overlays/overlay_test_support.h"

namespace {

using namespace overlay_test;

// Written as the recorded answers are, so answer(3, 1) is "3:1". Tests compare whole vectors of
// these, which checks the order and the number of answers as well as their values.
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
    // The list does not own its keys. Their storage lives as long as the steps array it is
    // initialised in, so a copy of the list kept beyond that would dangle.
    std::initializer_list<int> held;
    int focused;
  };
  // Each row starts from the focus the row before it left, so the order matters. The dialog opens
  // on its last button, and the focus then runs 2, 0, 1, 0, 2, 0, 2, 0, 0.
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
  // The table ended on button 0, the one just disabled, so the focus has to move on to 1. That is
  // also the answer Enter gives next.
  EXPECT_EQ(dialog->focused_button, 1);
  s.key(VK_RETURN);
  EXPECT_EQ(answers(), std::vector<std::string>{answer(id, 1)});
  // Answering removed the element, so the dialog pointer must not be used from here on; only the
  // id is. The error code is read straight after the call that set it.
  EXPECT_EQ(_UI_DialogGetOpen(s.handle(), id), 0);
  EXPECT_EQ(mui::last_error(), mui::LastErrorCode::NoElement) << "the answered dialog is gone";
  EXPECT_TRUE(s.window->overlays.empty());
  // A second Enter finds no dialog to answer, so the count stays at one.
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
  // Written past the API, because disabling button 1 has already moved the focus to 0. Button 1 is
  // also the default, so Enter has nothing to fall back on, and it does not pick the enabled
  // button 0 instead.
  dialog->focused_button = 1;                            // as if it had stayed on the disabled button
  s.key(VK_RETURN);
  EXPECT_TRUE(answers().empty());

  // Null in place of the button texts gives the built-in buttons. Their cancel button is what
  // Escape answers with, as value 0, whereas the named buttons of the test above left Escape
  // without effect.
  const int pair = _UI_Dialog(s.handle(), L"T", L"", nullptr);
  // Looked up by id, since the dialog pointer is no longer valid once the second dialog has
  // replaced the first.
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
  // Painting lays out the buttons, so button_rects is read only after this draw.
  s.draw();
  ASSERT_EQ(dialog->button_rects.size(), 3u);

  s.press(5, 5);  // on the scrim, outside the panel
  EXPECT_TRUE(mui::is_overlay_open(*s.window, dialog)) << "nothing outside the dialog is reachable";
  EXPECT_TRUE(s.element(behind)->focused) << "the dialog never takes the focus";
  s.key(VK_TAB);
  // The dialog opened on button 2, so one Tab wraps to 0. The key got there although the element
  // behind still holds the focus.
  EXPECT_EQ(dialog->focused_button, 0) << "Tab stays among the dialog's buttons";

  // centre_of gives a rectangle of which only x and y are used. It is taken before the press,
  // because the press destroys the dialog and its button_rects.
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
  // The client is 480 wide, so a right drawer at progress 0 has its left edge exactly at 480.
  EXPECT_EQ(drawer->panel_rect().x, 480) << "it starts outside the right edge";

  // The slide stretched so far that however slowly frames are drawn it is
  // still half way when the next tick comes: the tick moves the panel part
  // of the way and lays it out there.
  drawer->progress.duration_ms = 1.0e9f;
  // Half of the duration set above has passed, and a few milliseconds more change nothing against
  // 1.0e9. Posting the timer message runs the tick without waiting for the real timer.
  drawer->progress.start_ms = mui::ui_time_ms() - 500000000ull;
  ASSERT_TRUE(PostMessageW(s.handle(), WM_TIMER, mui::kAnimationTimerId, 0));
  pump();
  const mui::Rect half = drawer->panel_rect();
  // The slide slows toward its end: at half the time about 7/8 is done. Of the 200 width 25 is
  // left, so the edge should be near 280 + 25 = 305, inside the two bounds.
  EXPECT_GT(half.x, 285) << "about an eighth of 200 left to go";
  EXPECT_LT(half.x, 310);
  EXPECT_EQ(drawer->bounds, half) << "the tick lays the drawer out where it is drawn";
  const render_test::Image sliding = s.draw();
  ASSERT_FALSE(sliding.empty());
  // The scrim: the window background under black of alpha progress x 102.
  const uint32_t bg = s.window->theme.window_bg;
  // Works on the red channel alone. At progress 0.875 the alpha is 89, so a background of 240
  // gives 240 * 166 / 255 = 156; at full progress it gives 144.
  const auto dimmed = [bg](float progress) {
    return render_test::channel(bg, 16) * (255 - static_cast<int>(std::lround(progress * 102.0f))) / 255;
  };
  // x 20 is far to the left of the panel, so only the scrim covers the background there.
  EXPECT_NEAR(render_test::channel(sliding.at(20, 300), 16), dimmed(drawer->progress.value), 3);
  EXPECT_GT(render_test::channel(sliding.at(20, 300), 16), dimmed(1.0f));

  drawer->progress.duration_ms = 220.0f;
  // The start lies 20000 ms back against a duration of 220, so a single tick finishes the slide.
  // The panel then rests at 480 - 200 = 280.
  drawer->progress.start_ms = mui::ui_time_ms() - 20000;
  ASSERT_TRUE(PostMessageW(s.handle(), WM_TIMER, mui::kAnimationTimerId, 0));
  pump();
  EXPECT_EQ(drawer->panel_rect(), (mui::Rect{280, 0, 200, 360}));
  EXPECT_EQ(drawer->bounds, drawer->panel_rect());
  const render_test::Image open = s.draw();
  EXPECT_NEAR(render_test::channel(open.at(20, 300), 16), dimmed(1.0f), 3);

  // Closing from half way takes max(70, 180 x 0.5) = 90 ms.
  drawer->progress.value = 0.5f;
  ASSERT_EQ(_UI_DrawerClose(s.handle(), id), 1);
  EXPECT_FLOAT_EQ(drawer->progress.duration_ms, 90.0f);
  // Long enough for the 90 ms slide and the tick that ends it. Only then is the drawer hidden,
  // taken off the stack and the animating flag cleared.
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
  // A static local can be used in a lambda without being captured, so the click handler below
  // needs no state of its own. The pointer is set again on each run, because clicks lives only as
  // long as the test.
  static int* click_count = nullptr;
  click_count = &clicks;
  s.element(below)->on_click = [](int) { ++*click_count; };
  const int id = _UI_Drawer(s.handle(), L"Menu", mui::DrawerLeft, 150);
  auto* drawer = s.element<mui::Drawer>(id);
  record_answers(*drawer);
  const int inside = _UI_Panel(s.handle(), id, 0, 0, 100, 40);
  ASSERT_GT(inside, 0);
  // This point is on the panel and to the right of the 150 wide drawer, so the same press serves
  // with the drawer closed, open and sliding out.
  s.press(400, 200);
  EXPECT_EQ(clicks, 1) << "the panel takes clicks while the drawer is closed";

  _UI_DrawerOpen(s.handle(), id);
  pump_for(300);
  ASSERT_FLOAT_EQ(drawer->progress.value, 1.0f);
  EXPECT_TRUE(s.element(inside)->visible) << "the drawer's children show while it is open";
  s.press(30, 200);  // inside the panel: nothing closes
  EXPECT_TRUE(drawer->opening);
  // Two presses queued together: the second one meets the drawer sliding out
  // (no tick runs between them) and is consumed too, without a second answer.
  s.post_press(400, 200);
  s.press(400, 200);
  EXPECT_EQ(clicks, 1) << "the presses that closed the drawer went nowhere else";
  EXPECT_FALSE(drawer->opening);
  EXPECT_EQ(answers(), std::vector<std::string>{answer(id, 0)});
  // Moves the start of the closing slide a minute back, so that the one posted tick ends it. Until
  // then the drawer still consumes outside presses and its children stay visible.
  drawer->progress.start_ms = mui::ui_time_ms() - 60000;
  ASSERT_TRUE(PostMessageW(s.handle(), WM_TIMER, mui::kAnimationTimerId, 0));
  pump();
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
  // The trigger ends at 40 + 36 = 76.
  EXPECT_GT(panel.y, 76) << "below the trigger";
  s.press(panel.x + 20, panel.y + 20);  // inside the panel
  EXPECT_TRUE(popover->open);
  s.press(20, 300);  // outside: dismissed
  EXPECT_FALSE(popover->open);
  // The recorded value is 1 for opening and 0 for closing. The press inside the panel added no
  // entry.
  EXPECT_EQ(answers(), (std::vector<std::string>{answer(id, 1), answer(id, 0)}));

  // Space and Escape go to the focused element, so the popover needs the focus first.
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
  // The drawer has to be fully out before the popover opens, since the popover is its child and is
  // placed along with it.
  pump_for(300);
  ASSERT_EQ(_UI_PopoverOpen(s.handle(), popover_id), 1);
  // The stack runs from the bottom to the top, and the last entry is the one an outside press
  // closes.
  EXPECT_EQ(s.window->overlays, (std::vector<mui::Element*>{drawer, popover})) << "the drawer holds the popover";

  s.press(200, 330);  // inside the drawer, outside the popover
  EXPECT_FALSE(popover->open);
  // opening turns false as soon as a drawer starts to close, so it shows a wrongly closed drawer
  // at once, before any slide has run.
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
  // The count shows that one card went, and the id below shows that it was the short one: ids are
  // handed out from 1 upward, so 2 is the long card.
  EXPECT_EQ(_UI_NotifyGetCount(s.handle()), 1);
  EXPECT_EQ(s.window->notifications.records.front().id, 2);
}

// The point in the middle of row `index` of a drop-down.
mui::Rect row_centre(const mui::Rect& list, int index, int count) {
  return centre_of(mui::item_row_rect(list, index, count, 4));
}

TEST(MenuInput, ClicksOpenHighlightAndChoose) {
  Session s;
  ASSERT_TRUE(s.window);
  const int id = _UI_Menu(s.handle(), 0, L"File", L"New|Open|Save", 20, 20, 90, 30);
  auto* menu = s.element<mui::Menu>(id);
  record_answers(*menu);
  _UI_MenuSetItemEnabled(s.handle(), id, 1, 0);
  s.window->relayout();

  s.press(40, 30);  // the button
  ASSERT_TRUE(menu->open);
  EXPECT_EQ(menu->highlighted, -1) << "a click leaves the highlight as it was";
  const mui::Rect list = menu->dropdown_rect();
  EXPECT_EQ(list.y, 20 + 30 + 4) << "below the button";
  // Three rows of 38 and a padding of 4 above and below: 8 + 114 = 122.
  EXPECT_EQ(list.h, 8 + 3 * 38);

  const mui::Rect save = row_centre(list, 2, 3);
  s.move(save.x, save.y);
  EXPECT_EQ(menu->highlighted, 2);
  const mui::Rect open_row = row_centre(list, 1, 3);
  s.move(open_row.x, open_row.y);
  // Moving from Save to the disabled row clears the highlight instead of leaving it on item 2.
  EXPECT_EQ(menu->highlighted, -1) << "a disabled item is never highlighted";
  s.press(open_row.x, open_row.y);
  EXPECT_TRUE(menu->open) << "a click on a disabled item leaves the list open";

  // The list rectangle read earlier is still right, as the click on the disabled item changed
  // nothing. The answer is the item's index, counting disabled items too, so Save is 2.
  s.press(save.x, save.y);
  EXPECT_FALSE(menu->open);
  EXPECT_EQ(answers(), std::vector<std::string>{answer(id, 2)});
  EXPECT_TRUE(s.window->overlays.empty());

  s.press(40, 30);
  ASSERT_TRUE(menu->open);
  s.press(40, 30);  // the button of an open menu closes it
  EXPECT_FALSE(menu->open);
  EXPECT_EQ(answers().size(), 1u) << "closing by the button answers nothing";
}

TEST(MenuInput, KeysOpenNavigateAndChoose) {
  Session s;
  ASSERT_TRUE(s.window);
  const int id = _UI_Menu(s.handle(), 0, L"Edit", L"Undo|Redo|Cut|Copy", 20, 20, 90, 30);
  auto* menu = s.element<mui::Menu>(id);
  record_answers(*menu);
  _UI_MenuSetItemEnabled(s.handle(), id, 0, 0);
  mui::set_focus(*s.window, menu);

  struct Step {
    const char* what;
    int key;
    bool open;
    int highlighted;
  };
  // The rows build on each other. With item 0 disabled the highlight runs 1, 3, 1, then -1 on
  // closing, 1 on reopening and 2, which is the item Enter chooses after the loop.
  const Step steps[] = {
      {"Down opens on the first enabled item", VK_DOWN, true, 1},
      {"Up wraps past the disabled first item", VK_UP, true, 3},
      {"Down wraps", VK_DOWN, true, 1},
      {"Escape closes without an answer", VK_ESCAPE, false, -1},
      {"Space opens", VK_SPACE, true, 1},
      {"Down", VK_DOWN, true, 2},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    s.key(step.key);
    EXPECT_EQ(menu->open, step.open);
    EXPECT_EQ(menu->highlighted, step.highlighted);
    // The menu's own flag and the window's overlay stack must agree after every key, or presses
    // and keys would go to the wrong overlay.
    EXPECT_EQ(mui::is_overlay_open(*s.window, menu), step.open);
  }
  EXPECT_TRUE(answers().empty());
  s.key(VK_RETURN);
  EXPECT_EQ(answers(), std::vector<std::string>{answer(id, 2)});
  EXPECT_FALSE(menu->open);
}

TEST(MenuInput, AMenuOpenedFromAnOverlayKeepsItOpen) {
  Session s;
  ASSERT_TRUE(s.window);
  // A context menu on an open menu's list opens on top of the list, as a submenu.
  const int id = _UI_Menu(s.handle(), 0, L"View", L"Zoom|Layout", 20, 20, 90, 30);
  auto* menu = s.element<mui::Menu>(id);
  // The context menu belongs to the menu element itself, so a right press on the open list finds
  // it.
  const int sub_id = _UI_ContextMenu(s.handle(), id, L"50%|100%|200%");
  auto* sub = s.element<mui::ContextMenu>(sub_id);
  record_answers(*menu);
  record_answers(*sub);
  s.window->relayout();
  ASSERT_EQ(_UI_MenuOpen(s.handle(), id), 1);
  const mui::Rect zoom = row_centre(menu->dropdown_rect(), 0, 2);
  s.right_press(zoom.x, zoom.y);
  ASSERT_TRUE(sub->open);
  EXPECT_EQ(s.window->overlays, (std::vector<mui::Element*>{menu, sub})) << "the menu stays under its submenu";
  EXPECT_EQ(sub->anchor_x, zoom.x);
  EXPECT_EQ(sub->anchor_y, zoom.y);

  // An outside press closes the submenu only, and goes on to what is under it.
  s.press(400, 300);
  EXPECT_FALSE(sub->open);
  EXPECT_TRUE(menu->open);
  EXPECT_EQ(s.window->overlays, std::vector<mui::Element*>{menu});
  // The same point again: the first press closed the submenu, and this one closes the menu now on
  // top. Neither counts as a choice, so no answer is recorded.
  s.press(400, 300);
  EXPECT_FALSE(menu->open);
  EXPECT_TRUE(answers().empty());

  // Inside an open drawer, opening a menu keeps the drawer.
  const int drawer_id = _UI_Drawer(s.handle(), L"Drawer", mui::DrawerLeft, 240);
  const int inner = _UI_Menu(s.handle(), drawer_id, L"Sort", L"Name|Date", 0, 0, 120, 30);
  _UI_DrawerOpen(s.handle(), drawer_id);
  pump_for(300);
  auto* inner_menu = s.element<mui::Menu>(inner);
  // The menu was placed at 0, 0 within the drawer, so the press uses the bounds it was laid out at
  // in the window.
  s.press(inner_menu->bounds.x + 10, inner_menu->bounds.y + 10);
  EXPECT_TRUE(inner_menu->open);
  EXPECT_EQ(s.window->overlays, (std::vector<mui::Element*>{s.element(drawer_id), inner_menu}));
}

TEST(ContextMenuInput, ARightPressOpensTheNearestMenuAtThePointer) {
  Session s;
  ASSERT_TRUE(s.window);
  const int owner = _UI_Panel(s.handle(), 0, 0, 0, 300, 200);
  const int child = _UI_Panel(s.handle(), owner, 20, 20, 100, 60);
  const int id = _UI_ContextMenu(s.handle(), owner, L"Cut|Copy|Paste");
  auto* menu = s.element<mui::ContextMenu>(id);
  record_answers(*menu);
  _UI_ContextMenuSetItemEnabled(s.handle(), id, 2, 0);
  s.window->relayout();
  // Kept to compare after the right press, so the check holds whether or not something had the
  // focus.
  mui::Element* before = s.window->focused;

  s.right_press(50, 40);  // on the child, which has no menu of its own
  ASSERT_TRUE(menu->open);
  EXPECT_EQ(menu->anchor_x, 50);
  EXPECT_EQ(menu->anchor_y, 40);
  EXPECT_EQ(s.window->focused, before) << "a right press moves no focus";
  EXPECT_EQ(s.element(child)->pressed, false);

  s.draw();  // the first paint fixes the list's width
  const mui::Rect list = menu->list_rect();
  EXPECT_EQ(list.x, 50);
  EXPECT_EQ(list.y, 40) << "below and right of the point";
  EXPECT_GE(list.w, 112);
  const mui::Rect paste = row_centre(list, 2, 3);
  s.press(paste.x, paste.y);
  EXPECT_TRUE(menu->open) << "a release over a disabled item neither closes nor answers";
  // One below the list's top edge lies in the padding of 4 above the rows. A click there closes
  // the menu without an answer, while a click on a disabled row leaves it open.
  s.press(list.x + 2, list.y + 1);  // inside the list, above the first row
  EXPECT_FALSE(menu->open);
  EXPECT_TRUE(answers().empty());

  // On the owner itself this time, clear of the child. The list's width is already fixed by the
  // earlier paint, so its rectangle can be read without another draw.
  s.right_press(250, 150);
  const mui::Rect copy = row_centre(menu->list_rect(), 1, 3);
  s.move(copy.x, copy.y);
  EXPECT_EQ(menu->highlighted, 1);
  s.press(copy.x, copy.y);
  EXPECT_EQ(answers(), std::vector<std::string>{answer(id, 1)});
  EXPECT_TRUE(s.window->overlays.empty());

  // The keyboard: Down from nothing, Enter on the highlighted item.
  s.right_press(60, 60);
  s.key(VK_END);
  EXPECT_EQ(menu->highlighted, 1) << "End skips the disabled last item";
  // From item 1, Down passes the disabled item 2 and wraps to 0.
  s.key(VK_DOWN);
  EXPECT_EQ(menu->highlighted, 0);
  s.key(VK_RETURN);
  EXPECT_EQ(answers(), (std::vector<std::string>{answer(id, 1), answer(id, 0)}));
}

TEST(ContextMenuInput, ShownAtALogicalPointAndKeptInsideTheClientArea) {
  Session s;
  ASSERT_TRUE(s.window);
  const int id = _UI_ContextMenu(s.handle(), 0, L"One|Two|Three|Four");
  auto* menu = s.element<mui::ContextMenu>(id);
  s.window->dpi_scale = 1.5f;
  ASSERT_EQ(_UI_ContextMenuShowAt(s.handle(), id, 100, 50), 1);
  // The point is given in logical units and kept in pixels: 100 * 1.5 = 150 and 50 * 1.5 = 75.
  EXPECT_EQ(menu->anchor_x, 150);
  EXPECT_EQ(menu->anchor_y, 75);

  s.window->dpi_scale = 1.0f;
  // Called again while the menu is still open; the call succeeds and moves the list to the new
  // point.
  ASSERT_EQ(_UI_ContextMenuShowAt(s.handle(), id, 470, 350), 1);
  const mui::Rect list = menu->list_rect();
  EXPECT_EQ(list.x + list.w, 480 - 6) << "pushed inside the right edge less the margin";
  // Four rows of 36 and 8 of padding make 152. Below the point the list would end at 350 + 152 =
  // 502, past the client's 360, so it ends at the point and starts at 198.
  EXPECT_EQ(list.y + list.h, 350) << "flipped above the point";
  EXPECT_EQ(list.h, 8 + 4 * 36);
}

}  // namespace
