#pragma once
// Breaking a plain text into lines no wider than a limit, anywhere between
// two user-perceived characters (not at word boundaries): what the popover
// shows. Breaks never fall inside a grapheme cluster, so surrogate pairs,
// emoji sequences and accented letters stay whole.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mui {

// Width of one line of text, in the unit of the limit.
using LineWidthFunction = std::function<float(const std::wstring& line)>;

// A line feed (or CR LF) ends a line, stored even when empty. Otherwise
// clusters are added one at a time; when a line that already holds text
// would grow wider than `max_width` (the width truncated to an integer), the
// line is stored and the cluster starts the next one. A last line that is
// not empty is stored; a text that stores nothing gives one empty line.
std::vector<std::wstring> wrap_at_clusters(std::wstring_view text, int max_width, const LineWidthFunction& width);

}  // namespace mui
