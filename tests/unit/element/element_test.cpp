/*
 * Runs the element core against a recording window, which supplies the scale and logs repainted
 * rectangles and relayouts. The early tests take the helpers alone: tweens, colour blending,
 * rectangles. The later ones build small element trees and drive hit testing, mouse handling,
 * scrolling and the visibility and preparation walks through them. Many tests are tables, where a
 * row gives the input and the expected result and its text appears in a failure. Several tests
 * reset an element's lifetime token to act out its destruction while keeping the object readable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/core/element/element.h"
#include "src/core/element/panel.h"
#include "src/core/element/window_services.h"
#include "tests/support/recording_window_services.h"

namespace {

using mui::Element;
using mui::MouseButton;
using mui::Rect;
using test_support::RecordingWindow;

TEST(Tween, StepFollowsTheEasingAndStopsAtTheTarget) {
  struct Case {
    const char* what;
    // The initialisers run value, target, from, start time, duration, easing. In the first row
    // value equals target, so the step must end before easing: halfway from 0 to 0.5 would
    // otherwise give 0.25. The overshoot row ends above 1 because that easing passes its target
    // before settling.
    mui::Tween tween;
    uint64_t now;
    float expected;
    // What step() returns: true while the tween still has to move, false once value stands at the
    // target, whether it arrived by time, by a zero duration or was there already.
    bool running;
  } cases[] = {
      {"value already at target does not move", {0.5f, 0.5f, 0.0f, 0, 100.0f, 0}, 50, 0.5f, false},
      {"zero duration jumps", {0.0f, 1.0f, 0.0f, 0, 0.0f, 0}, 0, 1.0f, false},
      {"finished jumps to target", {0.0f, 1.0f, 0.0f, 100, 100.0f, 5}, 200, 1.0f, false},
      {"not yet started stays at from", {0.3f, 1.0f, 0.2f, 100, 100.0f, 5}, 100, 0.2f, true},
      {"linear halfway", {0.0f, 10.0f, 0.0f, 1000, 100.0f, 0}, 1050, 5.0f, true},
      {"out-back overshoots", {0.0f, 1.0f, 0.0f, 0, 100.0f, 7}, 50, 1.0876975f, true},
      {"unknown easing is linear", {0.0f, 1.0f, 0.0f, 0, 100.0f, 42}, 25, 0.25f, true},
      {"runs from a start value down", {1.0f, 0.0f, 1.0f, 0, 100.0f, 1}, 50, 0.75f, true},
  };
  // Taken by non-const reference because step() writes the new value into the tween, which the
  // second check then reads.
  for (auto& c : cases) {
    EXPECT_EQ(c.tween.step(c.now), c.running) << c.what;
    EXPECT_NEAR(c.tween.value, c.expected, 1e-6) << c.what;
  }
}

TEST(Tween, EasingsMeetTheirEndpointsAndJoinAtHalfway) {
  for (int easing = 0; easing <= 7; ++easing) {
    // The inputs lie just inside 0 and 1 rather than on them, so the curve itself has to approach
    // its endpoints; a shortcut for exactly 0 or 1 could not hide a wrong formula.
    EXPECT_NEAR(mui::ease(easing, 1e-7f), 0.0f, 1e-5) << easing;
    EXPECT_NEAR(mui::ease(easing, 1.0f - 1e-7f), 1.0f, 1e-5) << easing;
  }
  EXPECT_FLOAT_EQ(mui::ease(3, 0.5f), 0.5f);
  EXPECT_FLOAT_EQ(mui::ease(6, 0.5f), 0.5f);
  // Easings 3 and 6 are compared on both sides of 0.5. If their halves did not meet there, the
  // step of 0.0001 in the input would show as a jump larger than the tolerance.
  EXPECT_NEAR(mui::ease(3, 0.4999f), mui::ease(3, 0.5f), 1e-3);
  EXPECT_NEAR(mui::ease(6, 0.4999f), mui::ease(6, 0.5f), 1e-3);
}

TEST(Tween, ElementTweensStartWithTheirDefaults) {
  Element e;
  for (const mui::Tween* t : {&e.hover_tween, &e.press_tween, &e.fade_tween}) {
    EXPECT_EQ(t->value, 0.0f);
    EXPECT_EQ(t->duration_ms, 160.0f);
    EXPECT_EQ(t->easing, 5);
  }
}

TEST(Colors, LerpBlendsEachChannelWithRounding) {
  struct Case {
    uint32_t a, b;
    float t;
    // Channels are blended separately, alpha included: alpha from 0 to 255 at 0.25 is 63.75, which
    // rounds to 64, or 0x40. Halfway between 0 and 255 must come out as 128 in both directions. A
    // t of -3 gives the first colour, so the blend does not extrapolate below 0.
    uint32_t expected;
  } cases[] = {
      {0xFF000000, 0xFFFFFFFF, 0.5f, 0xFF808080},
      {0xFFFFFFFF, 0xFF000000, 0.5f, 0xFF808080},  // 255 + trunc(-127.5 + 0.5)
      {0x00000000, 0xFF000000, 0.25f, 0x40000000},
      {0x12345678, 0x9ABCDEF0, 0.0f, 0x12345678},
      {0x12345678, 0x9ABCDEF0, -3.0f, 0x12345678},
      {0x12345678, 0x9ABCDEF0, 1.0f, 0x9ABCDEF0},
  };
  for (const auto& c : cases) EXPECT_EQ(mui::lerp_color(c.a, c.b, c.t), c.expected) << std::hex << c.a;
}

TEST(RectTest, ContainsIsHalfOpen) {
  // Covers x 10 to 39 and y 20 to 59; the right edge 40 and the bottom edge 60 already lie
  // outside, so adjoining rectangles never share a pixel.
  const Rect r{10, 20, 30, 40};
  struct Case {
    int x, y;
    bool inside;
  } cases[] = {{10, 20, true}, {39, 59, true}, {40, 30, false}, {20, 60, false}, {9, 30, false}, {20, 19, false}};
  for (const auto& c : cases) EXPECT_EQ(r.contains(c.x, c.y), c.inside) << c.x << "," << c.y;
  // The right edge, 2147483700, does not fit a 32-bit int. Adding x and w in int would overflow,
  // and the largest possible x would then be reported as outside.
  const Rect edge{2147483600, 0, 100, 10};
  EXPECT_TRUE(edge.contains(2147483647, 5)) << "no wrap near the int limit";
}

TEST(ElementTest, ContentRectShrinksByScaledPaddingAndNeverGoesNegative) {
  RecordingWindow host;
  host.scale = 1.5f;
  Element e;
  e.window = host.window();
  e.bounds = {100, 100, 50, 40};
  e.padding = {7, 2, 7, 100};
  // Padding is left, top, right, bottom. At scale 1.5 the sides take 10.5, rounded to 11, so x is
  // 111 and the width 50 - 22 = 28. The top takes 3, and the bottom 150, more than the height of
  // 40, so the height stops at 0.
  EXPECT_EQ(e.content_rect(), (Rect{111, 103, 28, 0}));
  e.bounds.w = 10;
  EXPECT_EQ(e.content_rect().w, 0);
  e.window = nullptr;  // without a window the scale is 1.0
  EXPECT_EQ(e.content_rect().x, 107);
}

TEST(ElementTest, SerialsAreConsecutiveAndDetachingDropsTheToken) {
  Element a;
  Element b;
  EXPECT_GE(a.lifetime_serial(), 1u);
  // Holds because nothing creates an element between a and b: the counter is shared by the
  // elements of the process. That is also why the first check asks just for 1 or more, as earlier
  // tests may have used up numbers.
  EXPECT_EQ(b.lifetime_serial(), a.lifetime_serial() + 1);
  auto weak = b.weak_lifetime();
  EXPECT_TRUE(mui::lifetime_alive(weak));
  b.lifetime.reset();  // what the window does when it detaches an element
  EXPECT_FALSE(mui::lifetime_alive(weak));
  // Serial 0 stands for an element without a token, which is why real serials start at 1.
  EXPECT_EQ(b.lifetime_serial(), 0u);
  EXPECT_FALSE(mui::lifetime_alive(b.weak_lifetime()));
}

TEST(ElementTest, AddChildLinksParentAndWindowAndDestroysChildrenInOrder) {
  RecordingWindow host;
  // Declared outside the inner scope so that the log outlives the elements whose destructors write
  // to it.
  std::vector<int> destroyed;
  struct Probe : Element {
    explicit Probe(std::vector<int>* log, int n) : log(log), n(n) {}
    // A destructor body runs before the base class destroys its members, so a parent logs its
    // number ahead of the children it owns: 1 comes before 2.
    ~Probe() override { log->push_back(n); }
    std::vector<int>* log;
    int n;
  };
  {
    auto root = std::make_unique<Element>();
    root->window = host.window();
    Element* mid = root->add_child<Probe>(&destroyed, 1);
    EXPECT_EQ(mid->parent, root.get());
    EXPECT_EQ(mid->window, host.window());
    // The probe does not override type_name(), so it reports the name of its base.
    EXPECT_EQ(mid->type_name(), L"Element");
    mid->add_child<Probe>(&destroyed, 2);
    root->add_child<Probe>(&destroyed, 3);
    // Ownership passes from root to `taken`, here for the last child, number 3. `taken` is
    // declared after root and is therefore destroyed before it, which puts 3 first in the log.
    auto taken = root->release_child(root->children.back().get());
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->parent, nullptr);
    // The element is no longer a child of root, so asking again yields null instead of a second
    // owner.
    EXPECT_EQ(root->release_child(taken.get()), nullptr);
    root->add_child<Probe>(&destroyed, 4);
  }
  // 3 was released (and freed when `taken` went); the root then destroys its
  // children first to last, each with its own subtree.
  EXPECT_EQ(destroyed, (std::vector<int>{3, 1, 2, 4}));
}

TEST(ElementTest, FireCallbackReportsWhetherTheElementSurvived) {
  Element e;
  e.id = 7;
  EXPECT_TRUE(e.fire_callback()) << "empty slot";

  int seen = -1;
  int calls = 0;
  e.on_click = [&](int id) {
    seen = id;
    ++calls;
    e.on_click = nullptr;  // replacing the slot while it runs is safe
  };
  EXPECT_TRUE(e.fire_callback());
  EXPECT_EQ(seen, 7);
  EXPECT_FALSE(e.on_click);

  e.on_value = [&](int, int v) {
    seen = v;
    // Dropping the token counts as destruction for the caller, while `e` itself stays alive for
    // the checks that follow.
    e.lifetime.reset();  // the callback destroyed its own element
  };
  EXPECT_FALSE(e.fire_int_callback(42));
  EXPECT_EQ(seen, 42);

  // The missing token does not stop the callback from running: it raises calls from 1 to 2, and
  // just the return value says that the element is gone.
  e.on_value = [&](int, int) { ++calls; };
  EXPECT_FALSE(e.fire_int_callback(1)) << "an element without a token counts as gone";
  EXPECT_EQ(calls, 2);
}

// A 100 x 100 panel at (0, 0) with a 40 x 40 child at (10, 10) inside it.
struct ClickTree {
  // Keeps the default id 0, so a hit that falls through to the root can be told from no hit at
  // all, which the tests write as -1. The root owns the tree; panel and button are plain pointers
  // into it, valid as long as it lives.
  Element root;
  Element* panel;
  Element* button;
  ClickTree() {
    root.bounds = {0, 0, 200, 200};
    panel = root.add_child<mui::Panel>();
    panel->id = 1;
    panel->bounds = {0, 0, 100, 100};
    button = panel->add_child();
    button->id = 2;
    button->bounds = {10, 10, 40, 40};
  }
};

TEST(HitTest, FindsTheTopmostEnabledShownElement) {
  struct Case {
    const char* what;
    // Changes a fresh tree before the hit test; an empty function leaves the tree as built. The
    // rows show that disabling an element takes out that element alone, while its children can
    // still be hit, whereas hiding it takes it out of the search.
    std::function<void(ClickTree&)> tweak;
    int x, y;
    int expected_id;  // -1: nothing
  } cases[] = {
      {"child over panel", nullptr, 20, 20, 2},
      {"outside the child", nullptr, 60, 60, 1},
      {"right edge is outside", nullptr, 50, 20, 1},
      {"outside everything", nullptr, 300, 300, -1},
      {"disabled child lets the hit fall to the panel", [](ClickTree& t) { t.button->enabled = false; }, 20, 20, 1},
      {"disabled panel with enabled child", [](ClickTree& t) { t.panel->enabled = false; }, 20, 20, 2},
      {"disabled panel outside the child", [](ClickTree& t) { t.panel->enabled = false; }, 60, 60, 0},
      {"item is hit as a unit", [](ClickTree& t) { t.panel->is_item = true; }, 20, 20, 1},
      {"hidden child", [](ClickTree& t) { t.button->visible = false; }, 20, 20, 1},
      {"child hidden by its container", [](ClickTree& t) { t.button->hidden_by_container = true; }, 20, 20, 1},
      {"later sibling wins",
       [](ClickTree& t) {
         // Overlaps the button at (20, 20). Children added later lie on top, so the search has to
         // prefer the last one that contains the point.
         Element* over = t.panel->add_child();
         over->id = 3;
         over->bounds = {0, 0, 30, 30};
       },
       20, 20, 3},
      {"scroll bar strip belongs to the scrolling element",
       [](ClickTree& t) {
         t.panel->scrollable = true;
         t.panel->content_height = 300;
         // The button is stretched over the whole panel, so that at x 95 it would take the hit if
         // the bar's strip, x 91 to 97, did not go to the panel first.
         t.button->bounds = {0, 0, 100, 100};
       },
       95, 20, 1},
  };
  for (const auto& c : cases) {
    ClickTree t;
    // Calling an empty std::function would throw.
    if (c.tweak) c.tweak(t);
    Element* hit = t.root.hit_test(c.x, c.y);
    EXPECT_EQ(hit ? hit->id : -1, c.expected_id) << c.what;
  }
}

TEST(Mouse, ReleaseFiresTheNearestClickCallbackOnlyForALeftReleaseInside) {
  struct Case {
    const char* what;
    bool pressed;
    int x, y;
    MouseButton button;
    // The press sits on the button, which has no callback of its own. The release climbs to the
    // panel and passes the panel's id, 1, not the button's 2.
    int expected_id;  // id passed to the panel's callback, -1 none
  } cases[] = {
      {"release inside fires the panel's callback with its id", true, 20, 20, MouseButton::Left, 1},
      {"release outside", true, 200, 20, MouseButton::Left, -1},
      {"right button", true, 20, 20, MouseButton::Right, -1},
      {"capture lost", true, -1, -1, MouseButton::Left, -1},
      {"not pressed", false, 20, 20, MouseButton::Left, -1},
  };
  for (const auto& c : cases) {
    ClickTree t;
    int got = -1;
    t.panel->on_click = [&](int id) { got = id; };
    t.button->pressed = c.pressed;
    t.button->on_mouse_up(c.x, c.y, c.button);
    EXPECT_EQ(got, c.expected_id) << c.what;
    // The flag is cleared after a release of either kind, inside or outside, with or without a
    // click.
    EXPECT_FALSE(t.button->pressed) << c.what;
  }
}

TEST(Mouse, ClickThatDestroysItsElementLeavesItsPressedFlagAlone) {
  ClickTree t;
  auto weak = t.button->weak_lifetime();
  t.button->on_click = [&](int) { t.button->lifetime.reset(); };
  t.button->pressed = true;
  t.button->on_mouse_up(20, 20, MouseButton::Left);
  EXPECT_FALSE(mui::lifetime_alive(weak));
  EXPECT_EQ(t.button->lifetime_serial(), 0u);
  // Still true because on_mouse_up clears the flag after the callback, and just when the element
  // survived it. With an element that was really destroyed, that write would go to freed memory.
  EXPECT_TRUE(t.button->pressed);
}

TEST(Mouse, EnterAndLeaveSetHoverAndRepaintOwnBounds) {
  RecordingWindow host;
  ClickTree t;
  // The tree is built without a window, so the button needs one here for its repaints to be
  // recorded.
  t.button->window = host.window();
  t.button->on_mouse_enter();
  EXPECT_TRUE(t.button->hovered);
  t.button->on_mouse_leave();
  EXPECT_FALSE(t.button->hovered);
  EXPECT_EQ(host.rects, (std::vector<Rect>{t.button->bounds, t.button->bounds}));
  t.button->on_focus();
  EXPECT_TRUE(t.button->focused);
  t.button->on_blur();
  EXPECT_FALSE(t.button->focused);
}

TEST(ScrollBar, GeometryFollowsContentAndOffset) {
  struct Case {
    const char* what;
    float scale;
    int height, content, offset;
    bool exists;
    // Order: track x, bar width, thumb y, thumb height, largest offset. In the first row the thumb
    // is 300 x 300 / 600 = 150 high and the offset can reach 600 - 300 = 300. In the third the
    // proportional height would be 3, so the minimum of 36 x 2 = 72 applies.
    mui::ScrollbarGeometry expected;
  } cases[] = {
      {"top", 1.0f, 300, 600, 0, true, {100 - 2 - 7, 7, 0, 150, 300}},
      {"bottom", 1.0f, 300, 600, 300, true, {91, 7, 150, 150, 300}},
      {"thumb never below 36 x scale", 2.0f, 300, 30000, 0, true, {100 - 4 - 14, 14, 0, 72, 29700}},
      {"content fits", 1.0f, 300, 300, 0, false, {}},
  };
  for (const auto& c : cases) {
    Element e;
    e.scrollable = true;
    e.bounds = {0, 0, 100, c.height};
    e.content_height = c.content;
    e.scroll_offset = c.offset;
    auto g = mui::scrollbar_geometry(e, c.scale);
    ASSERT_EQ(g.has_value(), c.exists) << c.what;
    if (!g) continue;
    EXPECT_EQ(g->track_x, c.expected.track_x) << c.what;
    EXPECT_EQ(g->bar_width, c.expected.bar_width) << c.what;
    EXPECT_EQ(g->thumb_y, c.expected.thumb_y) << c.what;
    EXPECT_EQ(g->thumb_height, c.expected.thumb_height) << c.what;
    EXPECT_EQ(g->max_offset, c.expected.max_offset) << c.what;
  }
  Element plain;
  plain.bounds = {0, 0, 100, 300};
  plain.content_height = 600;
  EXPECT_FALSE(mui::scrollbar_geometry(plain, 1.0f)) << "not scrollable";
}

TEST(ScrollBar, TrackPressCentresTheThumbAndDragsInTheSamePress) {
  RecordingWindow host;
  Element e;
  e.window = host.window();
  e.scrollable = true;
  e.bounds = {0, 0, 100, 300};
  e.content_height = 600;
  // Thumb 150 high; pressing at y 225 centres it there: (225 - 75) / 150 = 1.
  e.on_mouse_down(95, 225, MouseButton::Left);
  EXPECT_EQ(e.scroll_offset, 300);
  EXPECT_TRUE(e.scrollbar_dragging);
  // One press asks for one relayout and one repaint, although it both jumps and starts the drag.
  EXPECT_EQ(host.relayouts, 1);
  EXPECT_EQ(host.repaints, 1);
  e.on_mouse_move(95, 150);  // 75 px up moves the content 75 x 300 / 150
  EXPECT_EQ(e.scroll_offset, 150);
  e.on_mouse_move(95, -500);
  EXPECT_EQ(e.scroll_offset, 0) << "clamped";
  // Set by hand to show that the release which ends a drag also clears the pressed state.
  e.pressed = true;
  e.on_mouse_up(95, 0, MouseButton::Left);
  EXPECT_FALSE(e.scrollbar_dragging);
  EXPECT_FALSE(e.pressed);

  // A press on the thumb starts a drag without jumping; presses elsewhere do nothing.
  e.on_mouse_down(95, 10, MouseButton::Left);
  EXPECT_EQ(e.scroll_offset, 0);
  EXPECT_TRUE(e.scrollbar_dragging);
  // Reset by hand, so that the next two presses, one beside the bar and one with the right button,
  // would be seen if they started a drag.
  e.scrollbar_dragging = false;
  e.on_mouse_down(50, 250, MouseButton::Left);
  e.on_mouse_down(95, 250, MouseButton::Right);
  EXPECT_FALSE(e.scrollbar_dragging);
}

TEST(ScrollBar, WheelOverAPlainChildScrollsTheScrollableAncestor) {
  RecordingWindow host;
  Element col;
  col.window = host.window();
  col.scrollable = true;
  Element* row = col.add_child();
  Element* leaf = row->add_child();
  // A negative delta raises the offset by the same amount. Neither row nor leaf is scrollable, so
  // the event climbs two levels to col. No content height is set here, so the test fixes the floor
  // at 0 and says nothing about an upper limit.
  leaf->on_mouse_wheel(-120);
  EXPECT_EQ(col.scroll_offset, 120);
  leaf->on_mouse_wheel(500);
  EXPECT_EQ(col.scroll_offset, 0) << "floored at 0";
  EXPECT_EQ(host.relayouts, 2);
}

// The preparation walk only hands the context on; a test needs no real one.
mui::RenderContext& unused_context() {
  // No context is ever constructed in this storage, so a prepare override reached with it must not
  // touch its argument; the probes below leave it unnamed.
  alignas(std::max_align_t) static unsigned char storage[16];
  return *reinterpret_cast<mui::RenderContext*>(storage);
}

TEST(Walks, VisibilityReachesEveryElementAndPreparationSkipsHiddenAndFarOnes) {
  // Static because the member functions of a local class cannot use an automatic variable of the
  // enclosing function.
  static int calls = 0;  // numbers the preparations in the order they run
  struct Probe : Element {
    void on_visibility_changed(bool shown) override { last_shown = shown ? 1 : 0; }
    void prepare_paint(mui::RenderContext&) override {
      ++prepared;
      prepared_at = ++calls;
    }
    void prepare_unpainted(mui::RenderContext&) override {
      ++unpainted;
      unpainted_at = ++calls;
    }
    // -1 means that the walk never told this element anything, which keeps a missed element apart
    // from one told that it is hidden.
    int last_shown = -1;
    int prepared = 0;
    int unpainted = 0;
    int prepared_at = 0;
    int unpainted_at = 0;
  };
  RecordingWindow host;
  Probe root;
  root.window = host.window();
  root.bounds = {0, 0, 1000, 1000};
  auto add = [&](Element& parent, Rect r) {
    auto* p = parent.add_child<Probe>();
    p->bounds = r;
    return p;
  };
  Probe* near = add(root, {100, 100, 10, 10});
  Probe* far = add(root, {300, 300, 10, 10});
  Probe* hidden = add(root, {100, 100, 10, 10});
  hidden->hidden_by_container = true;
  // Not hidden itself: it has to be reported as hidden, and skipped by the preparation, because of
  // its parent.
  Probe* under_hidden = add(*hidden, {100, 100, 10, 10});

  Element::propagate_visibility(root, true);
  EXPECT_EQ(root.last_shown, 1);
  EXPECT_EQ(near->last_shown, 1);
  EXPECT_EQ(hidden->last_shown, 0);
  EXPECT_EQ(under_hidden->last_shown, 0);

  // Within 28 px (at scale 1) of the dirty rectangle still counts as near.
  const Rect dirty{137, 137, 50, 50};
  Element::prepare_tree(root, unused_context(), &dirty);
  EXPECT_EQ(root.prepared, 1);
  EXPECT_EQ(near->prepared, 1);
  EXPECT_EQ(far->prepared, 0);
  EXPECT_EQ(hidden->prepared, 0);
  EXPECT_EQ(under_hidden->prepared, 0);
  host.scale = 0.5f;  // margin 14: (110 + 14) <= 137 leaves it out
  Element::prepare_tree(root, unused_context(), &dirty);
  EXPECT_EQ(near->prepared, 1);
  // Without a dirty rectangle nothing counts as far, so the far element gets its first ordinary
  // preparation.
  Element::prepare_tree(root, unused_context(), nullptr);
  EXPECT_EQ(far->prepared, 1);
  EXPECT_EQ(far->unpainted, 0) << "only a whole frame prepares what it leaves out";

  // A whole frame: the far element, and the children of a clipping element
  // that lie outside it, are prepared as unpainted, after every element the
  // frame paints (a far element ahead of them in the tree included); hidden
  // ones not at all.
  Probe* clip = add(root, {130, 130, 40, 40});
  clip->clips_children = true;
  Probe* inside = add(*clip, {140, 140, 10, 10});
  // Bounds are window coordinates, not relative to the parent. The rectangle reaches down to 187,
  // and with the margin to 215, past this element's top at 200; cut to the clip it ends at 170,
  // and 198 falls short.
  Probe* clipped = add(*clip, {140, 200, 10, 10});  // near the rectangle, far from its part over the clip
  host.scale = 1.0f;
  Element::prepare_tree(root, unused_context(), &dirty, true);
  EXPECT_EQ(inside->prepared, 1);
  EXPECT_EQ(inside->unpainted, 0);
  EXPECT_EQ(clipped->prepared, 0);
  EXPECT_EQ(clipped->unpainted, 1);
  EXPECT_EQ(far->prepared, 1);
  EXPECT_EQ(far->unpainted, 1);
  EXPECT_EQ(hidden->unpainted + under_hidden->unpainted, 0);
  for (const Probe* painted : {&root, near, clip, inside}) {
    // Each walk overwrites prepared_at, so these numbers come from the whole frame above. The far
    // element was added before clip, so preparing in plain tree order would number it ahead of
    // clip and inside and fail here.
    for (const Probe* left_out : {far, clipped}) EXPECT_LT(painted->prepared_at, left_out->unpainted_at);
  }
}

TEST(ElementTest, ShowsHoverOnlyWhereTheLookFollowsTheHoverProgress) {
  struct Case {
    const char* what;
    // Colour 0 means that none is set. The hover shows if the kind paints it itself, or if there
    // is a hover colour and no selected colour covers it, which takes both the selected state and
    // a selected colour.
    uint32_t hover_colour, selected_colour;
    bool selected, paints_hover;
    bool shows;
  } cases[] = {
      {"a plain element", 0, 0, false, false, false},
      {"an item with a hover colour", 0xFF102030, 0, false, false, true},
      {"a selected item without a selected colour", 0xFF102030, 0, true, false, true},
      {"a selected item whose selected colour covers the hover", 0xFF102030, 0xFF405060, true, false, false},
      {"an unselected item with both colours", 0xFF102030, 0xFF405060, false, false, true},
      {"an item with only a selected colour", 0, 0xFF405060, false, false, false},
      {"a kind that paints its hover", 0, 0, false, true, true},
      {"a selected kind that paints its hover", 0xFF102030, 0xFF405060, true, true, true},
  };
  for (const Case& c : cases) {
    Element e;
    e.item_hover_color = c.hover_colour;
    e.item_selected_color = c.selected_colour;
    e.selected = c.selected;
    e.paints_hover = c.paints_hover;
    EXPECT_EQ(e.shows_hover(), c.shows) << c.what;
  }
}

TEST(ElementTest, BaseDefaults) {
  Element e;
  EXPECT_EQ(e.type_name(), L"Element");
  EXPECT_EQ(mui::Panel().type_name(), L"Panel");
  EXPECT_EQ(e.overlay_hit_test(1, 1), &e);
  EXPECT_EQ(e.popup_rect(), Rect{});
  // Accepting focus on a press and being able to take focus are separate answers: the base says
  // yes to the first and no to the second.
  EXPECT_TRUE(e.focus_on_press(0, 0));
  EXPECT_FALSE(e.can_focus());
  EXPECT_EQ(e.cursor_at(0, 0), mui::CursorKind::Default);
  EXPECT_TRUE(e.accepts_children);
  EXPECT_EQ(e.fade_rate, 0.12f);
  EXPECT_EQ(e.gradient_angle, 90.0f);
  EXPECT_EQ(e.frosted_blur, 16.0f);
  EXPECT_FALSE(e.measure_cache.valid);
  EXPECT_EQ(e.measure_cache.max_width, -1.0f);
}

}  // namespace
