// The tree view's exports through KIV.dll as a script calls them: the codes
// each one gives beyond the hostile-argument sweep, 64-bit node ids, the
// limits, the requested height and the update bracket.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/harness/caller.h"
#include "tests/support/harness/sweep.h"
#include "tests/support/harness/window_fixture.h"

namespace {

using namespace harness;

// A window with one tree made through the exports.
struct TreeFixture {
  // Declared before the tree id, so the window already exists when the constructor body passes its
  // handle on.
  ScopedWindow window;
  int tree = 0;

  // The constructor does not check the result. A failed creation would only show up in the calls
  // that follow, so the first test asserts that the id is above 0.
  explicit TreeFixture(int height = 200) {
    tree = static_cast<int>(call("_UI_Tree", {arg_ptr(window.get()), arg_int(0), arg_int(10), arg_int(10),
                                              arg_int(200), arg_int(height)}));
  }
  Arg w() const { return arg_ptr(window.get()); }
  Arg t() const { return arg_int(tree); }
  // Calls a tree export with (window, tree) in front of the rest.
  double call_tree(const char* name, std::vector<Arg> rest = {}) const {
    // Window and tree must come first and the rest must keep its order, because the exports take
    // their arguments by position.
    std::vector<Arg> args{w(), t()};
    args.insert(args.end(), rest.begin(), rest.end());
    return call(name, args);
  }
  // Returns the new node's id, or -1 when the add is refused, with the reason left in
  // last_error(). A parent of -1 makes a top-level node.
  int64_t add(int64_t parent, const wchar_t* text) const {
    // The result comes back as a double, which holds whole numbers exactly up to 2^53, so the cast
    // loses nothing for the ids used here.
    return static_cast<int64_t>(call_tree("_UI_TreeAdd", {arg_int64(parent), arg_ptr(text)}));
  }
  // Asks for the height alone by passing null for the other three outputs. The -1 it starts from
  // matches no expected height, so a call that writes nothing fails the comparison.
  int requested_height() const {
    int h = -1;
    call("_UI_GetBounds", {w(), t(), arg_ptr(nullptr), arg_ptr(nullptr), arg_ptr(nullptr), arg_ptr(&h)});
    return h;
  }
};

// One call on a tree with the result and the last_error() code it must give. A result such as -1
// can be a valid answer with code 0 or a refusal with another code, so both are compared.
struct Row {
  const char* what;
  const char* name;
  std::vector<Arg> rest;  // after (window, tree)
  double result;
  int code;
};

// Runs the rows in order against one tree, so a row sees the changes made by the rows above it,
// and moving one can change later results. The code is read right after its call, before another
// export can replace it. Rows expecting 0 also prove that a success does not keep the code of an
// earlier failure.
void expect_rows(const TreeFixture& f, const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(f.call_tree(row.name, row.rest), row.result) << row.name;
    EXPECT_EQ(last_error(), row.code) << row.name;
  }
}

TEST(TreeExports, CreationAndTheRequestedHeight) {
  TreeFixture f(0);
  ASSERT_GT(f.tree, 0);
  EXPECT_EQ(f.requested_height(), 28) << "a height below 1 becomes one row";
  f.add(-1, L"a");
  f.add(1, L"b");
  f.add(-1, L"c");
  EXPECT_EQ(f.requested_height(), 3 * 28);
  // Collapsing node 1 hides its child "b", which leaves rows 1 and 3: 2 * 28 = 56.
  f.call_tree("_UI_TreeExpand", {arg_int64(1), arg_int(0)});
  EXPECT_EQ(f.requested_height(), 2 * 28);

  // Inside the bracket the height waits for its end, which relays out once.
  EXPECT_EQ(f.call_tree("_UI_TreeBeginUpdate"), 1);
  // A second begin nests in the first, so two ends are needed before the height moves.
  EXPECT_EQ(f.call_tree("_UI_TreeBeginUpdate"), 1);
  for (int i = 0; i < 10; ++i) f.add(-1, L"more");
  EXPECT_EQ(f.requested_height(), 2 * 28);
  // Two rows were visible before the bracket and ten top-level nodes were added, which makes 12.
  EXPECT_EQ(f.call_tree("_UI_TreeGetVisibleCount"), 12) << "queries see the new rows at once";
  EXPECT_EQ(f.call_tree("_UI_TreeEndUpdate"), 1);
  // The first end closes only the inner bracket, so the height is still the old 56.
  EXPECT_EQ(f.requested_height(), 2 * 28);
  EXPECT_EQ(f.call_tree("_UI_TreeEndUpdate"), 1);
  EXPECT_EQ(f.requested_height(), 12 * 28);
  EXPECT_EQ(f.call_tree("_UI_TreeEndUpdate"), 0);
  EXPECT_EQ(last_error(), 8) << "no bracket open";
  EXPECT_EQ(f.call_tree("_UI_TreeClear"), 1);
  // An empty tree falls back to the height of one row, as it did on creation.
  EXPECT_EQ(f.requested_height(), 28);

  // The tree holds no children; a panel is no tree.
  EXPECT_EQ(call("_UI_Panel", {f.w(), f.t(), arg_int(0), arg_int(0), arg_int(10), arg_int(10)}), 0);
  EXPECT_EQ(last_error(), 5);
  // This panel sits directly in the window, so its id is valid and only its kind is wrong for the
  // tree call below.
  const int panel = static_cast<int>(call("_UI_Panel", {f.w(), arg_int(0), arg_int(0), arg_int(0), arg_int(10), arg_int(10)}));
  EXPECT_EQ(call("_UI_TreeAdd", {f.w(), arg_int(panel), arg_int64(-1), arg_ptr(L"x")}), -1);
  EXPECT_EQ(last_error(), 5);
}

TEST(TreeExports, NodeIdsAreSixtyFourBitAndNeverReused) {
  TreeFixture f;
  EXPECT_EQ(f.add(-1, L"first"), 1);
  EXPECT_EQ(f.add(-1, L""), 2) << "an empty text is a text";
  EXPECT_EQ(f.add(42, L"orphan"), -1);
  EXPECT_EQ(last_error(), 7);
  EXPECT_EQ(f.add(-1, L"third"), 3) << "a refused add used no id";
  // Removing the newest node and then clearing the tree are the two steps that might wind the id
  // counter back. The next add must still give 4.
  EXPECT_EQ(f.call_tree("_UI_TreeRemove", {arg_int64(3)}), 1);
  EXPECT_EQ(f.call_tree("_UI_TreeClear"), 1);
  EXPECT_EQ(f.add(-1, L"after clearing"), 4);
  EXPECT_EQ(f.call_tree("_UI_TreeGetNodeAt", {arg_int(0)}), 4);
  EXPECT_EQ(f.call_tree("_UI_TreeGetCount"), 1);
  // Ids arrive whole in their 8-byte slots: high halves are not ignored.
  EXPECT_EQ(f.call_tree("_UI_TreeGetNodeIndex", {arg_int64(4 + (int64_t{1} << 32))}), -1);
  EXPECT_EQ(last_error(), 7);
  // The same low half without the high one finds the node, so the refusal above came from the high
  // half alone.
  EXPECT_EQ(f.call_tree("_UI_TreeGetNodeIndex", {arg_int64(4)}), 0);
}

TEST(TreeExports, CodesBeyondTheFrame) {
  TreeFixture f;
  // 1 top, 2 child of 1, 3 child of 2, 4 top "Apple"
  f.add(-1, L"top");
  f.add(1, L"child");
  f.add(2, L"grandchild");
  f.add(-1, L"Apple");
  // These two lengths sit on either side of the text limit. Both strings must outlive the table
  // below, which holds pointers into them.
  std::wstring long_text(32768, L'x');
  std::wstring too_long(32769, L'x');
  // Filled with z so that whatever a call writes can be told from what was there. The second
  // buffer is separate so that the missing-node row cannot wipe the cut text checked after the
  // table.
  wchar_t buffer[8] = L"zzzzzzz";
  wchar_t scratch[8] = L"zzzzzzz";
  // The 32,768-unit add succeeds and becomes node 5, which later rows rename to "five" and count.
  // The list then reads 1, 2, 3, 4, 5. Moving node 3 to the end of the top level makes it 1, 2, 4,
  // 5, 3, so position 4 holds node 3 and the third selected node is 4. The refused moves before it
  // must leave the order alone.
  expect_rows(f, {
      {"NULL text, even under a missing parent", "_UI_TreeAdd", {arg_int64(77), arg_ptr(nullptr)}, -1, 4},
      {"a text of 32,768 units", "_UI_TreeAdd", {arg_int64(-1), arg_ptr(long_text.c_str())}, 5, 0},
      {"a text of 32,769 units", "_UI_TreeAdd", {arg_int64(-1), arg_ptr(too_long.c_str())}, -1, 9},
      {"set text of a missing node", "_UI_TreeSetText", {arg_int64(99), arg_ptr(L"x")}, 0, 7},
      {"set text too long", "_UI_TreeSetText", {arg_int64(1), arg_ptr(too_long.c_str())}, 0, 9},
      {"set text", "_UI_TreeSetText", {arg_int64(5), arg_ptr(L"five")}, 1, 0},
      {"text length query", "_UI_TreeGetText", {arg_int64(5), arg_ptr(nullptr), arg_int(0)}, 4, 0},
      {"text cut to the buffer", "_UI_TreeGetText", {arg_int64(2), arg_ptr(buffer), arg_int(3)}, 5, 6},
      {"text of a missing node", "_UI_TreeGetText", {arg_int64(99), arg_ptr(scratch), arg_int(8)}, 0, 7},
      {"expand -1", "_UI_TreeExpand", {arg_int64(-1), arg_int(1)}, 0, 7},
      {"expanded flag of a new node", "_UI_TreeGetExpanded", {arg_int64(2)}, 1, 0},
      {"expand all of a missing node", "_UI_TreeExpandAll", {arg_int64(99), arg_int(1)}, 0, 7},
      {"parent of a top-level node", "_UI_TreeGetParent", {arg_int64(1)}, -1, 0},
      {"parent of a missing node", "_UI_TreeGetParent", {arg_int64(99)}, -1, 7},
      {"parent", "_UI_TreeGetParent", {arg_int64(3)}, 2, 0},
      {"top-level count", "_UI_TreeGetChildCount", {arg_int64(-1)}, 3, 0},
      {"child count of a missing node", "_UI_TreeGetChildCount", {arg_int64(99)}, -1, 7},
      {"the tree has nodes", "_UI_TreeHasChildren", {arg_int64(-1)}, 1, 0},
      {"a leaf", "_UI_TreeHasChildren", {arg_int64(3)}, 0, 0},
      {"second top-level node", "_UI_TreeGetChildAt", {arg_int64(-1), arg_int(1)}, 4, 0},
      {"child index past the end", "_UI_TreeGetChildAt", {arg_int64(1), arg_int(1)}, -1, 7},
      {"child index -1", "_UI_TreeGetChildAt", {arg_int64(1), arg_int(-1)}, -1, 7},
      {"depth", "_UI_TreeGetDepth", {arg_int64(3)}, 2, 0},
      {"depth of a missing node", "_UI_TreeGetDepth", {arg_int64(99)}, -1, 7},
      {"node position past the end", "_UI_TreeGetNodeAt", {arg_int(5)}, -1, 7},
      {"find ignoring case", "_UI_TreeFindText", {arg_ptr(L"APPLE"), arg_int(0), arg_int(0)}, 4, 0},
      {"find with case", "_UI_TreeFindText", {arg_ptr(L"APPLE"), arg_int(0), arg_int(1)}, -1, 0},
      {"find never matches a part", "_UI_TreeFindText", {arg_ptr(L"App"), arg_int(0), arg_int(0)}, -1, 0},
      {"find from a later position", "_UI_TreeFindText", {arg_ptr(L"top"), arg_int(1), arg_int(1)}, -1, 0},
      {"find from the count", "_UI_TreeFindText", {arg_ptr(L"top"), arg_int(5), arg_int(1)}, -1, 0},
      {"find past the count", "_UI_TreeFindText", {arg_ptr(L"top"), arg_int(6), arg_int(1)}, -1, 7},
      {"find NULL", "_UI_TreeFindText", {arg_ptr(nullptr), arg_int(0), arg_int(1)}, -1, 4},
      {"visible row past the end", "_UI_TreeGetVisibleAt", {arg_int(5)}, -1, 7},
      {"visible row", "_UI_TreeGetVisibleAt", {arg_int(2)}, 3, 0},
      {"select all in single selection", "_UI_TreeSelectAllVisible", {}, 0, 4},
      {"select", "_UI_TreeSetSelected", {arg_int64(3)}, 1, 0},
      {"select a missing node", "_UI_TreeSetSelected", {arg_int64(99)}, 0, 7},
      {"selected", "_UI_TreeGetSelected", {}, 3, 0},
      {"select nothing", "_UI_TreeSetSelected", {arg_int64(-1)}, 1, 0},
      {"nothing selected", "_UI_TreeGetSelected", {}, -1, 0},
      {"selected count", "_UI_TreeGetSelectedCount", {}, 0, 0},
      {"selected index 0 of none", "_UI_TreeGetSelectedAt", {arg_int(0)}, -1, 7},
      {"node selected on", "_UI_TreeSetNodeSelected", {arg_int64(2), arg_int(1)}, 1, 0},
      {"is selected", "_UI_TreeIsSelected", {arg_int64(2)}, 1, 0},
      {"is selected, missing node", "_UI_TreeIsSelected", {arg_int64(99)}, 0, 7},
      {"node selected -1", "_UI_TreeSetNodeSelected", {arg_int64(-1), arg_int(1)}, 0, 7},
      {"no context node yet", "_UI_TreeGetContextNode", {}, -1, 0},
      {"scroll to a missing node", "_UI_TreeScrollToNode", {arg_int64(99)}, 0, 7},
      {"move under its own child", "_UI_TreeMove", {arg_int64(1), arg_int64(2), arg_int(0)}, 0, 4},
      {"move under itself", "_UI_TreeMove", {arg_int64(1), arg_int64(1), arg_int(0)}, 0, 4},
      {"move under a missing parent", "_UI_TreeMove", {arg_int64(3), arg_int64(99), arg_int(0)}, 0, 7},
      {"move an index past the end appends", "_UI_TreeMove", {arg_int64(3), arg_int64(-1), arg_int(99)}, 1, 0},
      {"the moved node is last", "_UI_TreeGetChildAt", {arg_int64(-1), arg_int(3)}, 3, 0},
      {"the list is in preorder", "_UI_TreeGetNodeAt", {arg_int(4)}, 3, 0},
      {"multiple selection on", "_UI_TreeSetMultiSelect", {arg_int(1)}, 1, 0},
      {"select all visible", "_UI_TreeSelectAllVisible", {}, 1, 0},
      {"all five selected", "_UI_TreeGetSelectedCount", {}, 5, 0},
      {"the third selected in list order", "_UI_TreeGetSelectedAt", {arg_int(2)}, 4, 0},
      {"zebra", "_UI_TreeSetZebra", {arg_int(7)}, 1, 0},
      {"zebra read back as 1", "_UI_TreeGetZebra", {}, 1, 0},
      {"reorderable", "_UI_TreeGetReorderable", {}, 0, 0},
      {"clear selection", "_UI_TreeClearSelection", {}, 1, 0},
      {"none selected", "_UI_TreeGetSelectedCount", {}, 0, 0},
  });
  // A capacity of 3 includes the terminator, so two letters fit, while the call still returned the
  // full length of 5.
  EXPECT_EQ(std::wstring(buffer), L"ch");
  EXPECT_EQ(scratch[0], L'\0') << "a missing node leaves an empty text";
  wchar_t untouched[4] = L"abc";
  // Only the window handle is bad here. The tree id and node 1 are real, so the failure comes
  // before any node is looked up.
  EXPECT_EQ(call("_UI_TreeGetText", {arg_ptr(bogus_handle()), f.t(), arg_int64(1), arg_ptr(untouched), arg_int(4)}), 0);
  EXPECT_EQ(untouched[0], L'\0') << "a failed lookup leaves an empty text";
}

TEST(TreeExports, OneMillionNodesAndNoMore) {
  TreeFixture f;
  using AddFunction = int64_t(__stdcall*)(HWND, int, int64_t, const wchar_t*);
  // A typed pointer avoids building an argument vector for each of a million adds. The signature
  // and calling convention must match the export exactly, since the cast turns off all checking.
  auto add = reinterpret_cast<AddFunction>(export_address("_UI_TreeAdd"));
  ASSERT_NE(add, nullptr);
  // Holds the layout back until the end call, instead of letting each add change the requested
  // height.
  ASSERT_EQ(f.call_tree("_UI_TreeBeginUpdate"), 1);
  int64_t last = 0;
  // The first 1,000 adds make top-level nodes 1 to 1000. The rest are dealt out among them in
  // turn: i = 1000 goes under node 1, i = 1999 under node 1000 and i = 2000 under node 1 again.
  // Each parent ends up with 999 children, and the tree is only two levels deep.
  for (int i = 0; i < 1000000; ++i) last = add(f.window.get(), f.tree, i < 1000 ? -1 : (i % 1000) + 1, L"node");
  // Ids count up from 1 without gaps, so this last id also shows that no add was refused on the
  // way.
  EXPECT_EQ(last, 1000000);
  EXPECT_EQ(add(f.window.get(), f.tree, -1, L"one too many"), -1);
  EXPECT_EQ(last_error(), 9);
  ASSERT_EQ(f.call_tree("_UI_TreeEndUpdate"), 1);
  // New nodes start expanded, so every child counts as a visible row.
  EXPECT_EQ(f.call_tree("_UI_TreeGetVisibleCount"), 1000000);
  EXPECT_EQ(f.requested_height(), 28000000);
  // Node 1000000 is a leaf under node 1000, so removing it frees exactly one place.
  EXPECT_EQ(f.call_tree("_UI_TreeRemove", {arg_int64(1000000)}), 1);
  // The limit applies to the nodes present, not to the ids given out, so the next id may pass one
  // million. It is 1000001 because the refused add used no id and the removed one does not come
  // back.
  EXPECT_EQ(add(f.window.get(), f.tree, -1, L"room again"), 1000001);
}

}  // namespace
