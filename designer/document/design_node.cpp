#include "designer/document/design_node.h"

namespace kiv::designer {

DesignNode::~DesignNode() {
    // Depth first along each node's last child, freeing a node once it has
    // no children left. The way back up follows parent links set on the way
    // down. Nothing here allocates: a destructor that ran out of memory would
    // end the program, and trees are freed exactly when memory runs out.
    DesignNode* node = this;
    for (;;) {
        if (!node->children.empty()) {
            DesignNodePtr& last = node->children.back();
            if (last && !last->children.empty()) {
                last->parent = node;
                node = last.get();
            } else {
                node->children.pop_back();  // a leaf: its own destructor finds nothing to do
            }
            continue;
        }
        if (node == this) break;
        node = node->parent;  // whose last child `node` is, now childless
    }
}

int32_t DesignNode::indexInParent() const {
    if (!parent) return -1;
    const auto& siblings = parent->children;
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) return static_cast<int32_t>(i);
    }
    return -1;
}

DesignNodePtr makeDesignNode() { return std::make_unique<DesignNode>(); }

int32_t* layoutFieldRef(DesignNode& node, LayoutField field) {
    switch (field) {
        case LayoutField::Gap: return &node.gap;
        case LayoutField::PadLeft: return &node.pad[0];
        case LayoutField::PadTop: return &node.pad[1];
        case LayoutField::PadRight: return &node.pad[2];
        case LayoutField::PadBottom: return &node.pad[3];
        case LayoutField::MarLeft: return &node.mar[0];
        case LayoutField::MarTop: return &node.mar[1];
        case LayoutField::MarRight: return &node.mar[2];
        case LayoutField::MarBottom: return &node.mar[3];
        case LayoutField::Align: return &node.align;
        case LayoutField::Justify: return &node.justify;
        case LayoutField::Grow: return &node.grow;
        case LayoutField::AspectW: return &node.aspectW;
        case LayoutField::AspectH: return &node.aspectH;
        case LayoutField::DragHandle: return &node.dragHandle;
        case LayoutField::FontSize: return &node.fontSize;
        case LayoutField::FontFamily: return &node.fontFamily;
        case LayoutField::FgColor: return &node.fgColor;
        case LayoutField::BgColor: return &node.bgColor;
        case LayoutField::Disabled: return &node.disabled;
        case LayoutField::WrapText: return &node.wrapText;
        case LayoutField::Elevated: return &node.elevated;
    }
    return nullptr;
}

const int32_t* layoutFieldRef(const DesignNode& node, LayoutField field) {
    return layoutFieldRef(const_cast<DesignNode&>(node), field);
}

}  // namespace kiv::designer
