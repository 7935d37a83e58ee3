// Drawing primitives, caches, measuring and font fallback of the render
// context, drawn on an off-screen canvas and read back.
#include <dwrite.h>

#include "src/core/icons/icon_glyphs.h"
#include "src/core/render/font_families.h"
#include "src/core/theme/theme.h"
#include "tests/win/render/render_support.h"

namespace {

using render_test::Canvas;
using render_test::hex;
using render_test::Image;
using render_test::near_color;
using render_test::save_png;

// The colour Canvas::draw clears to, so a pixel that still reads this value was left untouched by
// the drawing under test.
constexpr uint32_t kWhite = 0xFFFFFFFF;
// Opaque, so a fully covered pixel reads back as exactly this value. Its red byte, 0x20, lies far
// from white's 0xFF, which gives ink_across a wide span to measure.
constexpr uint32_t kInk = 0xFF2040A0;

// A pixel to look up after drawing. The position is in device pixels and is not multiplied by the
// scale of the case.
struct Probe {
  int x;
  int y;
  bool inked;
};

// Compares exactly, with no tolerance, so a probe has to lie wholly inside or wholly outside the
// shape: an antialiased edge pixel is a blend and matches neither colour. Image::at does no bounds
// check, so probes must also stay within the canvas.
void expect_probes(const Image& image, const std::vector<Probe>& probes) {
  for (const Probe& p : probes) {
    const uint32_t v = image.at(p.x, p.y);
    if (p.inked) {
      EXPECT_EQ(hex(v), hex(kInk)) << "at " << p.x << "," << p.y;
    } else {
      EXPECT_EQ(hex(v), hex(kWhite)) << "at " << p.x << "," << p.y;
    }
  }
}

TEST(RenderContext, ShapesLandWhereTheirGeometrySays) {
  Canvas canvas(100, 100);
  ASSERT_TRUE(canvas.ready());
  // The drawing is a plain function pointer, so the lambdas in the table cannot capture anything.
  // What they need, such as the point arrays, is declared inside them.
  struct Case {
    const char* name;
    float scale;
    void (*draw)(mui::RenderContext&);
    std::vector<Probe> probes;
  };
  // Positions and rectangles are device pixels, while stroke widths, radii and crescent offsets
  // are multiplied by the scale. The stroke of 1 at scale 2 inks columns 10 and 11 of a rectangle
  // that still starts at 10. The circle of radius 10 at scale 2 reaches up to y 30, so y 32 is
  // inked and y 28 is not.
  const Case cases[] = {
      {"stroke 1 at scale 2 stays inside, 2 px wide", 2.0f,
       [](mui::RenderContext& c) { c.stroke_rounded_rect({10, 10, 40, 40}, kInk, 1.0f, 0.0f); },
       {{10, 30, true}, {11, 30, true}, {9, 30, false}, {12, 30, false}, {49, 30, true}, {50, 30, false}}},
      {"radius 0 keeps square corners", 1.0f,
       [](mui::RenderContext& c) { c.fill_rounded_rect({10, 10, 40, 40}, kInk, 0.0f); },
       {{10, 10, true}, {49, 49, true}, {50, 50, false}}},
      {"a large radius makes a circle", 1.0f,
       [](mui::RenderContext& c) { c.fill_rounded_rect({10, 10, 40, 40}, kInk, 100.0f); },
       {{11, 11, false}, {30, 30, true}, {30, 11, true}}},
      {"pie from -90 sweeping 90 is the top-right quarter", 1.0f,
       [](mui::RenderContext& c) { c.fill_pie_slice(50, 50, 30, -90, 90, kInk); },
       {{60, 40, true}, {40, 40, false}, {60, 60, false}, {40, 60, false}}},
      {"pie sweeping 270 takes the large arc", 1.0f,
       [](mui::RenderContext& c) { c.fill_pie_slice(50, 50, 30, -90, 270, kInk); },
       {{60, 40, true}, {60, 60, true}, {40, 60, true}, {40, 40, false}}},
      {"pie of a full turn is a disc", 1.0f,
       [](mui::RenderContext& c) { c.fill_pie_slice(50, 50, 30, 0, 360, kInk); },
       {{40, 40, true}, {60, 60, true}, {50, 85, false}}},
      {"circle radius scales", 2.0f, [](mui::RenderContext& c) { c.fill_circle(50, 50, 10, kInk); },
       {{50, 32, true}, {50, 28, false}}},
      {"polygon of fewer than 3 points draws nothing", 1.0f,
       [](mui::RenderContext& c) {
         // Coordinates are x, y pairs and the count passed is in points, not floats. The segment
         // between these two points runs through the probe at 50,50, so a stray line would be
         // noticed.
         const float points[] = {10, 10, 90, 90};
         c.fill_polygon(points, 2, kInk);
       },
       {{50, 50, false}}},
      {"triangle", 1.0f,
       [](mui::RenderContext& c) {
         // The long side is the line x + y = 100: the probe at 20,20 sums to 40 and is inside, the
         // one at 80,80 sums to 160 and is outside.
         const float points[] = {10, 10, 90, 10, 10, 90};
         c.fill_polygon(points, 3, kInk);
       },
       {{20, 20, true}, {80, 80, false}}},
      {"crescent keeps the rim away from the cut-out", 1.0f,
       [](mui::RenderContext& c) { c.fill_crescent(50, 50, 20, 10, 0, 20, kInk); },
       {{35, 50, true}, {45, 32, true}, {45, 68, true}, {55, 50, false}, {75, 50, false}, {25, 50, false}}},
      {"crescent offsets and radii scale", 2.0f,
       [](mui::RenderContext& c) { c.fill_crescent(50, 50, 10, 5, 0, 10, kInk); },
       {{35, 50, true}, {55, 50, false}, {25, 50, false}}},
      {"crescent cut inside the circle leaves a ring", 1.0f,
       [](mui::RenderContext& c) { c.fill_crescent(50, 50, 20, 0, 0, 10, kInk); },
       {{35, 50, true}, {50, 50, false}, {65, 50, true}}},
      {"crescent cut covering the circle leaves nothing", 1.0f,
       [](mui::RenderContext& c) { c.fill_crescent(50, 50, 10, 2, 0, 20, kInk); },
       {{45, 50, false}, {50, 50, false}}},
      {"crescent cut beside the circle leaves it whole", 1.0f,
       [](mui::RenderContext& c) { c.fill_crescent(30, 50, 10, 40, 0, 10, kInk); },
       {{25, 50, true}, {35, 50, true}, {70, 50, false}}},
      {"polyline of width 2 at scale 2 is 4 px wide and open", 2.0f,
       [](mui::RenderContext& c) {
         // Width 2 at scale 2 is 4 px centred on the path: rows 18 to 21 around y 20, and columns
         // 88 to 91 around x 90. A closing segment from 90,80 back to 10,20 would pass through
         // 50,50, so that white probe shows the path stays open.
         const float points[] = {10, 20, 90, 20, 90, 80};
         c.stroke_polyline(points, 3, kInk, 2.0f);
       },
       {{50, 18, true}, {50, 21, true}, {50, 23, false}, {88, 50, true}, {91, 50, true}, {50, 50, false},
        {30, 50, false}}},
      {"polyline of one point draws nothing", 1.0f,
       [](mui::RenderContext& c) {
         // A dot of the stroke's width at this point would cover the probe, which sits on the same
         // coordinates.
         const float points[] = {50, 50};
         c.stroke_polyline(points, 1, kInk, 4.0f);
       },
       {{50, 50, false}}},
      {"shadow of blur 0 draws nothing", 1.0f,
       [](mui::RenderContext& c) { c.draw_shadow({20, 20, 60, 60}, 0xFF000000, 0.0f, 0, 0, 8); },
       {{50, 50, false}, {15, 50, false}}},
      {"shadow of a transparent colour draws nothing", 1.0f,
       [](mui::RenderContext& c) { c.draw_shadow({20, 20, 60, 60}, 0x00000000, 8.0f, 0, 0, 8); },
       {{50, 50, false}, {15, 50, false}}},
  };
  // The cases share one canvas, but Canvas::draw clears it first, so no case sees the pixels of
  // the one before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Image image = canvas.draw(c.scale, c.draw);
    // A failed read-back gives an image without pixels, and probing that would index an empty
    // vector. The assertion ends the test before it can happen.
    ASSERT_FALSE(image.empty());
    expect_probes(image, c.probes);
  }
}

// The ink of one device column (or row) across a band, in whole pixels: the
// red channel's distance from white over the ink's, summed. A hairline drawn
// whole gives 1 in every column whether it lands on one pixel or is shared
// by two; a line broken into dots gives 0 in the gaps.
float ink_across(const Image& image, int along, int from, int to, bool vertical_band) {
  // With vertical_band set, `along` is a column and the sum runs down its rows; otherwise `along`
  // is a row and the sum runs across columns. Both ends of the band are included.
  float sum = 0.0f;
  for (int i = from; i <= to; ++i) {
    const uint32_t v = vertical_band ? image.at(along, i) : image.at(i, along);
    // White has red 255 and the ink 32, so full cover is 223 / 223 = 1. A line shared equally by
    // two pixels leaves red near 143 in both, about 0.5 each, and still sums to about 1.
    sum += static_cast<float>(255 - render_test::channel(v, 16)) / static_cast<float>(255 - render_test::channel(kInk, 16));
  }
  return sum;
}

// Covers the minimum stroke width: a stroke that the transform would shrink below one device pixel
// is still drawn one pixel wide, while wider strokes follow the transform.
TEST(RenderContext, StrokesUnderAShrinkingTransformStayOneDevicePixelWide) {
  Canvas canvas(200, 200);
  ASSERT_TRUE(canvas.ready());
  enum Shape { kHorizontalLine, kVerticalLine, kOutlineLeftEdge, kPolyline };
  struct Case {
    const char* name;
    Shape shape;
    float zoom;
    float width;
    float want_min, want_max;  // ink per device column or row, in pixels
  };
  // The expected ink is the larger of width x zoom and 1. Width 1 at 50 % would be 0.5 px and is
  // held at 1; width 4 at 50 % is 2 px and stays so; width 1 at 200 % grows to 2 px. The 0.1
  // either way allows for rounding in the blended pixels.
  const Case cases[] = {
      {"line at 50 %", kHorizontalLine, 0.5f, 1.0f, 0.9f, 1.1f},
      {"line at 75 %", kHorizontalLine, 0.75f, 1.0f, 0.9f, 1.1f},
      {"vertical line at 50 %", kVerticalLine, 0.5f, 1.0f, 0.9f, 1.1f},
      {"outline at 50 %", kOutlineLeftEdge, 0.5f, 1.0f, 0.9f, 1.1f},
      {"outline at 75 %", kOutlineLeftEdge, 0.75f, 1.0f, 0.9f, 1.1f},
      {"polyline at 50 %", kPolyline, 0.5f, 1.0f, 0.9f, 1.1f},
      {"line at 100 % as drawn", kHorizontalLine, 1.0f, 1.0f, 0.9f, 1.1f},
      {"growing transform keeps the width: 2 px", kHorizontalLine, 2.0f, 1.0f, 1.9f, 2.1f},
      {"a width over a pixel is drawn as given", kHorizontalLine, 0.5f, 4.0f, 1.9f, 2.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Image image = canvas.draw(1.0f, [&c](mui::RenderContext& ctx) {
      // From here until the matching pop, coordinates are multiplied by the zoom, so the shapes
      // below are given in the space before the transform.
      ctx.push_transform(D2D1::Matrix3x2F::Scale(c.zoom, c.zoom));
      // Lands on 35 at 50 % and on 52.5 at 75 %, so the lines are tried at different positions
      // relative to the pixel grid.
      const float at = 70.0f;
      switch (c.shape) {
        // Dividing the far end by the zoom puts it at device pixel 90 for every zoom, while the
        // near end lands at 20 or less. The stretch from 30 to 80 that is measured below is
        // therefore always inside the line.
        case kHorizontalLine: ctx.draw_line(10.0f, at, 90.0f / c.zoom, at, kInk, c.width); break;
        case kVerticalLine: ctx.draw_line(at, 10.0f, at, 90.0f / c.zoom, kInk, c.width); break;
        case kOutlineLeftEdge:
          // The left edge is the part measured. At 50 % it runs from about y 5 to y 95, and the
          // right edge lands near x 65, well outside the measured band around x 35.
          ctx.stroke_rounded_rect({71, 11, 60, static_cast<int>(90 / c.zoom)}, kInk, c.width, 0.0f);
          break;
        case kPolyline: {
          // The last leg turns down at device x 90, beyond the measured columns, so its ink does
          // not add to that of the horizontal leg.
          const float points[] = {10.0f, at, 90.0f / c.zoom, at, 90.0f / c.zoom, at + 20.0f};
          ctx.stroke_polyline(points, 3, kInk, c.width);
          break;
        }
      }
      ctx.pop_transform();
    });
    ASSERT_FALSE(image.empty());
    const bool vertical = c.shape == kVerticalLine || c.shape == kOutlineLeftEdge;
    // The line's device position, rounded down: 70 x 0.75 = 52.5 gives 52. The band of 3 px to
    // either side takes in both pixels a line may be shared by.
    const int centre = static_cast<int>((c.shape == kOutlineLeftEdge ? 71.0f : 70.0f) * c.zoom);
    // Every device column (row) along the middle of the line, across a band
    // of a few pixels around where it lands.
    for (int along = 30; along <= 80; ++along) {
      // A horizontal line is crossed by a vertical band and the other way round, hence the
      // negation.
      const float ink = ink_across(image, along, centre - 3, centre + 3, !vertical);
      EXPECT_GE(ink, c.want_min) << "at " << along;
      EXPECT_LE(ink, c.want_max) << "at " << along;
    }
  }
}

// Pins the shadow's falloff on a square without rounding, first centred and then moved by an
// offset.
TEST(RenderContext, ShadowRingsAddUpTowardTheRectangle) {
  Canvas canvas(100, 100);
  ASSERT_TRUE(canvas.ready());
  const Image image =
      canvas.draw(1.0f, [](mui::RenderContext& c) { c.draw_shadow({30, 30, 40, 40}, 0xFF000000, 8.0f, 0, 0, 0); });
  // Blur 8 at scale 1: seven rings 7, 6 ... 1 px beyond the rectangle with
  // alpha bytes 5, 10, 15, 20, 25, 30 and 35 (the eighth ring has alpha 0).
  // Black over white, a pixel keeps 255 x the product of (1 - alpha) of the
  // rings that cover it; from 1 px out inward all seven do.
  struct Case {
    int x;
    int value;
  };
  // The rectangle starts at x 30, so the widest ring starts at 23. There one ring covers: 255 x
  // 250/255 = 250. At 24 the second joins: 250 x 245/255 = 240. At 26 four rings give 208, and
  // from 29 inward all seven give 143.
  const Case cases[] = {{21, 255}, {22, 255}, {23, 250}, {24, 240}, {26, 208}, {29, 143}, {30, 143}, {50, 143}};
  for (const Case& c : cases) {
    // The shadow is black on white, so the colour channels agree and one is enough. The tolerance
    // of 2 takes up the rounding of up to seven successive blends.
    EXPECT_NEAR(render_test::channel(image.at(c.x, 50), 8), c.value, 2) << "x " << c.x;
  }
  // The offset moves every ring.
  const Image moved =
      canvas.draw(1.0f, [](mui::RenderContext& c) { c.draw_shadow({30, 30, 40, 40}, 0xFF000000, 8.0f, 4, 0, 0); });
  // With an offset of 4 the outermost ring starts at 27 instead of 23. On the right the rectangle
  // now ends at 74, so x 74 is still under all seven rings, and the widest ring ends at 81, which
  // leaves 82 white.
  for (const Case& c : {Case{26, 255}, Case{27, 250}, Case{74, 143}, Case{82, 255}}) {
    EXPECT_NEAR(render_test::channel(moved.at(c.x, 50), 8), c.value, 2) << "moved, x " << c.x;
  }
}

TEST(RenderContext, GradientRunsAlongItsAngle) {
  Canvas canvas(100, 100);
  ASSERT_TRUE(canvas.ready());
  struct Case {
    float angle;
    int dark_x, dark_y, light_x, light_y;
  };
  // Angle 0 runs left to right, 90 top to bottom and 180 right to left; the dark probe sits near
  // the start and the light one near the end.
  for (const Case& c : {Case{0, 5, 50, 95, 50}, Case{90, 50, 5, 50, 95}, Case{180, 95, 50, 5, 50}}) {
    SCOPED_TRACE(c.angle);
    const Image image = canvas.draw(
        1.0f, [&](mui::RenderContext& ctx) { ctx.fill_gradient({0, 0, 100, 100}, 0xFF000000, 0xFFFFFFFF, c.angle, 0); });
    // A linear ramp gives about 14 at 5 px and about 243 at 95 px, so the limits of 40 and 215
    // leave room for rounding and still catch a reversed or turned gradient.
    EXPECT_LT(render_test::channel(image.at(c.dark_x, c.dark_y), 8), 40);
    EXPECT_GT(render_test::channel(image.at(c.light_x, c.light_y), 8), 215);
  }
}

// Counts cache entries rather than pixels: equal requests have to share one entry, and a
// difference in colour, wrapping or scale has to make a new one.
TEST(RenderContext, BrushesAndFormatsAreSharedThroughTheCache) {
  Canvas canvas(40, 40);
  ASSERT_TRUE(canvas.ready());
  canvas.draw(1.0f, [](mui::RenderContext& c) {
    c.fill_rounded_rect({0, 0, 10, 10}, kInk, 0);
    c.fill_rounded_rect({10, 0, 10, 10}, kInk, 4);
    c.fill_rounded_rect({20, 0, 10, 10}, 0x00000000, 0);  // fully transparent still gets a brush
    IDWriteTextFormat* a = c.text_format(14, L"Tahoma", false, false);
    IDWriteTextFormat* b = c.text_format(14, L"Tahoma", false, false);
    IDWriteTextFormat* wrapped = c.text_format(14, L"Tahoma", false, true);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, wrapped);
    // text_format hands its caller a reference, so all three results are released, including `a`
    // and `b`, which are the same object. The cache keeps its own entries, as the counts below
    // show.
    for (IDWriteTextFormat* f : {a, b, wrapped})
      if (f) f->Release();
  });
  // Three fills in two colours: the radius and position of a fill are not part of a brush's key.
  // The cache belongs to the canvas, so it outlives the context that draw creates.
  EXPECT_EQ(canvas.cache.brushes.size(), 2u);
  EXPECT_EQ(canvas.cache.text_formats.size(), 2u);
  // The scale is part of the key: a format of another scale is not reused.
  canvas.draw(1.5f, [](mui::RenderContext& c) {
    if (IDWriteTextFormat* f = c.text_format(14, L"Tahoma", false, false)) f->Release();
  });
  EXPECT_EQ(canvas.cache.text_formats.size(), 3u);
}

// Measuring needs the text factory but no drawing target, so this test works without a canvas and
// passes a null device context.
TEST(RenderContext, MeasuringWrapsOnlyWhatDoesNotFit) {
  mui::RenderCache cache;
  ASSERT_TRUE(SUCCEEDED(mui::create_graphics_factories()));
  mui::RenderContext ctx(1.0f, nullptr, mui::dwrite_factory(), &cache);
  const std::wstring family = mui::make_light_theme_accented().font_family;
  // Neither value can be a real measurement, so the zeros expected below prove that empty text
  // writes both outputs.
  float width = -1, height = -1;
  ctx.measure_text(L"", 14, family, 100, &width, &height);
  EXPECT_EQ(width, 0.0f);
  EXPECT_EQ(height, 0.0f);

  const std::wstring word = L"Hello world again";
  // This overload returns the width of the text on a single line and serves as the yardstick for
  // the wrapped measurements that follow.
  const float natural = ctx.measure_text(14, word, family, false);
  // A width near zero would make the comparisons below meaningless, so the test stops here
  // instead.
  ASSERT_GT(natural, 10.0f);
  ctx.measure_text(word, 14, family, 1000, &width, &height);
  // In a box that is wide enough the result is the text's own width, not the 1000 that was
  // offered.
  EXPECT_EQ(width, natural);
  const float one_line = height;
  EXPECT_GT(one_line, 10.0f);
  ctx.measure_text(word, 14, family, natural / 2, &width, &height);
  // Once the text wraps, the reported width is the limit given, and the height has to grow past
  // one and a half lines, which takes at least a second line.
  EXPECT_EQ(width, natural / 2);
  EXPECT_GT(height, one_line * 1.5f);
  EXPECT_EQ(ctx.measure_wrapped_text(14, 0, word, family), 0.0f);

  // Measurements come back in physical pixels, so a context of scale 1.5 reports about 1.5 times
  // the width for the same font size.
  mui::RenderContext scaled(1.5f, nullptr, mui::dwrite_factory(), &cache);
  EXPECT_NEAR(scaled.measure_text(14, word, family, false), natural * 1.5f, 2.0f);
}

// A TextLayoutCache holds one layout together with the inputs it was made from. The same inputs
// give the same layout back; another text or scale replaces it.
TEST(RenderContext, TextLayoutIsReusedUntilAnInputOrTheScaleChanges) {
  Canvas canvas(200, 60);
  ASSERT_TRUE(canvas.ready());
  // Declared outside the draw calls so that it lives across contexts, as it would across frames.
  mui::TextLayoutCache cache;
  IDWriteTextLayout* first = nullptr;
  canvas.draw(1.0f, [&](mui::RenderContext& c) {
    // Unlike a format from text_format, the returned layout is not released here: it belongs to
    // the cache and is valid until the cache replaces it.
    first = c.text_layout(cache, L"Label", {0, 0, 200, 40}, 14, L"Tahoma", 0, 1, false, false);
    EXPECT_EQ(c.text_layout(cache, L"Label", {0, 0, 200, 40}, 14, L"Tahoma", 0, 1, false, false), first);
  });
  ASSERT_NE(first, nullptr);
  canvas.draw(1.5f, [&](mui::RenderContext& c) {
    c.text_layout(cache, L"Label", {0, 0, 200, 40}, 14, L"Tahoma", 0, 1, false, false);
  });
  // Checks the recorded scale instead of comparing pointers, since a new layout may be placed at
  // the address of the one it replaced.
  EXPECT_EQ(cache.scale, 1.5f);
  canvas.draw(1.5f, [&](mui::RenderContext& c) {
    // The next call replaces the cached layout, so this pointer must not be used for anything
    // beyond the null check below.
    IDWriteTextLayout* again = c.text_layout(cache, L"Label", {0, 0, 200, 40}, 14, L"Tahoma", 0, 1, false, false);
    IDWriteTextLayout* other = c.text_layout(cache, L"Label!", {0, 0, 200, 40}, 14, L"Tahoma", 0, 1, false, false);
    EXPECT_NE(again, nullptr);
    EXPECT_NE(other, nullptr);
    EXPECT_EQ(cache.text, L"Label!");
  });
}

// A one-line text of a hundred thousand characters: the text engine gets only
// the head its box can show, which draws the same pixels, ending in the
// ellipsis at the box's edge.
TEST(RenderContext, AOneLineTextIsCutToWhatItsBoxCanShow) {
  const struct {
    const wchar_t* name;
    wchar_t unit;
    uint32_t background;
    uint32_t ink;
  } cases[] = {
      {L"text_cut_light", L'x', kWhite, 0xFF1F1F1F},
      {L"text_cut_dark", L'\u4E2D', 0xFF202020, 0xFFF0F0F0},
  };
  const std::wstring family = mui::make_light_theme_accented().font_family;
  // Leaves 10 px of canvas to the left and right, so text running past the box would still land on
  // pixels that can be read.
  const mui::Rect box{10, 8, 200, 24};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    Canvas canvas(220, 40);
    ASSERT_TRUE(canvas.ready());
    const std::wstring hostile(100000, c.unit);
    auto draw = [&](const std::wstring& text) {
      return canvas.draw(1.0f, [&](mui::RenderContext& ctx) {
        // The canvas is cleared to white, so the case's own background is painted first; the
        // drawn_in checks compare against that colour.
        ctx.fill_rounded_rect({0, 0, 220, 40}, c.background, 0.0f);
        ctx.draw_text(text, box, c.ink, 14, family, mui::kAlignLeading, mui::kAlignCentre, false, false);
      });
    };
    const Image whole = draw(hostile);
    save_png(whole, c.name);
    // The cut layout against one made from 400 units, uncut.
    const Image cut = canvas.draw(1.0f, [&](mui::RenderContext& ctx) {
      mui::TextLayoutCache cache;
      ctx.fill_rounded_rect({0, 0, 220, 40}, c.background, 0.0f);
      IDWriteTextLayout* layout =
          ctx.text_layout(cache, hostile, box, 14, family, mui::kAlignLeading, mui::kAlignCentre, false, false);
      // An assertion inside the lambda leaves the lambda only. Canvas::draw still ends the drawing
      // and reads the pixels back.
      ASSERT_NE(layout, nullptr);
      ctx.draw_text_layout(layout, static_cast<float>(box.x), static_cast<float>(box.y), c.ink);
    });
    const Image uncut = canvas.draw(1.0f, [&](mui::RenderContext& ctx) {
      ctx.fill_rounded_rect({0, 0, 220, 40}, c.background, 0.0f);
      IDWriteTextFormat* format = ctx.text_format(14, family, false, false);
      ASSERT_NE(format, nullptr);
      IDWriteTextLayout* layout = ctx.make_layout(hostile.substr(0, 400), format, static_cast<float>(box.w),
                                                  static_cast<float>(box.h));
      // The layout has taken over the format's settings, so the format can be released before the
      // layout is drawn.
      format->Release();
      ASSERT_NE(layout, nullptr);
      // make_layout takes no alignment, so it is set by hand to match the leading and centred
      // alignment passed to text_layout above. A mismatch would shift the text and fail the pixel
      // comparison.
      layout->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_LEADING);
      layout->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_CENTER);
      ctx.draw_text_layout(layout, static_cast<float>(box.x), static_cast<float>(box.y), c.ink);
      layout->Release();
    });
    EXPECT_EQ(cut.pixels, uncut.pixels) << "what shows is the same";
    EXPECT_TRUE(render_test::drawn_in(whole, {box.x, box.y, 20, box.h}, c.background, 40)) << "the text starts";
    EXPECT_TRUE(render_test::drawn_in(whole, {box.x + box.w - 16, box.y, 16, box.h}, c.background, 40))
        << "the ellipsis ends the box";
    EXPECT_FALSE(render_test::drawn_in(whole, {box.x + box.w + 1, 0, 9, 40}, c.background, 40)) << "nothing past it";

    // The cached layout holds box width / a tenth of the 14-pixel font (1.4),
    // 142 clusters, and 8 more.
    mui::TextLayoutCache cache;
    UINT32 clusters = 0;
    canvas.draw(1.0f, [&](mui::RenderContext& ctx) {
      IDWriteTextLayout* layout = ctx.text_layout(cache, hostile, box, 14, family, 0, 1, false, false);
      ASSERT_NE(layout, nullptr);
      // With no buffer the call reports that the space is insufficient but still writes the number
      // of clusters, which is all that is needed; its result is therefore not checked.
      layout->GetClusterMetrics(nullptr, 0, &clusters);
    });
    // 200 / 1.4 = 142.86, rounded down to 142, plus 8 gives 150. The repeated character forms one
    // cluster per unit, so clusters and kept units agree.
    EXPECT_EQ(clusters, 150u);
    EXPECT_EQ(cache.text.size(), hostile.size()) << "the cache keys on the whole text";
  }
}

// Extreme sizes reach the text engine clamped: the font to 2,048 physical
// pixels, the layout box to a million high and 16,000 wide.
TEST(RenderContext, FontSizesAndLayoutBoxesAreClampedForTheTextEngine) {
  Canvas canvas(40, 40);
  ASSERT_TRUE(canvas.ready());
  const std::wstring family = mui::make_light_theme_accented().font_family;
  const struct {
    float scale;
    float font_size;
    float physical;
  } sizes[] = {{1.0f, 14.0f, 14.0f}, {1.0f, 10000.0f, 2048.0f}, {2.0f, 1500.0f, 2048.0f}, {2.0f, 1000.0f, 2000.0f}};
  for (const auto& size : sizes) {
    canvas.draw(size.scale, [&](mui::RenderContext& ctx) {
      IDWriteTextFormat* format = ctx.text_format(size.font_size, family, false, false);
      ASSERT_NE(format, nullptr);
      EXPECT_EQ(format->GetFontSize(), size.physical) << size.font_size << " at " << size.scale;
      format->Release();
    });
  }
  // A drawn text's box is at most 16,000 wide (wider lines draw nothing under
  // the emulator) and a million high.
  mui::TextLayoutCache cache;
  canvas.draw(1.0f, [&](mui::RenderContext& ctx) {
    IDWriteTextLayout* layout =
        ctx.text_layout(cache, L"wide", {0, 0, INT32_MAX, INT32_MAX}, 14, family, 0, 0, false, true);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->GetMaxWidth(), 16000.0f);
    EXPECT_EQ(layout->GetMaxHeight(), 1000000.0f);
  });
}

// Pixels that differ from white inside a rectangle.
int inked_pixels(const Image& image, mui::Rect r) {
  int n = 0;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x)
      if (!near_color(image.at(x, y), kWhite, 40)) ++n;
  return n;
}

TEST(RenderContext, MissingFamiliesFallBackToAnInstalledFamilyThatCoversChinese) {
  ASSERT_TRUE(SUCCEEDED(mui::create_graphics_factories()));
  IDWriteFactory* factory = mui::dwrite_factory();
  // Which families exist differs between systems (an emulator may have no
  // system font of the platform at all): ask the collection itself.
  IDWriteFontCollection* collection = nullptr;
  ASSERT_TRUE(SUCCEEDED(factory->GetSystemFontCollection(&collection, FALSE)));
  // Returns the first of the family's localised names, or an empty string when a lookup fails. The
  // reported length leaves out the terminating null that GetString also writes, so the buffer is
  // one longer and is trimmed afterwards.
  auto family_at = [&](UINT32 index) {
    std::wstring name;
    IDWriteFontFamily* family = nullptr;
    IDWriteLocalizedStrings* names = nullptr;
    if (SUCCEEDED(collection->GetFontFamily(index, &family)) && SUCCEEDED(family->GetFamilyNames(&names))) {
      UINT32 length = 0;
      names->GetStringLength(0, &length);
      name.resize(length + 1);
      names->GetString(0, name.data(), length + 1);
      name.resize(length);
    }
    if (names) names->Release();
    if (family) family->Release();
    return name;
  };
  // Looks at the regular face of the named family and asks for U+4F60, the first of the two
  // characters drawn below. A family that is absent or cannot be opened counts as not covering
  // Chinese.
  auto covers_chinese = [&](const std::wstring& name) {
    UINT32 index = 0;
    BOOL exists = FALSE;
    BOOL has = FALSE;
    IDWriteFontFamily* family = nullptr;
    IDWriteFont* font = nullptr;
    // FindFamilyName also succeeds for a family that is not installed and reports that through
    // `exists`, so both have to be checked before the index is used.
    if (SUCCEEDED(collection->FindFamilyName(name.c_str(), &index, &exists)) && exists &&
        SUCCEEDED(collection->GetFontFamily(index, &family)) &&
        SUCCEEDED(family->GetFirstMatchingFont(DWRITE_FONT_WEIGHT_NORMAL, DWRITE_FONT_STRETCH_NORMAL,
                                               DWRITE_FONT_STYLE_NORMAL, &font))) {
      font->HasCharacter(0x4F60, &has);
    }
    if (font) font->Release();
    if (family) family->Release();
    return has != FALSE;
  };
  // With an empty collection the loop below would pass without testing anything.
  ASSERT_GT(collection->GetFontFamilyCount(), 0u);
  for (UINT32 i = 0; i < collection->GetFontFamilyCount(); ++i) {
    const std::wstring installed = family_at(i);
    EXPECT_EQ(mui::resolve_font_family(factory, installed), installed) << "an installed family is kept";
  }
  const std::wstring fallback = mui::resolve_font_family(factory, L"No Such Family 12345");
  EXPECT_FALSE(fallback.empty());
  EXPECT_NE(fallback, L"No Such Family 12345");
  bool any_chinese = false;
  for (UINT32 i = 0; i < collection->GetFontFamilyCount(); ++i) any_chinese = any_chinese || covers_chinese(family_at(i));
  // Coverage can be demanded of the fallback only where some installed family offers it.
  if (any_chinese) {
    EXPECT_TRUE(covers_chinese(fallback)) << "the fallback covers Chinese where a family does";
  }
  collection->Release();

  // Two different Chinese characters in the theme's family (missing on some
  // systems): real glyphs differ, boxes for missing glyphs would not.
  Canvas canvas(160, 60);
  ASSERT_TRUE(canvas.ready());
  const std::wstring family = mui::make_light_theme_accented().font_family;
  auto glyph = [&](const wchar_t* text) {
    return canvas.draw(1.0f, [&](mui::RenderContext& c) {
      c.draw_text(text, {0, 0, 160, 60}, 0xFF000000, 28, family, mui::kAlignLeading, mui::kAlignTop, false, false);
    });
  };
  const Image ni = glyph(L"\u4F60");
  const Image hao = glyph(L"\u597D");
  const Image mixed = glyph(L"KIV \u4F60\u597D");
  save_png(mixed, L"text_mixed");
  EXPECT_GT(inked_pixels(ni, {0, 0, 160, 60}), 20);
  // If the font lacked both characters, the same box would be drawn twice and the images would be
  // equal.
  EXPECT_NE(ni.pixels, hao.pixels);
  // The first 40 px hold the start of the Latin part, so this shows that Latin text is drawn
  // alongside Chinese in one string.
  EXPECT_GT(inked_pixels(mixed, {0, 0, 40, 60}), 20);
}

TEST(RenderContext, ItemGlyphKeepsItsBoxWhateverTheIconFontDraws) {
  Canvas canvas(200, 40);
  ASSERT_TRUE(canvas.ready());
  const mui::Theme theme = mui::make_light_theme_accented();
  // Draws an item text across the whole canvas. A tab separates the icon glyph from its label;
  // text without a tab is drawn as a plain label.
  auto item = [&](const wchar_t* text, int align) {
    return canvas.draw(1.0f, [&](mui::RenderContext& c) {
      mui::draw_icon_glyph(c, theme, {0, 0, 200, 40}, text, 0xFF000000, align, false);
    });
  };
  const Image home = item(L"\uE80F\tStart", mui::kAlignLeading);
  const Image gear = item(L"\uE713\tStart", mui::kAlignLeading);
  // The label starts at 20 + 4 px in both, whichever glyph precedes it.
  const mui::Rect label{24, 0, 176, 40};
  EXPECT_GT(inked_pixels(home, label), 20);
  // Compares the label area exactly and stops at the first difference, so a wider glyph that
  // pushed or overlapped the label would be reported with its position.
  for (int y = 0; y < 40; ++y)
    for (int x = 24; x < 200; ++x) ASSERT_EQ(home.at(x, y), gear.at(x, y)) << x << "," << y;
  // The ink of the glyph box and of the label adds up to that of the whole image, so the 4 px gap
  // between them holds none.
  EXPECT_EQ(inked_pixels(home, {0, 0, 20, 40}) + inked_pixels(home, label), inked_pixels(home, {0, 0, 200, 40}));

  // Centred, glyph and label move together; the plain text centres alone.
  const Image centred = item(L"\uE80F\tStart", mui::kAlignCentre);
  // A glyph left behind at the leading edge would put ink in these first 40 px; centring has to
  // move it along with the label.
  EXPECT_EQ(inked_pixels(centred, {0, 0, 40, 40}), 0);
  EXPECT_GT(inked_pixels(centred, {60, 0, 80, 40}), 20);
  const Image plain = item(L"Start", mui::kAlignCentre);
  EXPECT_EQ(inked_pixels(plain, {0, 0, 60, 40}), 0);
}

}  // namespace
