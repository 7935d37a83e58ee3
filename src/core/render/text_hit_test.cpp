#include "src/core/render/text_hit_test.h"

#include <algorithm>

namespace mui {

namespace {

// A layout's lines and clusters in reading order, with where each line starts
// in the text and on the page.
struct Geometry {
  struct Line {
    UINT32 start = 0;
    UINT32 length = 0;
    UINT32 first_cluster = 0;
    UINT32 cluster_count = 0;
    float left = 0.0f;
    float top = 0.0f;
    float height = 0.0f;
  };
  std::vector<Line> lines;
  std::vector<DWRITE_CLUSTER_METRICS> clusters;
  std::vector<UINT32> cluster_starts;
  UINT32 text_length = 0;

  bool load(IDWriteTextLayout* layout) {
    UINT32 line_count = 0;
    layout->GetLineMetrics(nullptr, 0, &line_count);
    std::vector<DWRITE_LINE_METRICS> line_metrics(line_count);
    if (line_count == 0 || FAILED(layout->GetLineMetrics(line_metrics.data(), line_count, &line_count))) return false;
    UINT32 cluster_count = 0;
    layout->GetClusterMetrics(nullptr, 0, &cluster_count);
    clusters.resize(cluster_count);
    if (cluster_count > 0 && FAILED(layout->GetClusterMetrics(clusters.data(), cluster_count, &cluster_count))) {
      return false;
    }
    cluster_starts.resize(cluster_count);
    UINT32 position = 0;
    for (UINT32 i = 0; i < cluster_count; ++i) {
      cluster_starts[i] = position;
      position += clusters[i].length;
    }
    text_length = position;

    DWRITE_TEXT_METRICS text{};
    const float top = SUCCEEDED(layout->GetMetrics(&text)) ? text.top : 0.0f;
    const DWRITE_TEXT_ALIGNMENT alignment = layout->GetTextAlignment();
    const float max_width = layout->GetMaxWidth();
    UINT32 start = 0;
    UINT32 cluster = 0;
    float y = top;
    for (const DWRITE_LINE_METRICS& m : line_metrics) {
      Line line;
      line.start = start;
      line.length = m.length;
      line.first_cluster = cluster;
      while (cluster < cluster_count && cluster_starts[cluster] < start + m.length) ++cluster;
      line.cluster_count = cluster - line.first_cluster;
      line.top = y;
      line.height = m.height;
      float width = 0.0f;
      UINT32 end = line.first_cluster + line.cluster_count;
      while (end > line.first_cluster && (clusters[end - 1].isWhitespace || clusters[end - 1].isNewline)) --end;
      for (UINT32 i = line.first_cluster; i < end; ++i) width += clusters[i].width;
      if (alignment == DWRITE_TEXT_ALIGNMENT_CENTER) line.left = (max_width - width) / 2.0f;
      if (alignment == DWRITE_TEXT_ALIGNMENT_TRAILING) line.left = max_width - width;
      lines.push_back(line);
      start += m.length;
      y += m.height;
    }
    return true;
  }

  // The line holding a text position; the end of the text is on the last line.
  const Line& line_of(UINT32 position) const {
    for (const Line& line : lines) {
      if (position < line.start + line.length) return line;
    }
    return lines.back();
  }

  // x of the leading edge of the cluster holding `position` on its line (the
  // end of the line for a position past its last cluster), with that cluster.
  float x_of(const Line& line, UINT32 position, UINT32* cluster_index) const {
    float x = line.left;
    for (UINT32 i = line.first_cluster; i < line.first_cluster + line.cluster_count; ++i) {
      if (position < cluster_starts[i] + clusters[i].length) {
        *cluster_index = i;
        return x;
      }
      x += clusters[i].width;
    }
    *cluster_index = UINT32(-1);
    return x;
  }
};

void fill_metrics(const Geometry& g, const Geometry::Line& line, UINT32 cluster, float left,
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
  Geometry g;
  if (!g.load(layout) || position > g.text_length) return false;
  const Geometry::Line& line = g.line_of(position);
  UINT32 cluster = 0;
  float left = g.x_of(line, position, &cluster);
  fill_metrics(g, line, cluster, left, metrics);
  if (trailing && cluster != UINT32(-1)) left += g.clusters[cluster].width;
  *x = left;
  *y = line.top;
  return true;
}

bool hit_test_point(IDWriteTextLayout* layout, FLOAT x, FLOAT y, BOOL* trailing, BOOL* inside,
                    DWRITE_HIT_TEST_METRICS* metrics) {
  if (layout == nullptr) return false;
  if (SUCCEEDED(layout->HitTestPoint(x, y, trailing, inside, metrics))) return true;
  Geometry g;
  if (!g.load(layout)) return false;
  const Geometry::Line* line = &g.lines.back();
  bool in_lines = false;
  for (const Geometry::Line& candidate : g.lines) {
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
    if (metrics != nullptr) metrics->textPosition = line->start;
    return true;
  }
  float left = line->left;
  const UINT32 last = line->first_cluster + line->cluster_count - 1;
  for (UINT32 i = line->first_cluster; i <= last; ++i) {
    const float width = g.clusters[i].width;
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
  if (probe != E_NOTIMPL && count > 0) {
    ranges.resize(count);
    if (SUCCEEDED(layout->HitTestTextRange(position, length, origin_x, origin_y, ranges.data(), count, &count))) {
      ranges.resize(count);
      return ranges;
    }
    ranges.clear();
  }
  if (probe != E_NOTIMPL && SUCCEEDED(probe)) return ranges;
  Geometry g;
  if (!g.load(layout)) return ranges;
  const UINT32 end = position + length;
  for (const Geometry::Line& line : g.lines) {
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
