#pragma once
// The everyday scenes of the gallery, each built through the exports on a
// fresh window as a script builds it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gallery {

// What a scene leaves out of every comparison: elements whose picture turns
// with the clock (a spinner's dots), by id.
struct Built {
  std::vector<int> turning;
};

struct Scene {
  const char* name;
  int width, height;  // logical client size
  Built (*build)(HWND window);
};

const std::vector<Scene>& scenes();

// The scenes (by name) that show a fault being mended elsewhere, and which
// fault: their checks are skipped with that reason while they fail, so the
// rest of the gallery stays a gate. Remove a scene once its fault is mended
// and its references are renewed.
const char* known_fault(const std::string& scene);

// Fails the test when the check failed, or skips it with the fault when the
// scene shows a known one.
inline void expect_scene(const std::string& scene, const testing::AssertionResult& check) {
  if (check) return;
  if (const char* fault = known_fault(scene)) GTEST_SKIP() << fault << ": " << check.message();
  ADD_FAILURE() << check.message();
}

}  // namespace gallery
