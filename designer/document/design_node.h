#pragma once
// A design node: one placed widget with its properties, layout fields, event
// bindings and children. Nodes are owned by their parent (or by a surface for
// a root) and named across edits by their 64-bit uid, never by pointer.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "designer/document/prop_value.h"

namespace kiv::designer {

// Event name -> handler function name; an event without a handler has no entry.
using EventMap = std::map<std::string, std::string, std::less<>>;

struct DesignNode {
    std::string type;
    std::string name;
    PropertyMap props;
    // Layout fields: 28 signed 32-bit values kept together in this order.
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
    int32_t dir = 0;  // children: 0 absolute, 1 row, 2 column, 3 grid
    std::array<int32_t, 4> pad{};  // left, top, right, bottom
    std::array<int32_t, 4> mar{};  // left, top, right, bottom
    int32_t gap = 0;
    int32_t grow = 0;
    int32_t aspectW = 0;
    int32_t aspectH = 0;
    int32_t dragHandle = 0;
    int32_t fontSize = 0;
    int32_t fontFamily = 0;
    int32_t fgColor = 0;  // ARGB bits
    int32_t bgColor = 0;  // ARGB bits
    int32_t disabled = 0;
    int32_t wrapText = 0;
    int32_t elevated = 0;
    int32_t align = 0;    // 0 start, 1 center, 2 end, 3 stretch
    int32_t justify = 0;
    int32_t slot = -1;    // pane of a SplitPane or page of a Tabs; -1 unset
    EventMap events;
    DesignNode* parent = nullptr;
    std::vector<std::unique_ptr<DesignNode>> children;
    uint64_t uid = 0;

    DesignNode() = default;
    DesignNode(const DesignNode&) = delete;
    DesignNode& operator=(const DesignNode&) = delete;
    // Tears the subtree down without recursion, so a pathologically deep
    // tree cannot exhaust the stack.
    ~DesignNode();

    // Position among the parent's children (by identity), -1 when detached.
    int32_t indexInParent() const;
};

using DesignNodePtr = std::unique_ptr<DesignNode>;

// A new node: every layout field 0 except slot -1, no texts, no uid.
DesignNodePtr makeDesignNode();

// Names one inspector-editable layout field of a node.
enum class LayoutField : int32_t {
    Gap = 0,
    PadLeft = 1,
    PadTop = 2,
    PadRight = 3,
    PadBottom = 4,
    MarLeft = 5,
    MarTop = 6,
    MarRight = 7,
    MarBottom = 8,
    Align = 9,
    Justify = 10,
    Grow = 11,
    AspectW = 12,
    AspectH = 13,
    DragHandle = 14,
    FontSize = 15,
    FontFamily = 16,
    FgColor = 17,
    BgColor = 18,
    Disabled = 19,
    WrapText = 20,
    Elevated = 21,
};

// The field a LayoutField names, or null for a value outside 0..21.
int32_t* layoutFieldRef(DesignNode& node, LayoutField field);
const int32_t* layoutFieldRef(const DesignNode& node, LayoutField field);

}  // namespace kiv::designer
