#include "designer/document/commands/property_commands.h"

#include <gtest/gtest.h>

#include "designer/document/commands/command_stack.h"
#include "designer/document/validation/document_validation.h"
#include "tests/unit/commands/command_fixture.h"

using namespace kiv::designer;
using namespace kiv::designer::testing;

namespace {

std::vector<int32_t> slotsOf(const DesignNode& parent) {
  std::vector<int32_t> out;
  for (const auto& c : parent.children) out.push_back(c->slot);
  return out;
}

// A Tabs node with pages X, Y, Z, one child on each, and page 2 selected.
DesignNode* makeTabs(Document& doc) {
  DesignNode* tabs = addNode(doc, *doc.surfaces[0].tree, "Tabs");
  tabs->props.set("options", PropValue("X|Y|Z"));
  tabs->props.set("selected", PropValue(int64_t{2}));
  for (int32_t page = 0; page < 3; ++page) {
    DesignNodePtr child = makeNode(doc, "Panel");
    child->slot = page;
    assignContainerSlot(*tabs, std::move(child));
  }
  return tabs;
}

}  // namespace

TEST(SetPropCmd, UndoRemovesAKeyItCreated) {
  Document doc = makeSampleDocument();
  DesignNode* button = findByType(doc, "Button");
  const std::string before = canonicalJson(doc);
  CommandStack stack;
  ASSERT_TRUE(stack.push(doc, std::make_unique<SetPropCmd>(button->uid, "fresh", PropValue(int64_t{5})), true));
  ASSERT_TRUE(stack.push(doc, std::make_unique<SetPropCmd>(button->uid, "fresh", PropValue(int64_t{6})), true));
  EXPECT_EQ(stack.undoEntries().size(), 1u);
  ASSERT_TRUE(stack.undo(doc));
  EXPECT_FALSE(button->props.contains("fresh"));
  EXPECT_EQ(canonicalJson(doc), before);
  ASSERT_TRUE(stack.redo(doc));
  EXPECT_EQ(button->props.getInt("fresh", 0), 6);

  // An existing key gets its old value and kind back.
  ASSERT_TRUE(stack.push(doc, std::make_unique<SetPropCmd>(button->uid, "text", PropValue(int64_t{1})), false));
  ASSERT_TRUE(stack.undo(doc));
  EXPECT_EQ(button->props.getString("text", ""), "按钮");
}

TEST(SetPropCmd, TabsPagesFollowTheirTitles) {
  struct Case {
    const char* options;
    int64_t selected;
    std::vector<int32_t> slots;
  };
  const Case cases[] = {
      {"Z|X|Y", 0, {1, 2, 0}},  // reordered: selection and pages follow the titles
      {"X|Y", 1, {0, 1, 1}},    // Z removed: its page and the selection fall back to the last
      {"A|B|C|D", 2, {2, 2, 2}},  // no title survives: everything goes to the fallback
      // A title edited in place keeps its page where it stands.
      {"X|Yq|Z", 2, {0, 1, 2}},
      {"X|Y|Zq", 2, {0, 1, 2}},
      {"X||Z", 2, {0, 1, 2}},       // a title emptied
      {"Xa|Yb|Zc", 2, {0, 1, 2}},   // every title retyped in one step
      {"Q|X|Yq|Z", 3, {1, 2, 3}},   // one added before, one edited
      {"Y|X|Zq", 2, {1, 0, 2}},     // two swapped, one edited
      // Two titles joined by deleting the bar between them: the page of the
      // one the joined title begins with stays, the other's falls back.
      {"X|YZ", 1, {0, 1, 1}},
      {"XY|Z", 1, {0, 1, 1}},
  };
  for (const Case& c : cases) {
    Document doc = makeSampleDocument();
    DesignNode* tabs = makeTabs(doc);
    const std::string before = canonicalJson(doc);
    CommandStack stack;
    ASSERT_TRUE(stack.push(doc, std::make_unique<SetPropCmd>(tabs->uid, "options", PropValue(c.options)), false));
    EXPECT_EQ(tabs->props.getInt("selected", -1), c.selected) << c.options;
    EXPECT_EQ(slotsOf(*tabs), c.slots) << c.options;
    const std::string after = canonicalJson(doc);
    ASSERT_TRUE(stack.undo(doc));
    EXPECT_EQ(canonicalJson(doc), before) << c.options;
    EXPECT_EQ(slotsOf(*tabs), (std::vector<int32_t>{0, 1, 2}));
    ASSERT_TRUE(stack.redo(doc));
    EXPECT_EQ(canonicalJson(doc), after) << c.options;
  }

  // A merged run of title edits reverts to the pages before the run and
  // redoes to those after its last edit, also when the run ends on a number.
  Document doc = makeSampleDocument();
  DesignNode* tabs = makeTabs(doc);
  const std::string before = canonicalJson(doc);
  CommandStack stack;
  ASSERT_TRUE(stack.push(doc, std::make_unique<SetPropCmd>(tabs->uid, "options", PropValue("Z|X|Y")), true));
  ASSERT_TRUE(stack.push(doc, std::make_unique<SetPropCmd>(tabs->uid, "options", PropValue("Y|Z")), true));
  ASSERT_TRUE(stack.push(doc, std::make_unique<SetPropCmd>(tabs->uid, "options", PropValue(int64_t{3})), true));
  EXPECT_EQ(stack.undoEntries().size(), 1u);
  const std::string after = canonicalJson(doc);
  ASSERT_TRUE(stack.undo(doc));
  EXPECT_EQ(canonicalJson(doc), before);
  ASSERT_TRUE(stack.redo(doc));
  EXPECT_EQ(canonicalJson(doc), after);

  // A title typed letter by letter, and shortened by Backspace, keeps its
  // page on its tab at every step; the merged run undoes in one.
  {
    Document typed = makeSampleDocument();
    DesignNode* pages = makeTabs(typed);
    const std::string start = canonicalJson(typed);
    CommandStack steps;
    for (const char* options : {"X|Yx|Z", "X|Yxy|Z", "X|Yx|Z", "X||Z", "X|B|Z", "X|Bo|Z"}) {
      ASSERT_TRUE(steps.push(typed, std::make_unique<SetPropCmd>(pages->uid, "options", PropValue(options)), true));
      EXPECT_EQ(slotsOf(*pages), (std::vector<int32_t>{0, 1, 2})) << options;
      EXPECT_EQ(pages->props.getInt("selected", -1), 2) << options;
    }
    ASSERT_TRUE(steps.undo(typed));
    EXPECT_EQ(canonicalJson(typed), start);
  }

  // A number for "options" is no title list: pages stay where they are.
  Document other = makeSampleDocument();
  DesignNode* plain = makeTabs(other);
  SetPropCmd numeric(plain->uid, "options", PropValue(int64_t{7}));
  ASSERT_TRUE(numeric.apply(other));
  EXPECT_FALSE(numeric.tabsCaptured);
  EXPECT_EQ(plain->props.getInt("selected", -1), 2);
}

// Shortening another list that "selected" points into keeps the index while
// the list reaches it and moves it to the last item otherwise, in the same step.
TEST(SetPropCmd, ASelectionStaysInsideItsShortenedList) {
  const struct {
    const char* type;
    const char* key;
    const char* list;
    int64_t selected;
  } cases[] = {
      {"Combo", "options", "b|c", 1},        // the selected "c" is still second
      {"Combo", "options", "a", 0},          // past the end: the last option
      {"Radio", "options", "c|b|a", 2},      // reordered: the index stays
      {"Segmented", "options", "x", 0},
      {"Steps", "options", "one|two", 1},
      {"Sidebar", "items", "Home", 0},
  };
  for (const auto& c : cases) {
    Document doc = makeSampleDocument();
    DesignNode* node = addNode(doc, *findByType(doc, "Panel"), c.type);
    const std::string key = c.key;
    node->props.set(key, PropValue("a|b|c"));
    node->props.set("selected", PropValue(int64_t{2}));
    ASSERT_EQ(validateDocumentForGenerate(doc, nullptr), true) << c.type;
    const std::string before = canonicalJson(doc);
    CommandStack stack;
    ASSERT_TRUE(stack.push(doc, std::make_unique<SetPropCmd>(node->uid, key, PropValue(c.list)), true)) << c.type;
    EXPECT_EQ(node->props.getInt("selected", -1), c.selected) << c.type << " " << c.list;
    std::string problem;
    EXPECT_TRUE(validateDocumentForGenerate(doc, &problem)) << c.type << ": " << problem;
    ASSERT_TRUE(stack.undo(doc));
    EXPECT_EQ(canonicalJson(doc), before) << c.type;
  }
}

TEST(SetClickActionCmd, SetsTheFamilyTogether) {
  Document doc = makeSampleDocument();
  DesignNode* button = findByType(doc, "Button");
  button->props.set("clickAction", PropValue(int64_t{2}));
  button->props.set("msgBody", PropValue("hello"));
  const std::string before = canonicalJson(doc);

  SetClickActionCmd toNotify(button->uid, 3, "dlg");
  ASSERT_TRUE(toNotify.apply(doc));
  EXPECT_EQ(button->props.getInt("clickAction", -1), 3);
  EXPECT_EQ(button->props.getString("msgBody", "?"), "");
  EXPECT_EQ(button->props.getString("opensWindow", "?"), "");
  ASSERT_TRUE(toNotify.revert(doc));
  EXPECT_EQ(canonicalJson(doc), before);

  SetClickActionCmd outOfRange(button->uid, 9, "dlg");
  ASSERT_TRUE(outOfRange.apply(doc));
  EXPECT_EQ(button->props.getInt("clickAction", -1), 0);
  EXPECT_EQ(button->props.getString("msgBody", "?"), "");
  ASSERT_TRUE(outOfRange.revert(doc));
  EXPECT_EQ(canonicalJson(doc), before);

  SetClickActionCmd opens(button->uid, 1, "dlg");
  ASSERT_TRUE(opens.apply(doc));
  EXPECT_EQ(button->props.getString("opensWindow", ""), "dlg");

  // Not for a type without the click-action capability.
  SetClickActionCmd onPanel(findByType(doc, "Panel")->uid, 1, "dlg");
  EXPECT_FALSE(onPanel.apply(doc));
}

TEST(SetEventCmd, BindsUnbindsAndRestores) {
  struct Case {
    const char* initial;  // null: unbound
    const char* handler;
  };
  const Case cases[] = {{nullptr, "OnClick"}, {"OnOld", "OnNew"}, {"OnOld", ""}, {nullptr, ""}};
  for (const Case& c : cases) {
    Document doc = makeSampleDocument();
    DesignNode* button = findByType(doc, "Button");
    if (c.initial) button->events["click"] = c.initial;
    const EventMap before = button->events;
    SetEventCmd cmd(button->uid, "click", c.handler);
    ASSERT_TRUE(cmd.apply(doc));
    if (*c.handler)
      EXPECT_EQ(button->events.at("click"), c.handler);
    else
      EXPECT_FALSE(button->events.contains("click"));
    ASSERT_TRUE(cmd.revert(doc));
    EXPECT_EQ(button->events, before);
  }

  Document doc = makeSampleDocument();
  DesignNode* button = findByType(doc, "Button");
  RenameCmd rename(button->uid, "btnOk");
  ASSERT_TRUE(rename.apply(doc));
  EXPECT_EQ(button->name, "btnOk");
  ASSERT_TRUE(rename.revert(doc));
  EXPECT_EQ(button->name, "");
}
