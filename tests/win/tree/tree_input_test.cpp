// Real input posted to a window of KIV.dll holding a tree view, handled by
// pumping the library's loop: clicks, double clicks, the expander, keys, drag
// reordering with its drop zones, scrolling rows into view, and the order in
// which the script's callbacks arrive.
#include <gtest/gtest.h>
#include <windows.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "tests/support/harness/caller.h"
#include "tests/support/harness/real_pointer.h"

namespace {

using namespace harness;

// The callbacks are plain function pointers that carry no test object, so what they see goes into
// this shared log. An entry is a word followed by its numbers, such as "select 2". TreeWindow's
// constructor empties it, and a test clears it again before a step whose events it wants to check
// alone.
std::vector<std::string> g_events;
// A countdown, not a flag: set to 2 it lets the first selection pass and removes the node on the
// second. The constructor puts it back to 0, so a value left by one test cannot reach the next.
int g_selects_before_removal = 0;  // on_select removes the node on this call (0: never)

// The event is logged before the removal, so the call that removes the node still leaves its
// entry. The test for > 0 comes first and keeps the counter from falling below 0.
void __stdcall on_select(HWND window, int tree, int64_t node) {
  g_events.push_back("select " + std::to_string(node));
  if (g_selects_before_removal > 0 && --g_selects_before_removal == 0) {
    call("_UI_TreeRemove", {arg_ptr(window), arg_int(tree), arg_int64(node)});
  }
}
void __stdcall on_double_click(HWND, int, int64_t node) { g_events.push_back("double " + std::to_string(node)); }
void __stdcall on_reorder(HWND, int, int64_t node, int64_t parent, int index) {
  g_events.push_back("reorder " + std::to_string(node) + " " + std::to_string(parent) + " " + std::to_string(index));
}
// Has the signature of on_select so that it can be installed in its place. It closes the window
// from inside the tree's own handling of the click, which is the situation the last test needs.
void __stdcall close_window(HWND window, int, int64_t) {
  g_events.push_back("closing");
  call("_UI_WindowClose", {arg_ptr(window)});
}

// Replaces the calling thread's whole key state table: listed keys get the high bit, which means
// down, and all others are released. An empty list therefore lets go of everything. Posted
// messages do not change this table, so modifiers have to be set here.
void hold_keys(std::initializer_list<int> keys) {
  BYTE state[256] = {};
  for (int key : keys) state[key] = 0x80;
  SetKeyboardState(state);
}

// Runs the library's loop until a round returns 0. The limit of 200 rounds keeps a loop that never
// settles from hanging the test.
void pump() {
  for (int i = 0; i < 200 && call("_UI_PumpOnce", {}) != 0; ++i) {
  }
}

// A plain 400 x 300 window (no title bar) whose scrolling column holds a
// 300-pixel-wide tree at the top, with the three callbacks recorded.
class TreeWindow {
 public:
  TreeWindow() {
    g_events.clear();
    g_selects_before_removal = 0;
    // The exported call returns a number, so the handle goes through an integer before it becomes
    // an HWND.
    handle_ = reinterpret_cast<HWND>(static_cast<uintptr_t>(call(
        "_UI_WindowCreateEx", {arg_ptr(L"tree"), arg_int(-1), arg_int(-1), arg_int(400), arg_int(300),
                               arg_int(0x0080 | 0x0010 | 0x1000)})));
    const int column = static_cast<int>(
        call("_UI_Column", {w(), arg_int(0), arg_int(0), arg_int(0), arg_int(0), arg_int(0)}));
    tree_ = static_cast<int>(call("_UI_Tree", {w(), arg_int(column), arg_int(0), arg_int(0), arg_int(300), arg_int(0)}));
    call_tree("_UI_TreeOnSelect", {arg_ptr(reinterpret_cast<const void*>(&on_select))});
    call_tree("_UI_TreeOnNodeDblClick", {arg_ptr(reinterpret_cast<const void*>(&on_double_click))});
    call_tree("_UI_TreeOnReorder", {arg_ptr(reinterpret_cast<const void*>(&on_reorder))});
    call("_UI_WindowShow", {w()});
    // Handles what showing the window has queued before any test posts input of its own.
    pump();
    const float scale = static_cast<float>(call("_UI_GetDpiScale", {w()}));
    // Both are cut to whole pixels: a scale of 1.25 gives rows of 35 and an indent of 25. Every
    // click position is built from them, so they must agree with the sizes the tree itself uses.
    row_h_ = static_cast<int>(28 * scale);
    indent_ = static_cast<int>(20 * scale);
  }
  ~TreeWindow() {
    // A test may have closed the window already, so it is closed only if it still exists. Pumping
    // then drains what the closing left in the queue, and the keys are released in case a failed
    // assertion returned while some were held.
    if (IsWindow(handle_)) call("_UI_WindowClose", {w()});
    pump();
    hold_keys({});
  }

  // Fatal gtest assertions cannot be used in a constructor, so each test asserts this first.
  bool ready() const { return handle_ != nullptr && tree_ > 0; }
  HWND handle() const { return handle_; }
  Arg w() const { return arg_ptr(handle_); }
  // Puts the window and the tree's id in front of the other arguments. The result is a double
  // whatever the function returns, hence the casts to int64_t where a node id is expected.
  double call_tree(const char* name, std::vector<Arg> rest = {}) const {
    std::vector<Arg> args{w(), arg_int(tree_)};
    args.insert(args.end(), rest.begin(), rest.end());
    return call(name, args);
  }
  // A parent of -1 adds a top-level node. In a new tree the ids count up from 1 in the order of
  // adding, and the tests write them as literals.
  int64_t add(int64_t parent, const wchar_t* text) const {
    return static_cast<int64_t>(call_tree("_UI_TreeAdd", {arg_int64(parent), arg_ptr(text)}));
  }
  int64_t node_at(int position) const { return static_cast<int64_t>(call_tree("_UI_TreeGetNodeAt", {arg_int(position)})); }
  int64_t selected() const { return static_cast<int64_t>(call_tree("_UI_TreeGetSelected")); }

  // Client y of a row (physical pixels), `fraction` of the way down it.
  int row_y(int row, double fraction = 0.5) const { return row * row_h_ + static_cast<int>(fraction * row_h_); }
  // Inside the 300-pixel tree and to the right of the expander boxes at the depths used here: at
  // scale 1 the box of depth 1 ends at 40.
  int text_x() const { return 200; }
  // The middle of the expander box: with an indent of 20, depth 0 gives 10 and depth 1 gives 30.
  int expander_x(int depth) const { return depth * indent_ + indent_ / 2; }

  // A failed assertion leaves only this method, so the caller goes on posting, but the test is
  // marked as failed. Callers pump after the whole gesture has been posted.
  void post(UINT message, WPARAM wparam, int x, int y) const {
    ASSERT_TRUE(harness::post_pointer(handle_, message, wparam, x, y));
  }
  void click(int x, int y) const {
    post(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    post(WM_LBUTTONUP, 0, x, y);
  }
  // Follows the order Windows uses, where WM_LBUTTONDBLCLK takes the place of the second press.
  // The gesture therefore has two releases, and a tree row reports two selections.
  void double_click(int x, int y) const {
    click(x, y);
    post(WM_LBUTTONDBLCLK, MK_LBUTTON, x, y);
    post(WM_LBUTTONUP, 0, x, y);
  }
  // Moves through the halfway point and then to the end, and releases where the last move ended.
  // From row 2 to 0.15 of row 0, with 28-pixel rows, y runs 70, 37, 4.
  void drag(int x, int from_y, int to_y) const {
    post(WM_LBUTTONDOWN, MK_LBUTTON, x, from_y);
    post(WM_MOUSEMOVE, MK_LBUTTON, x, (from_y + to_y) / 2);
    post(WM_MOUSEMOVE, MK_LBUTTON, x, to_y);
    post(WM_LBUTTONUP, 0, x, to_y);
  }
  // The modifiers must stay down until pump() has returned, because the key state is read when the
  // message is handled and not when it is posted.
  void key(int vk, std::initializer_list<int> held = {}) const {
    hold_keys(held);
    ASSERT_TRUE(PostMessageW(handle_, WM_KEYDOWN, static_cast<WPARAM>(vk), 1));
    pump();
    hold_keys({});
  }

 private:
  HWND handle_ = nullptr;
  int tree_ = 0;
  int row_h_ = 28;
  int indent_ = 20;
};

// 1 alpha          rows: 0 alpha, 1 beta, 2 gamma
//   2 beta
// 3 gamma
void add_sample(const TreeWindow& t) {
  // The second call names parent 1, so alpha has to be added first. Branches start unfolded, which
  // is why beta has a row of its own at once.
  t.add(-1, L"alpha");
  t.add(1, L"beta");
  t.add(-1, L"gamma");
}

TEST(TreeInput, ClicksAndDoubleClicksCallBackOnceEachInOrder) {
  TreeWindow t;
  ASSERT_TRUE(t.ready());
  add_sample(t);
  t.click(t.text_x(), t.row_y(1));
  pump();
  EXPECT_EQ(g_events, (std::vector<std::string>{"select 2"}));
  EXPECT_EQ(t.selected(), 2);

  // The double click comes after both releases: it waits in the window's
  // queue of deferred events until its handler has returned.
  g_events.clear();
  t.double_click(t.text_x(), t.row_y(2));
  pump();
  EXPECT_EQ(g_events, (std::vector<std::string>{"select 3", "select 3", "double 3"}));

  // A double click on the expander toggles nothing by itself: the two clicks
  // fold and unfold the branch.
  g_events.clear();
  t.double_click(t.expander_x(0), t.row_y(0));
  pump();
  // Neither click on the expander selects, yet the double click itself is still reported.
  EXPECT_EQ(g_events, (std::vector<std::string>{"double 1"}));
  EXPECT_EQ(t.call_tree("_UI_TreeGetExpanded", {arg_int64(1)}), 1);
}

TEST(TreeInput, ADeferredDoubleClickOnANodeRemovedMeanwhileIsSkipped) {
  TreeWindow t;
  ASSERT_TRUE(t.ready());
  add_sample(t);
  // The first release takes the counter from 2 to 1, the second to 0 and removes node 3. The
  // double click is still waiting then, and no "double 3" may follow.
  g_selects_before_removal = 2;  // the second release removes the node
  t.double_click(t.text_x(), t.row_y(2));
  pump();
  EXPECT_EQ(g_events, (std::vector<std::string>{"select 3", "select 3"}));
  EXPECT_EQ(t.call_tree("_UI_TreeGetCount"), 2);
}

TEST(TreeInput, ExpandAndCollapseByMouseAndKeys) {
  TreeWindow t;
  ASSERT_TRUE(t.ready());
  add_sample(t);
  // The expander toggles without selecting; the same spot of a leaf row selects.
  t.click(t.expander_x(0), t.row_y(0));
  pump();
  EXPECT_EQ(t.call_tree("_UI_TreeGetVisibleCount"), 2);
  EXPECT_EQ(t.call_tree("_UI_TreeGetSelected"), -1);
  EXPECT_TRUE(g_events.empty());
  // With alpha folded, row 1 is gamma and no longer beta, so the event names node 3.
  t.click(t.expander_x(0), t.row_y(1));
  pump();
  EXPECT_EQ(g_events, (std::vector<std::string>{"select 3"}));

  // The click gave the tree the keyboard focus.
  struct Step {
    const char* what;
    int key;
    std::initializer_list<int> held;
    int visible;
    int64_t current;
    std::vector<std::string> events;
  };
  // Each step starts from the state the one before it left. At the start alpha is folded and gamma
  // is selected, so Home moves to node 1 with two rows visible, and the first Right only unfolds.
  // Reordering the steps changes what they should give.
  const Step steps[] = {
      {"Home", VK_HOME, {}, 2, 1, {"select 1"}},
      {"Right unfolds", VK_RIGHT, {}, 3, 1, {}},
      {"Right again goes to the first child", VK_RIGHT, {}, 3, 2, {"select 2"}},
      {"Left on a leaf goes to its parent", VK_LEFT, {}, 3, 1, {"select 1"}},
      {"Left folds", VK_LEFT, {}, 2, 1, {}},
      {"Down", VK_DOWN, {}, 2, 3, {"select 3"}},
      {"Down on the last row stays", VK_DOWN, {}, 2, 3, {}},
      {"Ctrl+A in single selection", 'A', {VK_CONTROL}, 2, 3, {}},
      {"Enter repeats", VK_RETURN, {}, 2, 3, {"select 3"}},
      {"Up", VK_UP, {}, 2, 1, {"select 1"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    g_events.clear();
    t.key(step.key, step.held);
    EXPECT_EQ(t.call_tree("_UI_TreeGetVisibleCount"), step.visible);
    EXPECT_EQ(t.selected(), step.current);
    EXPECT_EQ(g_events, step.events);
  }
}

TEST(TreeInput, MultipleSelectionReadsCtrlAndShiftFromTheKeyboard) {
  TreeWindow t;
  ASSERT_TRUE(t.ready());
  add_sample(t);
  t.call_tree("_UI_TreeSetMultiSelect", {arg_int(1)});
  t.click(t.text_x(), t.row_y(0));
  pump();
  // Set before the click and kept through the pump. The click on row 0 fixed the start of the
  // range, so Shift with row 2 selects all three rows.
  hold_keys({VK_SHIFT});
  t.click(t.text_x(), t.row_y(2));
  pump();
  EXPECT_EQ(t.call_tree("_UI_TreeGetSelectedCount"), 3);
  hold_keys({VK_CONTROL});
  t.click(t.text_x(), t.row_y(1));
  pump();
  hold_keys({});
  EXPECT_EQ(t.call_tree("_UI_TreeGetSelectedCount"), 2);
  EXPECT_EQ(t.call_tree("_UI_TreeIsSelected", {arg_int64(2)}), 0);
  // The last event names node 1 although node 2 was clicked: Ctrl took node 2 out of the
  // selection, and the callback gives a node that is still selected.
  EXPECT_EQ(g_events, (std::vector<std::string>{"select 1", "select 3", "select 1"}));
  g_events.clear();
  t.key('A', {VK_CONTROL});
  EXPECT_EQ(t.call_tree("_UI_TreeGetSelectedCount"), 3);
  // Selecting everything makes one callback, not one for each node.
  EXPECT_EQ(g_events, (std::vector<std::string>{"select 3"}));
}

TEST(TreeInput, DraggingDropsBeforeIntoOrAfterTheRowUnderThePointer) {
  struct Case {
    const char* what;
    int from_row;
    int to_row;
    double fraction;
    std::vector<int64_t> order;
    std::vector<std::string> events;
  };
  // The index in a reorder event counts the new siblings without the dragged node. Dropping node 1
  // after node 3 leaves 3 alone at the top level, so 1 goes in at index 1, and its child 2 moves
  // along: 3, 1, 2. The last case moves from 42 to 44 at scale 1, only two pixels, and so stays a
  // click.
  const Case cases[] = {
      {"upper part: before", 2, 0, 0.15, {3, 1, 2}, {"reorder 3 -1 0"}},
      {"middle: the target's last child", 2, 1, 0.5, {1, 2, 3}, {"reorder 3 2 0"}},
      {"lower part: after", 0, 2, 0.85, {3, 1, 2}, {"reorder 1 -1 1"}},
      {"onto its own child: refused", 0, 1, 0.5, {1, 2, 3}, {}},
      {"below the last row: after it", 1, 2, 3.0, {1, 3, 2}, {"reorder 2 -1 2"}},
      {"less than the threshold: a click", 1, 1, 0.6, {1, 2, 3}, {"select 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new window for each case, so the ids start at 1 again and no earlier drop has changed the
    // order.
    TreeWindow t;
    ASSERT_TRUE(t.ready());
    add_sample(t);
    t.call_tree("_UI_TreeSetReorderable", {arg_int(1)});
    t.drag(t.text_x(), t.row_y(c.from_row), t.row_y(c.to_row, c.fraction));
    pump();
    EXPECT_EQ(g_events, c.events);
    std::vector<int64_t> order;
    for (int i = 0; i < 3; ++i) order.push_back(t.node_at(i));
    EXPECT_EQ(order, c.order);
    // Only cases that expect a drop are checked here. The 8 skips "reorder " with its space, and
    // stoll stops at the next space, so "reorder 3 -1 0" yields 3.
    if (!c.events.empty() && c.events[0].rfind("reorder", 0) == 0) {
      EXPECT_EQ(t.selected(), std::stoll(c.events[0].substr(8))) << "the dropped node becomes current";
    }
  }
}

TEST(TreeInput, KeysAndScrollToNodeBringRowsIntoView) {
  TreeWindow t;
  ASSERT_TRUE(t.ready());
  t.call_tree("_UI_TreeBeginUpdate");
  for (int i = 0; i < 100; ++i) t.add(-1, L"row");
  t.call_tree("_UI_TreeEndUpdate");
  // Gives the tree the keyboard focus; without it the End key would not reach the tree.
  t.click(t.text_x(), t.row_y(0));
  pump();
  t.key(VK_END);
  EXPECT_EQ(t.selected(), 100);
  // Row 99 now sits at the bottom of the column, which fills the window.
  RECT client{};
  GetClientRect(t.handle(), &client);
  g_events.clear();
  // Half a row and 4 pixels above the bottom edge. With a client height of 300 and 28-pixel rows
  // that is 282, inside a last row that covers 272 to 300.
  t.click(t.text_x(), client.bottom - 4 - t.row_y(0));
  pump();
  EXPECT_EQ(g_events, (std::vector<std::string>{"select 100"}));

  EXPECT_EQ(t.call_tree("_UI_TreeScrollToNode", {arg_int64(1)}), 1);
  g_events.clear();
  // The same position that selected node 1 before End was pressed selects it again, so the tree is
  // back at its top.
  t.click(t.text_x(), t.row_y(0));
  pump();
  EXPECT_EQ(g_events, (std::vector<std::string>{"select 1"}));
}

TEST(TreeInput, ASelectionCallbackThatClosesTheWindowEndsTheClick) {
  TreeWindow t;
  ASSERT_TRUE(t.ready());
  add_sample(t);
  t.call_tree("_UI_TreeOnSelect", {arg_ptr(reinterpret_cast<const void*>(&close_window))});
  // All four messages are posted before the pump. The first release closes the window, so the
  // second click and the double click must leave no entry.
  t.double_click(t.text_x(), t.row_y(0));
  pump();
  EXPECT_FALSE(IsWindow(t.handle()));
  EXPECT_EQ(g_events, (std::vector<std::string>{"closing"}));
}

}  // namespace
