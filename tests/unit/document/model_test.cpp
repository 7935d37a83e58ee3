/*
 * Pins down the behaviour of the document model from the bottom up: typed property values, then
 * the document with its surfaces and uid counter, then the operations that edit node trees. The
 * tests build their trees with the node and add fixtures or take a ready document, apply an
 * operation, and check both the result and what must stay unchanged. Two rules run through them: a
 * refused operation leaves its inputs and counters as they were, and a child's parent link and
 * slot follow the container it is placed in. Several expected values depend on the uids and
 * surfaces that the fixture documents contain.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "designer/catalog/widget_catalog.h"
#include "designer/document/document.h"
#include "document_fixtures.h"

namespace kiv::designer {
namespace {

using fixtures::add;
using fixtures::node;

// A getter returns its fallback unless the stored tag is exactly its own kind. The integer 5 read
// through getDouble therefore gives -1.0, not 5.0, and a color read through getInt gives -1.
TEST(PropertyMap, GettersNeverConvertBetweenKinds) {
    PropertyMap m;
    m.set("int", int64_t{5});
    m.set("color", uint32_t{0xFF00FF00});
    m.set("real", 2.5);
    m.set("flag", true);
    m.set("text", "hi");
    m.set("blank", PropValue());

    EXPECT_EQ(m.find("missing"), nullptr);
    EXPECT_EQ(m.getInt("int", -1), 5);
    EXPECT_EQ(m.getDouble("int", -1.0), -1.0);
    EXPECT_EQ(m.getInt("color", -1), -1);
    EXPECT_EQ(m.getColor("color", 0), 0xFF00FF00u);
    EXPECT_EQ(m.getString("real", "dflt"), "dflt");
    EXPECT_EQ(m.getDouble("real", 0), 2.5);
    EXPECT_EQ(m.getBool("flag", false), true);
    EXPECT_EQ(m.getBool("text", false), false);
    EXPECT_EQ(m.getString("text", ""), "hi");
    EXPECT_EQ(m.getString("blank", "dflt"), "");  // the default value is the empty text
    EXPECT_EQ(m.getString("missing", "dflt"), "dflt");
}

// Bytes above 0x7F have to sort after ASCII: 0xE4 counts as 228, behind 'a' at 97. Compared as
// signed chars it would be -28 and come first, so the iteration order would depend on the
// platform.
TEST(PropertyMap, KeysFollowUnsignedByteOrder) {
    PropertyMap m;
    for (const char* k : {"ab", "\xE4\xB8\xAD", "a", "B", "_"}) m.set(k, int64_t{1});
    std::vector<std::string> keys;
    for (const auto& [k, v] : m) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"B", "_", "a", "ab", "\xE4\xB8\xAD"}));
}

TEST(PropValue, MovingKeepsTagAndScalarsAndEmptiesTheText) {
    PropValue text("moved");
    PropValue taken(std::move(text));
    EXPECT_EQ(taken.stringValue, "moved");
    EXPECT_EQ(text.tag, PropValue::kString);
    // The standard leaves a moved-from std::string in an unspecified state, so the empty text is a
    // promise PropValue itself has to keep.
    EXPECT_EQ(text.stringValue, "");

    PropValue number(int64_t{42});
    PropValue assigned;
    assigned = std::move(number);
    EXPECT_EQ(assigned.intValue, 42);
    EXPECT_EQ(number.tag, PropValue::kInt);
    EXPECT_EQ(number.intValue, 42);

    PropValue self("same");
    PropValue& alias = self;
    // The alias makes this a self-move without naming the same variable on both sides, which
    // compilers warn about. A move that empties its source must not wipe the value here.
    self = std::move(alias);
    EXPECT_EQ(self.stringValue, "same");

    EXPECT_EQ(PropValue().tag, PropValue::kString);
    EXPECT_EQ(PropValue(7).tag, PropValue::kInt);
    // The C++ type of the argument picks the kind, so an unsigned 32-bit 7 is a color while a
    // plain 7 is an integer. Tests that need an integer property spell out int64_t for this
    // reason.
    EXPECT_EQ(PropValue(uint32_t{7}).tag, PropValue::kColor);
    // The two zeros are equal as doubles, yet PropValue has to tell them apart, so a change of
    // sign alone counts as a change.
    EXPECT_NE(PropValue(0.0), PropValue(-0.0));
}

TEST(DocumentModel, InitialValues) {
    Document doc;
    EXPECT_TRUE(doc.surfaces.empty());
    EXPECT_EQ(doc.activeSurfaceId, "main");
    EXPECT_EQ(doc.schemaVersion, 6);
    EXPECT_EQ(doc.nextUid, 1u);

    DesignSurface s;
    EXPECT_EQ(s.title, "\xE7\xAA\x97\xE5\x8F\xA3");
    EXPECT_EQ(s.w, 480);
    EXPECT_EQ(s.h, 320);
    EXPECT_FALSE(s.isMain);
    EXPECT_EQ(s.tree, nullptr);

    DesignNodePtr n = makeDesignNode();
    EXPECT_EQ(n->slot, -1);
    // A new node has uid 0, which allocateUid never hands out, so 0 can stand for a node without
    // an identity.
    EXPECT_EQ(n->uid, 0u);
    EXPECT_EQ(n->parent, nullptr);
    // 0 to 21 are the values layoutFieldRef accepts; the next test checks that -1 and 22 give
    // nullptr. A field added to the enum means changing both places.
    for (int32_t f = 0; f <= 21; ++f) {
        int32_t* field = layoutFieldRef(*n, static_cast<LayoutField>(f));
        ASSERT_NE(field, nullptr) << f;
        EXPECT_EQ(*field, 0) << f;
    }
    // The bitwise OR is 0 only if each of the five members is 0.
    EXPECT_EQ(n->x | n->y | n->w | n->h | n->dir, 0);
}

TEST(DocumentModel, LayoutFieldsNameTheirMembers) {
    DesignNode n;
    const std::vector<std::pair<LayoutField, int32_t*>> cases = {
        {LayoutField::Gap, &n.gap},           {LayoutField::PadLeft, &n.pad[0]},   {LayoutField::PadBottom, &n.pad[3]},
        {LayoutField::MarLeft, &n.mar[0]},    {LayoutField::MarBottom, &n.mar[3]}, {LayoutField::Align, &n.align},
        {LayoutField::Justify, &n.justify},   {LayoutField::Grow, &n.grow},        {LayoutField::AspectH, &n.aspectH},
        {LayoutField::DragHandle, &n.dragHandle}, {LayoutField::FontFamily, &n.fontFamily},
        {LayoutField::BgColor, &n.bgColor},   {LayoutField::Disabled, &n.disabled}, {LayoutField::Elevated, &n.elevated},
    };
    // Comparing addresses shows that the reference leads to the member itself, so writing through
    // it changes the node. Equal values would prove nothing, as the fields start out alike.
    for (const auto& [field, member] : cases) EXPECT_EQ(layoutFieldRef(n, field), member);
    EXPECT_EQ(layoutFieldRef(n, static_cast<LayoutField>(22)), nullptr);
    EXPECT_EQ(layoutFieldRef(n, static_cast<LayoutField>(-1)), nullptr);
}

TEST(DocumentModel, MoveCarriesEverythingAndEmptiesTheSource) {
    Document source = fixtures::smallDocument();
    source.filePath = "a.kivd";
    source.activeSurfaceId = "main";
    Document moved(std::move(source));
    EXPECT_EQ(moved.filePath, "a.kivd");
    EXPECT_EQ(moved.surfaces.size(), 1u);
    EXPECT_TRUE(source.surfaces.empty());
    EXPECT_EQ(source.filePath, "");
    // The moved-from id is empty, not the "main" a newly built Document starts with, so the source
    // is not back in its initial state.
    EXPECT_EQ(source.activeSurfaceId, "");

    Document target = fixtures::richDocument();
    target = std::move(moved);
    EXPECT_EQ(target.filePath, "a.kivd");
    // The counter has to travel with the nodes. If target kept its own or restarted at 1, a later
    // node could repeat uid 2, which the moved tree already uses.
    EXPECT_EQ(target.nextUid, 3u);
    EXPECT_EQ(target.findNodeByUid(2)->name, "btnOk");
}

TEST(DocumentModel, UidsNeverWrap) {
    struct Case {
        uint64_t next;
        bool ok;
    };
    // UINT64_MAX marks the counter as used up and 0 is what it would show after wrapping, so both
    // are refused.
    const std::vector<Case> cases = {{1, true}, {UINT64_MAX - 1, true}, {UINT64_MAX, false}, {0, false}};
    for (const auto& c : cases) {
        Document doc;
        doc.nextUid = c.next;
        uint64_t uid = 0;
        EXPECT_EQ(doc.allocateUid(uid), c.ok) << c.next;
        EXPECT_EQ(uid, c.ok ? c.next : 0) << c.next;
        EXPECT_EQ(doc.nextUid, c.ok ? c.next + 1 : c.next) << c.next;
    }
    // The last uid handed out is 2^64-2; after it every creation is refused.
    Document doc;
    doc.nextUid = UINT64_MAX - 1;
    uint64_t uid = 0;
    EXPECT_TRUE(doc.allocateUid(uid));
    EXPECT_FALSE(doc.allocateUid(uid));
    // The refused call leaves its output argument alone, so uid still holds the value from the
    // call before. Callers have to check the returned bool, not the uid.
    EXPECT_EQ(uid, UINT64_MAX - 1);
    // createNode takes its uid from the document, so it returns no node once the counter is used
    // up.
    EXPECT_EQ(WidgetCatalog::instance().createNode("Button", doc), nullptr);
}

TEST(TreeOperations, CloneGivesFreshUidsInPreOrder) {
    DesignNodePtr a = node("Panel", 1);
    DesignNode* b = add(*a, node("Panel", 2));
    add(*b, node("Button", 3))->props.set("text", "x");
    add(*a, node("Label", 4))->slot = 1;

    Document doc;
    doc.nextUid = 10;
    // Pre-order numbering from 10 gives the root 10, the inner Panel 11, its Button 12 and the
    // Label 13, which leaves the counter at 14. The copy has no parent until the caller inserts
    // it.
    DesignNodePtr copy = doc.cloneSubtree(*a);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(doc.nextUid, 14u);
    EXPECT_EQ(copy->uid, 10u);
    EXPECT_EQ(copy->parent, nullptr);
    EXPECT_EQ(copy->children[0]->uid, 11u);
    EXPECT_EQ(copy->children[0]->children[0]->uid, 12u);
    EXPECT_EQ(copy->children[0]->children[0]->props.getString("text", ""), "x");
    EXPECT_EQ(copy->children[0]->children[0]->parent, copy->children[0].get());
    EXPECT_EQ(copy->children[1]->uid, 13u);
    EXPECT_EQ(copy->children[1]->slot, 1);
    EXPECT_EQ(a->children[0]->children[0]->uid, 3u);

    // Not enough uids left for the whole subtree: nothing is handed out.
    doc.nextUid = UINT64_MAX - 3;
    EXPECT_EQ(doc.cloneSubtree(*a), nullptr);
    EXPECT_EQ(doc.nextUid, UINT64_MAX - 3);
}

TEST(TreeOperations, FindsNodesInPreOrderAcrossSurfaces) {
    Document doc = fixtures::richDocument();
    EXPECT_EQ(doc.findNodeByUid(13)->type, "Checkbox");
    EXPECT_EQ(doc.findNodeByUid(99), nullptr);
    // A repeated uid: the first in surface order, then pre-order, wins.
    doc.surfaces[1].tree->children[0]->uid = 3;
    EXPECT_EQ(doc.findNodeByUid(3)->type, "Button");
    EXPECT_EQ(findNodeInSubtree(static_cast<DesignNode*>(nullptr), 1), nullptr);
    // Searching the second surface's tree alone still reaches the Tabs node that the document-wide
    // search hides behind the Button.
    EXPECT_EQ(findNodeInSubtree(doc.surfaces[1].tree.get(), 3)->type, "Tabs");
    EXPECT_EQ(doc.findNodeByUid(8)->indexInParent(), 1);
    // A root has no parent, so its index is -1 and cannot be used as a position.
    EXPECT_EQ(doc.surfaces[0].tree->indexInParent(), -1);
}

TEST(TreeOperations, EnsureMainSurfaceAndActiveTree) {
    Document empty;
    empty.activeSurfaceId = "x";
    empty.ensureMainSurface();
    ASSERT_EQ(empty.surfaces.size(), 1u);
    EXPECT_EQ(empty.activeSurfaceId, "main");
    EXPECT_TRUE(empty.surfaces[0].isMain);
    // The surface is created without a tree, so callers have to expect null from activeTree even
    // after ensureMainSurface.
    EXPECT_EQ(empty.activeTree(), nullptr);

    Document doc = fixtures::richDocument();
    std::swap(doc.surfaces[0], doc.surfaces[1]);  // the main surface is now second
    // An active id that matches no surface falls back to the one flagged isMain, wherever it
    // stands. With the flag cleared below, the first surface is taken, which after the swap is
    // "settings".
    doc.activeSurfaceId = "gone";
    doc.ensureMainSurface();
    EXPECT_EQ(doc.activeSurfaceId, "main");
    doc.surfaces[1].isMain = false;
    doc.activeSurfaceId = "gone";
    doc.ensureMainSurface();
    EXPECT_EQ(doc.activeSurfaceId, "settings");

    // Only text titles and integer sizes are copied from a Window root.
    DesignNodePtr root = node("Window", 50);
    // An integer title and a real width have the wrong kind and are skipped, so the surface keeps
    // its title and its width of 400. The height 2^32 + 200 is an integer and is cut to its low 32
    // bits, giving 200.
    root->props.set("title", int64_t{3});
    root->props.set("w", 640.0);
    root->props.set("h", int64_t{0x100000000 + 200});
    doc.setActiveTree(std::move(root));
    EXPECT_EQ(doc.activeSurface()->title, "\xE8\xAE\xBE\xE7\xBD\xAE");
    EXPECT_EQ(doc.activeSurface()->w, 400);
    EXPECT_EQ(doc.activeSurface()->h, 200);
    EXPECT_EQ(doc.activeTree()->uid, 50u);

    doc.activeTree()->props.set("title", "new");
    // With a root that is not a Window, syncSurfaceMetadata leaves the surface's title as it was,
    // even though the property is set.
    doc.surfaces[2].tree->type = "Panel";
    doc.surfaces[2].tree->props.set("title", "ignored");
    doc.syncSurfaceMetadata();
    EXPECT_EQ(doc.activeSurface()->title, "new");
    EXPECT_EQ(doc.surfaces[2].title, "");
}

TEST(TreeOperations, SlotsFollowTheContainer) {
    DesignNodePtr split = node("SplitPane", 1);
    // Panes fill in order, 0 then 1. A third child shares pane 1, because no slot beyond it
    // exists.
    for (int i = 0; i < 3; ++i) assignContainerSlot(*split, node("Panel", 2 + i));
    EXPECT_EQ(split->children[0]->slot, 0);
    EXPECT_EQ(split->children[1]->slot, 1);
    EXPECT_EQ(split->children[2]->slot, 1);
    EXPECT_EQ(split->children[2]->parent, split.get());

    struct Case {
        const char* what;
        const char* parentType;
        const char* options;  // nullptr: no options property
        int64_t selected;
        int32_t slotBefore;
        int32_t slotAfter;
    };
    // A slot that names an existing page or pane is kept. Otherwise Tabs falls back to the
    // selected page, clamped to the pages there are: "a|b|" has pages 0 and 1, so selected 7 gives
    // 1, and selected -4 gives 0. A SplitPane falls back to its first empty pane, and a Row resets
    // the slot to -1.
    const std::vector<Case> cases = {
        {"tabs keeps a page that exists", "Tabs", "a|b|c", 0, 2, 2},
        {"tabs clamps the selected page", "Tabs", "a|b|c", 7, -1, 2},
        {"a final bar adds no tab", "Tabs", "a|b|", 7, 2, 1},
        {"tabs without titles have no tab: page 0", "Tabs", "", 7, 3, 0},
        {"tabs with options absent", "Tabs", nullptr, -4, -1, 0},
        {"split pane keeps pane 1", "SplitPane", nullptr, 0, 1, 1},
        {"split pane fills pane 0 first", "SplitPane", nullptr, 0, 5, 0},
        {"row clears the slot", "Row", nullptr, 0, 3, -1},
    };
    for (const auto& c : cases) {
        DesignNodePtr parent = node(c.parentType, 1);
        if (c.options) parent->props.set("options", c.options);
        parent->props.set("selected", c.selected);
        DesignNodePtr child = node("Panel", 2);
        child->slot = c.slotBefore;
        DesignNode* placed = insertChild(*parent, std::move(child), 0);
        EXPECT_EQ(placed->slot, c.slotAfter) << c.what;
        EXPECT_EQ(placed->parent, parent.get()) << c.what;
    }

    DesignNodePtr row = node("Row", 1);
    DesignNodePtr slotted = node("Panel", 2);
    slotted->slot = 3;
    // Unlike insertChild, which resets the slot to -1 in a Row, assignContainerSlot leaves it at 3
    // here.
    EXPECT_EQ(assignContainerSlot(*row, std::move(slotted))->slot, 3);

    DesignNodePtr tabs = node("Tabs", 1);
    tabs->props.set("selected", int64_t{2});
    // The slot is the selected page as it stands, although these tabs have no options; insertChild
    // would have clamped it.
    EXPECT_EQ(assignContainerSlot(*tabs, node("Panel", 2))->slot, 2);
    // Nothing is asserted: both calls only have to return when the parent or the child is null.
    normalizeChildSlot(nullptr, tabs->children[0].get());
    normalizeChildSlot(tabs.get(), nullptr);
}

TEST(TreeOperations, InsertAndDetachKeepParentLinks) {
    DesignNodePtr p = node("Column", 1);
    auto uids = [&] {
        std::vector<uint64_t> out;
        for (const auto& c : p->children) out.push_back(c->uid);
        return out;
    };
    // An index of -1 or past the end appends. Index 1 then puts node 4 between 2 and 3.
    insertChild(*p, node("Button", 2), -1);
    insertChild(*p, node("Button", 3), 99);
    insertChild(*p, node("Button", 4), 1);
    EXPECT_EQ(uids(), (std::vector<uint64_t>{2, 4, 3}));
    // The last argument is a sibling's uid, not an index: 0 puts the node first, 4 puts it right
    // behind node 4, and the unknown uid 42 appends it.
    insertChildAfter(*p, node("Button", 5), 0);
    insertChildAfter(*p, node("Button", 6), 4);
    insertChildAfter(*p, node("Button", 7), 42);
    EXPECT_EQ(uids(), (std::vector<uint64_t>{5, 2, 4, 6, 3, 7}));
    EXPECT_EQ(insertChild(*p, nullptr, 0), nullptr);

    DetachedChild d = detachChild(p.get(), 6);
    ASSERT_NE(d.node, nullptr);
    // The index is the position before removal, so a caller can put the node back in the same
    // place. The returned struct owns the node, and its parent link is cleared.
    EXPECT_EQ(d.index, 3);
    EXPECT_EQ(d.node->parent, nullptr);
    EXPECT_EQ(uids(), (std::vector<uint64_t>{5, 2, 4, 3, 7}));
    EXPECT_EQ(detachChild(p.get(), 6).index, -1);
    EXPECT_EQ(detachChild(nullptr, 2).node, nullptr);
}

TEST(TreeOperations, CanAcceptChildFollowsTheCatalog) {
    DesignNodePtr split = node("SplitPane", 1);
    EXPECT_TRUE(canAcceptChild(split.get(), false));
    assignContainerSlot(*split, node("Panel", 2));
    assignContainerSlot(*split, node("Panel", 3));
    EXPECT_FALSE(canAcceptChild(split.get(), false));
    // The same full pane accepts a child when the second argument is true, so the limit of two is
    // waived in that case.
    EXPECT_TRUE(canAcceptChild(split.get(), true));
    EXPECT_TRUE(canAcceptChild(node("Column", 1).get(), false));
    EXPECT_FALSE(canAcceptChild(node("Button", 1).get(), false));
    // A type the catalog does not know accepts nothing, just like a leaf or a null parent.
    EXPECT_FALSE(canAcceptChild(node("NoSuchType", 1).get(), false));
    EXPECT_FALSE(canAcceptChild(nullptr, false));
}

TEST(TreeOperations, SubtreeEstimate) {
    EXPECT_EQ(estimateSubtreeBytes(nullptr), 0u);
    DesignNodePtr root = node("Row", 1);
    root->props.set("k", std::string(100, 'v'));
    root->events["click"] = "OnClick";
    add(*root, node("Button", 2));
    // The expected sum uses real capacities, since string and vector growth differ between
    // standard libraries. They are read after the tree is complete, because a later add could
    // enlarge the children vector.
    const uint32_t child = 200 + static_cast<uint32_t>(root->children[0]->type.capacity() +
                                                       root->children[0]->name.capacity() +
                                                       4 * root->children[0]->children.capacity());
    const std::string& value = root->props.find("k")->stringValue;
    // A node counts 200 bytes plus its type and name capacities and 4 per child slot. The property
    // adds 92 and the event 60, each with the capacities of its key and text.
    const uint32_t own = 200 + static_cast<uint32_t>(root->type.capacity() + root->name.capacity() +
                                                     4 * root->children.capacity()) +
                         92 + static_cast<uint32_t>(root->props.begin()->first.capacity() + value.capacity()) + 60 +
                         static_cast<uint32_t>(root->events.begin()->first.capacity() +
                                               root->events.begin()->second.capacity());
    EXPECT_EQ(estimateSubtreeBytes(root.get()), own + child);
}

TEST(TreeOperations, DeepTreesAreTornDownWithoutRecursion) {
    DesignNodePtr root = node("Panel", 1);
    DesignNode* at = root.get();
    // One node per level, 200000 deep. A destructor or search that called itself for each level
    // would be likely to exhaust the stack, so both have to use a loop.
    for (uint64_t i = 2; i <= 200000; ++i) at = add(*at, node("Panel", i));
    EXPECT_EQ(findNodeInSubtree(root.get(), 200000)->uid, 200000u);
    root.reset();

    // Every level with leaves, an empty slot and a stale parent link beside
    // the way down: the sanitizers' leak check sees each node freed.
    root = node("Panel", 1);
    at = root.get();
    uint64_t uid = 2;
    for (int level = 0; level < 50000; ++level) {
        add(*at, node("Label", uid++));
        at->children.push_back(nullptr);
        DesignNode* next = add(*at, node("Panel", uid++));
        add(*at, node("Button", uid++));
        std::swap(at->children[2], at->children[3]);  // the way down is not the last child
        // Teardown cannot climb back through parent links, since no Panel below the root has one.
        next->parent = nullptr;
        at = next;
    }
    // Frees 150001 nodes: three for each of the 50000 levels, and the root.
    root.reset();
}

}  // namespace
}  // namespace kiv::designer
