/*
 * Checks how a tree of elements is measured and then arranged, using a measurer with simple fixed
 * text sizes so that expected numbers can be worked out by hand. Most tests build a small tree,
 * run measure and layout or one of them, and compare the resulting fields. Requests, margins, gaps
 * and measured sizes are logical, while bounds are physical pixels, so tests at a scale other than
 * 1 also check the conversion and its rounding. Measuring comes before arranging, because it can
 * rewrite the requested size of auto-sized elements.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "src/core/element/element.h"
#include "src/core/layout/layout.h"
#include "src/core/theme/theme.h"

namespace mui {
// GoogleTest finds this by argument-dependent lookup, so it has to be in the namespace of Rect. It
// makes a failed comparison print readable coordinates.
void PrintTo(const Rect& r, std::ostream* os) { *os << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")"; }
}  // namespace mui

namespace {

using mui::Element;
using mui::Rect;

// Text is 8 physical pixels per character and 20 per line at scale 1 (font
// size 14); it wraps to several lines when wider than the limit.
class FakeMeasurer : public mui::ITextMeasurer {
 public:
  void measure_text(const std::wstring& text, float font_size, const std::wstring&, float max_width, float* width,
                    float* height) override {
    ++calls;
    // Kept so that tests can check what limit and font size the element passed on.
    last_max_width = max_width;
    last_font_size = font_size;
    const float unit = font_size / 14.0f * scale;
    const float natural = static_cast<float>(text.size()) * 8.0f * unit;
    const float line = 20.0f * unit;
    if (natural < max_width) {
      *width = natural;
      *height = line;
    } else {
      *width = max_width;
      *height = line * std::ceil(natural / max_width);
    }
  }
  // Has to be set to the scale given to measure; the two are not linked.
  float scale = 1.0f;
  // A call count that stays the same shows that the element reused its earlier measurement.
  int calls = 0;
  float last_max_width = 0.0f;
  float last_font_size = 0.0f;
};

// A size of 0 means that none is requested. The tweak runs last, so it can override anything set
// before it, including the requested rectangle.
Element* child(Element& parent, int w, int h, std::function<void(Element&)> tweak = nullptr) {
  Element* c = parent.add_child();
  c->requested = Rect{0, 0, w, h};
  if (tweak) tweak(*c);
  return c;
}

// Runs the two passes in their required order. The fallback measurer follows the given scale; one
// supplied by the caller has to be set to it already.
void run_layout(Element& root, float scale, mui::ITextMeasurer* measurer = nullptr) {
  FakeMeasurer fallback;
  fallback.scale = scale;
  mui::Theme theme;
  root.measure(measurer ? *measurer : fallback, theme, scale);
  root.layout(scale);
}

// One arrangement to check. The parent's bounds and the expected ones are physical, whereas the
// sizes set in build are logical and get multiplied by scale.
struct LayoutCase {
  const char* what;
  int kind;
  Rect parent_bounds;
  float scale;
  std::function<void(Element&)> build;  // sets parent fields and adds children
  std::vector<Rect> expected;            // bounds of the children in list order
};

TEST(Layout, ArrangesChildrenOfEveryKind) {
  const LayoutCase cases[] = {
      {"row: three equal growers share 284 with the remainder last", mui::LayoutRow, {0, 0, 300, 40}, 1.0f,
       [](Element& p) {
         // Two gaps of 8 leave 284. The first child takes 284 / 3 rounded down, 94, and the
         // remaining 190 split into 95 and 95, so the row ends exactly at 300.
         p.gap = 8;
         for (int i = 0; i < 3; ++i) child(p, 0, 0, [](Element& c) { c.grow = 1; });
       },
       {{0, 0, 94, 40}, {102, 0, 95, 40}, {205, 0, 95, 40}}},
      {"row: a grower below its minimum is frozen at it, the other takes the rest", mui::LayoutRow, {0, 0, 100, 20},
       1.0f,
       [](Element& p) {
         // Shares by weight would be 25 and 75. As 25 is below the minimum of 40, that child is
         // fixed at 40 and the other gets the remaining 60.
         child(p, 0, 0, [](Element& c) { c.grow = 1; c.min_w = 40; });
         child(p, 0, 0, [](Element& c) { c.grow = 3; });
       },
       {{0, 0, 40, 20}, {40, 0, 60, 20}}},
      {"row: a grower above its maximum keeps it; justify ignored while growing", mui::LayoutRow, {0, 0, 300, 20},
       1.0f,
       [](Element& p) {
         // Equal shares would be 150 each. The first child stops at 50 and the other takes 250,
         // which leaves no free space to centre in.
         p.justify = mui::JustifyCenter;
         child(p, 0, 0, [](Element& c) { c.grow = 1; c.max_w = 50; });
         child(p, 0, 0, [](Element& c) { c.grow = 1; });
       },
       {{0, 0, 50, 20}, {50, 0, 250, 20}}},
      {"row: unset cross size stretches; align centre and end place set ones", mui::LayoutRow, {10, 20, 200, 100},
       1.0f,
       [](Element& p) {
         // With no requested height this child fills the row's 100, while the next two keep their
         // 40. Margins are given as left, top, right, bottom, so the third child starts 10 lower.
         child(p, 30, 0);
         child(p, 30, 40);
         child(p, 30, 40, [](Element& c) { c.margin = {0, 10, 0, 0}; });
       },
       {{10, 20, 30, 100}, {40, 20, 30, 40}, {70, 30, 30, 40}}},
      {"row: align centre", mui::LayoutRow, {0, 0, 100, 100}, 1.0f,
       [](Element& p) {
         // The free 59 pixels halve to 29.5, which rounds down to 29.
         p.align = mui::AlignCenter;
         child(p, 30, 41);
       },
       {{0, 29, 30, 41}}},
      {"row: align end with cross margin", mui::LayoutRow, {0, 0, 100, 100}, 1.0f,
       [](Element& p) {
         // The bottom margin counts against the end edge: 100 - 5 - 40 = 55.
         p.align = mui::AlignEnd;
         child(p, 30, 40, [](Element& c) { c.margin = {0, 0, 0, 5}; });
       },
       {{0, 55, 30, 40}}},
      {"column: space between splits the free space into equal gaps", mui::LayoutColumn, {0, 0, 100, 300}, 1.0f,
       [](Element& p) {
         // Three children of 40 leave 180 of 300, so two spaces of 90 put them at 0, 130 and 260.
         // The gap of 10 is contained in the 90 and not added to it.
         p.justify = mui::JustifySpaceBetween;
         p.gap = 10;
         for (int i = 0; i < 3; ++i) child(p, 50, 40);
       },
       {{0, 0, 50, 40}, {0, 130, 50, 40}, {0, 260, 50, 40}}},
      {"column: space between with one child stays at the start", mui::LayoutColumn, {0, 0, 100, 300}, 1.0f,
       [](Element& p) {
         // A single child has no space between to share out, so the division by the number of
         // spaces must not take place.
         p.justify = mui::JustifySpaceBetween;
         child(p, 50, 40);
       },
       {{0, 0, 50, 40}}},
      {"column: align stretch, justify end, padding and margins", mui::LayoutColumn, {0, 0, 100, 200}, 1.0f,
       [](Element& p) {
         // Explicit stretching overrides the requested width of 30: 100 less padding 5 and 15 and
         // margins 2 and 4 is 74. The bottom edge lies at 200 - 20 - 5 = 175, so the top is at
         // 135.
         p.align = mui::AlignStretch;
         p.justify = mui::JustifyEnd;
         p.padding = {5, 10, 15, 20};
         child(p, 30, 40, [](Element& c) { c.margin = {2, 3, 4, 5}; });
       },
       {{7, 135, 74, 40}}},
      {"column: hidden children take no space", mui::LayoutColumn, {0, 0, 100, 200}, 1.0f,
       [](Element& p) {
         // The fourth child follows the first directly at 40 + 10. If hidden children still
         // counted for gaps it would start lower.
         p.gap = 10;
         child(p, 50, 40);
         child(p, 50, 40, [](Element& c) { c.visible = false; });
         child(p, 50, 40, [](Element& c) { c.hidden_by_container = true; });
         child(p, 50, 40);
       },
       {{0, 0, 50, 40}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 50, 50, 40}}},
      {"column at scale 1.5: margins, gap and sizes convert", mui::LayoutColumn, {0, 0, 300, 300}, 1.5f,
       [](Element& p) {
         // Each value is rounded by itself: 7 becomes 10.5 and then 11, 21 becomes 31.5 and then
         // 32. The second child starts at 11 + 32 + 11 = 54.
         p.gap = 7;
         child(p, 21, 21, [](Element& c) { c.margin = {7, 7, 0, 0}; });
         child(p, 21, 21);
       },
       {{11, 11, 32, 32}, {0, 54, 32, 32}}},
      {"grid: cell width 93, the fourth child starts a row below the tallest", mui::LayoutGrid, {0, 0, 300, 500}, 1.0f,
       [](Element& p) {
         // Two gaps leave 280, and a third of that rounds down to 93, whatever width a child
         // requests. The tallest cell is 5 + 50 + 5 = 60 with its margins, so the next row starts
         // at 60 + 10 = 70.
         p.grid_columns = 3;
         p.gap = 10;
         child(p, 500, 30);
         child(p, 0, 50, [](Element& c) { c.margin = {0, 5, 0, 5}; });
         child(p, 0, 20);
         child(p, 0, 20);
       },
       {{0, 0, 93, 30}, {103, 5, 93, 50}, {206, 0, 93, 20}, {0, 70, 93, 20}}},
      {"grid: default row height of 60 logical pixels at scale 2", mui::LayoutGrid, {0, 0, 400, 400}, 2.0f,
       [](Element& p) { child(p, 0, 0); },
       {{0, 0, 400, 120}}},
      {"grid: fewer than one column acts as one", mui::LayoutGrid, {0, 0, 100, 400}, 1.0f,
       [](Element& p) {
         p.grid_columns = -3;
         child(p, 0, 10);
         child(p, 0, 10);
       },
       {{0, 0, 100, 10}, {0, 10, 100, 10}}},
      {"free: width 0 fills to the right edge less margins; invisible children too", mui::LayoutFree,
       {0, 0, 200, 100}, 1.0f,
       [](Element& p) {
         // The position is 20 + 5 = 25, and the width reaches to 200 - 7, which makes 168.
         child(p, 0, 30, [](Element& c) { c.requested.x = 20; c.margin = {5, 0, 7, 0}; });
         // A height of 0 fills downwards in the same way: 100 - 60 = 40. A negative position is
         // kept as it is.
         child(p, 40, 0, [](Element& c) { c.requested.x = -10; c.requested.y = 60; c.visible = false; });
       },
       {{25, 0, 168, 30}, {-10, 60, 40, 40}}},
      {"free: limits apply to requested sizes", mui::LayoutFree, {0, 0, 200, 100}, 2.0f,
       [](Element& p) { child(p, 500, 5, [](Element& c) { c.max_w = 50; c.min_h = 10; }); },
       {{0, 0, 100, 20}}},
  };
  for (const auto& c : cases) {
    Element root;
    root.layout_kind = c.kind;
    // Nothing arranges the root itself, so its bounds have to be given before layout runs.
    root.bounds = c.parent_bounds;
    c.build(root);
    run_layout(root, c.scale);
    ASSERT_EQ(root.children.size(), c.expected.size()) << c.what;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      // Outside a free layout hidden children are not arranged, so their expected entries merely
      // keep the indexes in step. A free layout does place them, and there they are compared.
      if (!root.children[i]->visible && c.kind != mui::LayoutFree) continue;
      if (root.children[i]->hidden_by_container) continue;
      EXPECT_EQ(root.children[i]->bounds, c.expected[i]) << c.what << " child " << i;
    }
  }
}

TEST(Layout, ScrollableColumnClampsOffsetAndMovesChildren) {
  Element col;
  col.layout_kind = mui::LayoutColumn;
  col.scrollable = true;
  col.bounds = {0, 0, 100, 300};
  for (int i = 0; i < 5; ++i) child(col, 50, 100);
  // Far beyond the end: five children of 100 in a height of 300 can scroll by at most 200. Layout
  // writes the clamped value back and shifts the children up by it, which puts the last one at 400
  // - 200.
  col.scroll_offset = 1000;
  run_layout(col, 1.0f);
  EXPECT_EQ(col.content_height, 500);
  EXPECT_EQ(col.scroll_offset, 200);
  EXPECT_EQ(col.children[0]->bounds.y, -200);
  EXPECT_EQ(col.children[4]->bounds.y, 200);

  col.scroll_offset = -5;
  run_layout(col, 1.0f);
  EXPECT_EQ(col.scroll_offset, 0);
  EXPECT_EQ(col.children[0]->bounds.y, 0);
}

TEST(Layout, ScrollableRowGridAndFreeSetNoContentHeight) {
  for (int kind : {mui::LayoutRow, mui::LayoutGrid, mui::LayoutFree}) {
    Element e;
    e.layout_kind = kind;
    e.scrollable = true;
    e.bounds = {0, 0, 100, 50};
    for (int i = 0; i < 4; ++i) child(e, 200, 200);
    // An offset that a scrolling column would clamp. The other kinds have to leave it untouched.
    e.scroll_offset = 77;
    run_layout(e, 1.0f);
    EXPECT_EQ(e.content_height, 0) << kind;
    EXPECT_EQ(e.scroll_offset, 77) << kind;
  }
}

TEST(Layout, ExtremeValuesSaturateInsteadOfWrapping) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  for (int kind : {mui::LayoutFree, mui::LayoutRow, mui::LayoutColumn, mui::LayoutGrid}) {
    Element e;
    e.layout_kind = kind;
    // The origin is 100 pixels below the largest int32_t, so adding the scaled padding or a margin
    // already passes the limit. A sum that wrapped round would turn negative, which the checks for
    // 0 and above catch.
    e.bounds = {kMax - 100, kMax - 100, kMax, kMax};
    e.gap = 1000000;
    e.padding = {1000000, 1000000, 0, 0};
    for (int i = 0; i < 3; ++i) {
      child(e, 1000000, 1000000, [](Element& c) {
        c.requested.x = 1000000;
        c.requested.y = 1000000;
        c.margin = {1000000, 1000000, 1000000, 1000000};
      });
    }
    run_layout(e, 1.5f);
    for (const auto& c : e.children) {
      EXPECT_GE(c->bounds.x, 0) << kind;
      EXPECT_GE(c->bounds.y, 0) << kind;
      EXPECT_GE(c->bounds.w, 0) << kind;
      EXPECT_GE(c->bounds.h, 0) << kind;
    }
    // Saturated sums stop at exactly the maximum, so the last child has to sit there in each of
    // the four kinds.
    EXPECT_EQ(e.children.back()->bounds.x, kMax) << kind;
  }
}

TEST(Layout, NestedLayoutReachesGrandchildren) {
  Element root;
  root.layout_kind = mui::LayoutColumn;
  root.bounds = {0, 0, 200, 200};
  // Without a width the row fills the column's 200. The leaf then grows to that width and
  // stretches to the height of 50, which works only if the row's bounds are set before its own
  // children are arranged.
  Element* row = child(root, 0, 50);
  row->layout_kind = mui::LayoutRow;
  Element* leaf = child(*row, 0, 0, [](Element& c) { c.grow = 1; });
  run_layout(root, 1.0f);
  EXPECT_EQ(row->bounds, (Rect{0, 0, 200, 50}));
  EXPECT_EQ(leaf->bounds, (Rect{0, 0, 200, 50}));
}

TEST(Measure, TextWidthAddsPaddingAndTwoPixelsAndUsesTheCache) {
  FakeMeasurer m;
  mui::Theme theme;
  Element e;
  e.text = L"abcde";  // 40 x 20
  e.padding = {3, 4, 5, 6};
  e.measure(m, theme, 1.0f);
  EXPECT_EQ(e.measured_w, 3 + 5 + 40 + 2);
  EXPECT_EQ(e.measured_h, 4 + 6 + 20);
  EXPECT_EQ(m.last_font_size, theme.font_size);
  EXPECT_EQ(m.calls, 1);

  e.measure(m, theme, 1.0f);
  EXPECT_EQ(m.calls, 1) << "unchanged inputs reuse the measurement";
  // Doubling the font size must invalidate the cached result: 5 characters at 16 make 80, plus 8
  // of padding and 2.
  e.font_size = 28.0f;
  e.measure(m, theme, 1.0f);
  EXPECT_EQ(m.calls, 2);
  EXPECT_EQ(e.measured_w, 8 + 80 + 2);
  // The measurer now returns 160 physical pixels, which divided by scale 2 are the same 80 logical
  // ones.
  m.scale = 2.0f;
  e.measure(m, theme, 2.0f);
  EXPECT_EQ(m.calls, 3) << "a new scale measures again";
  EXPECT_EQ(e.measured_w, 8 + 80 + 2) << "results are logical";
}

TEST(Measure, AutoSizedTextWrapsWithinTheLimitLessPadding) {
  FakeMeasurer m;
  m.scale = 1.5f;
  mui::Theme theme;
  Element e;
  e.text = std::wstring(40, L'x');  // 320 logical wide on one line
  e.padding = {10, 0, 10, 0};
  e.auto_size = true;
  e.auto_size_max_width = 200;
  // The limit of 200 less 20 of padding is 180, or 270 physical. The text needs 480 physical, so
  // it wraps to two lines of 30, which come back as 40 logical.
  e.measure(m, theme, 1.5f);
  EXPECT_FLOAT_EQ(m.last_max_width, 180.0f * 1.5f);
  EXPECT_EQ(e.measured_w, 20 + 180 + 2);
  EXPECT_EQ(e.measured_h, 20 * 2);
  EXPECT_EQ(e.requested.w, e.measured_w);
  EXPECT_EQ(e.requested.h, e.measured_h);

  // Without auto size and a maximum width the measurer gets a limit so large that the text stays
  // on one line.
  Element unlimited;
  unlimited.text = L"x";
  unlimited.measure(m, theme, 1.5f);
  EXPECT_FLOAT_EQ(m.last_max_width, 1000000.0f);
  EXPECT_EQ(unlimited.requested.w, 0) << "without auto size the request stays";
}

TEST(Measure, ContainersSumTheirChildren) {
  struct Case {
    const char* what;
    int kind;
    int expected_w, expected_h;
  } cases[] = {
      {"row", mui::LayoutRow, 2 + 30 + 8 + 45 + 8 + 3, 1 + 52 + 4},
      {"column", mui::LayoutColumn, 2 + 45 + 3, 1 + 20 + 8 + 52 + 8 + 4},
      {"free keeps its request", mui::LayoutFree, 11, 12},
      {"grid keeps its request", mui::LayoutGrid, 11, 12},
  };
  for (const auto& c : cases) {
    FakeMeasurer m;
    mui::Theme theme;
    Element p;
    p.layout_kind = c.kind;
    p.gap = 8;
    p.padding = {2, 1, 3, 4};
    p.requested = {0, 0, 11, 12};
    child(p, 30, 20);
    // The minimum raises the width from 40 to 45, and the top margin raises the height from 50 to
    // 52. The sums use these outer sizes.
    child(p, 40, 50, [](Element& e) { e.min_w = 45; e.margin = {0, 2, 0, 0}; });
    child(p, 0, 0);  // measures 0 x 0, still counts for a gap
    // Adds neither size nor a gap: the row counts two gaps for its three visible children.
    child(p, 99, 99, [](Element& e) { e.visible = false; });
    p.measure(m, theme, 1.0f);
    EXPECT_EQ(p.measured_w, c.expected_w) << c.what;
    EXPECT_EQ(p.measured_h, c.expected_h) << c.what;
  }
}

TEST(Measure, AutoSizedContainerTakesItsHeightAndWidthOnlyInsideARow) {
  for (int parent_kind : {mui::LayoutRow, mui::LayoutColumn}) {
    FakeMeasurer m;
    mui::Theme theme;
    Element parent;
    parent.layout_kind = parent_kind;
    // The request of 500 x 500 shows which side auto sizing replaces. The height becomes the
    // content's 20 under both parents, while the width becomes 30 inside a row and stays 500
    // inside a column.
    Element* col = child(parent, 500, 500);
    col->layout_kind = mui::LayoutColumn;
    col->auto_size = true;
    child(*col, 30, 20);
    parent.measure(m, theme, 1.0f);
    EXPECT_EQ(col->requested.h, 20);
    EXPECT_EQ(col->requested.w, parent_kind == mui::LayoutRow ? 30 : 500);
  }
}

TEST(Measure, ClampsToMinimumAndMaximum) {
  FakeMeasurer m;
  mui::Theme theme;
  Element e;
  e.requested = {0, 0, 500, 5};
  e.max_w = 100;
  e.min_h = 30;
  e.measure(m, theme, 1.0f);
  EXPECT_EQ(e.measured_w, 100);
  EXPECT_EQ(e.measured_h, 30);
  e.max_w = 10;
  e.min_w = 50;  // a maximum below the minimum acts as the minimum
  e.measure(m, theme, 1.0f);
  EXPECT_EQ(e.measured_w, 50);
}

TEST(AspectPass, TurnsLaidOutWidthIntoRequestedHeight) {
  Element root;
  root.bounds = {0, 0, 400, 400};
  Element* boxed = child(root, 0, 0, [](Element& c) { c.aspect_ratio = 0.5f; });
  Element* hidden = child(root, 0, 0, [](Element& c) { c.aspect_ratio = 0.5f; c.visible = false; });
  // The aspect pass reads laid-out widths, so a layout has to come first. The child fills the 400
  // physical pixels; half of that is 200, stored as a request of 100 logical at scale 2.
  root.layout(2.0f);
  mui::aspect_pass(root, 2.0f);
  EXPECT_EQ(boxed->requested.h, 100);
  EXPECT_EQ(hidden->requested.h, 0) << "hidden elements are skipped";
  // The pass changes the request and not the bounds, so a second layout is needed before the new
  // height takes effect.
  run_layout(root, 2.0f);
  EXPECT_EQ(boxed->bounds.h, 200);
}

}  // namespace
