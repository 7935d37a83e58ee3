// The gallery of everyday scenes: each scene built through the exports in
// the light and the dark theme at 100 % and 150 %, compared pixel by pixel
// with its reference picture, and repainted in parts (rectangles drawn from
// a fixed seed) that must give the pixels of the whole frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/win/gallery/reference_pictures.h"
#include "tests/win/gallery/scenes.h"
#include "tests/win/gallery/script_window.h"

namespace gallery {
namespace {

struct Variant {
  const Scene* scene;
  bool dark;
  float scale;
  std::string name() const {
    return std::string(scene->name) + (dark ? "_dark_" : "_light_") + std::to_string(std::lround(scale * 100));
  }
};

std::vector<Variant> variants() {
  std::vector<Variant> all;
  for (const Scene& scene : scenes())
    for (bool dark : {false, true})
      for (float scale : {1.0f, 1.5f}) all.push_back({&scene, dark, scale});
  return all;
}

// A scene built on its own window and drawn whole.
struct Drawn {
  ScriptWindow window;
  Image frame;
  std::vector<mui::Rect> turning;
  explicit Drawn(const Variant& v) : window(v.dark, v.scale, v.scene->width, v.scene->height) {
    if (!window.ready()) return;
    const Built built = v.scene->build(window.handle());
    settle(built.turning.empty() ? 2000 : 600);
    for (int id : built.turning) turning.push_back(window.bounds_of(id));
    frame = window.whole();
  }
};

class SceneGallery : public testing::TestWithParam<Variant> {};

// One window per variant serves both checks: building and settling a scene
// costs more than drawing it.
TEST_P(SceneGallery, MatchesItsReferenceAndRepaintsInPartsAsAWhole) {
  const Variant& v = GetParam();
  Drawn drawn(v);
  ASSERT_TRUE(drawn.window.ready());
  ASSERT_FALSE(drawn.frame.empty());
  expect_scene(v.scene->name, matches_reference(v.name(), drawn.frame, drawn.turning));
  const std::vector<RECT> rects = random_rects(drawn.frame.width, drawn.frame.height, 20261216u);
  expect_scene(v.scene->name, repaint_each_alike(v.name(), drawn.window.window(), drawn.frame, rects, drawn.turning));
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneGallery, testing::ValuesIn(variants()),
                         [](const testing::TestParamInfo<Variant>& info) { return info.param.name(); });

// The part of an open overlay's scene that a partial frame repaints without
// reaching the control the overlay belongs to: the overlay's box and the
// shadow around it, less the reach from which a tree walk paints that
// control (28 logical pixels around it), keeping the largest piece.
RECT overlay_part(const mui::Element& overlay, const mui::Rect& control, float scale, int width, int height) {
  const int shadow = static_cast<int>(std::lround(20 * scale));
  const int reach = static_cast<int>(std::lround(28 * scale)) + 1;
  const mui::Rect box = overlay.overlay_rect();
  const RECT around{std::max(0, box.x - shadow), std::max(0, box.y - shadow), std::min(width, box.x + box.w + shadow),
                    std::min(height, box.y + box.h + shadow)};
  const RECT near_control{control.x - reach, control.y - reach, control.x + control.w + reach,
                          control.y + control.h + reach};
  const bool apart = near_control.right <= around.left || near_control.left >= around.right ||
                     near_control.bottom <= around.top || near_control.top >= around.bottom;
  if (apart) return around;
  const RECT pieces[] = {
      {around.left, std::max(around.top, near_control.bottom), around.right, around.bottom},
      {around.left, around.top, around.right, std::min(around.bottom, near_control.top)},
      {std::max(around.left, near_control.right), around.top, around.right, around.bottom},
      {around.left, around.top, std::min(around.right, near_control.left), around.bottom},
  };
  RECT best{0, 0, 0, 0};
  const auto area = [](const RECT& r) {
    return r.right > r.left && r.bottom > r.top ? (r.right - r.left) * (r.bottom - r.top) : 0;
  };
  for (const RECT& piece : pieces)
    if (area(piece) > area(best)) best = piece;
  return best;
}

// The pixels of `got` that are not exactly those of `want` inside `area`,
// and the most levels by which one differs.
struct Exactly {
  int differ = 0;
  int widest = 0;
};
Exactly exact_difference(const Image& got, const Image& want, const mui::Rect& area) {
  Exactly d;
  for (int y = std::max(area.y, 0); y < std::min(area.y + area.h, want.height); ++y) {
    for (int x = std::max(area.x, 0); x < std::min(area.x + area.w, want.width); ++x) {
      const int gap = level_gap(got.at(x, y), want.at(x, y));
      if (gap > 0) ++d.differ;
      d.widest = std::max(d.widest, gap);
    }
  }
  return d;
}

// An open popover, menu or context menu is painted once, above the tree.
// Painted by the tree walk as well, its shadow and edges come out darker
// wherever a frame reaches its element, which over a dark window is only a
// level or two: so the pixels are compared exactly, not within the gallery's
// rounding, light and dark. A partial frame of a popover's or a menu's box
// and shadow that does not reach its control gives the pixels of a whole
// frame. A context menu's element is hidden, as wide as the window: shown
// by the script (its id, as any element's), it changes no pixel.
TEST(OverlayRepaint, AnOpenOverlayIsPaintedOnceInWholeAndPartialFrames) {
  const struct {
    const char* scene;
    bool shown;  // the overlay's own element shown by the script, compared with the frame before
  } cases[] = {{"popover", false}, {"menu", false}, {"context_menu", true}};
  for (const auto& c : cases) {
    const Scene* scene = nullptr;
    for (const Scene& s : scenes())
      if (std::string(s.name) == c.scene) scene = &s;
    ASSERT_NE(scene, nullptr) << c.scene;
    for (const bool dark : {false, true}) {
      for (const float scale : {1.0f, 1.5f}) {
        const std::string name =
            std::string(c.scene) + (dark ? "_dark_" : "_light_") + std::to_string(std::lround(scale * 100));
        SCOPED_TRACE(name);
        ScriptWindow window(dark, scale, scene->width, scene->height);
        ASSERT_TRUE(window.ready());
        scene->build(window.handle());
        settle(2000);
        mui::Window& w = window.window();
        ASSERT_FALSE(w.overlays.empty());
        mui::Element* overlay = w.overlays.back();
        const Image whole = window.whole();
        ASSERT_FALSE(whole.empty());
        Image other;
        mui::Rect area{0, 0, whole.width, whole.height};
        if (c.shown) {
          ASSERT_FALSE(overlay->visible);
          _UI_SetVisible(window.handle(), overlay->id, 1);
          settle(2000);  // its fade-in
          other = window.whole();
        } else {
          const RECT part = overlay_part(*overlay, overlay->bounds, scale, whole.width, whole.height);
          area = mui::Rect{part.left, part.top, part.right - part.left, part.bottom - part.top};
          ASSERT_GT(area.w * area.h, 0);
          other = window.partial(part);
        }
        const Exactly d = exact_difference(other, whole, area);
        EXPECT_EQ(d.differ, 0) << "pixels of (" << area.x << ", " << area.y << ") " << area.w << " x " << area.h
                               << (c.shown ? " differ once the element is shown" : " differ from the whole frame")
                               << ", by up to " << d.widest << " levels";
        if (d.differ > 0) {
          CreateDirectoryW(L"gallery_out", nullptr);
          const std::wstring file(name.begin(), name.end());
          write_frame_png(L"gallery_out\\overlay_" + file + L"_whole.png", whole);
          write_frame_png(L"gallery_out\\overlay_" + file + (c.shown ? L"_shown.png" : L"_part.png"), other);
        }
      }
    }
  }
}

// The comparison itself: a label that vanishes and a label drawn below its
// box both fail it; a few levels of rounding over the whole frame do not.
TEST(ReferenceComparison, CatchesAVanishedOrDisplacedLabelButNotRounding) {
  ScriptWindow window(false, 1.0f, 240, 120);
  ASSERT_TRUE(window.ready());
  _UI_Text(window.handle(), 0, L"Total due", 20, 20, 120, 22);
  const int label = _UI_Text(window.handle(), 0, L"42.00", 20, 50, 120, 22);
  const Image before = window.whole();

  Image rounded = before;
  for (uint32_t& p : rounded.pixels) p ^= 0x00030303u;
  EXPECT_FALSE(compare(rounded, before).fails()) << compare(rounded, before).describe();

  _UI_SetVisible(window.handle(), label, 0);
  const Difference vanished = compare(window.whole(), before);
  EXPECT_TRUE(vanished.fails()) << vanished.describe();
  EXPECT_GE(vanished.box.y, 50);
  EXPECT_LT(vanished.box.y + vanished.box.h, 72);

  _UI_Text(window.handle(), 0, L"42.00", 20, 62, 120, 22);
  const Difference displaced = compare(window.whole(), before);
  EXPECT_TRUE(displaced.fails()) << displaced.describe();
}

}  // namespace
}  // namespace gallery
