/*
 * Asks the layout's own hit-test calls first and answers from a TextGeometry loaded from the
 * layout when they fail. Each fallback loads a fresh geometry, finds the line, then walks or looks
 * up its clusters, so no state is shared between calls. The two single-position functions fill
 * their metrics through one helper, while the range function builds one rectangle per line itself.
 */
#include "src/core/render/text_hit_test.h"

#include <algorithm>

#include "src/core/render/text_geometry.h"

namespace mui {

namespace {

// A cluster of UINT32(-1) means there is no cluster at the position. The metrics then keep zero
// length and width and isText FALSE, with the line's end as text position.
void fill_metrics(const TextGeometry& g, const TextGeometry::Line& line, UINT32 cluster, float left,
                  DWRITE_HIT_TEST_METRICS* metrics) {
  DWRITE_HIT_TEST_METRICS m{};
  m.top = line.top;
  m.height = line.height;
  m.left = left;
  if (cluster != UINT32(-1)) {
    m.textPosition = g.cluster_starts[cluster];
    m.length = g.clusters[cluster].length;
    m.width = g.clusters[cluster].width;
    m.isText = TRUE;
  } else {
    m.textPosition = line.start + line.length;
  }
  if (metrics != nullptr) *metrics = m;
}

}  // namespace

bool hit_test_text_position(IDWriteTextLayout* layout, UINT32 position, BOOL trailing, FLOAT* x, FLOAT* y,
                            DWRITE_HIT_TEST_METRICS* metrics) {
  if (layout == nullptr) return false;
  if (SUCCEEDED(layout->HitTestTextPosition(position, trailing, x, y, metrics))) return true;
  TextGeometry g;
  // A position equal to text_length passes, because the caret may stand after the last character.
  if (!g.load(layout) || position > g.text_length) return false;
  const TextGeometry::Line& line = g.line_of(position);
  UINT32 cluster = 0;
  float left = g.x_of(line, position, &cluster);
  fill_metrics(g, line, cluster, left, metrics);
  // This runs after the metrics are filled, so they keep the leading edge: a cluster at 20 with
  // width 9 gives x = 29 but metrics->left = 20.
  if (trailing && cluster != UINT32(-1)) left += g.clusters[cluster].width;
  *x = left;
  *y = line.top;
  return true;
}

bool hit_test_point(IDWriteTextLayout* layout, FLOAT x, FLOAT y, BOOL* trailing, BOOL* inside,
                    DWRITE_HIT_TEST_METRICS* metrics) {
  if (layout == nullptr) return false;
  if (SUCCEEDED(layout->HitTestPoint(x, y, trailing, inside, metrics))) return true;
  TextGeometry g;
  if (!g.load(layout)) return false;
  // Starting from the last line makes a point below the text land there. A point above the text
  // stops at the first line with in_lines still false.
  const TextGeometry::Line* line = &g.lines.back();
  bool in_lines = false;
  for (const TextGeometry::Line& candidate : g.lines) {
    if (y < candidate.top + candidate.height) {
      line = &candidate;
      in_lines = y >= candidate.top;
      break;
    }
  }
  *trailing = FALSE;
  *inside = FALSE;
  if (line->cluster_count == 0) {
    fill_metrics(g, *line, UINT32(-1), line->left, metrics);
    // Replaces the line end set by the helper with the line's start.
    if (metrics != nullptr) metrics->textPosition = line->start;
    return true;
  }
  float left = line->left;
  const UINT32 last = line->first_cluster + line->cluster_count - 1;
  for (UINT32 i = line->first_cluster; i <= last; ++i) {
    const float width = g.clusters[i].width;
    // The last cluster takes whatever lies to its right, so a point past the line end still gets
    // an answer. With left 10 and width 8, x = 14 is already on the trailing half.
    if (x < left + width || i == last) {
      *trailing = x >= left + width / 2.0f ? TRUE : FALSE;
      *inside = in_lines && x >= line->left && x < left + width ? TRUE : FALSE;
      fill_metrics(g, *line, i, left, metrics);
      return true;
    }
    left += width;
  }
  return false;
}

std::vector<DWRITE_HIT_TEST_METRICS> hit_test_text_range(IDWriteTextLayout* layout, UINT32 position, UINT32 length,
                                                         FLOAT origin_x, FLOAT origin_y) {
  std::vector<DWRITE_HIT_TEST_METRICS> ranges;
  if (layout == nullptr || length == 0) return ranges;
  UINT32 count = 0;
  const HRESULT probe = layout->HitTestTextRange(position, length, origin_x, origin_y, nullptr, 0, &count);
  // The sizing call passes no buffer, so it normally reports failure while still setting count.
  // That is why count is tested here and not success.
  if (probe != E_NOTIMPL && count > 0) {
    ranges.resize(count);
    if (SUCCEEDED(layout->HitTestTextRange(position, length, origin_x, origin_y, ranges.data(), count, &count))) {
      ranges.resize(count);
      return ranges;
    }
    ranges.clear();
  }
  if (probe != E_NOTIMPL && SUCCEEDED(probe)) return ranges;
  TextGeometry g;
  if (!g.load(layout)) return ranges;
  const UINT32 end = position + length;
  for (const TextGeometry::Line& line : g.lines) {
    // Clips the range to the line: [3, 8) over lines [0, 5) and [5, 10) gives [3, 5) and [5, 8).
    const UINT32 from = std::max(position, line.start);
    const UINT32 to = std::min(end, line.start + line.length);
    if (from >= to) continue;
    UINT32 cluster = 0;
    const float x1 = g.x_of(line, from, &cluster);
    const float x2 = g.x_of(line, to, &cluster);
    DWRITE_HIT_TEST_METRICS m{};
    m.textPosition = from;
    m.length = to - from;
    m.left = origin_x + x1;
    m.top = origin_y + line.top;
    m.width = x2 - x1;
    m.height = line.height;
    m.isText = TRUE;
    ranges.push_back(m);
  }
  return ranges;
}

}  // namespace mui
