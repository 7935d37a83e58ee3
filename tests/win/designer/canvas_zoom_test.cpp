// The canvas at every zoom step the designer offers, light and dark: the
// layout grid, the canvas border, a button's outline and a data grid's row
// lines stay whole lines of at least one device pixel. The frames are kept
// as PNG files for a look.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "designer/app/gesture_handlers.h"
#include "designer/app/shell_actions.h"
#include "designer/canvas/canvas_rebuild.h"
#include "designer/catalog/widget_catalog.h"
#include "designer/document/commands/node_commands.h"
#include "designer/document/commands/property_commands.h"
#include "designer/document/geometry/gesture_geometry.h"
#include "src/core/window/window.h"
#include "src/widgets/data_view_model.h"
#include "tests/win/designer/running_designer.h"
#include "tests/win/designer/saving_dialogs.h"

namespace kiv::designer {
namespace {

using designer_test::SavingDialogs;
using render_test::Image;

// How far a pixel has gone from the background toward the line's colour,
// 0 to 1, on the channel where the two differ most.
float coverage(uint32_t pixel, uint32_t background, uint32_t line) {
  int best = 0;
  float value = 0.0f;
  for (int shift : {0, 8, 16}) {
    const int span = render_test::channel(line, shift) - render_test::channel(background, shift);
    if (std::abs(span) <= best) continue;
    best = std::abs(span);
    value = static_cast<float>(render_test::channel(pixel, shift) - render_test::channel(background, shift)) /
            static_cast<float>(span);
  }
  return std::clamp(value, 0.0f, 1.0f);
}

// A straight line of the frame: where it runs (from `from` to `to` along
// it), the band of pixels across it that must hold it (`first` to `last`),
// and the opaque colours it should show over its background.
struct LineProbe {
  const char* what;
  bool vertical;
  int first, last;
  int from, to;
  uint32_t background;
  uint32_t line;
};

// The positions along the line where the band across it holds less than 0.7
// pixel of the line's colour: the gaps of a line broken into dots.
int gapsIn(const Image& image, const LineProbe& probe) {
  int gaps = 0;
  for (int along = probe.from; along <= probe.to; ++along) {
    float ink = 0.0f;
    for (int across = probe.first; across <= probe.last; ++across) {
      const int x = probe.vertical ? across : along;
      const int y = probe.vertical ? along : across;
      if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
      ink += coverage(image.at(x, y), probe.background, probe.line);
    }
    if (ink < 0.7f) ++gaps;
  }
  return gaps;
}

class CanvasZoom : public designer_test::RunningDesigner<SavingDialogs> {
 protected:
  // The committed preview's container on the canvas, null for none.
  mui::Element* previewContainer() {
    mui::Element* container = nullptr;
    for (const auto& child : shell_.canvas->children) {
      if (child && child->visible) container = child.get();
    }
    return container;
  }
  // Makes the design window 400 units wider than the main window's client
  // area, which is returned.
  RECT widenDesignPastTheWindow() {
    RECT client{};
    GetClientRect(shell_.hwnd, &client);
    const float f = shell_.window->dpi_scale > 0.0f ? shell_.window->dpi_scale : 1.0f;
    const int width = static_cast<int>(std::lroundf(client.right / f)) + 400;
    EXPECT_TRUE(shell_.commands.push(
        shell_.document,
        std::make_unique<SetPropCmd>(shell_.document.activeTree()->uid, "w", PropValue(int64_t{width})), false));
    return client;
  }
  // An unzoomed canvas coordinate as the window pixel it falls in.
  int zoomedX(float x) const {
    const mui::Rect& r = shell_.canvas->bounds;
    return r.x + static_cast<int>(std::floor((x - r.x) * shell_.canvas->zoom));
  }
  int zoomedY(float y) const {
    const mui::Rect& r = shell_.canvas->bounds;
    return r.y + static_cast<int>(std::floor((y - r.y) * shell_.canvas->zoom));
  }
  // A zoom step a frame is looked at: the step, its name in the frame's file
  // name, and how far (logical pixels) the design is then panned to the left
  // in the middle column, as a user drags a zoomed-in design by its title
  // strip to see its right part (the strip stays in view, so a design is
  // never panned above the column's top).
  struct ZoomStep {
    int step;
    const wchar_t* name;
    int pannedLeft = 0;
  };
  // At each step, with the selection cleared: a whole frame, kept as
  // `prefix` and the step's name, handed to `check`.
  template <typename Check>
  void atZoomSteps(std::initializer_list<ZoomStep> steps, const wchar_t* prefix, Check check) {
    for (const ZoomStep& z : steps) {
      while (shell_.zoomStep != z.step) cycleZoom(shell_);
      if (z.pannedLeft != 0) {
        int x = shell_.canvas->requested.x - z.pannedLeft;
        int y = shell_.canvas->requested.y;
        shell_.canvas->clampScroll(x, y);
        shell_.canvas->requested.x = x;
        shell_.canvas->requested.y = y;
        shell_.window->relayout();
      }
      SCOPED_TRACE(toUtf8(std::wstring(L"zoom ") + z.name + L" %"));
      shell_.canvas->clearSelection();
      pump();
      const Image whole = snapshot((std::wstring(prefix) + z.name).c_str());
      ASSERT_FALSE(whole.empty());
      check(z, whole);
      if (HasFatalFailure()) return;
    }
  }
};

TEST_F(CanvasZoom, EveryStepKeepsLinesWholeInLightAndDark) {
  // The starter's controls stay on the left; an outlined button, a data grid
  // and a tree are added; the right part of the form stays free for the grid.
  DesignNode* button = addToForm("Button", 24, 170, 120, 36);
  DesignNode* grid = addToForm("DataView", 24, 220, 260, 120);
  DesignNode* tree = addToForm("Tree", 300, 20, 160, 150);
  ASSERT_NE(button, nullptr);
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(grid, nullptr);
  const uint64_t buttonUid = button->uid;
  const uint64_t gridUid = grid->uid;
  const uint64_t treeUid = tree->uid;
  const uint64_t root = shell_.document.activeTree()->uid;

  struct Palette {
    const wchar_t* name;
    int mode;  // the design window's "theme": 1 dark, 2 light
  };
  for (const Palette& palette : {Palette{L"light", 2}, Palette{L"dark", 1}}) {
    ASSERT_TRUE(shell_.commands.push(
        shell_.document, std::make_unique<SetPropCmd>(root, "theme", PropValue(int64_t{palette.mode})), false));
    // Steps 1 to 4 (50, 75, 100, 125 %), then step 0, which fits the canvas.
    for (int turn = 0; turn < 5; ++turn) {
      cycleZoom(shell_);
      ASSERT_TRUE(rebuildCanvas(shell_.rebuild));
      shell_.canvas->clearSelection();
      pump();
      DesignCanvas& canvas = *shell_.canvas;
      const std::wstring name = L"designer_zoom_" + std::to_wstring(std::lroundf(canvas.zoom * 100)) +
                                (turn == 4 ? L"_fit_" : L"_") + palette.name;
      SCOPED_TRACE(toUtf8(name));
      const Image frame = snapshot(name.c_str());
      ASSERT_FALSE(frame.empty());
      const mui::Theme& theme = canvas.designTheme;
      const mui::Rect r = canvas.bounds;
      const mui::Element* buttonElement = canvas.findPreviewByUid(buttonUid);
      const auto* gridElement = dynamic_cast<const mui::DataViewModel*>(canvas.findPreviewByUid(gridUid));
      ASSERT_NE(buttonElement, nullptr);
      ASSERT_NE(gridElement, nullptr);
      const mui::Element* treeElement = canvas.findPreviewByUid(treeUid);
      ASSERT_NE(treeElement, nullptr);
      const mui::Rect b = buttonElement->bounds;
      const mui::Rect g = gridElement->bounds;
      const int gridStep = std::max(4, static_cast<int>(kHandlerGridStep * canvas.scale()));
      const float gridX = static_cast<float>(r.x + (360 / gridStep) * gridStep);
      const float rowLine = static_cast<float>(g.y + gridElement->header_height(shell_.window->dpi_scale) +
                                               gridElement->row_height());
      const float right = static_cast<float>(r.x + r.w);
      std::vector<LineProbe> probes = {
          // The canvas's border, its right edge below the tree and clear of
          // the edge's window handle: the pixels just inside the edge.
          {"border", true, zoomedX(right) - 2, zoomedX(right) - 1, zoomedY(r.y + 240.0f), zoomedY(r.y + 330.0f),
           theme.panel_bg, render_test::over(theme.border_strong, theme.panel_bg)},
          // The top edge over the title bar, left of the caption glyphs.
          {"border over the title bar", false, zoomedY(r.y + 0.5f), zoomedY(r.y + 0.5f) + 1, zoomedX(r.x + 40.0f),
           zoomedX(r.x + 200.0f), theme.titlebar_bg, render_test::over(theme.border_strong, theme.titlebar_bg)},
          // The outlined button's top edge along its straight part.
          {"button outline", false, zoomedY(b.y + 0.5f) - 1, zoomedY(b.y + 0.5f) + 1, zoomedX(b.x + 24.0f),
           zoomedX(b.x + b.w - 24.0f), theme.panel_bg, render_test::over(theme.border, theme.panel_bg)},
          // The data grid's line under its first row.
          {"data grid row line", false, zoomedY(rowLine) - 2, zoomedY(rowLine) + 2, zoomedX(g.x + 8.0f),
           zoomedX(g.x + g.w - 24.0f), theme.panel_bg, render_test::over(theme.divider, theme.panel_bg)},
      };
      // The layout grid, in the free area below the tree. Its colour darkens
      // a dark background by a few levels only, too little to tell from
      // noise, so it is measured on the light palette.
      const uint32_t gridLine = render_test::over(0x18000000, theme.panel_bg);
      if (palette.mode == 2) {
        probes.push_back({"layout grid", true, zoomedX(gridX) - 2, zoomedX(gridX) + 2, zoomedY(r.y + 230.0f),
                          zoomedY(r.y + 330.0f), theme.panel_bg, gridLine});
      }
      for (const LineProbe& probe : probes) {
        EXPECT_EQ(gapsIn(frame, probe), 0) << probe.what << " across " << probe.first << ".." << probe.last;
      }

      // The first row's expander arrow reads as a triangle at every step:
      // its box (one indent wide, one row high) holds a solid patch of the
      // accent. The glyph keeps a minimum device size while zoomed out;
      // without it, at 50 % it shrank to a mark of three or four pixels.
      const mui::Rect t = treeElement->bounds;
      const int indent = static_cast<int>(20 * shell_.window->dpi_scale);
      const int rowHeight = static_cast<int>(28 * shell_.window->dpi_scale);
      const uint32_t arrow = render_test::over(theme.accent, theme.panel_bg);
      int inked = 0;
      for (int y = zoomedY(static_cast<float>(t.y)); y < zoomedY(static_cast<float>(t.y + rowHeight)); ++y) {
        for (int x = zoomedX(static_cast<float>(t.x)); x < zoomedX(static_cast<float>(t.x + indent)); ++x) {
          if (coverage(frame.at(x, y), theme.panel_bg, arrow) >= 0.5f) ++inked;
        }
      }
      EXPECT_GE(inked, 8) << "the tree's arrow";
    }
  }
}

// An element that counts how often it is prepared and painted.
struct PaintCounter : mui::Element {
  int prepared = 0;
  int painted = 0;
  void prepare_paint(mui::RenderContext&) override { ++prepared; }
  void paint(mui::RenderContext&, const mui::Theme&) override { ++painted; }
};

// A large design reaches far beyond the middle column, more so zoomed in:
// a frame paints the preview elements that can show and skips the rest, at
// every zoom step.
TEST_F(CanvasZoom, AFramePaintsOnlyThePreviewElementsThatCanShow) {
  for (int step = 0; step < 5; ++step) {
    SCOPED_TRACE("zoom step " + std::to_string(shell_.zoomStep));
    pump();
    mui::Element* container = previewContainer();
    ASSERT_NE(container, nullptr);
    // One near the design window's corner, one far past the window's right edge.
    auto* inside = container->add_child<PaintCounter>();
    auto* outside = container->add_child<PaintCounter>();
    inside->requested = mui::Rect{8, 40, 20, 20};
    outside->requested = mui::Rect{20000, 40, 20, 20};
    ASSERT_NE(shell_.window->register_element(inside), 0);
    ASSERT_NE(shell_.window->register_element(outside), 0);
    shell_.window->relayout();
    mui::render_frame(*shell_.window, nullptr);
    EXPECT_EQ(inside->painted, 1);
    EXPECT_EQ(outside->painted, 0);
    ASSERT_TRUE(shell_.window->retire_roots({inside, outside}));
    cycleZoom(shell_);
  }
}

// Zoomed out, the canvas shows elements that lie beyond the main window's
// width in unzoomed pixels: each frame that paints such an element prepares
// it first, as it prepares every element it paints.
TEST_F(CanvasZoom, AZoomedOutElementBeyondTheWindowsWidthIsPreparedForItsFrame) {
  const RECT client = widenDesignPastTheWindow();
  const float f = shell_.window->dpi_scale > 0.0f ? shell_.window->dpi_scale : 1.0f;
  ASSERT_TRUE(rebuildCanvas(shell_.rebuild)) << toUtf8(status());
  while (shell_.zoomStep != 1) cycleZoom(shell_);
  ASSERT_FLOAT_EQ(shell_.canvas->zoom, 0.5f);
  pump();
  mui::Element* container = previewContainer();
  ASSERT_NE(container, nullptr);
  // 60 px past the window's right edge in unzoomed pixels.
  auto* counter = container->add_child<PaintCounter>();
  counter->requested =
      mui::Rect{static_cast<int>(std::lroundf((client.right + 60 - container->bounds.x) / f)), 40, 40, 30};
  ASSERT_NE(shell_.window->register_element(counter), 0);
  shell_.window->relayout();
  const mui::Rect b = counter->bounds;
  ASSERT_GE(b.x, client.right + 60 - 1);
  // Where it shows: inside the middle column.
  const mui::Rect middle = shell_.canvas->parent->bounds;
  ASSERT_LT(zoomedX(static_cast<float>(b.x + b.w)), middle.x + middle.w);
  ASSERT_LT(zoomedY(static_cast<float>(b.y + b.h)), middle.y + middle.h);

  mui::render_frame(*shell_.window, nullptr);
  EXPECT_EQ(counter->painted, 1);
  EXPECT_EQ(counter->prepared, 1);
  ASSERT_TRUE(shell_.window->retire_roots({counter}));
}

// A partial frame over where a button or a text area shows, and one over the
// middle column (as a drag or a selection asks for), give the pixels of a
// whole frame at 50, 100 and 125 %: each button keeps its label, each text
// area its lines. The design is wider than the main window, so that its
// right elements lie past the middle column in unzoomed pixels while they
// show inside it at 50 %.
TEST_F(CanvasZoom, PartialFramesDrawWhatAWholeFrameDraws) {
  const RECT client = widenDesignPastTheWindow();
  const float f = shell_.window->dpi_scale > 0.0f ? shell_.window->dpi_scale : 1.0f;
  // Right of the main window's width in unzoomed pixels.
  const int pastTheWindow = static_cast<int>(std::lroundf(client.right / f)) + 40;
  const auto textArea = [&](int x) {
    const uint64_t uid = addToForm("TextArea", x, 230, 180, 100)->uid;
    EXPECT_TRUE(shell_.commands.push(
        shell_.document,
        std::make_unique<SetPropCmd>(uid, "value", PropValue(std::string("First line\nSecond line\nThird line"))),
        false));
    return uid;
  };
  const std::pair<const char*, uint64_t> shownParts[] = {
      {"the left button", addToForm("Button", 24, 170, 120, 36)->uid},
      {"the right button", addToForm("Button", pastTheWindow, 170, 120, 36)->uid},
      {"the left text area", textArea(24)},
      {"the right text area", textArea(pastTheWindow)},
  };
  ASSERT_TRUE(rebuildCanvas(shell_.rebuild)) << toUtf8(status());
  const mui::Rect middle = shell_.canvas->parent->bounds;
  const std::initializer_list<ZoomStep> steps = {{1, L"50"}, {3, L"100"}, {4, L"125"}};
  atZoomSteps(steps, L"designer_partial_zoom_", [&](const ZoomStep& z, const Image& whole) {
    std::vector<std::pair<const char*, RECT>> parts = {
        {"the middle column", RECT{middle.x, middle.y, middle.x + middle.w, middle.y + middle.h}}};
    for (const auto& [what, uid] : shownParts) {
      const mui::Element* element = shell_.canvas->findPreviewByUid(uid);
      ASSERT_NE(element, nullptr) << what;
      const mui::Rect& b = element->bounds;
      const RECT shown{zoomedX(static_cast<float>(b.x)), zoomedY(static_cast<float>(b.y)),
                       zoomedX(static_cast<float>(b.x + b.w)) + 1, zoomedY(static_cast<float>(b.y + b.h)) + 1};
      if (shown.left < middle.x + middle.w) parts.push_back({what, shown});
    }
    ASSERT_GE(parts.size(), z.step == 1 ? 5u : 3u) << "the right elements show at 50 %";
    for (const auto& [what, area] : parts) {
      SCOPED_TRACE(what);
      mui::render_frame(*shell_.window, &area);
      const Image partial = render_test::capture(*shell_.window);
      EXPECT_EQ(render_test::differing_pixels(partial, whole, 8), 0);
      // A whole frame again, for the next part to start from.
      mui::render_frame(*shell_.window, nullptr);
    }
  });
}

// Long lists on the canvas (a tree, a description list, a timeline) taller
// than the middle column: zoomed out, their lower rows show although their
// unzoomed places lie below the column. At 50, 100 and 125 % every row that
// shows whole in the middle column has its label drawn, in whole frames and
// in partial ones.
TEST_F(CanvasZoom, LongListsDrawEveryRowThatShows) {
  const float f = shell_.window->dpi_scale > 0.0f ? shell_.window->dpi_scale : 1.0f;
  const mui::Element* column = shell_.canvas->parent;
  const mui::Rect middle = column->bounds;
  // Tall enough to reach well past the column's bottom at 100 %.
  const int rows = static_cast<int>(1.5f * static_cast<float>(middle.y + middle.h) / f / 28.0f) + 1;
  struct List {
    const char* type;
    const char* prop;
    const char* separator;
    const char* label;  // each row's text, its number appended
    int top;            // the first row's top below the list's top, logical pixels
    int rowHeight;      // logical pixels
    int labelX;         // where the labels start, logical pixels from the left
    int bandHeight;     // the band from a row's top that holds its label
    bool secondary;     // labels in the secondary text colour
    uint64_t uid = 0;
  };
  List lists[] = {
      {"Tree", "nodes", "\n", "行", 0, 28, 20, 28, false},
      {"Descriptions", "items", "|", "键", 40, 38, 14, 38, true},
      {"Timeline", "items", "|", "事件", 0, 58, 32, 24, false},
  };
  int x = 24;
  int tallest = 0;
  for (List& list : lists) {
    std::string text;
    for (int i = 0; i < rows; ++i) {
      if (i > 0) text += list.separator;
      text += std::string(list.label) + std::to_string(i + 1);
      if (std::string(list.type) == "Descriptions") text += "=值";
    }
    const int h = list.top + rows * list.rowHeight + 8;
    tallest = std::max(tallest, h);
    DesignNode* node = addToForm(list.type, x, 40, 180, h);
    ASSERT_NE(node, nullptr);
    list.uid = node->uid;
    ASSERT_TRUE(shell_.commands.push(shell_.document,
                                     std::make_unique<SetPropCmd>(node->uid, list.prop, PropValue(text)), false));
    x += 200;
  }
  const uint64_t root = shell_.document.activeTree()->uid;
  // At least as wide as the column, so that zoomed in to 125 % the design
  // reaches a quarter of the column past it and can be panned that far,
  // whatever the size of the maximised window. The light palette: dark
  // labels on a light face.
  const int designWidth = std::max(x + 24, static_cast<int>(static_cast<float>(middle.w) / f) + 48);
  for (const auto& [key, value] :
       {std::pair{"w", designWidth}, std::pair{"h", tallest + 120}, std::pair{"theme", 2}}) {
    ASSERT_TRUE(shell_.commands.push(
        shell_.document, std::make_unique<SetPropCmd>(root, key, PropValue(int64_t{value})), false));
  }
  ASSERT_TRUE(rebuildCanvas(shell_.rebuild)) << toUtf8(status());

  // Zoomed in, the design is also panned left by a quarter of the column, so
  // that the first list leaves the view on the left and the others move over.
  const int quarterColumn = static_cast<int>(static_cast<float>(middle.w) / f / 4.0f);
  const std::initializer_list<ZoomStep> steps = {
      {1, L"50"}, {3, L"100"}, {4, L"125"}, {4, L"125_panned", quarterColumn}};
  atZoomSteps(steps, L"designer_long_lists_zoom_", [&](const ZoomStep& z, const Image& whole) {
    const mui::Theme& theme = shell_.canvas->designTheme;
    // What the clipping ancestors let show of the column (the status line
    // covers its foot), within the picture.
    mui::Rect shown{0, 0, whole.width, whole.height};
    for (const mui::Element* above = column; above != nullptr; above = above->parent) {
      if (above->scrollable || above->clips_children || above->parent == nullptr) {
        ASSERT_TRUE(mui::intersect(shown, above->bounds, shown));
      }
    }
    const auto px = [f](int logical) { return static_cast<int>(static_cast<float>(logical) * f); };
    int beyondTheColumn = 0;  // rows checked whose unzoomed place lies outside the column
    int pannedPast = 0;       // lists whose left edge lies left of the column
    int listsChecked = 0;     // lists whose labels show across, and were checked
    for (const List& list : lists) {
      SCOPED_TRACE(list.type);
      const mui::Element* element = shell_.canvas->findPreviewByUid(list.uid);
      ASSERT_NE(element, nullptr);
      const mui::Rect& b = element->bounds;
      if (zoomedX(static_cast<float>(b.x)) < shown.x) ++pannedPast;
      const uint32_t ink =
          render_test::over(list.secondary ? theme.text_secondary : theme.text_primary, theme.panel_bg);
      const int left = zoomedX(static_cast<float>(b.x + px(list.labelX)));
      const int right = zoomedX(static_cast<float>(b.x + px(list.labelX + 40)));
      if (left < shown.x || right > shown.x + shown.w) continue;
      ++listsChecked;
      int checked = 0;
      for (int i = 0; i < rows; ++i) {
        const int unzoomedTop = b.y + px(list.top) + i * px(list.rowHeight);
        const int top = zoomedY(static_cast<float>(unzoomedTop + px(2)));
        const int bottom = zoomedY(static_cast<float>(unzoomedTop + px(list.bandHeight - 2)));
        if (top < shown.y || bottom > shown.y + shown.h) continue;
        int inked = 0;
        for (int y = top; y < bottom; ++y) {
          for (int xx = left; xx < right; ++xx) {
            if (coverage(whole.at(xx, y), theme.panel_bg, ink) >= 0.25f) ++inked;
          }
        }
        EXPECT_GE(inked, 2) << "row " << i + 1 << " at y " << top;
        ++checked;
        if (unzoomedTop < shown.y || unzoomedTop + px(list.bandHeight) > shown.y + shown.h) ++beyondTheColumn;
      }
      EXPECT_GE(checked, 3);
    }
    if (z.step == 1) {
      EXPECT_GT(beyondTheColumn, 0) << "rows that show only zoomed out";
    }
    EXPECT_GE(listsChecked, 2);
    if (z.pannedLeft != 0) {
      EXPECT_GE(pannedPast, 1) << "a list panned out of the column on the left";
    }
    // A partial frame over the middle column gives the whole frame's pixels.
    const RECT area{middle.x, middle.y, middle.x + middle.w, middle.y + middle.h};
    mui::render_frame(*shell_.window, &area);
    EXPECT_EQ(render_test::differing_pixels(render_test::capture(*shell_.window), whole, 8), 0);
    mui::render_frame(*shell_.window, nullptr);
  });
}

}  // namespace
}  // namespace kiv::designer
