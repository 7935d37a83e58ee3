/*
 * Implements the document's operations on its trees of design nodes: finding nodes by uid, copying
 * and cloning subtrees, estimating their size, and attaching or detaching children. Each surface
 * owns one tree through its root, and the active surface is looked up by id on every call rather
 * than held as a pointer. The Document hands out uids from one rising counter, which cloning also
 * draws on. The functions that attach a child settle its slot, set its parent link and move
 * ownership into the parent's list. Walks over whole subtrees use an explicit stack, so nesting
 * depth costs heap and not call stack.
 */
#include "designer/document/document.h"

#include <limits>
#include <utility>

#include "designer/catalog/list_formats.h"

namespace kiv::designer {

namespace {

constexpr uint64_t kUidLimit = std::numeric_limits<uint64_t>::max();

// Serves the const and the mutable lookups alike. The root itself is tested too, and if a uid
// occurs twice the first node in pre-order wins.
template <typename Node>
Node* findInSubtree(Node* root, uint64_t uid) {
    if (!root) return nullptr;
    std::vector<Node*> stack{root};
    while (!stack.empty()) {
        Node* node = stack.back();
        stack.pop_back();
        if (node->uid == uid) return node;
        // Pushed last to first, so that the first child is popped next and the walk stays in
        // pre-order.
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) {
            if (*it) stack.push_back(it->get());
        }
    }
    return nullptr;
}

// Clamps b before adding, so the 64-bit sum cannot wrap. With a = 4294967290 and b = 10 the sum is
// 4294967300, and the result stays at 4294967295.
uint32_t saturatingAdd(uint32_t a, uint64_t b) {
    uint64_t sum = static_cast<uint64_t>(a) + (b > 0xFFFFFFFFull ? 0xFFFFFFFFull : b);
    return sum > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(sum);
}

// A root that is not a Window, or a property that is missing or has another tag, leaves the
// surface's present value as it was.
void copyWindowMetadata(DesignSurface& surface) {
    const DesignNode* root = surface.tree.get();
    if (!root || root->type != "Window") return;
    if (const PropValue* v = root->props.find("title"); v && v->tag == PropValue::kString) {
        surface.title = v->stringValue;
    }
    if (const PropValue* v = root->props.find("w"); v && v->tag == PropValue::kInt) {
        // The cast keeps the low 32 bits and does not clamp: 4294967297 would give 1.
        surface.w = static_cast<int32_t>(static_cast<uint32_t>(v->intValue));
    }
    if (const PropValue* v = root->props.find("h"); v && v->tag == PropValue::kInt) {
        surface.h = static_cast<int32_t>(static_cast<uint32_t>(v->intValue));
    }
}

// Counts the root and skips null children, just as copySubtree does, so cloneSubtree can reserve
// exactly as many uids as it will use.
std::size_t countNodes(const DesignNode& root) {
    std::size_t count = 0;
    std::vector<const DesignNode*> stack{&root};
    while (!stack.empty()) {
        const DesignNode* node = stack.back();
        stack.pop_back();
        ++count;
        for (const auto& c : node->children) {
            if (c) stack.push_back(c.get());
        }
    }
    return count;
}

// Leaves uid, parent and children to the caller. A field added to DesignNode must be added here as
// well, or copies silently keep its default.
void copyNodeFields(const DesignNode& from, DesignNode& to) {
    to.type = from.type;
    to.name = from.name;
    to.props = from.props;
    to.events = from.events;
    to.x = from.x;
    to.y = from.y;
    to.w = from.w;
    to.h = from.h;
    to.dir = from.dir;
    to.pad = from.pad;
    to.mar = from.mar;
    to.gap = from.gap;
    to.grow = from.grow;
    to.aspectW = from.aspectW;
    to.aspectH = from.aspectH;
    to.dragHandle = from.dragHandle;
    to.fontSize = from.fontSize;
    to.fontFamily = from.fontFamily;
    to.fgColor = from.fgColor;
    to.bgColor = from.bgColor;
    to.disabled = from.disabled;
    to.wrapText = from.wrapText;
    to.elevated = from.elevated;
    to.align = from.align;
    to.justify = from.justify;
    to.slot = from.slot;
}

}  // namespace

// Returns 0 for a document without nodes, and also when no node has been given a uid.
uint64_t largestUid(const Document& document) {
    uint64_t largest = 0;
    std::vector<const DesignNode*> pending;
    for (const DesignSurface& surface : document.surfaces) {
        if (surface.tree) pending.push_back(surface.tree.get());
    }
    // Explicit stack: designs may nest deeply.
    while (!pending.empty()) {
        const DesignNode* node = pending.back();
        pending.pop_back();
        if (node->uid > largest) largest = node->uid;
        for (const auto& child : node->children) {
            if (child) pending.push_back(child.get());
        }
    }
    return largest;
}

// The counters are copied, so the source keeps them. Its containers are cleared because a
// moved-from string may still hold text; afterwards it has no surfaces, no active id and no path.
Document::Document(Document&& other) noexcept
    : surfaces(std::move(other.surfaces)),
      activeSurfaceId(std::move(other.activeSurfaceId)),
      filePath(std::move(other.filePath)),
      schemaVersion(other.schemaVersion),
      nextUid(other.nextUid) {
    other.surfaces.clear();
    other.activeSurfaceId.clear();
    other.filePath.clear();
}

Document& Document::operator=(Document&& other) noexcept {
    // Without this test a self-move would destroy the document's own surfaces in the clear below.
    if (this != &other) {
        surfaces.clear();
        surfaces = std::move(other.surfaces);
        activeSurfaceId = std::move(other.activeSurfaceId);
        filePath = std::move(other.filePath);
        schemaVersion = other.schemaVersion;
        nextUid = other.nextUid;
        other.surfaces.clear();
        other.activeSurfaceId.clear();
        other.filePath.clear();
    }
    return *this;
}

// On failure uid is left untouched and the counter does not move.
bool Document::allocateUid(uint64_t& uid) {
    if (!canAllocateUids(1)) return false;
    uid = nextUid++;
    return true;
}

// Compares by subtraction because nextUid + count could overflow. With nextUid at 2^64-3, a count
// of 2 passes and uses 2^64-3 and 2^64-2; after that even a count of 1 is refused. A count of 0
// passes for any nextUid but 0.
bool Document::canAllocateUids(uint64_t count) const {
    // Every handed-out uid stays below 2^64-1, so nextUid never wraps to 0.
    return nextUid != 0 && count <= kUidLimit - nextUid;
}

int32_t Document::activeSurfaceIndex() const { return findSurfaceIndex(activeSurfaceId); }

int32_t Document::findSurfaceIndex(std::string_view id) const {
    for (std::size_t i = 0; i < surfaces.size(); ++i) {
        if (surfaces[i].id == id) return static_cast<int32_t>(i);
    }
    return -1;
}

// The pointer goes into the surfaces vector, so adding or removing surfaces can invalidate it.
DesignSurface* Document::activeSurface() {
    int32_t i = activeSurfaceIndex();
    return i < 0 ? nullptr : &surfaces[static_cast<std::size_t>(i)];
}

const DesignSurface* Document::activeSurface() const {
    int32_t i = activeSurfaceIndex();
    return i < 0 ? nullptr : &surfaces[static_cast<std::size_t>(i)];
}

DesignNode* Document::activeTree() {
    DesignSurface* s = activeSurface();
    return s ? s->tree.get() : nullptr;
}

const DesignNode* Document::activeTree() const {
    const DesignSurface* s = activeSurface();
    return s ? s->tree.get() : nullptr;
}

DesignNode* Document::findNodeByUid(uint64_t uid) {
    for (auto& s : surfaces) {
        if (DesignNode* n = findInSubtree<DesignNode>(s.tree.get(), uid)) return n;
    }
    return nullptr;
}

const DesignNode* Document::findNodeByUid(uint64_t uid) const {
    for (const auto& s : surfaces) {
        if (const DesignNode* n = findInSubtree<const DesignNode>(s.tree.get(), uid)) return n;
    }
    return nullptr;
}

// Afterwards the active id names an existing surface. A valid choice is kept; otherwise the first
// surface marked main is taken, and failing that the first of all.
void Document::ensureMainSurface() {
    if (surfaces.empty()) {
        DesignSurface main;
        main.id = "main";
        main.isMain = true;
        surfaces.push_back(std::move(main));
        activeSurfaceId = "main";
        return;
    }
    if (activeSurfaceIndex() >= 0) return;
    for (const auto& s : surfaces) {
        if (s.isMain) {
            activeSurfaceId = s.id;
            return;
        }
    }
    activeSurfaceId = surfaces.front().id;
}

// The surface's former tree is destroyed here, so pointers into it dangle. A null root empties the
// surface but leaves its title and size.
void Document::setActiveTree(DesignNodePtr root) {
    ensureMainSurface();
    DesignSurface* surface = activeSurface();
    if (!surface) return;  // the given tree is destroyed on return
    surface->tree = std::move(root);
    copyWindowMetadata(*surface);
}

void Document::syncSurfaceMetadata() {
    for (auto& s : surfaces) copyWindowMetadata(s);
}

// The copy keeps the uids of the source, so both trees answer to the same ones; cloneSubtree is
// the variant that renumbers. The new root has no parent, and null children are dropped.
DesignNodePtr copySubtree(const DesignNode& source) {
    struct Pending {
        const DesignNode* from;
        DesignNode* to;
    };
    DesignNodePtr root = makeDesignNode();
    copyNodeFields(source, *root);
    root->uid = source.uid;
    std::vector<Pending> stack{{&source, root.get()}};
    while (!stack.empty()) {
        Pending p = stack.back();
        stack.pop_back();
        std::vector<Pending> created;
        for (const auto& child : p.from->children) {
            if (!child) continue;
            DesignNodePtr copy = makeDesignNode();
            copyNodeFields(*child, *copy);
            copy->uid = child->uid;
            copy->parent = p.to;
            // Taken before the move, which leaves copy null.
            DesignNode* raw = copy.get();
            p.to->children.push_back(std::move(copy));
            created.push_back({child.get(), raw});
        }
        for (auto it = created.rbegin(); it != created.rend(); ++it) stack.push_back(*it);
    }
    return root;
}

DesignNodePtr Document::cloneSubtree(const DesignNode& source) {
    // Checked before anything is copied, so a refusal returns null with the counter unmoved, and
    // the increments below need no test of their own.
    if (!canAllocateUids(countNodes(source))) return nullptr;
    DesignNodePtr root = copySubtree(source);
    // Uids in pre-order (a node before its children, children in order), so
    // the root of the copy has the smallest new uid.
    std::vector<DesignNode*> order{root.get()};
    // With nextUid at 10, a root with children A and B, where A has a child C, gets root 10, A 11,
    // C 12 and B 13.
    while (!order.empty()) {
        DesignNode* n = order.back();
        order.pop_back();
        n->uid = nextUid++;
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) order.push_back(it->get());
    }
    return root;
}

DesignNode* findNodeInSubtree(DesignNode* node, uint64_t uid) { return findInSubtree<DesignNode>(node, uid); }

const DesignNode* findNodeInSubtree(const DesignNode* node, uint64_t uid) {
    return findInSubtree<const DesignNode>(node, uid);
}

// An estimate from fixed costs per node, property and event plus the capacity of strings and child
// lists, which counts reserved room and not just what is filled. It stops at 4294967295 instead of
// wrapping.
uint32_t estimateSubtreeBytes(const DesignNode* node) {
    if (!node) return 0;
    uint32_t total = 0;
    std::vector<const DesignNode*> stack{node};
    while (!stack.empty()) {
        const DesignNode* n = stack.back();
        stack.pop_back();
        total = saturatingAdd(total, 200);
        total = saturatingAdd(total, n->type.capacity());
        total = saturatingAdd(total, n->name.capacity());
        total = saturatingAdd(total, 4ull * n->children.capacity());
        for (const auto& [key, value] : n->props) {
            total = saturatingAdd(total, 92);
            total = saturatingAdd(total, key.capacity());
            if (value.tag == PropValue::kString) total = saturatingAdd(total, value.stringValue.capacity());
        }
        for (const auto& [event, handler] : n->events) {
            total = saturatingAdd(total, 60);
            total = saturatingAdd(total, event.capacity());
            total = saturatingAdd(total, handler.capacity());
        }
        for (const auto& c : n->children) {
            if (c) stack.push_back(c.get());
        }
    }
    return total;
}

// Fills in only an unset slot and then appends. Unlike normalizeChildSlot it does not check a slot
// already set against the panes or tabs, and under other parents it leaves the slot alone.
DesignNode* assignContainerSlot(DesignNode& parent, DesignNodePtr child) {
    if (!child) return nullptr;
    if (parent.type == "SplitPane" && child->slot < 0) {
        // Counts children and not occupied panes: the first child gets pane 0, each later one pane
        // 1.
        child->slot = parent.children.empty() ? 0 : 1;
    } else if (parent.type == "Tabs" && child->slot < 0) {
        const PropValue* selected = parent.props.find("selected");
        child->slot = selected && selected->tag == PropValue::kInt && selected->intValue >= 0
                          ? static_cast<int32_t>(static_cast<uint32_t>(selected->intValue))
                          : 0;
    }
    child->parent = &parent;
    parent.children.push_back(std::move(child));
    return parent.children.back().get();
}

// Keeps a slot that fits the parent and replaces one that does not. It may run before the child is
// in the parent's list, as the insert functions below do.
void normalizeChildSlot(const DesignNode* parent, DesignNode* child) {
    if (!parent || !child) return;
    if (parent->type == "SplitPane") {
        if (child->slot == 0 || child->slot == 1) return;
        // A child already in the list cannot count itself here, since its slot is neither 0 nor 1.
        bool paneZeroTaken = false;
        for (const auto& c : parent->children) {
            if (c && c->slot == 0) paneZeroTaken = true;
        }
        child->slot = paneZeroTaken ? 1 : 0;
    } else if (parent->type == "Tabs") {
        // The tabs the library makes of the titles. Without any, the child
        // goes to page 0, which the Tabs' flag then names until a title is typed.
        const auto tabCount = static_cast<int64_t>(tabPageCount(parent->props.getString("options", "")));
        if (child->slot >= 0 && child->slot < tabCount) return;
        int64_t selected = parent->props.getInt("selected", 0);
        // The upper bound comes first, so that the lower one has the last word. With 3 tabs and
        // selected 7 the slot becomes 2; with no tabs the upper bound is -1, which the next line
        // lifts to 0.
        if (selected > tabCount - 1) selected = tabCount - 1;
        if (selected < 0) selected = 0;
        child->slot = static_cast<int32_t>(selected);
    } else {
        child->slot = -1;
    }
}

// A negative index or one beyond the end appends. In a list of 3, index 3 is still a valid insert
// position, while 4 and -1 take the append branch.
DesignNode* insertChild(DesignNode& parent, DesignNodePtr child, int32_t index) {
    if (!child) return nullptr;
    normalizeChildSlot(&parent, child.get());
    child->parent = &parent;
    DesignNode* raw = child.get();
    auto& list = parent.children;
    if (index < 0 || static_cast<std::size_t>(index) > list.size()) {
        list.push_back(std::move(child));
    } else {
        list.insert(list.begin() + index, std::move(child));
    }
    return raw;
}

// Anchor 0 means the front of the list. An anchor not found among the direct children appends the
// child, so it is never lost.
DesignNode* insertChildAfter(DesignNode& parent, DesignNodePtr child, uint64_t anchorUid) {
    if (!child) return nullptr;
    normalizeChildSlot(&parent, child.get());
    child->parent = &parent;
    DesignNode* raw = child.get();
    auto& list = parent.children;
    if (anchorUid == 0) {
        list.insert(list.begin(), std::move(child));
        return raw;
    }
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it && (*it)->uid == anchorUid) {
            list.insert(it + 1, std::move(child));
            // Must leave the loop here, as the insert may have invalidated the iterator.
            return raw;
        }
    }
    list.push_back(std::move(child));
    return raw;
}

// Searches direct children only. The caller receives ownership of the subtree; without a match the
// result comes back as constructed.
DetachedChild detachChild(DesignNode* parent, uint64_t uid) {
    DetachedChild result;
    if (!parent) return result;
    auto& list = parent->children;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] && list[i]->uid == uid) {
            // Ownership leaves the list before the erase, which would otherwise destroy the
            // subtree.
            result.node = std::move(list[i]);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            result.node->parent = nullptr;
            // The position before removal, so handing it to insertChild puts the node back in its
            // old place if the list has not changed since.
            result.index = static_cast<int32_t>(i);
            return result;
        }
    }
    return result;
}

}  // namespace kiv::designer
