// Whole and partial frames of real windows, read back from the bitmap they
// are drawn into and from the back buffer they are presented from.
#include <windows.h>
#include <dwmapi.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "src/core/render/frame_presenter.h"
#include "src/core/window/title_bar.h"
#include "src/core/window/window_proc.h"
#include "src/widgets/scroll_view.h"
#include "tests/win/render/render_support.h"

namespace {

using render_test::capture;
using render_test::hex;
using render_test::Image;
using render_test::near_color;
using render_test::save_png;
using render_test::TestWindow;

constexpr uint32_t kBlue = 0xFF3060C0;
constexpr uint32_t kGreen = 0xFF20A040;
constexpr uint32_t kRed = 0xFFC02020;

// Any pixel of the rectangle differs from `background` (something was drawn there).
bool drawn_in(const Image& image, mui::Rect r, uint32_t background) {
  return render_test::drawn_in(image, r, background, 24);
}

mui::TitleBar* title_bar_of(TestWindow& w) { return static_cast<mui::TitleBar*>(w->title_bar); }

TEST(Frame, TitleBarButtonsAndBackgroundWhereTheLayoutPutsThem) {
  struct Case {
    const char* name;
    float scale;
    int close_width;  // 4 x bar height / 3
    mui::Rect panel_physical;
  };
  const Case cases[] = {
      {"scale_1", 1.0f, 48, {20, 60, 100, 50}},
      {"scale_1_5", 1.5f, 72, {30, 90, 150, 75}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWindow w;
    ASSERT_TRUE(w.window);
    w->dpi_scale = c.scale;
    w.panel({20, 60, 100, 50}, kBlue);
    w->relayout();
    title_bar_of(w)->hovered_part = mui::kTitleBarClose;
    const Image image = w.frame();
    ASSERT_FALSE(image.empty());
    save_png(image, std::wstring(L"frame_light_") + (c.scale == 1.0f ? L"1x" : L"1_5x"));

    const uint32_t bg = w->theme.window_bg;
    const int width = image.width;
    const int bar = static_cast<int>(36 * c.scale);
    EXPECT_EQ(w->title_bar->bounds, (mui::Rect{0, 0, width, bar}));
    EXPECT_EQ(hex(image.at(width / 2, image.height - 10)), hex(bg));
    // The hovered close button fills exactly its width of the bar.
    EXPECT_EQ(hex(image.at(width - c.close_width + 1, 1)), hex(w->theme.close_hover));
    EXPECT_EQ(hex(image.at(width - 1, bar - 1)), hex(w->theme.close_hover));
    EXPECT_EQ(hex(image.at(width - c.close_width - 1, 1)), hex(bg));
    EXPECT_EQ(hex(image.at(width - 1, bar + 1)), hex(bg));
    // Minimise, maximise and theme glyphs sit in the three buttons left of it;
    // the title is drawn at the left.
    for (int part = 1; part <= 3; ++part) {
      EXPECT_TRUE(drawn_in(image, {width - (part + 1) * c.close_width, 0, c.close_width, bar}, bg)) << part;
    }
    EXPECT_TRUE(drawn_in(image, {16, 0, 100, bar}, bg));
    // The panel lands on its scaled rectangle.
    const mui::Rect p = c.panel_physical;
    EXPECT_EQ(hex(image.at(p.x + p.w / 2, p.y + p.h / 2)), hex(kBlue));
    EXPECT_EQ(hex(image.at(p.x + 4, p.y + p.h / 2)), hex(kBlue));
    EXPECT_EQ(hex(image.at(p.x - 1, p.y + p.h / 2)), hex(bg));
    EXPECT_EQ(hex(image.at(p.x + p.w, p.y + p.h / 2)), hex(bg));
  }
}

TEST(Frame, DarkAndLightThemesPaintTheirOwnColours) {
  TestWindow w;
  ASSERT_TRUE(w.window);
  w.panel({20, 60, 100, 50}, 0);
  const Image light = w.frame();
  w->assign_theme(mui::make_dark_theme(), mui::kThemeModeDark);
  const Image dark = w.frame();
  save_png(dark, L"frame_dark");
  ASSERT_FALSE(light.empty());
  ASSERT_FALSE(dark.empty());
  EXPECT_EQ(hex(light.at(200, 200)), hex(mui::make_light_theme_accented().window_bg));
  EXPECT_EQ(hex(dark.at(200, 200)), hex(mui::make_dark_theme().window_bg));
  // The title is drawn in each theme's title colour: dark text on light, light on dark.
  auto brightest = [](const Image& image) {
    int best = 0;
    for (int y = 0; y < 36; ++y)
      for (int x = 16; x < 120; ++x) best = std::max(best, render_test::channel(image.at(x, y), 8));
    return best;
  };
  auto darkest = [](const Image& image) {
    int best = 255;
    for (int y = 0; y < 36; ++y)
      for (int x = 16; x < 120; ++x) best = std::min(best, render_test::channel(image.at(x, y), 8));
    return best;
  };
  EXPECT_LT(darkest(light), 96);
  EXPECT_GT(brightest(dark), 160);
}

// The real presenter, counting its presents. A copied-frame one says that
// its back buffer is not kept from one present to the next (as a flip
// chain's is not): frames then go through the frame bitmap and are copied to
// the back buffer.
class WrappedPresenter final : public mui::FramePresenter {
 public:
  static inline int presents = 0;
  WrappedPresenter(std::unique_ptr<mui::FramePresenter> real, bool copied_frames)
      : real_(std::move(real)), copied_frames_(copied_frames) {}
  HRESULT back_buffer(IDXGISurface** surface) override { return real_->back_buffer(surface); }
  HRESULT resize(UINT width, UINT height) override { return real_->resize(width, height); }
  HRESULT present(const RECT* dirty) override {
    ++presents;
    return real_->present(dirty);
  }
  bool uses_composition() const override { return real_->uses_composition(); }
  bool keeps_back_buffer() const override { return !copied_frames_ && real_->keeps_back_buffer(); }

 private:
  std::unique_ptr<mui::FramePresenter> real_;
  bool copied_frames_;
};

template <bool kCopiedFrames>
HRESULT wrapped_factory(const mui::PresenterRequest& request, std::unique_ptr<mui::FramePresenter>* out) {
  std::unique_ptr<mui::FramePresenter> real;
  const HRESULT hr = mui::create_frame_presenter(request, &real);
  if (SUCCEEDED(hr)) *out = std::make_unique<WrappedPresenter>(std::move(real), kCopiedFrames);
  return hr;
}
constexpr mui::PresenterFactory copied_frame_factory = &wrapped_factory<true>;
constexpr mui::PresenterFactory counting_factory = &wrapped_factory<false>;

struct PresenterScope {
  explicit PresenterScope(mui::PresenterFactory factory) { mui::set_presenter_factory(factory); }
  ~PresenterScope() { mui::set_presenter_factory(nullptr); }
};

// What the back buffer holds after a present: what was presented, where the
// real swap chain is the window-bound one that keeps its buffer (a flip
// chain's back buffer then holds an older frame).
Image back_buffer(TestWindow& w) {
  return render_test::read_back(w->render.device_context, w->render.swap_chain_bitmap);
}
// The window-bound chain keeps its buffer where the desktop does not compose
// windows (as here); on a composing desktop it flips between two.
bool back_buffer_kept() {
  BOOL composing = FALSE;
  const bool desktop_composes = SUCCEEDED(DwmIsCompositionEnabled(&composing)) && composing != FALSE;
  return mui::composition_path_state() == 0 && !desktop_composes;
}

TEST(Frame, PartialFrameGivesTheSamePixelsAsAWholeFrame) {
  struct Case {
    const char* name;
    uint32_t window_bg;
    mui::PresenterFactory presenter;  // null: the process's own
  };
  // A translucent window colour must not pile up where partial frames repaint.
  // The window-bound presenter keeps its back buffer and frames are drawn into
  // it; one that does not keep it has them drawn into the frame bitmap and copied.
  const Case cases[] = {{"kept_back_buffer_opaque", 0, nullptr},
                        {"kept_back_buffer_translucent", 0x80E0E0F0, nullptr},
                        {"copied_frame_opaque", 0, copied_frame_factory},
                        {"copied_frame_translucent", 0x80E0E0F0, copied_frame_factory}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PresenterScope presenter(c.presenter);
    TestWindow w;
    ASSERT_TRUE(w.window);
    if (c.window_bg != 0) w->theme.window_bg = c.window_bg;
    mui::Panel* inside = w.panel({40, 80, 120, 60}, kBlue);
    mui::Panel* outside = w.panel({300, 200, 120, 60}, kBlue);
    inside->bordered = true;
    w->relayout();
    const Image before = w.frame();
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(w->render.presenter);
    // The window-bound presenter keeps its back buffer where the desktop
    // does not compose; the composition one and the stand-in for it do not.
    const bool kept = w->render.presenter->keeps_back_buffer();
    EXPECT_EQ(kept, c.presenter == nullptr && back_buffer_kept());
    // Only a presenter that does not keep its back buffer needs a frame bitmap.
    EXPECT_EQ(w->render.frame_bitmap == nullptr, kept);
    EXPECT_EQ(mui::window_frame_bitmap(*w) == w->render.swap_chain_bitmap, kept);
    if (back_buffer_kept()) {
      EXPECT_TRUE(back_buffer(w).pixels == before.pixels) << "the whole frame was presented";
    }

    inside->background = kGreen;
    outside->background = kRed;  // outside the dirty rectangle: a partial frame leaves it alone
    const RECT dirty{30, 70, 170, 150};
    const Image partial = w.frame(&dirty);
    if (back_buffer_kept()) {
      EXPECT_TRUE(back_buffer(w).pixels == partial.pixels) << "the partial frame was presented";
    }
    const Image whole = w.frame(nullptr);
    if (back_buffer_kept()) {
      EXPECT_TRUE(back_buffer(w).pixels == whole.pixels);
    }
    ASSERT_EQ(partial.pixels.size(), whole.pixels.size());
    EXPECT_EQ(hex(partial.at(100, 110)), hex(kGreen));
    EXPECT_EQ(hex(partial.at(360, 230)), hex(kBlue));
    EXPECT_EQ(hex(whole.at(360, 230)), hex(kRed));
    int differing = 0;
    for (int y = dirty.top; y < dirty.bottom; ++y)
      for (int x = dirty.left; x < dirty.right; ++x)
        if (partial.at(x, y) != whole.at(x, y)) ++differing;
    EXPECT_EQ(differing, 0);
    for (int y = 0; y < partial.height; ++y)
      for (int x = 0; x < partial.width; ++x) {
        const bool inside = x >= dirty.left && x < dirty.right && y >= dirty.top && y < dirty.bottom;
        if (!inside && partial.at(x, y) != before.at(x, y)) ++differing;
      }
    EXPECT_EQ(differing, 0) << "a partial frame changed pixels outside its rectangle";
  }
}

TEST(Frame, AfterAResizeTheNextFrameIsWhole) {
  TestWindow w;
  ASSERT_TRUE(w.window);
  mui::Panel* outside = w.panel({300, 200, 120, 60}, kBlue);
  w->relayout();
  w.frame();
  mui::resize_render_target(*w);
  EXPECT_TRUE(w->render.full_redraw_pending);
  outside->background = kRed;
  const RECT small{0, 0, 10, 10};
  const Image image = w.frame(&small);
  EXPECT_EQ(hex(image.at(360, 230)), hex(kRed));
}

TEST(Frame, BackdropWindowsDrawWholeTransparentFrames) {
  TestWindow w;
  ASSERT_TRUE(w.window);
  mui::Panel* outside = w.panel({300, 200, 120, 60}, kBlue);
  w->relayout();
  w.frame();
  w->backdrop_supported = 1;  // as if the system had applied the requested backdrop
  outside->background = kRed;
  const RECT small{0, 0, 10, 10};
  const Image image = w.frame(&small);
  EXPECT_EQ(hex(image.at(360, 230)), hex(kRed)) << "drawn whole";
  EXPECT_EQ(hex(image.at(200, 300)), hex(0u)) << "the backdrop shows through";
}

TEST(Frame, FrostedBackgroundsTakeTheirThemesTint) {
  struct Case {
    const char* name;
    bool dark;
    uint32_t tint;
  };
  const Case cases[] = {{"light", false, 0xB3FFFFFF}, {"dark", true, 0x99202020}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWindow w;
    ASSERT_TRUE(w.window);
    if (c.dark) w->assign_theme(mui::make_dark_theme(), mui::kThemeModeDark);
    w.panel({20, 60, 200, 120}, kRed);
    auto* frosted = w->root->add_child<mui::Element>();
    frosted->requested = {40, 80, 120, 80};
    frosted->frosted = true;
    frosted->frosted_blur = 8;
    w->register_element(frosted);
    w->relayout();
    const Image image = w.frame();
    ASSERT_FALSE(image.empty());
    // The middle of a blurred red field is red; the tint lies over it.
    const uint32_t expected = render_test::over(c.tint, kRed);
    EXPECT_TRUE(near_color(image.at(100, 120), expected, 3)) << hex(image.at(100, 120)) << " vs " << hex(expected);
    EXPECT_EQ(hex(image.at(30, 120)), hex(kRed)) << "outside the frosted element";
  }
}

TEST(Frame, BusyLayerDimsBelowTheTitleBarAndKeepsTurning) {
  struct Case {
    const char* name;
    bool dark;
    uint32_t dim;
  };
  const Case cases[] = {{"light", false, 0x99FFFFFF}, {"dark", true, 0x99000000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWindow w;
    ASSERT_TRUE(w.window);
    if (c.dark) w->assign_theme(mui::make_dark_theme(), mui::kThemeModeDark);
    w->busy = 1;
    const Image image = w.frame();
    save_png(image, std::wstring(L"busy_") + (c.dark ? L"dark" : L"light"));
    const uint32_t bg = w->theme.window_bg;
    const uint32_t expected = render_test::over(c.dim, bg);
    EXPECT_TRUE(near_color(image.at(5, 200), expected)) << hex(image.at(5, 200)) << " vs " << hex(expected);
    EXPECT_EQ(hex(image.at(5, 30)), hex(bg));  // the title-bar band stays clear
    EXPECT_TRUE(w->timing.continuous.count(mui::RepaintKey{w->lifetime.get(), 1, 0}));
    mui::RenderContext ctx(1.0f, nullptr, mui::dwrite_factory(), &w->render.caches);
    EXPECT_TRUE(mui::rect_under_overlay(*w, {10, 100, 20, 20}, ctx, w->theme));
    EXPECT_FALSE(mui::rect_under_overlay(*w, {10, 5, 20, 20}, ctx, w->theme));
    EXPECT_FALSE(mui::rect_under_overlay(*w, {10, 100, 0, 20}, ctx, w->theme));
  }
}

TEST(Frame, PerformanceOverlayMeasuresEveryFrameAndDrawsItWhole) {
  TestWindow w;
  ASSERT_TRUE(w.window);
  mui::Panel* outside = w.panel({300, 200, 120, 60}, kBlue);
  w->relayout();
  w.frame();
  w->perf_hud = 1;
  outside->background = kRed;
  const RECT small{0, 0, 10, 10};
  const Image image = w.frame(&small);
  save_png(image, L"perf_hud");
  EXPECT_EQ(hex(image.at(360, 230)), hex(kRed));
  EXPECT_GT(w->last_paint_ms, 0.0);
  mui::RenderContext ctx(1.0f, nullptr, mui::dwrite_factory(), &w->render.caches);
  const mui::Rect hud = mui::perf_hud_rect(*w, ctx, w->theme);
  EXPECT_EQ(hud.x + hud.w, image.width - 12);
  EXPECT_EQ(hud.y, 36 + 12);
  EXPECT_EQ(hud.h, 22);
  EXPECT_TRUE(near_color(image.at(hud.x + hud.w / 2, hud.y + 1), 0xFF101014, 24));

  struct Text {
    double ms;
    const wchar_t* text;
  };
  for (const Text& t : {Text{4.0, L"4.00 ms  \u00B7  250 fps"}, Text{0.01, L"0.01 ms  \u00B7  999 fps"}}) {
    w->last_paint_ms = t.ms;
    EXPECT_EQ(mui::perf_hud_text(*w), t.text);
  }
}

// Counts its own paints and preparations, to see which elements a frame visits.
class CountingElement : public mui::Element {
 public:
  void prepare_paint(mui::RenderContext&) override { ++prepared; }
  void prepare_unpainted(mui::RenderContext&) override { ++unpainted; }
  void paint(mui::RenderContext& ctx, const mui::Theme& theme) override {
    ++paints;
    Element::paint(ctx, theme);
  }
  void reset() { paints = prepared = unpainted = 0; }
  int paints = 0;
  int prepared = 0;   // prepare_paint
  int unpainted = 0;  // prepare_unpainted
};

class FocusableElement : public mui::Element {
 public:
  bool can_focus() const override { return true; }
};

TEST(Frame, ElementPaintingCullsShrinksClipsAndRings) {
  TestWindow w;
  ASSERT_TRUE(w.window);
  // Culling: within 28 px of the dirty rectangle an element still paints.
  auto* close = w->root->add_child<CountingElement>();
  close->requested = {120, 100, 40, 40};  // 20 px right of the dirty rectangle
  auto* distant = w->root->add_child<CountingElement>();
  distant->requested = {140, 100, 40, 40};  // 40 px away
  // Press shrink: fully pressed, drawn at 94 % around its centre.
  auto* pressed = w.panel({200, 60, 100, 100}, kRed);
  pressed->press_scale = true;
  pressed->press_progress = 1.0f;
  // Focus ring after keyboard navigation.
  auto* focused = w->root->add_child<FocusableElement>();
  focused->requested = {40, 200, 80, 30};
  focused->background = kBlue;
  focused->focused = true;
  w->focus_visible = true;
  // Scroll bar of a scrollable element, shown while the pointer is over it.
  auto* scroller = w.panel({330, 60, 100, 200}, 0);
  scroller->scrollable = true;
  w->relayout();
  scroller->content_height = 400;
  w->last_mouse_x = 380;
  w->last_mouse_y = 100;

  Image image = w.frame();
  save_png(image, L"element_painting");
  const uint32_t bg = w->theme.window_bg;
  EXPECT_EQ(hex(image.at(202, 110)), hex(bg));
  EXPECT_EQ(hex(image.at(205, 110)), hex(kRed));
  EXPECT_EQ(hex(image.at(295, 110)), hex(kRed));
  EXPECT_EQ(hex(image.at(298, 110)), hex(bg));
  EXPECT_TRUE(near_color(image.at(38, 215), w->theme.accent, 40)) << hex(image.at(38, 215));
  const auto bar = mui::scrollbar_geometry(*scroller, 1.0f);
  ASSERT_TRUE(bar);
  EXPECT_EQ(hex(image.at(bar->track_x + bar->bar_width / 2, bar->thumb_y + bar->thumb_height / 2)),
            hex(w->theme.border_strong));

  w->focus_visible = false;
  w->last_mouse_x = -1;
  image = w.frame();
  EXPECT_EQ(hex(image.at(38, 215)), hex(bg));
  EXPECT_EQ(hex(image.at(bar->track_x + bar->bar_width / 2, bar->thumb_y + bar->thumb_height / 2)), hex(bg));

  close->paints = distant->paints = 0;
  const RECT dirty{40, 100, 100, 140};
  w.frame(&dirty);
  EXPECT_EQ(close->paints, 1);
  EXPECT_EQ(distant->paints, 0);
}

// What a clipping element holds shows only inside it. A partial frame whose
// rectangle passes close by it (within the 28 px an element's culling
// allows for its shadow and ring) leaves its children alone; one over it
// paints those children that are near the part over it.
TEST(Frame, APartialFrameCullsTheChildrenOfAClipToThePartOverIt) {
  struct Case {
    const char* what;
    RECT dirty;
    int clipped;  // paints of the clipped child
    int open;     // paints of the same child without the clip
  };
  const Case cases[] = {
      {"beside the clip", {130, 60, 200, 200}, 0, 1},
      {"over the clip's edge", {110, 60, 200, 200}, 1, 1},
      {"over the clip, away from the child", {20, 130, 50, 160}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWindow w;
    ASSERT_TRUE(w.window);
    // Two columns of the same shape, 220 px apart, the first clipping its
    // children; each holds a child along its right edge.
    CountingElement* children[2] = {};
    for (int i = 0; i < 2; ++i) {
      mui::Panel* column = w.panel({20 + 220 * i, 60, 100, 100}, 0);
      column->clips_children = i == 0;
      children[i] = column->add_child<CountingElement>();
      children[i]->requested = {60, 0, 40, 40};
      ASSERT_NE(w->register_element(children[i]), 0);
    }
    w->relayout();
    ASSERT_EQ(children[0]->bounds.x + children[0]->bounds.w, 120);
    w.frame();
    children[0]->paints = children[1]->paints = 0;
    w.frame(&c.dirty);
    EXPECT_EQ(children[0]->paints, c.clipped);
    const RECT beside{c.dirty.left + 220, c.dirty.top, c.dirty.right + 220, c.dirty.bottom};
    w.frame(&beside);
    EXPECT_EQ(children[1]->paints, c.open);
  }
}

// A whole frame is a partial frame over the client area: a scroll view of
// 200 rows 40 px apart paints only the rows within 28 px (room for shadows
// and rings) of its part in the window, and an element past the window's
// edge only within that margin. With the skip off everything is painted.
// Exactly the painted elements are prepared for their paint; the shown ones
// a whole frame leaves out are prepared as unpainted (pictures load there),
// hidden ones not at all, and a partial frame prepares nothing unpainted.
TEST(Frame, AWholeFramePaintsOnlyWhatCanShow) {
  struct Case {
    const char* what;
    int view_y;  // from the client's bottom when negative
    int offset;
    int first, last;  // the rows painted
  };
  // Rows 100 to 104 fill the 200 px view; 99 ends 8 px above it, 105 starts
  // at its bottom edge; 98 and 106 are 48 and 40 px away. Out of a view whose
  // top 60 px are in the window, rows 0 and 1 show and row 2 starts 20 px
  // below the window. At the top, rows 6 and 7 lie in the window below the
  // view, which clips them away.
  const Case cases[] = {
      {"scrolled to the middle", 60, 4000, 99, 105},
      {"at the top", 60, 0, 0, 5},
      {"reaching out of the window", -60, 0, 0, 2},
  };
  constexpr int kRows = 200;
  constexpr int kInvisible = 150, kHiddenByContainer = 151;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWindow w;
    ASSERT_TRUE(w.window);
    w->dpi_scale = 1.0f;
    const RECT client = w->client_rect();
    const int view_y = c.view_y >= 0 ? c.view_y : client.bottom + c.view_y;
    auto* view = render_test::add<mui::ScrollView>(w, {20, view_y, 200, 200});
    ASSERT_NE(w->register_element(view->content), 0);
    std::vector<CountingElement*> rows;
    for (int i = 0; i < kRows; ++i) {
      auto* row = view->content->add_child<CountingElement>();
      row->requested = {0, 0, 180, 32};
      ASSERT_NE(w->register_element(row), 0);
      rows.push_back(row);
    }
    rows[kInvisible]->visible = false;
    rows[kHiddenByContainer]->hidden_by_container = true;
    auto* near_edge = render_test::add<CountingElement>(w, {client.right + 10, 100, 40, 40});
    auto* past_edge = render_test::add<CountingElement>(w, {client.right + 100, 100, 40, 40});
    view->scroll_offset = c.offset;
    w->relayout();
    ASSERT_EQ(view->scroll_offset, c.offset);
    ASSERT_EQ(rows[1]->bounds.y - rows[0]->bounds.y, 40);
    const auto reset_counts = [&] {
      for (CountingElement* e : rows) e->reset();
      near_edge->reset();
      past_edge->reset();
    };

    for (const bool cull : {true, false}) {
      SCOPED_TRACE(cull ? "culled" : "everything painted");
      w->render.cull_whole_frames = cull;
      reset_counts();
      w.frame();
      int painted = 0;
      for (int i = 0; i < kRows; ++i) {
        const bool hidden = i == kInvisible || i == kHiddenByContainer;
        const bool expected = !hidden && (!cull || (i >= c.first && i <= c.last));
        EXPECT_EQ(rows[i]->paints, expected ? 1 : 0) << "row " << i;
        EXPECT_EQ(rows[i]->prepared, rows[i]->paints) << "row " << i;
        EXPECT_EQ(rows[i]->unpainted, !hidden && !expected ? 1 : 0) << "row " << i;
        painted += rows[i]->paints;
      }
      EXPECT_EQ(painted, cull ? c.last - c.first + 1 : kRows - 2);
      EXPECT_EQ(near_edge->paints, 1);
      EXPECT_EQ(near_edge->prepared, 1);
      EXPECT_EQ(near_edge->unpainted, 0);
      EXPECT_EQ(past_edge->paints, cull ? 0 : 1);
      EXPECT_EQ(past_edge->prepared, past_edge->paints);
      EXPECT_EQ(past_edge->unpainted, cull ? 1 : 0);
    }

    // A partial frame leaves everything away from its rectangle as it was.
    w->render.cull_whole_frames = true;
    reset_counts();
    const RECT corner{0, 0, 10, 10};
    w.frame(&corner);
    int unpainted = near_edge->unpainted + past_edge->unpainted;
    for (CountingElement* e : rows) unpainted += e->unpainted;
    EXPECT_EQ(unpainted, 0);
  }
}

// Whether this drawing library blends the content of an opacity layer (the
// emulator's layers are no-ops that draw their content unblended).
bool layers_blend() {
  render_test::Canvas canvas(10, 10);
  if (!canvas.ready()) return false;
  const Image image = canvas.draw(1.0f, [](mui::RenderContext& c) {
    c.push_opacity_layer({0, 0, 10, 10}, 0.5f);
    c.fill_rounded_rect({0, 0, 10, 10}, 0xFF000000, 0);
    c.pop_layer();
  });
  return !image.empty() && render_test::channel(image.at(5, 5), 8) > 64;
}

TEST(Frame, OpacityLayerBlendsTheSubtreeAsOne) {
  TestWindow w;
  ASSERT_TRUE(w.window);
  auto* parent = w.panel({40, 60, 100, 100}, kRed);
  parent->opacity = 0.5f;
  auto* child = parent->add_child<mui::Panel>();
  child->requested = {0, 0, 50, 50};
  child->background = kBlue;
  w.panel({200, 60, 50, 50}, kGreen);  // painted after the layer is popped
  w->relayout();
  const Image image = w.frame();
  ASSERT_FALSE(image.empty());
  EXPECT_EQ(hex(image.at(225, 85)), hex(kGreen)) << "the layer ends with its element";
  if (!layers_blend()) {
    // Nothing to blend with: the subtree is still drawn, in place and in order.
    RecordProperty("opacity_layers", "not blended by this drawing library");
    EXPECT_EQ(hex(image.at(60, 80)), hex(kBlue));
    EXPECT_EQ(hex(image.at(120, 140)), hex(kRed));
    return;
  }
  const uint32_t bg = w->theme.window_bg;
  auto half = [&](uint32_t colour) {
    uint32_t out = 0xFF000000u;
    for (int shift : {0, 8, 16}) {
      const int v = (render_test::channel(colour, shift) + render_test::channel(bg, shift) + 1) / 2;
      out |= static_cast<uint32_t>(v) << shift;
    }
    return out;
  };
  // The child covers its parent inside the layer: blue over the background,
  // no red showing through.
  EXPECT_TRUE(near_color(image.at(60, 80), half(kBlue), 3)) << hex(image.at(60, 80));
  EXPECT_TRUE(near_color(image.at(120, 140), half(kRed), 3)) << hex(image.at(120, 140));
}

// A tooltip lies below its element, further than what repaints the element
// reaches. The frames drawn for what the pointer invalidated, onto the
// element and off it, keep what whole frames show: the tooltip all there,
// then nothing of it left.
TEST(Frame, ATooltipComesAndGoesWholeWithThePointer) {
  TestWindow w(0x0200 | 0x0010, 480, 320);
  ASSERT_TRUE(w.window);
  mui::Panel* tipped = w.panel({40, 40, 120, 30}, kBlue);
  tipped->tooltip = L"Shown below the panel";
  const mui::Panel* other = w.panel({300, 40, 120, 30}, kGreen);
  w->show();  // draws the first frame
  for (const mui::Panel* to : {static_cast<const mui::Panel*>(tipped), other}) {
    SCOPED_TRACE(to == tipped ? "onto the panel" : "off it");
    mui::route_mouse_move(*w, to->bounds.x + 10, to->bounds.y + 10);
    UpdateWindow(w->handle);  // the window paints what the move invalidated
    const Image kept = capture(*w);
    const Image whole = w.frame();
    ASSERT_EQ(kept.pixels.size(), whole.pixels.size());
    int differing = 0;
    for (std::size_t i = 0; i < whole.pixels.size(); ++i)
      if (!near_color(kept.pixels[i], whole.pixels[i], 8)) ++differing;
    EXPECT_EQ(differing, 0);
    save_png(kept, to == tipped ? L"frame_tooltip_shown" : L"frame_tooltip_gone");
  }
}

// A window's first frame is presented while it is being shown, which can be
// before the system has put the window on screen (Wine's X11 driver maps it
// only once the thread next waits for messages): those pixels are lost and
// nothing asks for them again, so the window stayed black. Once the loop is
// next idle the frame is presented again, as it stands when nothing changed
// since, and drawn anew when it no longer shows the window.
TEST(Frame, AShownWindowPresentsItsFrameAgainOnceTheLoopIsIdle) {
  struct Case {
    const char* name;
    bool whole_frame_pending;  // the last frame no longer shows the window
    int frames_drawn;          // after showing, by the idle loop
  };
  const Case cases[] = {{"unchanged", false, 0}, {"changed", true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PresenterScope presenter(counting_factory);
    TestWindow w;
    ASSERT_TRUE(w.window);
    auto* counted = w->root->add_child<CountingElement>();
    counted->requested = {40, 40, 120, 60};
    w->register_element(counted);
    w->show();
    ASSERT_GE(counted->paints, 1) << "showing draws the first frame";
    const int presents_at_show = WrappedPresenter::presents;
    const int frames_at_show = counted->paints;
    if (c.whole_frame_pending) w->render.full_redraw_pending = true;
    // The loop idles for a while: the timer comes once, and nothing else asks
    // for a frame. The last round runs after the wait, when the timer is due
    // however long the process was held off during it.
    const ULONGLONG until = GetTickCount64() + 600;
    for (bool last = false; !last;) {
      last = GetTickCount64() >= until;
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      if (!last) Sleep(5);
    }
    EXPECT_EQ(WrappedPresenter::presents - presents_at_show, 1) << "presented again once, when the loop was idle";
    EXPECT_EQ(counted->paints - frames_at_show, c.frames_drawn);
  }
}

}  // namespace
