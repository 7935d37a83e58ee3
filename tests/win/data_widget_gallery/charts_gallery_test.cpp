// Charts of every kind drawn light and dark, the value tooltip that follows
// the pointer, and the sampling of a long series.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "src/widgets/chart.h"
#include "tests/support/harness/real_pointer.h"
#include "tests/win/data_widget_gallery/gallery_support.h"

namespace {

using namespace gallery;

mui::Chart* chart(TestWindow& w, mui::Rect at, int kind, const wchar_t* values, const wchar_t* labels) {
  mui::ChartData data;
  EXPECT_EQ(mui::parse_chart_data(kind, values, labels, data), mui::LastErrorCode::Success);
  return place<mui::Chart>(w, at, nullptr, kind, std::move(data));
}

// A series of n values made by value(i, r) for point i and a pseudo-random
// r in 0..255 from a fixed seed.
template <class Value>
mui::ChartData series(int n, Value value) {
  mui::ChartData data;
  uint32_t state = 12345;
  for (int i = 0; i < n; ++i) {
    state = state * 1664525u + 1013904223u;
    data.values.push_back(value(i, state >> 24));
  }
  data.labels.resize(data.values.size());
  return data;
}

TEST(ChartsGallery, EveryKindInBothThemes) {
  const wchar_t* week = L"12|28|19|35|24|40|31";
  const wchar_t* days = L"Mon|Tue|Wed|Thu|Fri|Sat|Sun";
  for (const Look& look : kLooks) {
    SCOPED_TRACE(testing::Message() << look.name);
    TestWindow w(look.flags, 900, 640);
    ASSERT_TRUE(w.window);
    const mui::Theme& t = w->theme;
    chart(w, {20, 20, 420, 280}, mui::ChartLine, week, days);
    chart(w, {460, 20, 420, 280}, mui::ChartBar, week, days);
    chart(w, {20, 330, 420, 280}, mui::ChartPie, L"1|1|2", L"North|East|South");
    chart(w, {460, 330, 420, 280}, mui::ChartArea, week, days);
    w->relayout();
    const Image image = w.frame();
    ASSERT_FALSE(image.empty());
    save_png(image, std::wstring(L"data_charts_") + look.name);

    // Plots 368 x 244 from 40 right and 10 below each chart's corner, axis
    // maximum 50: point i of 7 at x = left + round(367 i / 6).
    EXPECT_PIXEL(image, 60 + 184, 274 - 170, t.accent) << "the line's marker at Thursday, 35";
    EXPECT_PIXEL(image, 500 + 165 + 18, 200, t.accent) << "Thursday's bar";
    EXPECT_PIXEL(image, 500 + 165 - 3, 200, t.window_bg) << "between two bars";
    EXPECT_PIXEL(image, 684, 575, over((t.accent & 0x00FFFFFFu) | 0x33000000u, t.window_bg));
    // The pie: 1, 1 and 2 give a quarter, a quarter and a half clockwise from
    // 12 o'clock, centred at (125, 470) with radius 97.
    const auto at_angle = [&](double degrees, int* x, int* y) {
      *x = 125 + static_cast<int>(std::lround(48 * std::cos(degrees * 3.14159265 / 180)));
      *y = 470 + static_cast<int>(std::lround(48 * std::sin(degrees * 3.14159265 / 180)));
    };
    int x = 0, y = 0;
    at_angle(-45, &x, &y);
    EXPECT_PIXEL(image, x, y, mui::kChartPalette[0]);
    at_angle(45, &x, &y);
    EXPECT_PIXEL(image, x, y, mui::kChartPalette[1]);
    at_angle(180, &x, &y);
    EXPECT_PIXEL(image, x, y, mui::kChartPalette[2]);
    EXPECT_PIXEL(image, 261, 443, mui::kChartPalette[0]) << "the first legend swatch";
  }
}

// A line chart at (20, 20, 400, 260) of 10, 20, 30, 40, 50: plot from x 60,
// 348 wide, from y 30 to 254, axis maximum 50.
TEST(ChartsGallery, TheTooltipFollowsThePointerAndStaysInside) {
  TestWindow w(kLight | kNoTitleBar, 480, 320);
  ASSERT_TRUE(w.window);
  mui::Chart* c = chart(w, {20, 20, 400, 260}, mui::ChartLine, L"10|20|30|40|50", nullptr);
  w->relayout();
  // Shown, so that the real pointer can lie on it: a hover ends once the
  // system finds the pointer off the window.
  w->show();
  pump();
  const mui::Theme& t = w->theme;
  struct Case {
    int x;
    int hover;
    int sample_x, sample_y;  // inside the tooltip, above its text
  };
  const Case cases[] = {
      {234, 2, 234, 90},  // above the point at (234, 120)
      {407, 4, 410, 41},  // the top point: the box flips below it and keeps inside the right edge
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.x);
    ASSERT_TRUE(harness::post_pointer(w->handle, WM_MOUSEMOVE, 0, k.x, 150));
    pump();
    EXPECT_EQ(c->hover, k.hover);
    const Image image = w.frame();
    save_png(image, L"data_chart_tooltip_" + std::to_wstring(k.hover));
    EXPECT_PIXEL(image, k.sample_x, k.sample_y, t.text_primary);
  }
  const Image edge = w.frame();
  EXPECT_PIXEL(edge, 419, 45, t.text_primary) << "the box ends at the chart's right edge";
  EXPECT_PIXEL(edge, 421, 45, t.window_bg);
  ASSERT_TRUE(harness::post_pointer(w->handle, WM_MOUSEMOVE, 0, 10, 150));
  pump();
  EXPECT_EQ(c->hover, -1) << "outside the chart";
}

TEST(ChartsGallery, ALongSeriesIsDrawnFromAtMostTwoSamplesAPixel) {
  TestWindow w(kLight | kNoTitleBar, 480, 320);
  ASSERT_TRUE(w.window);
  mui::ChartData data;
  for (int i = 0; i < 10000; ++i) data.values.push_back(50 + 40 * std::sin(i * 0.01));
  data.labels.resize(data.values.size());
  auto* c = place<mui::Chart>(w, {20, 20, 352, 260}, nullptr, mui::ChartLine, std::move(data));
  w->relayout();
  const Image image = w.frame();
  save_png(image, L"data_chart_10000_points");
  EXPECT_EQ(c->sample_width, 300);
  // 300 buckets of 33 or 34 values; the sine is never flat over a bucket, so
  // each keeps its lowest and highest value as two samples.
  EXPECT_EQ(c->samples.size(), 600u);
  const mui::ChartSample* first = c->samples.data();
  w.frame();
  EXPECT_EQ(c->samples.data(), first) << "kept between frames";
}

// Line and area charts at (20, 20, 352, 260): plot from x 60, 300 wide, from
// y 30 to 254, last point at x 359. However sharply the series turns, the
// line's ink stays within its half width (or a marker's radius, where markers
// are drawn) and a pixel of antialiasing of its points: nothing past the last
// point, above the plot's top or below its bottom.
TEST(ChartsGallery, TheLineEndsOnItsLastPoint) {
  const auto shaped = [](int n, int shape) {
    return series(n, [&](int i, uint32_t r) {
      return shape == 0 ? 50 + 30 * std::sin(i * 0.3) : shape == 1 ? (i % 2 == 0 ? 0.0 : 100.0) : r / 2.0;
    });
  };
  struct Case {
    const wchar_t* name;
    int n, shape, kind;
  };
  const Case cases[] = {
      {L"10_smooth", 10, 0, mui::ChartLine},       {L"10_alternating", 10, 1, mui::ChartLine},
      {L"40_smooth", 40, 0, mui::ChartLine},       {L"40_alternating", 40, 1, mui::ChartLine},
      {L"40_random", 40, 2, mui::ChartLine},       {L"40_alternating_area", 40, 1, mui::ChartArea},
      {L"40_random_area", 40, 2, mui::ChartArea},
  };
  constexpr int kLastX = 359, kTop = 30, kBottom = 254;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TestWindow w(kLight | kNoTitleBar, 480, 320);
    ASSERT_TRUE(w.window);
    place<mui::Chart>(w, {20, 20, 352, 260}, nullptr, k.kind, shaped(k.n, k.shape));
    w->relayout();
    const Image image = w.frame();
    ASSERT_FALSE(image.empty());
    save_png(image, std::wstring(L"data_chart_ends_") + k.name);
    const int reach = (k.n <= 300 / 8 ? 4 : 1) + 1;  // markers of radius 3.5, or half the stroke; antialiasing
    const uint32_t bg = w->theme.window_bg;
    EXPECT_FALSE(render_test::drawn_in(image, {kLastX + reach + 1, 0, 480 - kLastX - reach - 1, 320}, bg, 6))
        << "ink right of the last point";
    EXPECT_FALSE(render_test::drawn_in(image, {60, 0, 300, kTop - reach}, bg, 6)) << "ink above the plot";
    EXPECT_FALSE(render_test::drawn_in(image, {60, kBottom + reach + 1, 300, 320 - kBottom - reach - 1}, bg, 6))
        << "ink below the plot";
  }
}

// A noisy series of 100,000 points in a plot 400 pixels wide: every pixel
// column is drawn from the lowest to the highest sample of the two point
// columns that touch it, a stroke's half width beyond, and nothing else
// (checked two pixels further out). A data change and a resize redraw it.
TEST(ChartsGallery, ADenseSeriesFillsItsPerPixelBand) {
  const auto noisy = [](int n, double level) {
    return series(n, [&](int i, uint32_t r) { return level + 30.0 * std::sin(40.0 * i / n) + r / 16.0 - 8.0; });
  };
  // Chart at (20, 20, 452, 300): plot from x 60, 400 wide, from y 30 to 294.
  constexpr int kTop = 30, kBottom = 294;
  const auto check_band = [&](const Image& image, const mui::Chart& c, const mui::Theme& t, int left, int width) {
    const int columns[] = {left, left + 1, left + width / 4, left + width / 2 + 3, left + width - 3, left + width - 2};
    int checked = 0;
    for (int p : columns) {
      SCOPED_TRACE(testing::Message() << "column " << p);
      const int64_t n = static_cast<int64_t>(c.values.size());
      const double a = mui::nice_ceiling(c.max_value);
      int lo = kBottom, hi = kTop;
      for (const mui::ChartSample& s : c.samples) {
        const int x = mui::chart_point_x(s.index, n, left, width);
        if (x != p && x != p + 1) continue;
        const int y = kBottom - static_cast<int>((kBottom - kTop) * s.value / a);
        lo = std::min(lo, y);
        hi = std::max(hi, y);
      }
      ASSERT_LE(lo, hi) << "a sample at the column";
      EXPECT_PIXEL(image, p, (lo + hi) / 2, t.accent);
      EXPECT_PIXEL(image, p, lo - 1, t.accent) << "half the stroke above the highest sample";
      EXPECT_PIXEL(image, p, hi, t.accent) << "half the stroke below the lowest sample";
      for (int y : {lo - 3, hi + 2}) {
        if (y <= kTop || y >= kBottom || y == kBottom - (kBottom - kTop) * 2 / 5) continue;  // not on a grid line
        EXPECT_FALSE(near_color(image.at(p, y), t.accent, 60)) << "outside the band at y " << y << ": "
                                                               << hex(image.at(p, y));
        ++checked;
      }
    }
    EXPECT_GE(checked, 6);
  };
  for (const Look& look : kLooks) {
    SCOPED_TRACE(testing::Message() << look.name);
    TestWindow w(look.flags, 520, 360);
    ASSERT_TRUE(w.window);
    const mui::Theme& t = w->theme;
    auto* c = place<mui::Chart>(w, {20, 20, 452, 300}, nullptr, mui::ChartLine, noisy(100000, 50.0));
    w->relayout();
    const Image image = w.frame();
    ASSERT_FALSE(image.empty());
    save_png(image, std::wstring(L"data_chart_dense_") + look.name);
    ASSERT_EQ(c->sample_width, 400);
    check_band(image, *c, t, 60, 400);
    EXPECT_PIXEL(image, 60 + 200, kTop + 3, t.window_bg) << "above the whole series";

    // New data lower down: the band moves with it.
    c->replace_data(noisy(100000, 40.0));
    c->invalidate_self();
    const Image lower = w.frame();
    save_png(lower, std::wstring(L"data_chart_dense_lower_") + look.name);
    check_band(lower, *c, t, 60, 400);

    // Narrower: the band is rebuilt for the new width.
    c->requested = mui::Rect{20, 20, 252, 300};
    w->relayout();
    const Image narrow = w.frame();
    save_png(narrow, std::wstring(L"data_chart_dense_narrow_") + look.name);
    ASSERT_EQ(c->sample_width, 200);
    check_band(narrow, *c, t, 60, 200);
    EXPECT_PIXEL(narrow, 300, 160, t.window_bg) << "nothing left right of the narrower plot";

    // As an area: the same band over the tinted area down to the axis.
    c->kind = mui::ChartArea;
    c->recompute_chart();
    c->invalidate_self();
    const Image area = w.frame();
    save_png(area, std::wstring(L"data_chart_dense_area_") + look.name);
    check_band(area, *c, t, 60, 200);
    EXPECT_PIXEL(area, 160, kBottom - 3, over((t.accent & 0x00FFFFFFu) | 0x33000000u, t.window_bg))
        << "the area under the band";
    EXPECT_PIXEL(area, 160, kTop + 3, t.window_bg) << "above the band";
  }
}

}  // namespace
