#pragma once
// A text layout's geometry as its line and cluster metrics give it: what the
// hit tests and the tab stops work from where the text engine does not answer
// them itself.
#include <dwrite.h>

#include <vector>

namespace mui {

// A layout's lines and clusters in reading order, with where each line starts
// in the text and on the page.
struct TextGeometry {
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

  bool load(IDWriteTextLayout* layout);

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

}  // namespace mui
