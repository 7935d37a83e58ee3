// The gallery of everyday scenes: each scene built through the exports in
// the light and the dark theme at 100 % and 150 %, compared pixel by pixel
// with its reference picture, and repainted in parts (rectangles drawn from
// a fixed seed) that must give the pixels of the whole frame.
#include <gtest/gtest.h>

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
