#pragma once
// The preview uid map: library element id -> uid of the design node that the
// element stands for. Only elements that stand for a node are entered, never
// the window's root element, pane columns, tab pages or scroll content.

#include <cstdint>
#include <map>

namespace kiv::designer {

using PreviewUidMap = std::map<int, uint64_t>;

}  // namespace kiv::designer
