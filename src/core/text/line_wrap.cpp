/*
 * Greedy line breaking: the loop takes one grapheme cluster at a time, measures the current line
 * with it added, and either keeps the longer line or stores the old one.
 */
#include "src/core/text/line_wrap.h"

#include <cmath>

#include "src/core/text/grapheme.h"

namespace mui {

std::vector<std::wstring> wrap_at_clusters(std::wstring_view text, int max_width, const LineWidthFunction& width) {
  std::vector<std::wstring> lines;
  std::wstring line;
  std::wstring tentative;
  const int length = static_cast<int>(text.size());
  int at = 0;
  while (at < length) {
    const int end = next_grapheme_boundary(text, at);
    const std::wstring_view cluster = text.substr(at, end - at);
    at = end;
    // CR LF is one cluster; a lone CR is kept as text, as any other control.
    if (cluster == L"\n" || cluster == L"\r\n") {
      lines.push_back(std::move(line));
      line.clear();
      continue;
    }
    tentative.assign(line).append(cluster);
    if (!line.empty()) {
      const float w = width(tentative);
      // With 10 per cluster and a limit of 25, "abcd" gives "ab" and "cd"; a width of 25.9
      // truncates to 25 and still fits. A NaN or infinite width never breaks the line.
      if (std::isfinite(w) && static_cast<long long>(w) > max_width) {
        lines.push_back(std::move(line));
        line.assign(cluster);
        continue;
      }
    }
    line.swap(tentative);
  }
  if (!line.empty()) lines.push_back(std::move(line));
  if (lines.empty()) lines.emplace_back();
  return lines;
}

}  // namespace mui
