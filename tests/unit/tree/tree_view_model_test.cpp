// The tree view's model and its input rules, without a window: node ids, the
// visible rows, removal and its successor, moves, the update bracket, the
// selection, and what clicks, drags and keys do (modifiers passed in).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "tests/support/recording_window_services.h"
#include "src/widgets/tree_view_model.h"

namespace {

using mui::kNoNode;
using mui::MouseButton;
using mui::TreeViewModel;
using test_support::RecordingWindow;

// A tree in a window double, laid out at (10, 100), 200 wide, rows 28 high.
struct Fixture {
  // Declared before the tree, so it is destroyed after it: the tree holds a window obtained from
  // this object.
  RecordingWindow host;
  TreeViewModel tree;
  // Callback log in call order. Tests compare it whole, so an extra or missing callback fails as
  // surely as a wrong one.
  std::vector<std::string> events;

  // The bounds are twenty rows high although the sample tree has seven, which leaves space inside
  // the tree but below its last row for pointer tests. The callbacks capture this, so a Fixture
  // must not be copied or moved.
  Fixture() {
    tree.window = host.window();
    tree.bounds = {10, 100, 200, 28 * 20};
    tree.on_select = [this](int64_t node) { events.push_back("select " + std::to_string(node)); };
    tree.on_reorder = [this](int64_t node, int64_t parent, int index) {
      events.push_back("reorder " + std::to_string(node) + " " + std::to_string(parent) + " " + std::to_string(index));
    };
  }

  // Adds "name" under `parent` and checks the id it gets.
  int64_t add(int64_t parent, const wchar_t* text) { return tree.add_node(parent, text); }

  // Builds   1 A          rows: 0 A, 1 B, 2 C, 3 D, 4 E, 5 F, 6 G
  //            2 B
  //              3 C
  //            4 D
  //          5 E
  //            6 F
  //          7 G
  void build_sample() {
    // Parents are given as the ids that earlier calls are expected to return, so this works only
    // on a tree that has not handed out an id yet. Each node joins as its parent's last child,
    // which is why D lands after C and the ids end up in row order.
    add(-1, L"A");
    add(1, L"B");
    add(2, L"C");
    add(1, L"D");
    add(-1, L"E");
    add(5, L"F");
    add(-1, L"G");
  }

  // The default of 14 is the middle of a 28-pixel row, so row 1 gives 100 + 28 + 14 = 142. Drop
  // tests pass other values to reach the upper and lower zones.
  int y_of_row(int row, int within = 14) const { return tree.bounds.y + row * 28 + within; }
  // Far enough right to miss the expander boxes, which move 20 pixels to the right with each
  // level.
  int x_text() const { return tree.bounds.x + 150; }

  // Sets pressed by hand, since no real window is there to do it, and then sends the press and the
  // release. The modifiers matter at the release, where the selection is made.
  void click(int row, bool ctrl = false, bool shift = false) {
    tree.pressed = true;
    tree.on_mouse_down(x_text(), y_of_row(row), MouseButton::Left);
    tree.release(x_text(), y_of_row(row), MouseButton::Left, ctrl, shift);
  }

  // Press on one row and release at a y after moving there.
  void drag(int from_row, int to_y) {
    // A single move is enough to start the drag and set the drop target, provided it goes more
    // than 5 pixels up or down. The release uses the same position, so it drops on the target that
    // the move chose.
    tree.pressed = true;
    tree.on_mouse_down(x_text(), y_of_row(from_row), MouseButton::Left);
    tree.on_mouse_move(x_text(), to_y);
    tree.release(x_text(), to_y, MouseButton::Left, false, false);
  }

  // Reads the stored preorder list, not the visible rows, so nodes in collapsed branches are
  // included.
  std::vector<int64_t> order() const {
    std::vector<int64_t> ids;
    for (const auto& node : tree.node_list) ids.push_back(node.id);
    return ids;
  }
};

// Callers may keep an id after its node is gone, so a later node must not get the same one.
// Removing 3 is followed by 4, and clearing the tree by 5. A refused add leaves the counter alone.
TEST(TreeModel, IdsCountUpAndAreNeverReused) {
  Fixture f;
  EXPECT_EQ(f.add(-1, L"a"), 1);
  EXPECT_EQ(f.add(1, L"b"), 2);
  EXPECT_EQ(f.add(99, L"orphan"), kNoNode) << "a parent not in the tree";
  EXPECT_EQ(f.add(-1, L"c"), 3) << "the refused add consumed no id";
  EXPECT_TRUE(f.tree.remove_node(3));
  EXPECT_EQ(f.add(-1, L"d"), 4);
  f.tree.clear_nodes();
  EXPECT_EQ(f.tree.node_count(), 0u);
  EXPECT_EQ(f.add(-1, L"e"), 5) << "clearing does not reset the counter";

  // Set directly, because counting this far is not practical. The add is refused before a node is
  // stored, so the count stays at the one node added after the clear.
  f.tree.next_id = INT64_MAX;
  EXPECT_EQ(f.add(-1, L"last"), kNoNode) << "the counter never reaches the largest id";
  EXPECT_EQ(f.tree.node_count(), 1u);
}

// A window double whose relayout runs out of memory while armed: the last
// step of an add, after the node is already in the list, the index and the rows.
class FailingRelayoutWindow : public test_support::RecordingWindow {
 public:
  // Throws before handing over to the recording base, so an armed call has no other effect.
  void relayout(mui::Window& window) override {
    if (fail) throw std::bad_alloc();
    RecordingWindow::relayout(window);
  }
  bool fail = false;
};

// An add either completes or leaves the tree as it was. Relayout is the step that throws, so the
// node has to be taken back out of the list, the id index, the rows and the requested height. The
// three parents cover a new row at the end, a row in the middle and no new row at all.
TEST(TreeModel, AnAddThatFailsLeavesNothingOfTheNodeBehind) {
  const struct {
    const char* what;
    int64_t parent;
    // Folds A first, so the new child adds no row and the undo has to cope with a node that was
    // stored but not shown.
    bool fold_first;
  } cases[] = {
      {"top level", kNoNode, false},
      {"under a shown node", 2, false},
      {"under a folded node", 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FailingRelayoutWindow host;
    TreeViewModel tree;
    tree.window = host.window();
    tree.bounds = {10, 100, 200, 28 * 20};
    ASSERT_EQ(tree.add_node(kNoNode, L"A"), 1);
    ASSERT_EQ(tree.add_node(1, L"B"), 2);
    ASSERT_EQ(tree.add_node(kNoNode, L"C"), 3);
    if (c.fold_first) {
      ASSERT_TRUE(tree.set_expanded(1, false));
    }
    // A copy, because the failed add changes the tree's own list before putting it back. With A
    // folded it holds just 1 and 3.
    const std::vector<int64_t> rows_before = tree.visible_rows;
    const int32_t height_before = tree.requested.h;

    host.fail = true;
    EXPECT_THROW(tree.add_node(c.parent, L"new"), std::bad_alloc);
    host.fail = false;

    EXPECT_EQ(tree.node_count(), 3u);
    // Three nodes exist, so 4 is the id the failed add would have used. The index is checked
    // separately, since a stale entry there would point to a position past the end of the list.
    EXPECT_EQ(tree.find_node(4), nullptr);
    EXPECT_EQ(tree.node_index.count(4), 0u);
    EXPECT_EQ(tree.requested.h, height_before);
    EXPECT_EQ(tree.visible_count(), static_cast<int>(rows_before.size()));
    EXPECT_EQ(tree.visible_rows, rows_before);
    // Adding under the same parent again shows that the tree is still usable and not merely the
    // right size.
    EXPECT_EQ(tree.add_node(c.parent, L"again"), 4) << "the failed add took no id";
    EXPECT_EQ(tree.node_count(), 4u);
  }
}

TEST(TreeModel, TheUpdateBracketRefusesToOverflowItsDepth) {
  Fixture f;
  f.build_sample();
  // Set directly to one below the limit, so the first begin still succeeds and the second is the
  // one refused.
  f.tree.update_depth = INT32_MAX - 1;
  EXPECT_TRUE(f.tree.begin_update());
  EXPECT_EQ(f.tree.update_depth, INT32_MAX);
  EXPECT_FALSE(f.tree.begin_update()) << "one more level would overflow";
  EXPECT_EQ(f.tree.update_depth, INT32_MAX) << "the refused level is not counted";
  const int relayouts = f.host.relayouts;
  EXPECT_TRUE(f.tree.end_update());
  EXPECT_EQ(f.tree.update_depth, INT32_MAX - 1);
  EXPECT_EQ(f.host.relayouts, relayouts) << "levels are still open";
  // Jumps to a single open level, so the next end is the outermost one and does the relayout that
  // the earlier end had to hold back.
  f.tree.update_depth = 1;
  EXPECT_TRUE(f.tree.end_update());
  EXPECT_EQ(f.host.relayouts, relayouts + 1);
}

// Rows and depths are parallel lists: entry 2 is node 3 at depth 2. Folding B hides C and leaves B
// itself in place, so six rows remain.
TEST(TreeModel, NewNodesAreExpandedSoTheirChildrenShowAtOnce) {
  Fixture f;
  f.build_sample();
  EXPECT_EQ(f.tree.visible_count(), 7);
  EXPECT_EQ(f.tree.visible_rows, (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(f.tree.row_depths, (std::vector<int32_t>{0, 1, 2, 1, 0, 1, 0}));
  EXPECT_TRUE(f.tree.has_children(2));
  EXPECT_FALSE(f.tree.has_children(3));
  EXPECT_TRUE(f.tree.set_expanded(2, false));
  EXPECT_EQ(f.tree.visible_rows, (std::vector<int64_t>{1, 2, 4, 5, 6, 7}));
}

TEST(TreeModel, RequestedHeightFollowsTheRowsAndTheBracketDefersIt) {
  Fixture f;
  // The tree is already empty here, but the call consumes no id, so build_sample below still gets
  // the ids it relies on.
  f.tree.clear_nodes();
  EXPECT_EQ(f.tree.requested.h, 28) << "an empty tree requests one row";
  f.build_sample();
  EXPECT_EQ(f.tree.requested.h, 7 * 28);
  const int relayouts = f.host.relayouts;

  // Opened twice to show that levels are counted: the inner end must not trigger the relayout.
  ASSERT_TRUE(f.tree.begin_update());
  ASSERT_TRUE(f.tree.begin_update());
  for (int i = 0; i < 5; ++i) f.add(-1, L"more");
  EXPECT_EQ(f.host.relayouts, relayouts) << "no relayout inside the bracket";
  // Still the height of seven rows, 196, although twelve nodes exist; the new height of 336
  // appears when the outer level ends.
  EXPECT_EQ(f.tree.requested.h, 7 * 28);
  EXPECT_EQ(f.tree.visible_count(), 12) << "readers still see the new rows";
  ASSERT_TRUE(f.tree.end_update());
  EXPECT_EQ(f.host.relayouts, relayouts) << "the outer level is still open";
  ASSERT_TRUE(f.tree.end_update());
  EXPECT_EQ(f.host.relayouts, relayouts + 1) << "one relayout for the whole batch";
  EXPECT_EQ(f.tree.requested.h, 12 * 28);

  // An end without a begin is refused rather than taking the depth below zero, which would upset
  // the next bracket.
  EXPECT_FALSE(f.tree.end_update()) << "no bracket is open";
  ASSERT_TRUE(f.tree.begin_update());
  ASSERT_TRUE(f.tree.end_update());
  EXPECT_EQ(f.host.relayouts, relayouts + 2) << "the last end relayouts even when nothing changed";
}

// The successor is the removed node's parent if it has one, otherwise the row just above,
// otherwise the first row after the removed subtree. Removing E (5) while F (6) is current
// therefore picks D (4), the row above E, even though D is a child of A.
TEST(TreeModel, RemovingChoosesTheSuccessorOfARemovedCurrentNode) {
  struct Case {
    const char* what;
    int64_t current;
    int64_t removed;
    int64_t expected;
  } cases[] = {
      {"an ancestor of the current node: its parent", 3, 2, 1},
      {"the current node itself: its parent", 3, 3, 2},
      {"a top-level node holding it: the row just above", 6, 5, 4},
      {"the first row: the first row after its subtree", 2, 1, 5},
      {"the last row: the row above", 7, 7, 6},
      {"a node that is not current: unchanged", 4, 2, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.build_sample();
    ASSERT_TRUE(f.tree.set_selected(c.current));
    ASSERT_TRUE(f.tree.remove_node(c.removed));
    EXPECT_EQ(f.tree.current_node, c.expected);
    // The anchor moves along with the current node; left on a removed id, a later Shift-click
    // would have no row to start its range from.
    EXPECT_EQ(f.tree.anchor_node, c.expected);
    EXPECT_TRUE(f.events.empty()) << "removal calls no callback";
  }

  Fixture f;
  f.build_sample();
  f.tree.set_selected(6);
  // Current starts at 6. Removing 1 leaves it there, removing 5 takes 6 along and moves it to 7,
  // the first row after the subtree, and removing 7 leaves no candidate.
  for (int64_t top : {1, 5, 7}) f.tree.remove_node(top);
  EXPECT_EQ(f.tree.node_count(), 0u);
  EXPECT_EQ(f.tree.current_node, kNoNode) << "nothing is left to be current";
  EXPECT_FALSE(f.tree.remove_node(1));
}

// Each kind of remembered node id is set before B and its child C are removed. Node 3 goes with
// its parent, so current moves to 1, which is added to the selection in place of the lost 3.
TEST(TreeModel, RemovingForgetsHoverContextSelectionAndDrag) {
  Fixture f;
  f.build_sample();
  f.tree.set_multi_select(true);
  f.tree.set_node_selected(3, true);
  f.tree.set_node_selected(6, true);
  f.tree.set_node_selected(4, true);  // current and anchor
  f.tree.set_node_selected(3, true);  // current and anchor again
  f.tree.hover_node = 3;
  f.tree.context_node = 2;
  // Node 4 is not part of the removed subtree, yet the drag is expected to end as well: a removal
  // cancels a running drag whichever node it carries.
  f.tree.drag_source = 4;
  f.tree.dragging = true;
  ASSERT_TRUE(f.tree.remove_node(2));
  EXPECT_EQ(f.tree.current_node, 1);
  EXPECT_EQ(f.tree.anchor_node, 1);
  EXPECT_EQ(f.tree.selected_nodes, (std::set<int64_t>{1, 4, 6})) << "the successor joins the selection";
  EXPECT_EQ(f.tree.hover_node, kNoNode);
  EXPECT_EQ(f.tree.context_node, kNoNode);
  EXPECT_EQ(f.tree.drag_source, kNoNode);
  EXPECT_FALSE(f.tree.dragging);
  EXPECT_EQ(f.order(), (std::vector<int64_t>{1, 4, 5, 6, 7}));
  // Node 5 stood at position 4; with two nodes gone before it, its index entry has to be 2.
  EXPECT_EQ(f.tree.index_of(5), 2u) << "positions follow the new list";
}

// The index counts among the new parent's children and is clamped to their range, so -5 means
// first and 99 means last. Node 7 moved to index 1 under A lands between B and D, after B's whole
// subtree. A refused move leaves the order untouched.
TEST(TreeModel, MovesRewriteThePreorderAndRefuseTheNodesOwnSubtree) {
  struct Case {
    const char* what;
    int64_t node, parent;
    int index;
    bool ok;
    std::vector<int64_t> order;
  } cases[] = {
      {"into itself", 1, 1, 0, false, {1, 2, 3, 4, 5, 6, 7}},
      {"under its grandchild", 1, 3, 0, false, {1, 2, 3, 4, 5, 6, 7}},
      {"a node not in the tree", 9, -1, 0, false, {1, 2, 3, 4, 5, 6, 7}},
      {"under a parent not in the tree", 3, 9, 0, false, {1, 2, 3, 4, 5, 6, 7}},
      {"to the top, first", 3, -1, -5, true, {3, 1, 2, 4, 5, 6, 7}},
      {"to the top, an index past the end appends", 2, -1, 99, true, {1, 4, 5, 6, 7, 2, 3}},
      {"last top-level node under the first", 7, 1, 1, true, {1, 2, 3, 7, 4, 5, 6}},
      {"a subtree under a later node", 1, 6, 0, true, {5, 6, 1, 2, 3, 4, 7}},
      {"within its own parent", 4, 1, 0, true, {1, 4, 2, 3, 5, 6, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.build_sample();
    // Node 4 is kept current in all cases, including those where it is moved itself or travels
    // inside A's subtree.
    f.tree.set_selected(4);
    EXPECT_EQ(f.tree.move_node(c.node, c.parent, c.index), c.ok);
    EXPECT_EQ(f.order(), c.order);
    if (c.ok) {
      EXPECT_EQ(f.tree.parent_of(c.node), c.parent);
    }
    EXPECT_EQ(f.tree.current_node, 4) << "a move leaves the selection alone";
    // The position index must be rebuilt after a move and left intact after a refusal; a stale
    // entry would make later lookups return another node.
    for (std::size_t i = 0; i < c.order.size(); ++i) EXPECT_EQ(f.tree.index_of(c.order[i]), i);
    EXPECT_TRUE(f.events.empty());
  }
}

TEST(TreeModel, ExpandAllReachesEveryNodeOrOneSubtree) {
  Fixture f;
  f.build_sample();
  f.tree.set_expanded(2, false);
  f.tree.set_expanded(5, false);
  // Reaches A's branch and no further. Node 5 is missing its child in the rows because it was
  // folded by hand two lines earlier.
  ASSERT_TRUE(f.tree.expand_all(1, false));
  EXPECT_EQ(f.tree.visible_rows, (std::vector<int64_t>{1, 5, 7}));
  EXPECT_FALSE(f.tree.find_node(3)->expanded) << "descendants too";
  EXPECT_FALSE(f.tree.expand_all(42, true));
  ASSERT_TRUE(f.tree.expand_all(-1, true));
  EXPECT_EQ(f.tree.visible_count(), 7) << "-1 expands every node, collapsed or not";
}

// Walks one tree through both selection modes, each step starting from the state the last one
// left. In single selection the set of selected nodes plays no part and the current node alone
// counts; in multiple selection the set decides.
TEST(TreeModel, SelectionRulesOfTheModel) {
  Fixture f;
  f.build_sample();
  // Single selection: the current node is the selection.
  EXPECT_TRUE(f.tree.set_selected(3));
  EXPECT_TRUE(f.tree.is_node_selected(3));
  EXPECT_EQ(f.tree.selected_count(), 1);
  EXPECT_FALSE(f.tree.set_selected(42));
  EXPECT_TRUE(f.tree.set_node_selected(4, false)) << "off for another node does nothing";
  EXPECT_EQ(f.tree.current_node, 3);
  // Deselecting the current node in single selection clears it, without a successor being chosen
  // as there is after a removal.
  EXPECT_TRUE(f.tree.set_node_selected(3, false));
  EXPECT_EQ(f.tree.current_node, kNoNode);
  EXPECT_EQ(f.tree.selected_count(), 0);

  // Switching multiple selection on keeps just the current node.
  f.tree.set_selected(6);
  EXPECT_TRUE(f.tree.set_multi_select(true));
  // The result says whether the mode changed, so setting the same value again returns false.
  EXPECT_FALSE(f.tree.set_multi_select(true));
  EXPECT_EQ(f.tree.selected_nodes, (std::set<int64_t>{6}));
  f.tree.set_node_selected(2, true);
  f.tree.set_node_selected(4, true);
  EXPECT_EQ(f.tree.selected_at(0), 2) << "node-list order, not the order of selecting";
  EXPECT_EQ(f.tree.selected_at(2), 6);
  EXPECT_EQ(f.tree.selected_at(3), kNoNode);
  // Node 4 was current, as the last one selected. Of the remaining 2 and 6 the smaller takes over,
  // and the anchor goes with it.
  f.tree.set_node_selected(4, false);
  EXPECT_EQ(f.tree.current_node, 2) << "the smallest id left";
  EXPECT_EQ(f.tree.anchor_node, 2);

  // A range whose anchor lies in a collapsed branch only adds the node.
  f.tree.set_expanded(2, false);
  // Node 3 is hidden under the folded B, so there is no row to start the range from: 7 joins the
  // existing 2 and 6.
  f.tree.anchor_node = 3;
  f.tree.select_range(3, 7);
  EXPECT_EQ(f.tree.selected_nodes, (std::set<int64_t>{2, 6, 7}));
  // Both ends are visible now, so the range replaces the selection, dropping 6 and 7. Node 3 lies
  // between them in the tree but has no row and is left out.
  f.tree.select_range(2, 5);
  EXPECT_EQ(f.tree.selected_nodes, (std::set<int64_t>{2, 4, 5})) << "exactly the rows between";

  f.tree.select_all_visible();
  // Six of the seven nodes, because C is still hidden.
  EXPECT_EQ(f.tree.selected_count(), 6);
  EXPECT_EQ(f.tree.current_node, 1);
  EXPECT_TRUE(f.tree.set_multi_select(false));
  // The set is emptied when the mode goes off; from here the current node stands for the selection
  // again.
  EXPECT_TRUE(f.tree.selected_nodes.empty());
  EXPECT_EQ(f.tree.current_node, 1);
  EXPECT_TRUE(f.events.empty()) << "none of these calls on_select";
}

// Clicking an already selected row calls on_select again, so a listener can act on repeated
// clicks. Row 3 is D, whose id is 4.
TEST(TreeInput, ClicksSelectAndCallOnSelectEachTime) {
  Fixture f;
  f.build_sample();
  f.click(3);
  f.click(3);
  EXPECT_EQ(f.tree.current_node, 4);
  EXPECT_EQ(f.events, (std::vector<std::string>{"select 4", "select 4"})) << "again for the selected row";
  EXPECT_FALSE(f.tree.pressed);

  // The expander box of a parent toggles it without selecting.
  f.events.clear();
  f.tree.pressed = true;
  // The tree starts at 10 and each level indents by 20, so this is x 35, inside B's expander box.
  const int expander_x = f.tree.bounds.x + 20 + 5;  // depth 1
  f.tree.release(expander_x, f.y_of_row(1), MouseButton::Left, false, false);
  EXPECT_FALSE(f.tree.find_node(2)->expanded);
  EXPECT_EQ(f.tree.current_node, 4);
  EXPECT_TRUE(f.events.empty());
  // The same spot on a leaf's row selects it.
  f.tree.pressed = true;
  f.tree.release(f.tree.bounds.x + 40 + 5, f.y_of_row(2), MouseButton::Left, false, false);
  EXPECT_EQ(f.tree.current_node, 4) << "row 2 is D now";
  EXPECT_EQ(f.events, (std::vector<std::string>{"select 4"}));

  // No click without the press, with the right button, off the rows, or
  // when the capture was lost.
  f.events.clear();
  // The previous release has already cleared pressed, so this one belongs to no press and is
  // ignored.
  f.tree.release(f.x_text(), f.y_of_row(0), MouseButton::Left, false, false);
  f.tree.pressed = true;
  f.tree.release(f.x_text(), f.y_of_row(0), MouseButton::Right, false, false);
  f.tree.pressed = true;
  f.tree.release(f.x_text(), f.y_of_row(12), MouseButton::Left, false, false);
  f.tree.pressed = true;
  // A release at (-1, -1) is how a lost capture is reported. It has to end the press without
  // counting as a click.
  f.tree.release(-1, -1, MouseButton::Left, false, false);
  EXPECT_TRUE(f.events.empty());
}

// A Shift-click leaves the anchor at 2, so a further one would extend from the same row.
// Ctrl-clicking a selected node removes it, and the current node moves to one that is still
// selected.
TEST(TreeInput, MultipleSelectionWithCtrlAndShift) {
  Fixture f;
  f.build_sample();
  f.tree.set_multi_select(true);
  f.click(1);
  f.click(4, false, true);  // Shift: the range from the anchor
  EXPECT_EQ(f.tree.selected_nodes, (std::set<int64_t>{2, 3, 4, 5}));
  EXPECT_EQ(f.tree.current_node, 5);
  EXPECT_EQ(f.tree.anchor_node, 2);
  f.click(2, true);  // Ctrl on a selected node removes it
  EXPECT_EQ(f.tree.selected_nodes, (std::set<int64_t>{2, 4, 5}));
  EXPECT_EQ(f.tree.current_node, 2) << "the first selected node in list order";
  f.click(6, true);
  EXPECT_EQ(f.tree.current_node, 7);
  // These rows are nodes 2, 4, 5 and 7, exactly the ones still selected, so each click removes one
  // and the last leaves the set empty.
  for (int row : {1, 3, 4, 6}) f.click(row, true);
  EXPECT_TRUE(f.tree.selected_nodes.empty());
  EXPECT_EQ(f.tree.current_node, kNoNode);
  EXPECT_EQ(f.events.back(), "select -1") << "a Ctrl-click that removed the last node";
  f.click(0);
  EXPECT_EQ(f.tree.selected_nodes, (std::set<int64_t>{1}));
}

// A row is 28 pixels high and 30 percent of it is 8.4, so 8 is still the upper zone and 20 the
// lower one, which starts at 19.6. Dropping G in the middle or the lower part of B gives the same
// order; the reported parent, 2 or 1, tells the two apart.
TEST(TreeInput, DropZonesPlaceTheNodeBeforeIntoOrAfterTheTarget) {
  struct Case {
    const char* what;
    int from_row;
    int to_row;
    int within;  // pixels into the 28-pixel row
    std::vector<int64_t> order;
    std::string reorder;
  } cases[] = {
      {"upper 30 %: before", 6, 1, 8, {1, 7, 2, 3, 4, 5, 6}, "reorder 7 1 0"},
      {"middle: last child of the target", 6, 1, 14, {1, 2, 3, 7, 4, 5, 6}, "reorder 7 2 1"},
      {"lower 30 %: after", 6, 1, 20, {1, 2, 3, 7, 4, 5, 6}, "reorder 7 1 1"},
      {"after the last child reports the last index", 0, 5, 20, {5, 6, 1, 2, 3, 4, 7}, "reorder 1 5 1"},
      {"above the first row: before it", 4, 0, -40, {5, 6, 1, 2, 3, 4, 7}, "reorder 5 -1 0"},
      {"below the last row: after it", 0, 6, 200, {5, 6, 7, 1, 2, 3, 4}, "reorder 1 -1 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.build_sample();
    f.tree.reorderable = true;
    f.drag(c.from_row, f.y_of_row(c.to_row, c.within));
    EXPECT_EQ(f.order(), c.order);
    // The reported index is the node's place after the move. A dropped below G reports 2, because
    // E and G now come before it.
    EXPECT_EQ(f.events, (std::vector<std::string>{c.reorder}));
    EXPECT_EQ(f.tree.drag_source, kNoNode);
    EXPECT_FALSE(f.tree.dragging);
  }
}

TEST(TreeInput, DragsThatDoNotMoveANode) {
  Fixture f;
  f.build_sample();
  f.tree.reorderable = true;
  f.tree.set_selected(7);

  // Onto its own descendant (any zone): nothing changes, nothing is called,
  // nothing is selected.
  for (int within : {4, 14, 24}) {
    // The heights 4, 14 and 24 hit the before, into and after zones of C. All are refused while A
    // is dragged: even before or after C would put A under B, its own child.
    f.drag(0, f.y_of_row(2, within));
    EXPECT_EQ(f.order(), (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7}));
  }
  // Onto itself.
  f.drag(4, f.y_of_row(4, 2));
  // The drop onto itself moves from 14 to 2 within the row. That is 12 pixels, so it is a real
  // drag and not a click, and it must not select the row.
  EXPECT_TRUE(f.events.empty());
  EXPECT_EQ(f.tree.current_node, 7);

  // Moving no more than 5 pixels is a click.
  f.tree.pressed = true;
  f.tree.on_mouse_down(f.x_text(), f.y_of_row(1), MouseButton::Left);
  f.tree.on_mouse_move(f.x_text() + 50, f.y_of_row(1) + 5);
  EXPECT_FALSE(f.tree.dragging) << "horizontal movement never starts a drag";
  // The drag never started, so the release counts as an ordinary click on B.
  f.tree.release(f.x_text(), f.y_of_row(1) + 5, MouseButton::Left, false, false);
  EXPECT_EQ(f.events, (std::vector<std::string>{"select 2"}));

  // A press on the expander box of a parent arms nothing.
  f.tree.on_mouse_down(f.tree.bounds.x + 5, f.y_of_row(0), MouseButton::Left);
  EXPECT_EQ(f.tree.drag_source, kNoNode);
  // A lost capture drops nothing.
  f.events.clear();
  // The press arms the drag source although pressed is not set, so drag tracking does not depend
  // on that flag.
  f.tree.on_mouse_down(f.x_text(), f.y_of_row(6), MouseButton::Left);
  f.tree.on_mouse_move(f.x_text(), f.y_of_row(0, 14));
  EXPECT_TRUE(f.tree.dragging);
  EXPECT_EQ(f.tree.drop_target, 1);
  EXPECT_EQ(f.tree.drop_position, mui::kDropInto);
  // A valid target is already chosen, so this shows that the lost capture itself cancels the drop.
  f.tree.release(-1, -1, MouseButton::Left, false, false);
  EXPECT_EQ(f.order(), (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_TRUE(f.events.empty());
}

// All seven nodes are selected, but only the row under the press is moved. Afterwards the
// selection shrinks to that node, and the host learns of it through on_reorder alone. F has no
// children, so C arrives at index 0.
TEST(TreeInput, AReorderSelectsTheMovedNode) {
  Fixture f;
  f.build_sample();
  f.tree.reorderable = true;
  f.tree.set_multi_select(true);
  f.tree.select_all_visible();
  f.drag(2, f.y_of_row(5, 14));
  EXPECT_EQ(f.tree.parent_of(3), 6);
  EXPECT_EQ(f.tree.current_node, 3);
  EXPECT_EQ(f.tree.anchor_node, 3);
  EXPECT_EQ(f.tree.selected_nodes, (std::set<int64_t>{3}));
  EXPECT_EQ(f.events, (std::vector<std::string>{"reorder 3 6 0"})) << "on_select is not called";
}

TEST(TreeInput, HoverFollowsThePointerAndTheContextNodeThePress) {
  Fixture f;
  f.build_sample();
  f.tree.on_mouse_move(f.x_text(), f.y_of_row(3));
  EXPECT_EQ(f.tree.hover_node, 4);
  f.tree.on_mouse_move(f.x_text(), f.y_of_row(9));
  // Row 9 is inside the tree's bounds but past its seven rows, so hover has to be cleared rather
  // than stay on the last node.
  EXPECT_EQ(f.tree.hover_node, kNoNode) << "below the last row";
  f.tree.on_mouse_move(f.x_text(), f.y_of_row(0));
  f.tree.on_mouse_leave();
  EXPECT_EQ(f.tree.hover_node, kNoNode);

  // x 0 is left of the tree, which starts at 10; the row is found from y alone.
  f.tree.prepare_context_menu(0, f.y_of_row(5));
  EXPECT_EQ(f.tree.context_node, 6) << "x is not considered";
  // Row 7 is the first one past the end. The node from the previous call must not survive, or a
  // menu opened on empty space would act on F.
  f.tree.prepare_context_menu(f.x_text(), f.y_of_row(7));
  EXPECT_EQ(f.tree.context_node, kNoNode);
}

// Each case starts from a new tree with all nodes expanded. A current id of -1 means no node. A
// move that cannot go further sends nothing, while Enter and Space send the current node again
// without moving.
TEST(TreeInput, Keys) {
  struct Case {
    const char* what;
    bool multi;
    int64_t current;
    int key;
    bool ctrl, shift;
    int64_t expected_current;
    std::vector<std::string> events;
  } cases[] = {
      {"Up without a current node: the first row", false, -1, mui::kTreeKeyUp, false, false, 1, {"select 1"}},
      {"Down without a current node: the first row", false, -1, mui::kTreeKeyDown, false, false, 1, {"select 1"}},
      {"Up on the first row stays", false, 1, mui::kTreeKeyUp, false, false, 1, {}},
      {"Down on the last row stays", false, 7, mui::kTreeKeyDown, false, false, 7, {}},
      {"Down", false, 3, mui::kTreeKeyDown, false, false, 4, {"select 4"}},
      {"Home", false, 4, mui::kTreeKeyHome, false, false, 1, {"select 1"}},
      {"End", false, 4, mui::kTreeKeyEnd, false, false, 7, {"select 7"}},
      {"Left on a leaf: its parent", false, 3, mui::kTreeKeyLeft, false, false, 2, {"select 2"}},
      {"Left on a top-level leaf", false, 7, mui::kTreeKeyLeft, false, false, 7, {}},
      {"Right on a leaf", false, 3, mui::kTreeKeyRight, false, false, 3, {}},
      {"Right on an expanded parent: its first child", false, 1, mui::kTreeKeyRight, false, false, 2, {"select 2"}},
      {"Enter repeats the selection", false, 4, mui::kTreeKeyEnter, false, false, 4, {"select 4"}},
      {"Space repeats the selection", false, 4, mui::kTreeKeySpace, false, false, 4, {"select 4"}},
      {"Enter without a current node", false, -1, mui::kTreeKeyEnter, false, false, -1, {}},
      {"Ctrl+A in single selection", false, 4, mui::kTreeKeyA, true, false, 4, {}},
      {"Ctrl+A in multiple selection: the last row", true, 4, mui::kTreeKeyA, true, false, 7, {"select 7"}},
      {"another key", false, 4, 0x70, false, false, 4, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.build_sample();
    f.tree.set_multi_select(c.multi);
    // Setting the current node calls no callback, so whatever is logged afterwards comes from the
    // key.
    f.tree.set_selected(c.current);
    f.tree.key_down(c.key, c.ctrl, c.shift);
    EXPECT_EQ(f.tree.current_node, c.expected_current);
    EXPECT_EQ(f.events, c.events);
  }
}

// Left and Right act in two steps: the first press folds or unfolds the current node, and only
// when there is nothing to fold does Left move to the parent. Folding is silent, which is why the
// log holds a single entry.
TEST(TreeInput, LeftAndRightFoldBeforeTheyMove) {
  Fixture f;
  f.build_sample();
  f.tree.set_selected(2);
  f.tree.key_down(mui::kTreeKeyLeft, false, false);
  EXPECT_FALSE(f.tree.find_node(2)->expanded);
  EXPECT_EQ(f.tree.current_node, 2);
  f.tree.key_down(mui::kTreeKeyLeft, false, false);
  EXPECT_EQ(f.tree.current_node, 1) << "a collapsed node goes to its parent";
  f.tree.set_selected(2);
  f.tree.key_down(mui::kTreeKeyRight, false, false);
  EXPECT_TRUE(f.tree.find_node(2)->expanded);
  EXPECT_EQ(f.tree.current_node, 2);
  EXPECT_EQ(f.events, (std::vector<std::string>{"select 1"}));

  // Keys do nothing when disabled or empty; Shift extends a multiple selection.
  f.tree.enabled = false;
  f.tree.key_down(mui::kTreeKeyHome, false, false);
  // Home would have moved to node 1; the disabled tree ignores it.
  EXPECT_EQ(f.tree.current_node, 2);
  f.tree.enabled = true;
  f.tree.set_multi_select(true);
  // Switching the mode on leaves 2 as the one selected node and the start of the range. Two steps
  // down with Shift reach 4. The plain Up that follows moves to 3 and replaces the range.
  f.tree.key_down(mui::kTreeKeyDown, false, true);
  f.tree.key_down(mui::kTreeKeyDown, false, true);
  EXPECT_EQ(f.tree.selected_nodes, (std::set<int64_t>{2, 3, 4}));
  f.tree.key_down(mui::kTreeKeyUp, false, false);
  EXPECT_EQ(f.tree.selected_nodes, (std::set<int64_t>{3}));
}

TEST(TreeInput, ScrollingARowIntoViewMovesTheNearestScrollingAncestor) {
  RecordingWindow host;
  // A row of 28 becomes 42 pixels at this scale, and the padding of 10 becomes 15. The content box
  // therefore starts at 50 + 15 = 65 and is 420 - 15 = 405 high, the figures used in the table
  // below.
  host.scale = 1.5f;  // rows 42 high, margin 6
  mui::Element column;
  column.window = host.window();
  column.scrollable = true;
  column.bounds = {0, 50, 300, 420};  // ten rows
  column.padding = {0, 10, 0, 0};     // content box from y 65
  auto* tree = column.add_child<TreeViewModel>();
  tree->bounds = {0, 65, 300, 42 * 40};
  ASSERT_TRUE(tree->begin_update());
  for (int i = 0; i < 40; ++i) tree->add_node(-1, L"row");
  tree->end_update();

  struct Case {
    int row;
    int offset_before;
    int offset_after;
  } cases[] = {
      {0, 0, 0},         // already shown with its margin? top 65 < 65 + 6: moves up, but not below 0
      {5, 0, 0},         // inside
      {20, 0, 20 * 42 + 42 + 6 - 405},
      {1, 300, 300 + (65 + 42 - 300) - 71},
  };
  // Row 20 ends 882 pixels below the tree's top; with the margin of 6 and a 405-pixel view that
  // needs an offset of 483. Row 1 at offset 300 has its top at -193 and should be at 71, so the
  // offset falls by 264 to 36.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    column.scroll_offset = c.offset_before;
    // No layout runs here, so the tree is shifted by hand to where the starting offset would place
    // it. Without this the row positions and the offset would contradict each other.
    tree->bounds.y = 65 - c.offset_before;
    tree->scroll_row_into_view(c.row);
    EXPECT_EQ(column.scroll_offset, c.offset_after);
  }

  // scroll_to_node opens the node's ancestors first.
  const int64_t child = tree->add_node(3, L"child");
  // Folding node 3 hides the child, so it has no row until scroll_to_node opens the parent. Node 3
  // sits in row 2, which puts the child in row 3.
  tree->set_expanded(3, false);
  ASSERT_EQ(tree->row_of_node(child), -1);
  ASSERT_TRUE(tree->scroll_to_node(child));
  EXPECT_EQ(tree->row_of_node(child), 3);
  EXPECT_FALSE(tree->scroll_to_node(999));
}

// Painting cost must follow the visible area and not the node count. The rectangle that remains
// after clipping is turned into a half-open span of rows, here ten out of 100,000.
TEST(TreeGeometry, OnlyTheRowsOnScreenArePainted) {
  RecordingWindow host;
  mui::Element root;  // the window's client area
  root.window = host.window();
  root.bounds = {0, 0, 400, 300};
  auto* column = root.add_child<mui::Element>();
  column->scrollable = true;
  column->bounds = {0, 40, 400, 260};
  auto* tree = column->add_child<TreeViewModel>();
  // One bracket around all the adds means a single relayout at the end rather than one for each
  // node.
  tree->begin_update();
  for (int i = 0; i < 100000; ++i) tree->add_node(-1, L"n");
  tree->end_update();
  // Places the tree so that the column's top edge at 40 falls 10 pixels into row 5000.
  tree->bounds = {0, 40 - 28 * 5000 - 10, 400, 28 * 100000};
  // What the column's clip lets show of the tree.
  mui::Rect shown{};
  ASSERT_TRUE(mui::shown_part(*tree, shown));
  const auto span = tree->rows_in_view(shown);
  EXPECT_EQ(span.first, 5000);
  // The end is exclusive. The view runs from 10 to 270 pixels past the top of row 5000, and 270 /
  // 28 is about 9.6, so row 5009 is the last one partly shown.
  EXPECT_EQ(span.end, 5010) << "260 pixels from 10 into row 5000";
  tree->bounds.y = 1000;
  EXPECT_FALSE(mui::shown_part(*tree, shown)) << "below the client area";
  // An empty rectangle gives a span that ends at 0, so a paint loop over it does nothing.
  EXPECT_EQ(tree->rows_in_view(mui::Rect{}).end, 0);
}

}  // namespace
