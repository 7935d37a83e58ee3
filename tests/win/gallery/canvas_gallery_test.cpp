// The designer's canvas holding a small design, at 50 %, 100 % and 125 %,
// in the design window's light and dark theme: the middle column compared
// with its reference picture, and repainted in the parts the canvas asks
// for while one drags and selects (the middle column, the selection box of
// an element, the union of its old and new places) and in random ones.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "designer/app/gesture_handlers.h"
#include "designer/canvas/canvas_rebuild.h"
#include "designer/document/commands/property_commands.h"
#include "tests/win/designer/running_designer.h"
#include "tests/win/designer/saving_dialogs.h"
#include "tests/win/gallery/scenes.h"
#include "tests/win/gallery/script_window.h"

namespace kiv::designer {
namespace {

using gallery::Image;

Image crop(const Image& image, const mui::Rect& r) {
  Image out;
  out.width = std::max(0, std::min(r.w, image.width - r.x));
  out.height = std::max(0, std::min(r.h, image.height - r.y));
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) out.pixels.push_back(image.at(r.x + x, r.y + y));
  return out;
}

RECT grown(const mui::Rect& r, int by) { return RECT{r.x - by, r.y - by, r.x + r.w + by, r.y + r.h + by}; }

class CanvasGallery : public designer_test::RunningDesigner<designer_test::SavingDialogs> {
 protected:
  // The canvas's nearest clipping ancestor: the middle column it repaints.
  mui::Rect middleColumn() const {
    for (const mui::Element* above = shell_.canvas->parent; above != nullptr; above = above->parent) {
      if (above->clips_children || above->scrollable) return above->bounds;
    }
    return shell_.window->root->bounds;
  }
  // An unzoomed rectangle of the canvas as the window pixels it covers.
  mui::Rect zoomed(const mui::Rect& e) const {
    const mui::Rect& r = shell_.canvas->bounds;
    const float z = shell_.canvas->effectiveZoom();
    const int left = r.x + static_cast<int>(std::floor((e.x - r.x) * z));
    const int top = r.y + static_cast<int>(std::floor((e.y - r.y) * z));
    const int right = r.x + static_cast<int>(std::ceil((e.x + e.w - r.x) * z));
    const int bottom = r.y + static_cast<int>(std::ceil((e.y + e.h - r.y) * z));
    return mui::Rect{left, top, right - left, bottom - top};
  }
};

TEST_F(CanvasGallery, EachZoomMatchesItsReferenceAndRepaintsInPartsAsAWhole) {
  // The designer opens maximised, as large as the display; at its restored
  // size its middle column is as large as the references whatever the display.
  ShowWindow(shell_.hwnd, SW_RESTORE);
  pump();
  const uint64_t button = addToForm("Button", 24, 170, 120, 36)->uid;
  addToForm("Text", 24, 220, 200, 24);
  addToForm("Input", 24, 252, 200, 32);
  addToForm("Checkbox", 240, 170, 140, 24);
  addToForm("Switch", 240, 204, 140, 24);
  const uint64_t root = shell_.document.activeTree()->uid;

  struct Palette {
    const char* name;
    int mode;  // the design window's "theme": 1 dark, 2 light
  };
  for (const Palette& palette : {Palette{"light", 2}, Palette{"dark", 1}}) {
    ASSERT_TRUE(shell_.commands.push(
        shell_.document, std::make_unique<SetPropCmd>(root, "theme", PropValue(int64_t{palette.mode})), false));
    for (const int step : {1, 3, 4}) {  // 50, 100 and 125 %
      while (shell_.zoomStep != step) cycleZoom(shell_);
      ASSERT_TRUE(rebuildCanvas(shell_.rebuild));
      pump();
      mui::Element* element = shell_.canvas->findPreviewByUid(button);
      ASSERT_NE(element, nullptr);
      shell_.canvas->selectOnly(button, element);
      pump();
      const std::string name = "canvas_" + std::to_string(std::lround(shell_.canvas->zoom * 100)) + "_" + palette.name;
      SCOPED_TRACE(name);
      mui::Window& window = *shell_.window;
      SendMessageW(shell_.hwnd, WM_MOUSELEAVE, 0, 0);
      const Image whole = gallery::whole_frame(window);
      ASSERT_FALSE(whole.empty());
      const mui::Rect column = middleColumn();
      gallery::expect_scene("canvas", gallery::matches_reference(name, crop(whole, column)));

      // What the canvas asks to repaint, as the window grows each rectangle.
      const int margin = static_cast<int>(24 * window.dpi_scale);
      const mui::Rect box = zoomed(element->bounds);
      mui::Rect moved = element->bounds;
      moved.x += 36;
      moved.y += 20;
      const mui::Rect to = zoomed(moved);
      const mui::Rect both{box.x, box.y, to.x + to.w - box.x, to.y + to.h - box.y};
      std::vector<RECT> rects = {grown(column, 0), grown(box, margin), grown(both, margin)};
      for (const RECT& r : gallery::random_rects(column.w, column.h, 20261216u)) {
        rects.push_back(RECT{r.left + column.x, r.top + column.y, r.right + column.x, r.bottom + column.y});
      }
      gallery::expect_scene("canvas", gallery::repaint_each_alike(name, window, whole, rects, {}));
    }
  }
}

}  // namespace
}  // namespace kiv::designer
