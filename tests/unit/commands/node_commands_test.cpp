/*
 * Checks the commands that edit a single node: what they refuse, where they put things, and that
 * undo restores the document exactly. Tests that look at a command's own fields or cost apply and
 * revert it directly, while the others hand it to a CommandStack and undo from there. The type
 * conversion tests are tables: each row prepares a new node, converts it, checks the result and
 * undoes it. Nodes are mostly tracked by uid, which still identifies them after they move to
 * another parent.
 */
#include "designer/document/commands/node_commands.h"

#include <gtest/gtest.h>

#include <functional>

#include "designer/document/commands/command_stack.h"
#include "designer/document/validation/document_validation.h"
#include "tests/unit/commands/command_fixture.h"

using namespace kiv::designer;
using namespace kiv::designer::testing;

namespace {

// Uids in child order, so two lists are equal only when the order is too.
std::vector<uint64_t> childUids(const DesignNode& parent) {
  std::vector<uint64_t> out;
  for (const auto& c : parent.children) out.push_back(c->uid);
  return out;
}

// Turns the result into one string: empty for a valid document, otherwise the reason. A failed
// comparison with "" then prints what is wrong.
std::string validate(const Document& doc) {
  std::string message;
  return visit_document<kReadOnlyValidation>(doc, &message) ? "" : message;
}

}  // namespace

TEST(NodeCommands, RefusalsLeaveTheDocumentAlone) {
  Document doc = makeSampleDocument();
  const std::string before = canonicalJson(doc);
  const uint64_t button = findByType(doc, "Button")->uid;
  const uint64_t root = doc.surfaces[0].tree->uid;
  const uint64_t panel = findByType(doc, "Panel")->uid;
  const uint64_t split = findByType(doc, "SplitPane")->uid;
  const uint64_t column = findByType(doc, "Column")->uid;
  // Rows own their commands and so cannot be copied. That is why they sit in a plain array and the
  // loop takes them by non-const reference.
  struct Case {
    const char* what;
    std::unique_ptr<Command> command;
  };
  Case cases[] = {
      {"move of a missing node", std::make_unique<MoveCmd>(4242, 1, 1)},
      {"layout field 22", std::make_unique<SetLayoutCmd>(button, static_cast<LayoutField>(22), 1)},
      {"reorder of a root", std::make_unique<ReorderCmd>(root, 0)},
      {"reparent into its own child", std::make_unique<ReparentCmd>(panel, findByType(doc, "Text")->uid, 0)},
      {"reparent into itself", std::make_unique<ReparentCmd>(panel, panel, 0)},
      {"reparent a root", std::make_unique<ReparentCmd>(root, panel, 0)},
      {"reparent into a full SplitPane", std::make_unique<ReparentCmd>(button, split, 0)},
      {"reparent into a non-container", std::make_unique<ReparentCmd>(column, button, 0)},
      {"add into a non-container", std::make_unique<AddNodeCmd>(button, -1, makeNode(doc, "Text"))},
      {"add into a full SplitPane", std::make_unique<AddNodeCmd>(split, -1, makeNode(doc, "Text"))},
      {"add without a node", std::make_unique<AddNodeCmd>(panel, -1, nullptr)},
      {"delete of a root", std::make_unique<DeleteNodeCmd>(root)},
      {"change to an unknown type", std::make_unique<ChangeTypeCmd>(button, "Buton", 0)},
      {"change a container with children to a widget", std::make_unique<ChangeTypeCmd>(panel, "Button", 0)},
  };
  CommandStack stack;
  for (Case& c : cases) {
    Command* raw = c.command.get();
    // Before an apply the command has recorded nothing to restore, so revert must refuse. It is
    // called ahead of push, which takes the command over and makes raw unsafe to use once it is
    // refused.
    EXPECT_FALSE(raw->revert(doc)) << c.what << ": revert before any apply";
    const bool pushed = stack.push(doc, std::move(c.command), false);
    EXPECT_FALSE(pushed) << c.what;
    // Compared after each row, so a change is reported for the command that made it and not for a
    // later one.
    EXPECT_EQ(canonicalJson(doc), before) << c.what;
  }
  EXPECT_TRUE(stack.undoEntries().empty());

  // A refused add keeps its node for a later attempt.
  AddNodeCmd add(button, -1, makeNode(doc, "Text"));
  // Applied without a stack, because the test still needs the command after the refusal to look at
  // its node.
  EXPECT_FALSE(add.apply(doc));
  EXPECT_NE(add.node, nullptr);
}

TEST(NodeCommands, SetWindowSizeRemovesWhatItCreated) {
  Document doc = makeSampleDocument();
  DesignNode& dlg = *doc.surfaces[1].tree;
  dlg.props.erase("w");  // "h" is present (600)
  // A copy of the whole map, so that an absent "w" differs from one that is present with some
  // value.
  const PropertyMap before = dlg.props;
  SetWindowSizeCmd cmd(dlg.uid, 300, 200);
  ASSERT_TRUE(cmd.apply(doc));
  EXPECT_EQ(dlg.props.getInt("w", 0), 300);
  EXPECT_EQ(dlg.props.getInt("h", 0), 200);
  EXPECT_EQ(cmd.oldW, 300);  // nothing to record: the new width stands in
  ASSERT_TRUE(cmd.revert(doc));
  EXPECT_TRUE(dlg.props == before) << "w must be absent again and h back at 600";
  // Applying again after a revert must work like the first time, as a redo does.
  ASSERT_TRUE(cmd.apply(doc));
  EXPECT_EQ(dlg.props.getInt("w", 0), 300);

  // A value of another kind comes back as it was.
  DesignNode& about = *doc.surfaces[2].tree;
  // The command writes integers, and this height is a double. Comparing whole maps shows that undo
  // restores the kind as well; reading the height as an integer could hide a difference.
  about.props.set("h", PropValue(250.5));
  const PropertyMap aboutBefore = about.props;
  SetWindowSizeCmd other(about.uid, 400, 300);
  ASSERT_TRUE(other.apply(doc));
  ASSERT_TRUE(other.revert(doc));
  EXPECT_TRUE(about.props == aboutBefore);
}

TEST(NodeCommands, ReorderClampsAndRestores) {
  struct Case {
    // The index asked for and the index where the node must end up. Window "main" has five
    // children, so taking one out leaves four and the highest place to insert is 4: a target of 99
    // lands at 4, and -5 lands at 0.
    int32_t target;
    std::size_t landsAt;
  };
  for (const Case c : {Case{-5, 0}, Case{1, 1}, Case{99, 4}}) {
    // A new document for each row, so each starts from the same order.
    Document doc = makeSampleDocument();
    DesignNode& main = *doc.surfaces[0].tree;
    const std::vector<uint64_t> before = childUids(main);
    const uint64_t moving = before[2];  // the SplitPane
    const int32_t slot = main.children[2]->slot;
    ReorderCmd cmd(moving, c.target);
    ASSERT_TRUE(cmd.apply(doc));
    EXPECT_EQ(childUids(main)[c.landsAt], moving) << c.target;
    // Reordering changes the position only; the slot is a separate value and must not follow it.
    EXPECT_EQ(doc.findNodeByUid(moving)->slot, slot);
    ASSERT_TRUE(cmd.revert(doc));
    EXPECT_EQ(childUids(main), before);
  }
  // A page of a Tabs keeps its page when reordered.
  Document doc = makeSampleDocument();
  DesignNode* tabs = findByType(doc, "Tabs");
  const uint64_t page1 = tabs->children[1]->uid;
  ReorderCmd cmd(page1, 0);
  ASSERT_TRUE(cmd.apply(doc));
  // The child now comes first but still belongs to page 1: its slot, not its position, ties it to
  // the page.
  EXPECT_EQ(tabs->children[0]->slot, 1);
}

TEST(NodeCommands, ReparentPlacesAndRestores) {
  Document doc = makeSampleDocument();
  const std::string before = canonicalJson(doc);
  DesignNode& main = *doc.surfaces[0].tree;
  DesignNode* split = findByType(doc, "SplitPane");
  const uint64_t tabsUid = findByType(doc, "Tabs")->uid;
  const uint64_t sliderUid = findByType(doc, "Slider")->uid;

  // Anchor 0: first place; revert: back after its former previous sibling.
  ReparentCmd toFront(sliderUid, main.uid, 0);
  ASSERT_TRUE(toFront.apply(doc));
  EXPECT_EQ(main.children.front()->uid, sliderUid);
  ASSERT_TRUE(toFront.revert(doc));
  EXPECT_EQ(canonicalJson(doc), before);

  // Within the same full SplitPane: the node itself is not counted.
  const uint64_t pane0 = split->children[0]->uid;
  // A non-zero anchor is the sibling to land behind. With panes [p0, p1], moving p0 behind p1
  // gives [p1, p0]. The pane count stays at two, so the limit that refuses a third child must not
  // apply here.
  ReparentCmd swap(pane0, split->uid, split->children[1]->uid);
  ASSERT_TRUE(swap.apply(doc));
  EXPECT_EQ(split->children[1]->uid, pane0);
  ASSERT_TRUE(swap.revert(doc));
  EXPECT_EQ(canonicalJson(doc), before);

  // Out of a Tabs page that is not the selected one, then undone: the page is
  // restored, not replaced by the page the container shows.
  DesignNode* tabs = doc.findNodeByUid(tabsUid);
  const uint64_t onPage1 = tabs->children[1]->uid;
  // Page 0 is showing while the node sits on page 1. If undo took the showing page, the slot would
  // come back as 0 and the check below would fail.
  ASSERT_EQ(tabs->props.getInt("selected", -1), 0);
  CommandStack stack;
  ASSERT_TRUE(stack.push(doc, std::make_unique<ReparentCmd>(onPage1, main.uid, 0), false));
  // Under the window root a child has no page or pane, which is slot -1.
  EXPECT_EQ(doc.findNodeByUid(onPage1)->slot, -1);
  ASSERT_TRUE(stack.undo(doc));
  EXPECT_EQ(doc.findNodeByUid(onPage1)->slot, 1);
  EXPECT_EQ(canonicalJson(doc), before);
  // The second round shows that redo leaves the command able to undo again, with the page still
  // known.
  ASSERT_TRUE(stack.redo(doc));
  ASSERT_TRUE(stack.undo(doc));
  EXPECT_EQ(canonicalJson(doc), before);

  // The same for the second pane of a SplitPane, moved into another window.
  const uint64_t pane1 = split->children[1]->uid;
  // The target is the third window, so the undo also has to find its way back across windows.
  ASSERT_TRUE(stack.push(doc, std::make_unique<ReparentCmd>(pane1, doc.surfaces[2].tree->uid, 0), false));
  ASSERT_TRUE(stack.undo(doc));
  EXPECT_EQ(canonicalJson(doc), before);
}

TEST(NodeCommands, AddAndDeleteRoundTrips) {
  Document doc = makeSampleDocument();
  const std::string before = canonicalJson(doc);
  DesignNode* panel = findByType(doc, "Panel");
  const uint64_t panelUid = panel->uid;

  DesignNodePtr fresh = makeNode(doc, "Button");
  // Read now, because the node is moved into the command on the next line.
  const uint64_t freshUid = fresh->uid;
  // Index 99 is past the end, so the node is appended.
  AddNodeCmd add(panelUid, 99, std::move(fresh));
  EXPECT_GT(add.cost(), 32u);  // holds its subtree while not applied
  ASSERT_TRUE(add.apply(doc));
  // 32 is the cost without a subtree: once applied, the document owns the node and the command no
  // longer counts it.
  EXPECT_EQ(add.cost(), 32u);
  EXPECT_EQ(panel->children.back()->uid, freshUid);
  const int32_t placed = panel->children.back()->indexInParent();
  ASSERT_TRUE(add.revert(doc));
  // After the revert the command holds the real position instead of the 99 it was given, so the
  // next apply puts the node in the same place.
  EXPECT_EQ(add.index, placed);
  EXPECT_EQ(canonicalJson(doc), before);
  ASSERT_TRUE(add.apply(doc));
  EXPECT_EQ(doc.findNodeByUid(freshUid)->indexInParent(), placed);
  ASSERT_TRUE(add.revert(doc));
  // The node is back in the command, so there is nothing left to take out of the document.
  EXPECT_FALSE(add.revert(doc));

  // Deleting a pane of a SplitPane and undoing it keeps its pane.
  DesignNode* split = findByType(doc, "SplitPane");
  const uint64_t pane1 = split->children[1]->uid;
  DeleteNodeCmd del(pane1);
  ASSERT_TRUE(del.apply(doc));
  EXPECT_EQ(doc.findNodeByUid(pane1), nullptr);
  // The reverse of an add: a delete holds the subtree while it is applied, and its cost counts it
  // then.
  EXPECT_GT(del.cost(), 32u);
  // The node is already gone. The refusal must not lose the subtree held from the first apply,
  // since the revert below needs it.
  EXPECT_FALSE(del.apply(doc));
  ASSERT_TRUE(del.revert(doc));
  EXPECT_EQ(doc.findNodeByUid(pane1)->slot, 1);
  EXPECT_EQ(canonicalJson(doc), before);
}

TEST(ChangeTypeCmd, ConvertsToAValidNodeAndRevertsExactly) {
  // prepare changes a freshly added node before the conversion, and check looks at the same node
  // after it. dir is handed to the command as the new direction.
  struct Case {
    const char* from;
    const char* to;
    int32_t dir;
    std::function<void(DesignNode&)> prepare;
    std::function<void(const DesignNode&)> check;
  };
  const Case cases[] = {
      {"Panel", "Row", 1, [](DesignNode& n) { n.props.set("bordered", PropValue(true)); n.elevated = 1; },
       [](const DesignNode& n) {
         EXPECT_FALSE(n.props.contains("bordered"));
         EXPECT_EQ(n.elevated, 0);  // Row has no elevation
         // Comes from the row's dir, not from the Panel.
         EXPECT_EQ(n.dir, 1);
       }},
      {"Column", "Grid", 3, [](DesignNode& n) { n.gap = 6; n.props.set("tooltip", PropValue("tip")); },
       [](const DesignNode& n) {
         // prepare does not set this: the conversion supplies what a Grid needs and a Column
         // lacks.
         EXPECT_EQ(n.props.getInt("cols", 0), 2);
         EXPECT_EQ(n.gap, 6);
         EXPECT_EQ(n.props.getString("tooltip", ""), "tip");
       }},
      {"Button", "Link", 0,
       [](DesignNode& n) {
         n.props.set("variant", PropValue(int64_t{2}));
         n.props.set("text", PropValue("Go"));
         n.events["click"] = "OnGo";
         n.bgColor = 0x11223344;
       },
       [](const DesignNode& n) {
         EXPECT_FALSE(n.props.contains("variant"));
         EXPECT_EQ(n.props.getString("text", ""), "Go");
         EXPECT_EQ(n.props.getString("href", ""), "https://");
         // Kept because a Link raises click as well; the next row converts to a Text, which does
         // not, and loses it.
         EXPECT_EQ(n.events.at("click"), "OnGo");
         EXPECT_EQ(n.bgColor, 0);  // Link draws no background
       }},
      {"Button", "Text", 0, [](DesignNode& n) { n.events["click"] = "OnGo"; },
       [](const DesignNode& n) { EXPECT_TRUE(n.events.empty()); }},
      {"Text", "Heading", 0, [](DesignNode& n) { n.fontFamily = 3; n.wrapText = 1; n.fontSize = 20; },
       [](const DesignNode& n) {
         EXPECT_EQ(n.fontFamily, 0);
         EXPECT_EQ(n.wrapText, 0);
         EXPECT_EQ(n.fontSize, 20);
         EXPECT_EQ(n.props.getInt("level", 0), 2);  // the Heading's own default
       }},
      {"Checkbox", "Switch", 0, [](DesignNode& n) { n.props.set("label", PropValue("On")); },
       [](const DesignNode& n) {
         EXPECT_EQ(n.props.getString("label", ""), "On");
         // The two types store their check under different keys: the old one must go and the new
         // one must be there.
         EXPECT_FALSE(n.props.contains("state"));
         EXPECT_TRUE(n.props.contains("checked"));
       }},
      {"Radio", "Combo", 0,
       [](DesignNode& n) { n.props.set("options", PropValue("a|b|c")); n.props.set("selected", PropValue(int64_t{2})); },
       [](const DesignNode& n) {
         // Index 2 is the last of the three options "a|b|c", so it is still valid and must not
         // fall back to a default.
         EXPECT_EQ(n.props.getInt("selected", 0), 2);
         EXPECT_FALSE(n.props.contains("horizontal"));
       }},
      {"Input", "TextArea", 0, [](DesignNode& n) { n.props.set("value", PropValue("typed")); },
       [](const DesignNode& n) { EXPECT_EQ(n.props.getString("value", ""), "typed"); }},
      {"Rate", "Slider", 0, [](DesignNode& n) { n.props.set("value", PropValue(int64_t{4})); },
       [](const DesignNode& n) {
         EXPECT_EQ(n.props.getInt("value", 0), 4);
         // The Rate's own maximum is carried over. A Slider's default of 100 would show that it
         // had been replaced.
         EXPECT_EQ(n.props.getInt("max", 0), 5);
       }},
      // A Slider's value of 50 of 100 is a valid Rate: the numbers and the tooltip stay.
      {"Slider", "Rate", 0, [](DesignNode& n) { n.props.set("tooltip", PropValue("t")); },
       [](const DesignNode& n) {
         // With 50 of 100 both numbers fit, so neither needs a reset.
         EXPECT_LE(n.props.getInt("value", 0), n.props.getInt("max", 0));
         EXPECT_EQ(n.props.getString("tooltip", ""), "t");
       }},
  };
  for (const Case& c : cases) {
    Document doc = makeSampleDocument();
    DesignNode* holder = findByType(doc, "Panel");
    DesignNode* node = addNode(doc, *holder, c.from);
    c.prepare(*node);
    // The prepared node must be valid to begin with; otherwise a fault found after the conversion
    // could not be blamed on it.
    ASSERT_EQ(validate(doc), "") << c.from;
    const std::string before = canonicalJson(doc);
    CommandStack stack;
    ASSERT_TRUE(stack.push(doc, std::make_unique<ChangeTypeCmd>(node->uid, c.to, c.dir), false)) << c.to;
    // Read through the pointer taken before the push, so this also relies on the conversion
    // changing the node in place instead of replacing it.
    EXPECT_EQ(node->type, c.to);
    EXPECT_EQ(validate(doc), "") << c.from << " -> " << c.to;
    c.check(*node);
    // Taken before the undo, as the state the redo has to reproduce exactly.
    const std::string after = canonicalJson(doc);
    ASSERT_TRUE(stack.undo(doc));
    EXPECT_EQ(canonicalJson(doc), before) << c.from << " -> " << c.to;
    ASSERT_TRUE(stack.redo(doc));
    EXPECT_EQ(canonicalJson(doc), after) << c.from << " -> " << c.to;
  }
}

// A conversion keeps every value the new type can hold, also one beyond the
// library's limits (its flag follows it), and says what it could not keep:
// a value the new type's property does not take, or one whose default mends
// a rule that ties the new type's properties together, each reset alone; a
// property or event the new type does not have; style fields it does not use.
TEST(ChangeTypeCmd, KeepsEveryValueItCanAndSaysWhatItCouldNot) {
  // Captured by reference in the table below, so it has to be declared before the table and
  // outlive it.
  const std::string longText(100000, 'x');
  struct Case {
    const char* what;
    const char* from;
    const char* to;
    std::function<void(DesignNode&)> prepare;
    std::vector<std::pair<std::string, PropValue>> kept;
    // Filled by position in the rows: reset keys, dropped keys, dropped events, then the number of
    // cleared style fields. {{}, {"variant"}, {}, 1} means one dropped property and one cleared
    // field.
    ConversionLosses lost;
    std::vector<std::string> flagged;  // the keys flagged before and after
  };
  const Case cases[] = {
      {"a text beyond the limit", "Text", "Heading",
       [&](DesignNode& n) { n.props.set("text", PropValue(longText)); },
       {{"text", PropValue(longText)}},
       {},
       {"text"}},
      {"an editor's value longer than its maximum length", "Input", "TextArea",
       [](DesignNode& n) {
         n.props.set("value", PropValue("ABCDEF"));
         // Six characters against a maximum of three: this is flagged but not refused, and both
         // values must come through unchanged.
         n.props.set("maxLength", PropValue(int64_t{3}));
       },
       {{"value", PropValue("ABCDEF")}, {"maxLength", PropValue(int64_t{3})}},
       {},
       {"value"}},
      {"a notification without text", "Button", "Link",
       [](DesignNode& n) {
         n.props.set("clickAction", PropValue(int64_t{3}));
         // An empty title is flagged while the click action is 3. The conversion must keep both
         // and not fill in a title to get rid of the flag.
         n.props.set("notifyTitle", PropValue(""));
       },
       {{"clickAction", PropValue(int64_t{3})}, {"notifyTitle", PropValue("")}},
       {},
       {"notifyTitle"}},
      {"a Button's own style and background", "Button", "Link",
       [](DesignNode& n) {
         n.props.set("variant", PropValue(int64_t{2}));
         n.bgColor = 0x11223344;
       },
       {},
       {{}, {"variant"}, {}, 1},
       {}},
      {"an event the new type does not raise", "Button", "Text", [](DesignNode& n) { n.events["click"] = "OnGo"; },
       {{"text", PropValue("按钮")}},
       {{}, {}, {"click"}, 0},
       {}},
      {"a minimum the new type does not have", "Slider", "Rate",
       [](DesignNode& n) {
         // The Rate has no minimum, so only this key is dropped. The value 80 still fits under the
         // maximum of 100, and both stay.
         n.props.set("min", PropValue(int64_t{10}));
         n.props.set("value", PropValue(int64_t{80}));
       },
       {{"value", PropValue(int64_t{80})}, {"max", PropValue(int64_t{100})}},
       {{}, {"min"}, {}, 0},
       {}},
      // A Rate's maximum takes no more than 1000: the Slider's 2000 goes back
      // to 5, under the value 800 it kept. Only the value, whose default
      // mends that, follows; the tooltip stays.
      {"a kept value above the maximum that was reset", "Slider", "Rate",
       [](DesignNode& n) {
         n.props.set("max", PropValue(int64_t{2000}));
         n.props.set("value", PropValue(int64_t{800}));
         n.props.set("tooltip", PropValue("t"));
         n.props.set("minW", PropValue(int64_t{20}));
       },
       {{"value", PropValue(int64_t{3})}, {"max", PropValue(int64_t{5})}, {"tooltip", PropValue("t")},
        {"minW", PropValue(int64_t{20})}},
       {{"max", "value"}, {}, {}, 0},
       {}},
      {"a mixed check state", "Checkbox", "Switch", [](DesignNode& n) { n.props.set("state", PropValue(int64_t{2})); },
       {},
       {{}, {"state"}, {}, 0},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Document doc = makeSampleDocument();
    DesignNode* node = addNode(doc, *findByType(doc, "Panel"), c.from);
    c.prepare(*node);
    CommandStack stack;
    // Set before the push, so that the check covers this command. It has to let limits that were
    // already exceeded pass, or the rows with flagged values would be refused.
    stack.setDesignCheck(validateDocumentKeepingFlags);
    stack.setFlagFinder(findLibraryLimitFlags);
    // Captures the document by reference, so each call reports the flags of the moment and the
    // same lambda serves before and after the conversion.
    const auto flaggedKeys = [&doc] {
      std::vector<std::string> keys;
      for (const DesignFlag& flag : findLibraryLimitFlags(doc)) keys.push_back(flag.fault.key);
      return keys;
    };
    // Guards the row itself: if prepare raised no flag, finding the same list afterwards would
    // prove nothing.
    ASSERT_EQ(flaggedKeys(), c.flagged);
    const std::string before = canonicalJson(doc);
    auto change = std::make_unique<ChangeTypeCmd>(node->uid, c.to, node->dir);
    ConversionLosses reported;
    // Has to be set before the command is moved into the stack. The command keeps the plain
    // pointer, so reported must be alive whenever the command is applied.
    change->reportLossesTo = &reported;
    ASSERT_TRUE(stack.push(doc, std::move(change), false)) << stack.refusal();
    EXPECT_EQ(node->type, c.to);
    // Looks for the key first, since find gives null for a missing one; a lost value then fails
    // the check instead of crashing.
    for (const auto& [key, value] : c.kept) EXPECT_TRUE(node->props.find(key) && *node->props.find(key) == value) << key;
    // The lists are compared whole, so a loss the row does not expect fails as much as one that
    // goes unreported.
    EXPECT_EQ(reported.resetKeys, c.lost.resetKeys);
    EXPECT_EQ(reported.droppedKeys, c.lost.droppedKeys);
    EXPECT_EQ(reported.droppedEvents, c.lost.droppedEvents);
    EXPECT_EQ(reported.clearedFields, c.lost.clearedFields);
    EXPECT_EQ(flaggedKeys(), c.flagged);
    ASSERT_TRUE(stack.undo(doc));
    EXPECT_EQ(canonicalJson(doc), before);
  }

  // Converted on and back, a flagged text is the text it was.
  Document doc = makeSampleDocument();
  DesignNode* text = addNode(doc, *findByType(doc, "Panel"), "Text");
  text->props.set("text", PropValue(longText));
  CommandStack stack;
  stack.setDesignCheck(validateDocumentKeepingFlags);
  stack.setFlagFinder(findLibraryLimitFlags);
  ASSERT_TRUE(stack.push(doc, std::make_unique<ChangeTypeCmd>(text->uid, "Heading", text->dir), false));
  // A second conversion, not an undo: the text has to be carried through the Heading itself, and
  // nothing is restored from what the first command recorded.
  ASSERT_TRUE(stack.push(doc, std::make_unique<ChangeTypeCmd>(text->uid, "Text", text->dir), false));
  // The fallback is empty, so a lost text cannot pass for the long one.
  EXPECT_EQ(text->props.getString("text", ""), longText);
}
