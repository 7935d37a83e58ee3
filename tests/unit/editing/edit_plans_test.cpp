// The plans behind the designer's editing and arrangement actions and its
// canvas context menu, on small documents built from catalog nodes.
#include "designer/document/editing/edit_plans.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "designer/catalog/widget_catalog.h"
#include "designer/document/commands/command_stack.h"
#include "designer/document/commands/node_commands.h"
#include "tests/unit/commands/command_fixture.h"

namespace kiv::designer {
namespace {

using testing::addNode;
using testing::canonicalJson;
using testing::makeNode;

const WidgetCatalog& catalog() { return WidgetCatalog::instance(); }

// Place and size of one Button, measured from the corner of its Panel.
struct Box {
  int32_t x, y, w, h;
};

// The first node is the primary selection, the others are selected with it.
template <class Nodes>
SelectionSet selectionOf(const Nodes& nodes) {
  SelectionSet s;
  for (const DesignNode* node : nodes) {
    // Uid 0 means that no primary is set yet, so the first node lands here and the rest go into
    // extra.
    if (s.primary == 0) {
      s.primary = node->uid;
    } else {
      s.extra.insert(node->uid);
    }
  }
  return s;
}

// Window { Panel (the form) { one Button per box } }.
struct PanelDesign {
  Document doc;
  DesignNode* form = nullptr;
  // Borrowed pointers in the order of the boxes; the tree owns the nodes. Grouping and ungrouping
  // move nodes instead of recreating them, so tests keep using these pointers afterwards.
  std::vector<DesignNode*> members;

  explicit PanelDesign(const std::vector<Box>& boxes) : doc(testing::windowOnlyDocument()) {
    form = addNode(doc, *doc.surfaces[0].tree, "Panel");
    form->w = 400;
    form->h = 300;
    for (const Box& b : boxes) {
      DesignNode* node = addNode(doc, *form, "Button");
      node->x = b.x;
      node->y = b.y;
      node->w = b.w;
      node->h = b.h;
      members.push_back(node);
    }
  }

  SelectionSet all() const { return selectionOf(members); }
};

// Keeps the order of the input, so results can be compared with the boxes row by row. Coordinates
// are relative to each node's current parent.
std::vector<std::pair<int32_t, int32_t>> positions(const std::vector<DesignNode*>& nodes) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (const DesignNode* n : nodes) out.emplace_back(n->x, n->y);
  return out;
}

// planAlign only builds a command; the nodes move when the stack pushes it, and a single undo must
// bring the whole group back.
TEST(EditPlans, AlignAndDistributeMoveOnlyWhatChangesInOneStep) {
  struct Case {
    const char* what;
    std::vector<Box> boxes;
    // Modes 0, 1 and 5 align to the left, centre and bottom, while 6 and 7 distribute horizontally
    // and vertically.
    int mode;
    std::vector<std::pair<int32_t, int32_t>> expected;
    std::size_t moves;  // 0: nothing to push
  };
  // Centre: the boxes span 0 to 100, so a width of 50 starts at 25 and a width of 21 at 39.5,
  // expected as 40. Bottom: the lowest edge is 5 + 30 = 35, so a height of 10 starts at 25.
  // Distribute h: a span of 120 less 40 of widths leaves two gaps of 40, which puts the middle box
  // at 10 + 40 = 50.
  const Case cases[] = {
      {"left", {{10, 5, 20, 20}, {30, 40, 20, 20}, {50, 80, 20, 20}}, 0, {{10, 5}, {10, 40}, {10, 80}}, 2},
      {"centre", {{0, 0, 50, 10}, {79, 30, 21, 10}}, 1, {{25, 0}, {40, 30}}, 2},
      {"bottom", {{0, 0, 10, 10}, {20, 5, 10, 30}}, 5, {{0, 25}, {20, 5}}, 1},
      {"distribute h", {{0, 0, 10, 10}, {40, 0, 10, 10}, {100, 0, 20, 10}}, 6, {{0, 0}, {50, 0}, {100, 0}}, 1},
      // A gap that does not divide evenly: the ends stay exactly where they were.
      {"distribute v uneven", {{0, 0, 10, 10}, {0, 11, 10, 10}, {0, 50, 10, 11}}, 7, {{0, 0}, {0, 25}, {0, 50}}, 1},
      {"already aligned", {{10, 0, 10, 10}, {10, 30, 10, 10}}, 0, {{10, 0}, {10, 30}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PanelDesign design(c.boxes);
    // A snapshot of the document, so the comparison after undo also catches changes other than
    // positions.
    const std::string before = canonicalJson(design.doc);
    const std::vector<const DesignNode*> group = arrangementGroup(design.doc, design.all());
    ASSERT_EQ(group.size(), c.boxes.size());
    std::unique_ptr<Command> command = planAlign(group, c.mode);
    // A plan that would move nothing is null instead of an empty command, which keeps a step
    // without effect out of the history.
    if (c.moves == 0) {
      EXPECT_EQ(command, nullptr);
      continue;
    }
    ASSERT_NE(command, nullptr);
    // Distribution carries the same label as alignment.
    EXPECT_EQ(command->name(), kAlignLabel);
    CommandStack stack;
    ASSERT_TRUE(stack.push(design.doc, std::move(command), false));
    EXPECT_EQ(positions(design.members), c.expected);
    ASSERT_TRUE(stack.undo(design.doc));
    EXPECT_EQ(canonicalJson(design.doc), before);
  }
}

TEST(EditPlans, MatchSizeTakesTheLargestMember) {
  // The widest and the tallest Button are different ones, so width and height must each find their
  // own maximum: 120 from the second, 28 from the third.
  PanelDesign design({{0, 0, 80, 20}, {0, 30, 120, 24}, {0, 60, 100, 28}});
  // The group points at the live nodes, so later plans made from it see the sizes that earlier
  // pushes left.
  const auto group = arrangementGroup(design.doc, design.all());
  CommandStack stack;
  ASSERT_TRUE(stack.push(design.doc, planMatchSize(group, 0), false));
  for (const DesignNode* n : design.members) EXPECT_EQ(n->w, 120);
  // Mode 0 matches widths and leaves heights alone.
  EXPECT_EQ(design.members[0]->h, 20);
  ASSERT_TRUE(stack.push(design.doc, planMatchSize(group, 1), false));
  for (const DesignNode* n : design.members) EXPECT_EQ(n->h, 28);
  // Mode 2 covers both dimensions, which the two pushes above have already made equal.
  EXPECT_EQ(planMatchSize(group, 2), nullptr) << "nothing left to change";
}

TEST(EditPlans, ArrangementTakesTheLargestPanelGroupOnly) {
  PanelDesign design({{0, 0, 10, 10}, {20, 0, 10, 10}});
  DesignNode* other = addNode(design.doc, *design.doc.surfaces[0].tree, "Panel");
  SelectionSet selection = design.all();
  // Three Texts here outnumber the two Buttons in the form, so this Panel wins although the
  // primary selection is a Button.
  for (int i = 0; i < 3; ++i) selection.extra.insert(addNode(design.doc, *other, "Text")->uid);
  EXPECT_EQ(arrangementGroup(design.doc, selection).size(), 3u);

  // Nodes sitting directly in the window or in a Row take no part.
  Document doc = testing::windowOnlyDocument();
  DesignNode& window = *doc.surfaces[0].tree;
  DesignNode* row = addNode(doc, window, "Row");
  SelectionSet loose;
  loose.primary = addNode(doc, window, "Button")->uid;
  // Two nodes under each parent, so the empty result is due to the kind of parent and not to a
  // lack of members.
  loose.extra = {addNode(doc, window, "Button")->uid, addNode(doc, *row, "Button")->uid,
                 addNode(doc, *row, "Button")->uid};
  EXPECT_TRUE(arrangementGroup(doc, loose).empty());
}

TEST(EditPlans, GroupThenUngroupRestoresTheLayout) {
  PanelDesign design({{10, 10, 50, 20}, {100, 40, 30, 30}, {40, 90, 20, 20}});
  const std::string before = canonicalJson(design.doc);
  const uint64_t counter = design.doc.nextUid;
  CommandStack stack;
  // Must come before makeNode takes a uid for the Panel. The value noted here is the one the
  // counter returns to once everything is undone.
  stack.noteUidCounter(design.doc);
  GroupPlan group = planGroup(groupMembers(design.doc, design.all()), makeNode(design.doc, "Panel"));
  ASSERT_NE(group.command, nullptr);
  EXPECT_EQ(group.members, 3u);
  // The command moves into the stack, but panelUid stays in the plan and is how the Panel is found
  // from here on.
  ASSERT_TRUE(stack.push(design.doc, std::move(group.command), false));
  DesignNode* panel = design.doc.findNodeByUid(group.panelUid);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->parent, design.form);
  // The members span 10 to 130 across and 10 to 110 down. A margin of 8 on each side gives the
  // corner (2, 2) and the size 120 + 16 by 100 + 16.
  EXPECT_EQ((std::vector<int32_t>{panel->x, panel->y, panel->w, panel->h}), (std::vector<int32_t>{2, 2, 136, 116}));
  ASSERT_EQ(panel->children.size(), 3u);
  // Members now count from the Panel's corner, so each coordinate drops by 2 and nothing shifts on
  // the canvas.
  EXPECT_EQ(positions(design.members), (std::vector<std::pair<int32_t, int32_t>>{{8, 8}, {98, 38}, {38, 88}}));

  UngroupPlan ungroup = planUngroup(panel);
  ASSERT_NE(ungroup.command, nullptr);
  EXPECT_EQ(ungroup.released.size(), 3u);
  ASSERT_TRUE(stack.push(design.doc, std::move(ungroup.command), false));
  EXPECT_EQ(design.doc.findNodeByUid(group.panelUid), nullptr);
  // Ungrouping adds the Panel's corner back: 8 + 2 = 10, 98 + 2 = 100.
  EXPECT_EQ(positions(design.members), (std::vector<std::pair<int32_t, int32_t>>{{10, 10}, {100, 40}, {40, 90}}));
  ASSERT_EQ(design.form->children.size(), 3u);
  // Compares addresses: the same node objects return to the form, in their old order.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(design.form->children[i].get(), design.members[i]);

  // The first undo takes back the ungrouping, the second the grouping.
  ASSERT_TRUE(stack.undo(design.doc));
  ASSERT_TRUE(stack.undo(design.doc));
  EXPECT_EQ(canonicalJson(design.doc), before);
  EXPECT_EQ(design.doc.nextUid, counter) << "undoing everything gives the panel's uid back";
  ASSERT_TRUE(stack.redo(design.doc));
  // The redone Panel has its old uid again, so the counter has to move past it.
  EXPECT_EQ(design.doc.nextUid, counter + 1) << "redo takes it again";
  EXPECT_NE(design.doc.findNodeByUid(group.panelUid), nullptr);
}

TEST(EditPlans, UndoKeepsTheUidCounterWhenAUidIsStillInUse) {
  PanelDesign design({{0, 0, 10, 10}});
  CommandStack stack;
  stack.noteUidCounter(design.doc);
  DesignNodePtr added = makeNode(design.doc, "Text");
  // This node's uid is lower than the one given to the outside node below.
  ASSERT_TRUE(stack.push(design.doc, std::make_unique<AddNodeCmd>(design.form->uid, -1, std::move(added)), false));
  // A node put in without the history takes the next uid: the counter must stay past it.
  DesignNode* outside = addNode(design.doc, *design.form, "Text");
  const uint64_t counter = design.doc.nextUid;
  // Undo removes the added node, but going back to the noted counter would hand out the outside
  // node's uid a second time.
  ASSERT_TRUE(stack.undo(design.doc));
  EXPECT_EQ(design.doc.nextUid, counter);
  EXPECT_GT(design.doc.nextUid, outside->uid);
}

TEST(EditPlans, GroupMarginStopsAtZeroAndRefusesOtherParents) {
  // The leftmost edge is 3, less than the margin of 8.
  PanelDesign near({{3, 20, 10, 10}, {30, 20, 10, 10}});
  GroupPlan plan = planGroup(groupMembers(near.doc, near.all()), makeNode(near.doc, "Panel"));
  ASSERT_NE(plan.command, nullptr);
  CommandStack stack;
  ASSERT_TRUE(stack.push(near.doc, std::move(plan.command), false));
  const DesignNode* panel = near.doc.findNodeByUid(plan.panelUid);
  // 3 - 8 would be -5, so the corner stops at 0.
  EXPECT_EQ(panel->x, 0);
  EXPECT_EQ(panel->w, 53);  // 40 - 3 + 16: the width still counts from 3

  Document doc = testing::windowOnlyDocument();
  SelectionSet inWindow;
  // Two Buttons would be enough for a group, but their parent is the window and not a Panel.
  inWindow.primary = addNode(doc, *doc.surfaces[0].tree, "Button")->uid;
  inWindow.extra.insert(addNode(doc, *doc.surfaces[0].tree, "Button")->uid);
  EXPECT_TRUE(groupMembers(doc, inWindow).empty());

  // The parent is right here, but one node alone does not make a group.
  PanelDesign single({{0, 0, 10, 10}});
  EXPECT_TRUE(groupMembers(single.doc, single.all()).empty());
}

TEST(EditPlans, UngroupTakesThePanelsPlace) {
  PanelDesign design({{0, 0, 10, 10}, {0, 0, 10, 10}});
  // form { Button, inner Panel (50,60) { Button (5,5) }, Button }
  DesignNodePtr innerNode = makeNode(design.doc, "Panel");
  // Placed between the two Buttons, so that the slot its child takes over can be told from both
  // the start and the end.
  DesignNode* inner = insertChild(*design.form, std::move(innerNode), 1);
  inner->x = 50;
  inner->y = 60;
  DesignNode* child = addNode(design.doc, *inner, "Button");
  child->x = 5;
  child->y = 5;
  // Taken once the inner Panel is fully set up, since undo has to return to this state and not to
  // the fixture's.
  const std::string before = canonicalJson(design.doc);
  UngroupPlan plan = planUngroup(inner);
  CommandStack stack;
  ASSERT_TRUE(stack.push(design.doc, std::move(plan.command), false));
  ASSERT_EQ(design.form->children.size(), 3u);
  // The child takes slot 1, where the Panel was, instead of going to the end.
  EXPECT_EQ(design.form->children[1].get(), child);
  // Panel corner plus own position: 50 + 5 and 60 + 5.
  EXPECT_EQ(child->x, 55);
  EXPECT_EQ(child->y, 65);
  ASSERT_TRUE(stack.undo(design.doc));
  EXPECT_EQ(canonicalJson(design.doc), before);

  EXPECT_EQ(planUngroup(design.form).refusal, UngroupPlan::kNotNestedPanel) << "its parent is the window";
  // A Button inside a Panel gets the same refusal as a Panel that is not nested.
  EXPECT_EQ(planUngroup(design.members[0]).refusal, UngroupPlan::kNotNestedPanel);
  // Nested as required, so the missing children are the reason for this refusal.
  DesignNode* empty = addNode(design.doc, *design.form, "Panel");
  EXPECT_EQ(planUngroup(empty).refusal, UngroupPlan::kEmpty);
}

TEST(EditPlans, TopLevelSelectionDropsDescendantsAndUnknownUids) {
  PanelDesign design({{0, 0, 10, 10}});
  DesignNode* other = addNode(design.doc, *design.doc.surfaces[0].tree, "Button");
  SelectionSet selection;
  selection.primary = design.form->uid;
  // The Button lies inside the selected form and is covered by it; 99999 belongs to no node.
  selection.extra = {design.members[0]->uid, 99999};
  EXPECT_EQ(selectedTopLevelUids(design.doc, selection), (std::vector<uint64_t>{design.form->uid}));
  selection.extra.insert(other->uid);
  EXPECT_EQ(selectedTopLevelUids(design.doc, selection), (std::vector<uint64_t>{design.form->uid, other->uid}));

  CommandStack stack;
  // Two uids are enough to empty the window, because the form's Button goes with the form.
  ASSERT_TRUE(stack.push(design.doc, planDelete(selectedTopLevelUids(design.doc, selection)), false));
  EXPECT_TRUE(design.doc.surfaces[0].tree->children.empty());

  SelectionSet window;
  window.primary = design.doc.surfaces[0].tree->uid;
  EXPECT_TRUE(selectedTopLevelUids(design.doc, window).empty()) << "the window is never deleted or copied";
}

TEST(EditPlans, DuplicatingSeveralAppendsCopiesOrRefusesOverTheLimit) {
  PanelDesign design({{10, 20, 30, 30}, {50, 60, 30, 30}});
  DuplicatePlan plan = planDuplicateMany(catalog(), design.doc, selectedTopLevelUids(design.doc, design.all()));
  ASSERT_NE(plan.command, nullptr);
  ASSERT_EQ(plan.copies.size(), 2u);
  CommandStack stack;
  ASSERT_TRUE(stack.push(design.doc, std::move(plan.command), false));
  // Copies follow all the originals; they are not placed next to the node they came from.
  ASSERT_EQ(design.form->children.size(), 4u);
  // The plan lists the copies' uids in the order in which they are added.
  EXPECT_EQ(design.form->children[2]->uid, plan.copies[0]);
  // A copy is shifted by 16 both ways: 10 + 16 = 26 here and 60 + 16 = 76 below.
  EXPECT_EQ(design.form->children[2]->x, 26);
  EXPECT_EQ(design.form->children[3]->y, 76);
  EXPECT_EQ(design.form->children[3]->name, design.members[1]->name) << "a copy keeps the variable name";

  // A SplitPane holds two children at most.
  Document doc = testing::windowOnlyDocument();
  // Both places get filled, so a single copy would already be too many.
  DesignNode* split = addNode(doc, *doc.surfaces[0].tree, "SplitPane");
  SelectionSet panes;
  panes.primary = addNode(doc, *split, "Panel")->uid;
  panes.extra.insert(addNode(doc, *split, "Panel")->uid);
  DuplicatePlan refused = planDuplicateMany(catalog(), doc, selectedTopLevelUids(doc, panes));
  EXPECT_TRUE(refused.overLimit);
  // The whole request is refused; no command for part of the copies comes back.
  EXPECT_EQ(refused.command, nullptr);
}

// A copy's click actions that would open no other child window from where
// the copy goes become none; the others stay, and so does the original.
TEST(EditPlans, CopiesDropClickActionsThatCannotOpenTheirWindow) {
  const struct {
    const char* target;  // the window the button opens
    int into;            // the surface the copy goes into
    bool dropped;
    // Tells a link to the window the copy lands in from other links that had to be dropped.
    bool ownWindow;
  } cases[] = {
      {"dlg", 0, false, false},    // another child window
      {"dlg", 1, true, true},      // the window it lands in
      {"about", 1, false, false},
      {"main", 1, true, false},    // the main window
      {"gone", 0, true, false},    // a window the design does not have
      {"Dlg", 0, true, false},     // another letter case
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " into " + std::to_string(c.into));
    Document doc = testing::makeSampleDocument();
    // The node the copy would go under. The copy itself is still outside the document, so its
    // destination has to be passed separately.
    DesignNode& parent = *doc.surfaces[static_cast<std::size_t>(c.into)].tree->children.front();
    DesignNodePtr panel = makeNode(doc, "Panel");
    // The Button sits below the copied root, so the search must go down through the copy.
    DesignNode* button = addNode(doc, *panel, "Button");
    // Action 1 opens the window named in opensWindow; 0 is no action.
    button->props.set("clickAction", PropValue(int64_t{1}));
    button->props.set("opensWindow", PropValue(c.target));
    const std::vector<DroppedWindowLink> dropped = dropBrokenWindowLinks(*panel, doc, parent);
    ASSERT_EQ(dropped.size(), c.dropped ? 1u : 0u);
    // The fallbacks -1 and "?" match no expected value, so a property that went missing would fail
    // here. Dropping a link therefore stores 0 and an empty name instead of erasing them.
    EXPECT_EQ(button->props.getInt("clickAction", -1), c.dropped ? 0 : 1);
    EXPECT_EQ(button->props.getString("opensWindow", "?"), c.dropped ? "" : c.target);
    if (c.dropped) {
      EXPECT_EQ(dropped[0].uid, button->uid);
      EXPECT_EQ(dropped[0].ownWindow, c.ownWindow);
    }
  }

  // Duplicating several nodes drops the same way, in the step that adds them.
  Document doc = testing::makeSampleDocument();
  DesignNode* inDialog = testing::findByType(doc, "Button", 2);
  inDialog->props.set("clickAction", PropValue(int64_t{1}));
  inDialog->props.set("opensWindow", PropValue("dlg"));
  // The Button's copy stays in the dialog it opens, so its link must go; the Link adds no entry to
  // the dropped list.
  DuplicatePlan plan = planDuplicateMany(catalog(), doc, {inDialog->uid, testing::findByType(doc, "Link")->uid});
  ASSERT_TRUE(plan.command);
  ASSERT_EQ(plan.droppedLinks.size(), 1u);
  // Reports the uid of the copy, not of the node it came from.
  EXPECT_EQ(plan.droppedLinks[0].uid, plan.copies[0]);
  EXPECT_TRUE(plan.droppedLinks[0].ownWindow);
  CommandStack stack;
  ASSERT_TRUE(stack.push(doc, std::move(plan.command), false));
  EXPECT_EQ(doc.findNodeByUid(plan.copies[0])->props.getInt("clickAction", -1), 0);
  EXPECT_EQ(inDialog->props.getString("opensWindow", ""), "dlg");
}

TEST(EditPlans, CopyOffsetStopsAtTheLargestCoordinate) {
  DesignNode node;
  node.x = 10;
  // Adding 16 to this would overflow, so y has to stop at the limit while x moves the full
  // distance.
  node.y = std::numeric_limits<int32_t>::max() - 3;
  offsetCopy(node);
  EXPECT_EQ(node.x, 26);
  EXPECT_EQ(node.y, std::numeric_limits<int32_t>::max());
}

TEST(EditPlans, InsertTargets) {
  Document doc = testing::windowOnlyDocument();
  DesignNode& window = *doc.surfaces[0].tree;
  DesignNode* button = addNode(doc, window, "Button");
  // Nothing selected and a Button first: the target is the Button, which has no room.
  InsertTarget target = paletteTarget(catalog(), doc, nullptr);
  EXPECT_EQ(target.parent, button);
  // A target may be a node that takes no children, so callers have to ask this before they insert.
  EXPECT_FALSE(canAcceptChildren(target.parent, 1, false));

  DesignNode* panel = addNode(doc, window, "Panel");
  DesignNode* inside = addNode(doc, *panel, "Text");
  addNode(doc, *panel, "Text");
  // The Button comes first in the window but is passed over, because it is no container.
  target = paletteTarget(catalog(), doc, &window);  // the window gives way to its first container
  EXPECT_EQ(target.parent, panel);
  EXPECT_EQ(target.index, -1);
  target = paletteTarget(catalog(), doc, inside);  // right after the selected node
  EXPECT_EQ(target.parent, panel);
  // The selected Text has index 0, so the new node goes between the two Texts.
  EXPECT_EQ(target.index, 1);
  target = pasteTarget(catalog(), doc, panel);  // into a selected container, at its end
  EXPECT_EQ(target.parent, panel);
  // Equals the number of children, the slot after the last one.
  EXPECT_EQ(target.index, 2);
}

TEST(EditPlans, CycleHelpers) {
  PanelDesign design({{0, 0, 10, 10}});
  DesignNode& button = *design.members[0];
  button.props.erase("variant");
  // A missing variant counts as 0, so the next one is 1.
  EXPECT_EQ(nextButtonVariant(button), 1);
  button.props.set("variant", PropValue(6));
  // The styles run from 0 to 6, and the step after 6 wraps round.
  EXPECT_EQ(nextButtonVariant(button), 0);
  button.props.set("variant", PropValue(int64_t{-3}));
  // -3 wraps to 4 within seven styles, and the next is 5. A plain remainder in C++ would stay
  // negative.
  EXPECT_EQ(nextButtonVariant(button), 5) << "an out-of-range stored value stays within the seven styles";

  EXPECT_EQ(nextBasicContainer("Panel"), "Row");
  EXPECT_EQ(nextBasicContainer("Grid"), "Panel");
  // A Card is not part of this cycle, and the empty string says so.
  EXPECT_EQ(nextBasicContainer("Card"), "");
  std::string type = "Input";
  std::vector<std::string> seen;
  // Each answer is fed into the next call, so three steps walk the family and end at the starting
  // type.
  for (int i = 0; i < 3; ++i) seen.push_back(type = nextFamilyType(catalog(), type));
  EXPECT_EQ(seen, (std::vector<std::string>{"TextArea", "PasswordInput", "Input"}));
  EXPECT_EQ(nextFamilyType(catalog(), "Divider"), "");
}

// Lists the keys in menu order. The enabled flags are appended to the given vector, so a caller
// that reuses it must clear it first.
std::vector<std::string> menuKeys(const ContextMenuModel& model, std::vector<bool>* enabled = nullptr) {
  std::vector<std::string> keys;
  for (const ContextMenuEntry& entry : model.entries) {
    keys.push_back(entry.key);
    if (enabled) enabled->push_back(entry.enabled);
  }
  return keys;
}

TEST(EditPlans, ContextMenuFollowsTheSelection) {
  PanelDesign design({{0, 0, 10, 10}, {20, 0, 10, 10}, {40, 0, 10, 10}});
  DesignNode* window = design.doc.surfaces[0].tree.get();

  SelectionSet one;
  one.primary = design.members[0]->uid;
  std::vector<bool> enabled;
  EXPECT_EQ(menuKeys(buildContextMenuModel(catalog(), design.doc, one, false), &enabled),
            (std::vector<std::string>{"context.edit_text", "context.copy", "context.paste", "context.duplicate",
                                      "context.delete", "context.select_parent", "context.move_up",
                                      "context.move_down", "context.properties"}));
  // The two disabled entries are paste, as the clipboard is passed as empty, and move up, as this
  // Button is the first child.
  EXPECT_EQ(enabled, (std::vector<bool>{true, true, false, true, true, true, false, true, true}));
  enabled.clear();
  menuKeys(buildContextMenuModel(catalog(), design.doc, one, true), &enabled);
  EXPECT_TRUE(enabled[2]) << "paste with a full clipboard and room";

  SelectionSet onWindow;
  onWindow.primary = window->uid;
  EXPECT_EQ(menuKeys(buildContextMenuModel(catalog(), design.doc, onWindow, false)),
            (std::vector<std::string>{"context.paste", "context.properties"}));
  // With nothing selected the menu is the same as for the window.
  EXPECT_EQ(menuKeys(buildContextMenuModel(catalog(), design.doc, SelectionSet{}, false)),
            (std::vector<std::string>{"context.paste", "context.properties"}));

  // A Panel inside a Panel, with a child: paste into it, and ungroup.
  DesignNode* inner = addNode(design.doc, *design.form, "Panel");
  addNode(design.doc, *inner, "Image");
  SelectionSet nested;
  nested.primary = inner->uid;
  const std::vector<std::string> nestedKeys = menuKeys(buildContextMenuModel(catalog(), design.doc, nested, false));
  EXPECT_EQ(nestedKeys[1], "context.paste_into");
  // Counted from the end, so it holds however many entries come before it.
  EXPECT_EQ(nestedKeys[nestedKeys.size() - 2], "context.ungroup");

  SelectionSet image;
  image.primary = inner->children[0]->uid;
  const ContextMenuModel imageMenu = buildContextMenuModel(catalog(), design.doc, image, false);
  // Stops the test before the indexing below if the menu came back too short.
  ASSERT_GE(imageMenu.entries.size(), 2u);
  EXPECT_EQ(imageMenu.entries[0].command, kContextChooseFile);
  EXPECT_EQ(std::string(imageMenu.entries[0].key), "context.choose_image");
  EXPECT_EQ(imageMenu.chooserKind, 1);
  EXPECT_FALSE(imageMenu.chooserKey.empty());

  struct Multi {
    const char* what;
    // The first node becomes the primary selection.
    std::vector<const DesignNode*> nodes;
    bool align, distribute;
  };
  // Aligning needs two nodes in one Panel, distributing three. In the last row the child is
  // dropped as part of its selected parent, which leaves a single node.
  const Multi multis[] = {
      {"two in a panel", {design.members[0], design.members[1]}, true, false},
      {"three in a panel", {design.members[0], design.members[1], design.members[2]}, true, true},
      {"a button and a sibling panel", {design.members[0], inner}, true, false},
      {"different parents", {design.members[0], inner->children[0].get()}, false, false},
      {"a panel and its own child", {inner, inner->children[0].get()}, false, false},
  };
  for (const Multi& m : multis) {
    SCOPED_TRACE(m.what);
    const SelectionSet s = selectionOf(m.nodes);
    const ContextMenuModel model = buildContextMenuModel(catalog(), design.doc, s, false);
    // Actions that do not apply are disabled but still listed, so the menu keeps 14 entries and
    // the fixed positions below hold for every row.
    ASSERT_EQ(model.entries.size(), 14u);
    EXPECT_EQ(model.entries[0].command, kContextDuplicate);
    EXPECT_TRUE(model.entries[0].enabled);
    EXPECT_TRUE(model.entries[1].enabled);
    EXPECT_EQ(model.entries[2].enabled, m.align) << "align";
    EXPECT_EQ(model.entries[8].enabled, m.distribute) << "distribute";
    // In these rows grouping is offered exactly where aligning is.
    EXPECT_EQ(model.entries[13].enabled, m.align) << "group";
  }
}

}  // namespace
}  // namespace kiv::designer
