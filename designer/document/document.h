#pragma once
// The design document: an ordered list of surfaces (the main window and child
// windows), each owning a tree of design nodes rooted at a "Window" node.
// Plain data, used on the designer's UI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "designer/document/design_node.h"

namespace kiv::designer {

struct DesignSurface {
    std::string id;
    std::string title = "窗口";
    int32_t w = 480;
    int32_t h = 320;
    bool isMain = false;
    DesignNodePtr tree;  // root node, of type "Window"

    DesignSurface() = default;
    DesignSurface(DesignSurface&&) noexcept = default;
    DesignSurface& operator=(DesignSurface&&) noexcept = default;
    DesignSurface(const DesignSurface&) = delete;
    DesignSurface& operator=(const DesignSurface&) = delete;
};

class Document {
public:
    std::vector<DesignSurface> surfaces;
    std::string activeSurfaceId = "main";
    std::string filePath;  // never written to the design file
    int32_t schemaVersion = 6;
    uint64_t nextUid = 1;  // uid the next created node receives

    Document() = default;
    ~Document() = default;
    // Moves every field, filePath included; the source keeps no surfaces and
    // empty texts.
    Document(Document&& other) noexcept;
    Document& operator=(Document&& other) noexcept;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Hands out the next node uid and advances the counter. Refuses (false,
    // counter unchanged) when the counter is 0 or at its maximum: handing out
    // 2^64-1 would wrap the counter to 0 and later nodes would repeat uids;
    // such a uid could not be read back from a design file either.
    bool allocateUid(uint64_t& uid);
    // Whether `count` uids can still be handed out.
    bool canAllocateUids(uint64_t count) const;

    // Index of the first surface whose id equals activeSurfaceId, -1 when none.
    int32_t activeSurfaceIndex() const;
    DesignSurface* activeSurface();
    const DesignSurface* activeSurface() const;
    DesignNode* activeTree();
    const DesignNode* activeTree() const;
    // Index of the first surface whose id equals the text byte for byte, -1 when none.
    int32_t findSurfaceIndex(std::string_view id) const;

    // First node with the uid: surfaces in order, each tree in pre-order.
    DesignNode* findNodeByUid(uint64_t uid);
    const DesignNode* findNodeByUid(uint64_t uid) const;

    // Makes sure there is a surface and that activeSurfaceId names one.
    void ensureMainSurface();
    // Installs the tree as the active surface's tree (destroying the old one)
    // and copies a Window root's title and size into the surface.
    void setActiveTree(DesignNodePtr root);
    // Refreshes every surface's title, w and h from its Window root.
    void syncSurfaceMetadata();
    // Deep copy with fresh uids handed out in pre-order; the copy has no
    // parent. Null, with nextUid unchanged, when the document cannot hand out
    // a uid for every node of the subtree.
    DesignNodePtr cloneSubtree(const DesignNode& source);
};

// Deep copy keeping every node's uid, with no parent: a copy held outside
// the document (the clipboard), which takes no uid from it.
DesignNodePtr copySubtree(const DesignNode& source);

// The largest uid any node of any surface has; 0 for an empty document.
uint64_t largestUid(const Document& document);

// The same search as Document::findNodeByUid restricted to one subtree.
DesignNode* findNodeInSubtree(DesignNode* node, uint64_t uid);
const DesignNode* findNodeInSubtree(const DesignNode* node, uint64_t uid);

// Byte estimate of a subtree used for command costs; saturates at 2^32-1.
uint32_t estimateSubtreeBytes(const DesignNode* node);

// Appends the child, first giving an unslotted child of a SplitPane or Tabs
// container a slot. Returns the child.
DesignNode* assignContainerSlot(DesignNode& parent, DesignNodePtr child);
// Makes the child's slot fit the parent (SplitPane pane, Tabs page, else -1).
// Nothing happens when either is null.
void normalizeChildSlot(const DesignNode* parent, DesignNode* child);
// Inserts at the index (appends for a negative or too large index). Returns
// the child, or null for a null child.
DesignNode* insertChild(DesignNode& parent, DesignNodePtr child, int32_t index);
// Inserts after the first child with the anchor uid (at the front for 0,
// appended when no child has it). Returns the child, or null for a null child.
DesignNode* insertChildAfter(DesignNode& parent, DesignNodePtr child, uint64_t anchorUid);

struct DetachedChild {
    DesignNodePtr node;   // null when nothing was detached
    int32_t index = -1;   // former position
};
// Removes the first child with the uid; a null parent or no match detaches nothing.
DetachedChild detachChild(DesignNode* parent, uint64_t uid);

// Whether the parent's widget type is a container with room for one more
// child; alreadyChild counts the node being placed as one of the present ones.
bool canAcceptChild(const DesignNode* parent, bool alreadyChild);
// Whether the container can take `count` more children; a child that already
// belongs to it (a move inside the container) does not count twice.
bool canAcceptChildren(const DesignNode* parent, int64_t count, bool alreadyChild);

}  // namespace kiv::designer
