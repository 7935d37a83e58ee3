// Widget behaviour that a script cannot observe through the exports, checked
// on the runtime linked into this program: what a link hands to the shell
// (through the opener seam, so no browser starts), the card's title padding,
// the accordion's layout, the rating's hover preview, a loading button's
// focus, the animations that run only while painted, the hover fades that
// draw frames only for elements whose look follows them, a held spin
// button's repeat, and the progress arithmetic. Animations run by a manual
// clock that the tests advance.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "src/core/element/panel.h"
#include "src/core/loop/message_loop.h"
#include "src/core/window/timers.h"
#include "src/core/window/window_proc.h"
#include "src/services/shell/address_opener.h"
#include "src/widgets/accordion.h"
#include "src/widgets/button.h"
#include "src/widgets/card.h"
#include "src/widgets/checkbox.h"
#include "src/widgets/link.h"
#include "src/widgets/number_input.h"
#include "src/widgets/progress.h"
#include "src/widgets/rating.h"
#include "src/widgets/spinner.h"
#include "src/widgets/statistic.h"
#include "src/widgets/text.h"
#include "tests/support/gallery.h"
#include "tests/support/harness/real_pointer.h"
#include "tests/support/manual_clock.h"

namespace {

using gallery::Gallery;

std::vector<std::wstring> g_events;

// Records what a link would open instead of opening it.
class RecordingOpener final : public mui::AddressOpener {
 public:
  RecordingOpener() { mui::set_address_opener(this); }
  ~RecordingOpener() override { mui::set_address_opener(nullptr); }
  void open(const std::wstring& address) override { g_events.push_back(L"open " + address); }
};

void pump() {
  for (int i = 0; i < 200 && mui::pump_once() > 0; ++i) {
  }
}

// Pointer input to a shown window (a hover ends once the system finds the
// real pointer off the window, so the pointer is put where it is posted).
void post(mui::Window& window, UINT message, int x, int y) {
  EXPECT_TRUE(IsWindowVisible(window.handle)) << "show the window the pointer is posted to";
  harness::post_pointer(window.handle, message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, x, y);
}

void click(mui::Window& window, int x, int y, int release_x, int release_y) {
  post(window, WM_MOUSEMOVE, x, y);
  post(window, WM_LBUTTONDOWN, x, y);
  post(window, WM_LBUTTONUP, release_x, release_y);
  pump();
}

void key(mui::Window& window, int vk) {
  PostMessageW(window.handle, WM_KEYDOWN, static_cast<WPARAM>(vk), 1);
  pump();
}

TEST(LinkOpening, OnlyAddressesThatPassTheTestReachTheShell) {
  RecordingOpener opener;
  struct Case {
    const char* what;
    std::wstring href;
    bool release_inside;
    bool destroy_in_callback;
    std::vector<std::wstring> events;
  };
  const Case cases[] = {
      {"a web address", L"https://example.com/a", true, false, {L"click", L"open https://example.com/a"}},
      {"a mail address", L"mailto:someone@example.com", true, false, {L"click", L"open mailto:someone@example.com"}},
      {"a script address", L"javascript:alert(1)", true, false, {L"click"}},
      {"a file address", L"file:///C:/Windows/system32/calc.exe", true, false, {L"click"}},
      {"about:blank", L"about:blank", true, false, {L"click"}},
      {"released outside", L"https://example.com/a", false, false, {}},
      {"destroyed by its click callback", L"https://example.com/a", true, true, {L"click"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Gallery g(300, 200);
    ASSERT_TRUE(g.ready());
    auto* link = g.add<mui::Link>({10, 10, 120, 24}, L"link", c.href);
    link->on_click = [link, destroy = c.destroy_in_callback](int) {
      g_events.push_back(L"click");
      if (destroy) link->window->detach_element(link);
    };
    g.window().relayout();
    g.window().show();
    g_events.clear();
    click(g.window(), 20, 20, c.release_inside ? 21 : 250, c.release_inside ? 21 : 150);
    EXPECT_EQ(g_events, c.events);
  }
}

TEST(LinkOpening, EnterAndSpaceOpenWithOrWithoutACallback) {
  RecordingOpener opener;
  Gallery g(300, 200);
  ASSERT_TRUE(g.ready());
  auto* link = g.add<mui::Link>({10, 10, 120, 24}, L"link", L"http://a");
  g.window().relayout();
  mui::set_focus(g.window(), link);
  g_events.clear();
  key(g.window(), VK_RETURN);
  link->on_click = [](int) { g_events.push_back(L"click"); };
  key(g.window(), VK_SPACE);
  link->enabled = false;
  key(g.window(), VK_RETURN);
  EXPECT_EQ(g_events, (std::vector<std::wstring>{L"open http://a", L"click", L"open http://a"}));
}

TEST(CardPadding, ATitleKeepsRoomAboveTheChildren) {
  struct Case {
    const char* what;
    std::wstring first_title;
    int script_padding;  // -1: none set
    std::wstring new_title;
    int top_after;
  };
  const Case cases[] = {
      {"a title made at creation", L"Title", -1, L"Title", 48},
      {"no title at creation", L"", -1, L"", 16},
      {"the title removed", L"Title", -1, L"", 16},
      {"a title given later", L"", -1, L"Title", 48},
      {"a script's larger padding stays", L"Title", 60, L"", 60},
      {"a script's smaller padding is raised for a title", L"", 20, L"Title", 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mui::Card card(c.first_title, L"body");
    if (c.script_padding >= 0) card.padding[mui::EdgeTop] = c.script_padding;
    card.set_title(c.new_title);
    EXPECT_EQ(card.padding[mui::EdgeTop], c.top_after);
  }
  // A titled card whose padding the script lowered gets 48 again when laid out.
  mui::Card card(L"Title", L"");
  card.padding[mui::EdgeTop] = 10;
  card.layout(1.0f);
  EXPECT_EQ(card.padding[mui::EdgeTop], 48);
}

TEST(AccordionLayout, CollapsedShowsTheHeaderOnlyAndExpandingRestoresTheHeight) {
  Gallery g(400, 400);
  ASSERT_TRUE(g.ready());
  auto* accordion = g.add<mui::Accordion>({10, 10, 200, 200}, L"Section", false, 200);
  accordion->requested.h = mui::kAccordionHeaderHeight;  // as the creator leaves a collapsed one
  auto* child = g.add_to<mui::Text>(*accordion, {0, 0, 100, 24}, L"inside");
  g.window().relayout();
  EXPECT_EQ(accordion->bounds.h, 46);
  EXPECT_FALSE(child->visible);

  accordion->set_expanded(true);
  EXPECT_EQ(accordion->bounds.h, 200);
  EXPECT_TRUE(child->visible);
  EXPECT_EQ(child->bounds.y, accordion->bounds.y + 52) << "6 pixels below the header";
  // A child the script hid shows again at the next layout of an expanded accordion.
  child->visible = false;
  g.window().relayout();
  EXPECT_TRUE(child->visible);
  // The children are not hit through the header band, nor while collapsed.
  EXPECT_EQ(accordion->hit_test(20, 20), accordion);
  EXPECT_EQ(accordion->hit_test(child->bounds.x + 2, child->bounds.y + 2), child);
  accordion->set_expanded(false);
  EXPECT_EQ(accordion->hit_test(20, 30), accordion);
}

TEST(RatingHover, PreviewsUnderThePointerAndForgetsItOnLeaving) {
  Gallery g(300, 200);
  ASSERT_TRUE(g.ready());
  auto* rating = g.add<mui::Rating>({10, 10, 100, 20}, 2, 5);
  g.window().relayout();
  g.window().show();
  post(g.window(), WM_MOUSEMOVE, 75, 15);
  pump();
  EXPECT_EQ(rating->hover, 4);
  post(g.window(), WM_MOUSEMOVE, 250, 150);
  pump();
  EXPECT_EQ(rating->hover, -1);
  EXPECT_EQ(rating->value, 2) << "hovering changes no value";
  rating->hover = 3;
  rating->set_max(3);
  EXPECT_EQ(rating->hover, -1) << "a new maximum drops the preview";
}

TEST(ButtonLoading, AFocusedButtonLosesTheFocusAndItsPress) {
  Gallery g(300, 200);
  ASSERT_TRUE(g.ready());
  auto* button = g.add<mui::Button>({10, 10, 100, 30}, L"Save", mui::kButtonPrimary);
  g.window().relayout();
  mui::set_focus(g.window(), button);
  button->pressed = true;
  ASSERT_EQ(g.window().focused, button);
  button->set_loading(true);
  EXPECT_EQ(g.window().focused, nullptr);
  EXPECT_FALSE(button->pressed);
  EXPECT_FALSE(button->can_focus());
}

TEST(WidgetAnimation, RunsWhilePaintedAndStopsWhenIdle) {
  test_support::ManualClock clock;
  Gallery g(300, 200);
  ASSERT_TRUE(g.ready());
  auto* button = g.add<mui::Button>({10, 10, 100, 30}, L"Save", mui::kButtonPrimary);
  auto* bar = g.add<mui::Progress>({10, 60, 200, 8}, 0);
  auto* spinner = g.add<mui::Spinner>({10, 100, 40, 40}, L"");
  spinner->visible = false;
  button->set_loading(true);
  bar->indeterminate = true;
  mui::Window& w = g.window();
  g.draw(false);
  EXPECT_EQ(w.timing.continuous.size(), 2u) << "the loading button and the sweeping bar";
  EXPECT_TRUE(w.animation_timer_armed);

  // Hidden, finished or loaded: nothing asks for frames any more, and the
  // animation tick stops once the last request is older than its life.
  spinner->visible = true;
  g.draw(false);
  EXPECT_EQ(w.timing.continuous.size(), 3u);
  spinner->visible = false;
  button->set_loading(false);
  bar->indeterminate = false;
  g.draw(false);
  // The last requests are 120 ms old: still alive; a millisecond later, gone.
  clock.advance(120);
  mui::on_animation_tick(w);
  EXPECT_EQ(w.timing.continuous.size(), 3u);
  EXPECT_TRUE(w.animation_timer_armed);
  clock.advance(1);
  mui::on_animation_tick(w);
  EXPECT_TRUE(w.timing.continuous.empty());
  EXPECT_FALSE(w.animation_timer_armed);
}

// Dispatches what is queued; answers how many frames (WM_PAINT) the window drew.
int pump_frames(HWND h) {
  int frames = 0;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_PAINT && msg.hwnd == h) ++frames;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return frames;
}

// Puts the shown window where the real pointer is not, so that only the
// moves the test routes change what is hovered.
void show_away_from_the_pointer(mui::Window& w, int width, int height) {
  w.show();
  POINT cursor{};
  GetCursorPos(&cursor);
  const int x = cursor.x >= width + 20 ? 0 : cursor.x + 20;
  const int y = cursor.y >= height + 20 ? 0 : cursor.y + 20;
  SetWindowPos(w.handle, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

constexpr mui::Rect kHoverTarget{20, 20, 120, 32};

TEST(WidgetAnimation, AHoverFadeDrawsFramesOnlyForElementsWhoseLookFollowsIt) {
  struct Case {
    const char* name;
    mui::Element* (*place)(Gallery& g);  // the element under the pointer
    bool shows;
  };
  const Case cases[] = {
      {"window background", [](Gallery& g) { return &g.root(); }, false},
      {"panel",
       [](Gallery& g) -> mui::Element* {
         auto* panel = g.add<mui::Panel>(kHoverTarget);
         panel->background = 0xFFD0E0F0;
         panel->bordered = true;
         return panel;
       },
       false},
      {"text", [](Gallery& g) -> mui::Element* { return g.add<mui::Text>(kHoverTarget, L"Label"); }, false},
      {"selected row",
       [](Gallery& g) -> mui::Element* {
         auto* row = g.add<mui::Text>(kHoverTarget, L"Row");
         row->is_item = true;
         row->item_hover_color = 0xFFFFC000;
         row->item_selected_color = 0xFF3080FF;
         row->selected = true;
         return row;
       },
       false},
      {"row with a hover colour",
       [](Gallery& g) -> mui::Element* {
         auto* row = g.add<mui::Text>(kHoverTarget, L"Row");
         row->is_item = true;
         row->item_hover_color = 0xFFFFC000;
         return row;
       },
       true},
      {"button",
       [](Gallery& g) -> mui::Element* { return g.add<mui::Button>(kHoverTarget, L"Save", mui::kButtonDefault); },
       true},
      {"checkbox", [](Gallery& g) -> mui::Element* { return g.add<mui::Checkbox>(kHoverTarget, L"Keep", false); },
       true},
  };
  constexpr int kWidth = 300, kHeight = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fade runs by the clock's steps: the same number of ticks however
    // long the process is held off between them.
    test_support::ManualClock clock;
    Gallery g(kWidth, kHeight);
    ASSERT_TRUE(g.ready());
    mui::Element* target = c.place(g);
    mui::Window& w = g.window();
    show_away_from_the_pointer(w, kWidth, kHeight);
    const gallery::Image before = g.draw(false);
    clock.tick(w, 1000, [&] { pump_frames(w.handle); });  // whatever the showing started has ended

    mui::route_mouse_move(w, kHoverTarget.x + 60, kHoverTarget.y + 16);
    ASSERT_EQ(w.hovered, target);
    pump_frames(w.handle);  // the frame of the hover change itself
    int fade_frames = 0, fade_steps = 0;
    clock.tick(w, 800, [&] {
      const float progress = target->hover_progress;
      fade_frames += pump_frames(w.handle);
      if (progress > 0.0f && progress < 1.0f) ++fade_steps;
    });
    EXPECT_EQ(target->hover_progress, 1.0f) << "the fade itself still runs to its end";
    EXPECT_GE(fade_steps, 2) << "the fade moves over several ticks";
    const gallery::Image after = g.draw(false);
    ASSERT_FALSE(before.empty());
    if (c.shows) {
      EXPECT_GE(fade_frames, fade_steps) << "every step of the fade is drawn";
      EXPECT_NE(before.pixels, after.pixels) << "the hovered look differs";
    } else {
      EXPECT_EQ(fade_frames, 0) << "nothing to draw while only the hover fades";
      EXPECT_EQ(before.pixels, after.pixels) << "it looks the same hovered";
    }
  }
}

// A held spin button steps at the press, again 400 ms later and then every
// 60 ms, by the library's clock: the same steps however the ticks are spaced.
TEST(WidgetAnimation, AHeldSpinButtonRepeatsByTheClock) {
  test_support::ManualClock clock;
  Gallery g(300, 200);
  ASSERT_TRUE(g.ready());
  auto* box = g.add<mui::NumberInput>({10, 10, 120, 30}, 0.0, 0.0, 100.0, 1.0);
  mui::Window& w = g.window();
  g.draw(false);
  mui::route_mouse_down(w, 125, 14, mui::MouseButton::Left);  // the upper (up) button
  ASSERT_EQ(box->value, 1.0) << "one step at the press";
  ASSERT_TRUE(w.pressed_ticks);
  const struct {
    uint64_t advance;
    double value;
  } steps[] = {{399, 1.0}, {1, 2.0}, {59, 2.0}, {1, 3.0}, {60, 4.0}};
  uint64_t held = 0;
  for (const auto& step : steps) {
    held += step.advance;
    SCOPED_TRACE(held);
    clock.advance(step.advance);
    mui::on_animation_tick(w);
    EXPECT_EQ(box->value, step.value);
  }
  mui::route_mouse_up(w, 125, 14, mui::MouseButton::Left);
  clock.tick(w, 1000);
  EXPECT_EQ(box->value, 4.0) << "released: no more repeats";
  EXPECT_FALSE(w.pressed_ticks);
}

TEST(ProgressArithmetic, PercentAndFillRoundHalfUp) {
  struct Case {
    int min, max, value;
    int percent;
    int width, filled;
  };
  const Case cases[] = {
      {0, 3, 1, 33, 100, 33},  {0, 3, 2, 67, 100, 67}, {0, 100, 40, 40, 200, 80},
      {10, 20, 15, 50, 7, 4},  {-5, 5, 0, 50, 0, 0},   {0, 100, 100, 100, 1, 1},
      {INT32_MIN, INT32_MAX, INT32_MAX, 100, 1000000, 1000000},
  };
  for (const Case& c : cases) {
    mui::Progress bar(0);
    bar.set_range(c.min, c.max);
    bar.set_value(c.value);
    EXPECT_EQ(bar.percent(), c.percent) << c.value << " of " << c.min << ".." << c.max;
    EXPECT_EQ(bar.filled_width(c.width), c.filled) << c.value << " of " << c.min << ".." << c.max;
  }
}

TEST(StatisticText, TheSuffixFollowsAfterOneSpace) {
  EXPECT_EQ(mui::Statistic(L"t", L"42", L"ms").value_line(), L"42 ms");
  EXPECT_EQ(mui::Statistic(L"t", L"42", L"").value_line(), L"42");
}

}  // namespace
