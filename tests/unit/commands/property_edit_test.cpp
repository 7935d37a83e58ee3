// The inspector's edits as commands: batch edits over a mixed selection, the
// divider's turn, click actions and the child-window choices.
#include "designer/document/commands/property_edit.h"

#include <gtest/gtest.h>

#include "designer/catalog/widget_catalog.h"
#include "designer/document/commands/command_stack.h"
#include "tests/unit/commands/command_fixture.h"

using namespace kiv::designer;
using namespace kiv::designer::testing;

namespace {

// Each command built here is pushed on a CommandStack, and the nodes are then read back to see
// what it changed. Where an edit finds nothing to do, the builder returns a null command, which
// the tests compare with nullptr instead of pushing. The property edits are also undone, to show
// that one stack entry covers the whole change. The last two tests need no stack: they check the
// labels of the window choices and how many children a node accepts.
TEST(PropertyEdit, ABatchChangesOnlyTheNodesThatHaveTheKey) {
  Document doc = makeSampleDocument();
  DesignNode* panel = findByType(doc, "Panel");
  std::set<uint64_t> targets{findByType(doc, "Button")->uid, findByType(doc, "Text")->uid};
  targets.insert(addNode(doc, *panel, "Button")->uid);
  targets.insert(addNode(doc, *panel, "Button")->uid);
  // Taken after the two extra Buttons are added, so the undo below must come back to this state
  // and not to the bare sample document.
  const std::string before = canonicalJson(doc);

  PropertyEdit edit = buildPropertyEdit(doc, WidgetCatalog::instance(), targets, "variant", PropValue(int64_t{1}));
  EXPECT_TRUE(edit.batch);
  // Four nodes are targeted, but the Text has no such key: the sample Button and the two added
  // ones make 3.
  EXPECT_EQ(edit.changed, 3);
  CommandStack stack;
  ASSERT_TRUE(stack.push(doc, std::move(edit.command), true));
  EXPECT_EQ(stack.undoEntries().size(), 1u);
  for (uint64_t uid : targets) {
    const DesignNode* node = doc.findNodeByUid(uid);
    // Checked both ways: each Button must hold the key, and the Text must not have gained it.
    EXPECT_EQ(node->props.contains("variant"), node->type == "Button") << node->type;
  }
  ASSERT_TRUE(stack.undo(doc));
  EXPECT_EQ(canonicalJson(doc), before);

  // No selected node has the key: nothing to push.
  const PropertyEdit none = buildPropertyEdit(doc, WidgetCatalog::instance(), targets, "no-such-key", PropValue(1));
  EXPECT_EQ(none.command, nullptr);
  EXPECT_EQ(none.changed, 0);
  // An empty selection ends the same way, with no command.
  EXPECT_TRUE(buildPropertyEdit(doc, WidgetCatalog::instance(), {}, "text", PropValue("x")).command == nullptr);
}

TEST(PropertyEdit, TurningADividerSwapsItsSizeInTheSameStep) {
  Document doc = makeSampleDocument();
  DesignNode* divider = addNode(doc, *findByType(doc, "Panel"), "Divider");
  // The two sides differ so that the swap shows: 200 by 2 must become 2 by 200.
  divider->w = 200;
  divider->h = 2;
  const DesignNode* text = findByType(doc, "Text");
  // The divider is turned alone, then together with a Text, which must not stop the swap. The undo
  // closing each pass restores the 200 by 2 that the next one starts from.
  for (const std::set<uint64_t>& targets : {std::set<uint64_t>{divider->uid}, std::set<uint64_t>{divider->uid, text->uid}}) {
    CommandStack stack;
    PropertyEdit edit = buildPropertyEdit(doc, WidgetCatalog::instance(), targets, "vertical", PropValue(true));
    ASSERT_TRUE(stack.push(doc, std::move(edit.command), true));
    EXPECT_EQ(stack.undoEntries().size(), 1u);
    // Read through the pointer taken before the push, so the command has to change the node in
    // place.
    EXPECT_EQ(divider->w, 2);
    EXPECT_EQ(divider->h, 200);
    EXPECT_TRUE(divider->props.getBool("vertical", false));
    ASSERT_TRUE(stack.undo(doc));
    EXPECT_EQ(divider->w, 200);
    EXPECT_EQ(divider->h, 2);
  }
}

TEST(PropertyEdit, ClickActionsAndTheirTargets) {
  Document doc = makeSampleDocument();
  const uint64_t button = findByType(doc, "Button")->uid;
  const uint64_t text = findByType(doc, "Text")->uid;
  const auto choices = listChildWindows(doc);
  ASSERT_EQ(choices.size(), 2u);
  EXPECT_EQ(choices[0].id, "dlg");
  EXPECT_EQ(choices[1].id, "about");
  doc.activeSurfaceId = "dlg";
  EXPECT_EQ(listChildWindows(doc).size(), 1u);  // the window being edited is left out
  // Put back so that "dlg" is again a window other than the one being edited when the edits below
  // name it.
  doc.activeSurfaceId = "main";

  const WidgetCatalog& catalog = WidgetCatalog::instance();
  EXPECT_EQ(buildClickActionEdit(doc, catalog, {button}, 4, ""), nullptr);
  // Action 1 needs a window id; with "dlg" given, the push below succeeds.
  EXPECT_EQ(buildClickActionEdit(doc, catalog, {button}, 1, ""), nullptr);
  EXPECT_EQ(buildClickActionEdit(doc, catalog, {text}, 2, ""), nullptr);  // a Text takes no click action
  CommandStack stack;
  // The Text that gives no command alone does not block the edit when a Button is selected with
  // it.
  ASSERT_TRUE(stack.push(doc, buildClickActionEdit(doc, catalog, {button, text}, 1, "dlg"), false));
  EXPECT_EQ(doc.findNodeByUid(button)->props.getInt("clickAction", 0), 1);
  EXPECT_EQ(doc.findNodeByUid(button)->props.getString("opensWindow", ""), "dlg");
}

// Each window is one item that reads apart from the others, whatever its
// title holds: the list's separator, nothing, or another window's title.
TEST(PropertyEdit, EveryChildWindowReadsAsOneItemOfItsOwn) {
  // Labels stand in the order of their choices. An untitled win1 reads as "win1", so a win2 titled
  // "win1" has to become "win1 (win2)".
  const struct {
    const char* what;
    std::vector<ChildWindowChoice> choices;
    std::vector<std::string> labels;
  } cases[] = {
      {"plain titles", {{"win1", "Settings"}, {"win2", "About"}}, {"Settings", "About"}},
      {"a separator stays in its title", {{"win1", "x|y"}, {"win2", "z"}}, {"x|y", "z"}},
      {"only separators", {{"win1", "|"}, {"win2", "||"}}, {"|", "||"}},
      {"an empty title reads as the id", {{"win1", "A"}, {"win2", ""}}, {"A", "win2"}},
      {"two empty titles", {{"win1", ""}, {"win2", ""}}, {"win1", "win2"}},
      {"shared titles name their ids", {{"win1", "Dialog"}, {"win2", "Dialog"}, {"win3", "Other"}},
       {"Dialog (win1)", "Dialog (win2)", "Other"}},
      {"a title like another window's id", {{"win1", ""}, {"win2", "win1"}}, {"win1", "win1 (win2)"}},
      {"shared titles with separators", {{"a", "x|y"}, {"b", "x|y"}}, {"x|y (a)", "x|y (b)"}},
      {"titles differing in case stay apart", {{"win1", "Tools"}, {"win2", "tools"}}, {"Tools", "tools"}},
      {"no windows", {}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(childWindowChoiceLabels(c.choices), c.labels) << c.what;
}

TEST(PropertyEdit, ChildLimits) {
  Document doc = makeSampleDocument();
  const DesignNode* split = findByType(doc, "SplitPane");  // two panes, both taken
  // Only the last argument differs between these two calls: with both panes taken, one more child
  // is refused on false and accepted on true.
  EXPECT_FALSE(canAcceptChildren(split, 1, false));
  EXPECT_TRUE(canAcceptChildren(split, 1, true));
  EXPECT_TRUE(canAcceptChildren(findByType(doc, "Panel"), 5, false));
  EXPECT_FALSE(canAcceptChildren(findByType(doc, "Button"), 1, false));
  // A null node is a valid question and gets a plain no.
  EXPECT_FALSE(canAcceptChildren(nullptr, 1, false));
}

}  // namespace
