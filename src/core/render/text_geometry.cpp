/*
 * Turns a layout's line and cluster metrics into running text positions and page coordinates,
 * walking lines and clusters once in step so that each line knows its cluster range.
 */
#include "src/core/render/text_geometry.h"

namespace mui {

// Needs a fresh object, since lines are appended; false means the contents are incomplete.
bool TextGeometry::load(IDWriteTextLayout* layout) {
  UINT32 line_count = 0;
  // With no buffer this call fails by design and only reports the count.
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
  // Clusters of lengths 1, 2, 1 start at 0, 1, 3, and the text length is 4.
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
    // Trailing white space and newlines stay in the line's cluster range but not in the width that
    // alignment uses.
    UINT32 end = line.first_cluster + line.cluster_count;
    while (end > line.first_cluster && (clusters[end - 1].isWhitespace || clusters[end - 1].isNewline)) --end;
    for (UINT32 i = line.first_cluster; i < end; ++i) width += clusters[i].width;
    // Width 60 in a box of 100 gives left 20 centred, 40 trailing; other alignments keep 0.
    if (alignment == DWRITE_TEXT_ALIGNMENT_CENTER) line.left = (max_width - width) / 2.0f;
    if (alignment == DWRITE_TEXT_ALIGNMENT_TRAILING) line.left = max_width - width;
    lines.push_back(line);
    start += m.length;
    y += m.height;
  }
  return true;
}

}  // namespace mui
