#pragma once
// Pure geometry behind the designer's align, distribute, match-size, group and
// snapping actions. Works on plain integer rectangles; never touches a document.
// Sums and differences are taken in 64 bits and results saturate to 32 bits,
// so extreme coordinates cannot wrap.

#include <cstdint>
#include <string>
#include <vector>

namespace kiv::designer {

struct NodeRect {
  uint64_t uid = 0;
  int32_t x = 0, y = 0, w = 0, h = 0;
};

struct NodePos {
  uint64_t uid = 0;
  int32_t x = 0, y = 0;
  bool operator==(const NodePos&) const = default;
};

struct NodeSize {
  uint64_t uid = 0;
  int32_t w = 0, h = 0;
  bool operator==(const NodeSize&) const = default;
};

struct Rect {
  int32_t x = 0, y = 0, w = 0, h = 0;
};

struct SnapGuides {
  int32_t x = 0;
  int32_t y = 0;
  std::vector<int32_t> verticalGuides;    // 0 or 1 entries
  std::vector<int32_t> horizontalGuides;  // 0 or 1 entries
};

struct SpacingSnap {
  bool foundX = false;
  int32_t x = 0;
  bool foundY = false;
  int32_t y = 0;
  int32_t gapX = 0;
  int32_t gapY = 0;
  int32_t leftEdge = 0;    // right edge of the left neighbour
  int32_t rightEdge = 0;   // left edge of the right neighbour
  int32_t topEdge = 0;     // bottom edge of the upper neighbour
  int32_t bottomEdge = 0;  // top edge of the lower neighbour
};

struct GroupLayout {
  int32_t x = 0, y = 0, w = 0, h = 0;
  std::vector<NodePos> members;  // relative to the group's origin
};

// Distance within which an edge or centre line snaps.
inline constexpr int32_t kSnapRadius = 6;

// Modes: 0 left, 1 centre horizontally, 2 right, 3 top, 4 centre vertically,
// 5 bottom, 6 distribute horizontally, 7 distribute vertically.
std::vector<NodePos> computeAlign(const std::vector<NodeRect>& rects, int mode);
// Modes: 0 equal width, 1 equal height, 2 equal size.
std::vector<NodeSize> computeMatchSize(const std::vector<NodeRect>& rects, int mode);
GroupLayout computeGroupLayout(const std::vector<NodeRect>& rects);
SnapGuides snapMoveRect(int32_t x, int32_t y, int32_t w, int32_t h, const std::vector<Rect>& others);
SpacingSnap snapEqualSpacing(int32_t x, int32_t y, int32_t w, int32_t h, const std::vector<Rect>& others);
// 0 acceptable, 1 not an identifier, 2 already used by another node.
int checkVariableName(const std::string& name, const std::vector<std::string>& otherNames);
// Whether the rectangle leaves a W x H container; never for an empty container.
bool rectOutsideBounds(int32_t x, int32_t y, int32_t w, int32_t h, int32_t containerW, int32_t containerH);

}  // namespace kiv::designer
