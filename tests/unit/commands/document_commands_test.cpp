/*
 * Runs whole-document commands against the sample document and compares its canonical JSON before
 * a command with the JSON after undo, so a leftover change anywhere in that output fails the test.
 * Most commands go through a CommandStack, which takes ownership of them. A few are applied and
 * reverted directly, so that the test can alter the command or the document between the two steps.
 */
#include "designer/document/commands/document_commands.h"

#include <gtest/gtest.h>

#include "designer/document/commands/command_stack.h"
#include "designer/document/commands/node_commands.h"
#include "designer/document/commands/property_commands.h"
#include "tests/unit/commands/command_fixture.h"

using namespace kiv::designer;
using namespace kiv::designer::testing;

namespace {

// Keeps document order, so comparing the result checks a window's position as well as its
// presence.
std::vector<std::string> surfaceIds(const Document& doc) {
  std::vector<std::string> out;
  for (const auto& s : doc.surfaces) out.push_back(s.id);
  return out;
}

// The tree is finished before it is handed over: setActiveTree takes ownership of root, which is
// null afterwards.
Document blankDesign() {
  Document blank;
  blank.ensureMainSurface();
  DesignNodePtr root = makeNode(blank, "Window");
  addNode(blank, *root, "Panel");
  blank.setActiveTree(std::move(root));
  return blank;
}

}  // namespace

TEST(CompositeCmd, AllOrNothing) {
  Document doc = makeSampleDocument();
  const std::string before = canonicalJson(doc);
  const uint64_t button = findByType(doc, "Button")->uid;
  const uint64_t text = findByType(doc, "Text")->uid;

  auto composite = std::make_unique<CompositeCmd>("对齐/分布");
  composite->add(std::make_unique<MoveCmd>(button, 10, 10));
  composite->add(std::make_unique<MoveCmd>(424242, 10, 10));  // fails
  composite->add(std::make_unique<MoveCmd>(text, 10, 10));
  // A null child is dropped: four add calls leave three children.
  composite->add(nullptr);
  EXPECT_EQ(composite->children.size(), 3u);
  EXPECT_EQ(composite->name(), "对齐/分布");
  CommandStack stack;
  EXPECT_FALSE(stack.push(doc, std::move(composite), false));
  // The first move is valid and the second is not, so an unchanged document shows that no part of
  // the first move survives the failure.
  EXPECT_EQ(canonicalJson(doc), before);
  EXPECT_TRUE(stack.undoEntries().empty());

  // An empty composite still takes a step.
  ASSERT_TRUE(stack.push(doc, std::make_unique<CompositeCmd>(), false));
  EXPECT_EQ(stack.undoEntries().size(), 1u);
  // The name a composite has when it is built without one.
  EXPECT_EQ(stack.undoEntries()[0].command->name(), "batch");
  ASSERT_TRUE(stack.undo(doc));

  // A revert that fails part-way re-applies the children it already reverted.
  CompositeCmd pair;
  pair.add(std::make_unique<MoveCmd>(button, 1, 1));
  pair.add(std::make_unique<MoveCmd>(text, 2, 2));
  ASSERT_TRUE(pair.apply(doc));
  const std::string applied = canonicalJson(doc);
  // Breaks the first child, not the second: with children undone last to first, the text's move
  // has already been undone when the button's fails, so there is something to re-apply.
  static_cast<MoveCmd&>(*pair.children[0]).uid = 424242;  // its target is gone
  EXPECT_FALSE(pair.revert(doc));
  EXPECT_EQ(canonicalJson(doc), applied);
}

TEST(NewDocCmd, SwapsTheWholeDesign) {
  Document doc = makeSampleDocument();
  // Path and active window are compared on their own below, so the test does not rely on the
  // canonical JSON containing them.
  doc.filePath = "/tmp/a.kivd";
  doc.activeSurfaceId = "dlg";
  const std::string before = canonicalJson(doc);
  CommandStack stack;
  ASSERT_TRUE(stack.push(doc, std::make_unique<NewDocCmd>(blankDesign()), false));
  EXPECT_EQ(doc.surfaces.size(), 1u);
  EXPECT_EQ(doc.filePath, "");
  EXPECT_EQ(doc.activeSurfaceId, "main");
  const std::string blank = canonicalJson(doc);
  ASSERT_TRUE(stack.undo(doc));
  EXPECT_EQ(canonicalJson(doc), before);
  EXPECT_EQ(doc.filePath, "/tmp/a.kivd");
  EXPECT_EQ(doc.activeSurfaceId, "dlg");
  ASSERT_TRUE(stack.redo(doc));
  // Redo must bring back the same blank design, so undo has to keep it in the command.
  EXPECT_EQ(canonicalJson(doc), blank);
}

TEST(SurfaceCommands, AddAndRemoveWindows) {
  Document doc = makeSampleDocument();
  doc.activeSurfaceId = "about";
  const std::string before = canonicalJson(doc);
  CommandStack stack;

  // The sample already has a window "dlg", and ids must be unique.
  EXPECT_FALSE(stack.push(doc, std::make_unique<AddSurfaceCmd>(makeSurface(doc, "dlg", false), -1, true), false));
  DesignSurface noTree;
  noTree.id = "empty";
  // A window without a node tree is refused too.
  EXPECT_FALSE(stack.push(doc, std::make_unique<AddSurfaceCmd>(std::move(noTree), -1, true), false));

  // Index 1 puts the window between "main" and "dlg"; the last argument makes it the active one.
  ASSERT_TRUE(stack.push(doc, std::make_unique<AddSurfaceCmd>(makeSurface(doc, "extra", false), 1, true), false));
  EXPECT_EQ(surfaceIds(doc), (std::vector<std::string>{"main", "extra", "dlg", "about"}));
  EXPECT_EQ(doc.activeSurfaceId, "extra");
  ASSERT_TRUE(stack.undo(doc));
  EXPECT_EQ(doc.activeSurfaceId, "about");
  ASSERT_TRUE(stack.redo(doc));
  ASSERT_TRUE(stack.push(doc, std::make_unique<DeleteSurfaceCmd>("about"), false));
  // Deleting a window that is not active leaves the active one alone.
  EXPECT_EQ(doc.activeSurfaceId, "extra");
  ASSERT_TRUE(stack.push(doc, std::make_unique<DeleteSurfaceCmd>("extra"), false));
  EXPECT_EQ(doc.activeSurfaceId, "main");
  EXPECT_EQ(surfaceIds(doc), (std::vector<std::string>{"main", "dlg"}));
  // Undoes until the stack has nothing left. The two refused adds took no step, so they do not get
  // in the way.
  while (stack.undo(doc)) {
  }
  EXPECT_EQ(canonicalJson(doc), before);

  EXPECT_FALSE(stack.push(doc, std::make_unique<DeleteSurfaceCmd>("main"), false));
  EXPECT_FALSE(stack.push(doc, std::make_unique<DeleteSurfaceCmd>("nope"), false));

  // Undo of an add whose formerly active window has gone meanwhile: main takes over.
  AddSurfaceCmd add(makeSurface(doc, "late", false), -1, true);
  ASSERT_TRUE(add.apply(doc));
  // Removed behind the command's back, so the id it remembered no longer names a window.
  doc.surfaces.erase(doc.surfaces.begin() + doc.findSurfaceIndex("about"));
  ASSERT_TRUE(add.revert(doc));
  EXPECT_EQ(doc.activeSurfaceId, "main");
  // Nothing is applied any more, so a second revert is refused.
  EXPECT_FALSE(add.revert(doc));
}

TEST(SurfaceCommands, DeletingAWindowClearsItsOpeners) {
  Document doc = makeSampleDocument();
  DesignNode* first = findByType(doc, "Button", 0);
  DesignNode* second = findByType(doc, "Button", 1);
  DesignNode* wrongCase = findByType(doc, "Link");
  for (DesignNode* node : {first, second}) {
    node->props.set("clickAction", PropValue(int64_t{1}));
    node->props.set("opensWindow", PropValue("about"));
  }
  wrongCase->props.set("clickAction", PropValue(int64_t{1}));
  // Differs from "about" only in case. Ids are matched exactly, so this property must survive the
  // deletion.
  wrongCase->props.set("opensWindow", PropValue("About"));
  doc.activeSurfaceId = "about";
  const std::string before = canonicalJson(doc);

  CommandStack stack;
  ASSERT_TRUE(stack.push(doc, std::make_unique<DeleteSurfaceCmd>("about"), false));
  EXPECT_EQ(surfaceIds(doc), (std::vector<std::string>{"main", "dlg"}));
  EXPECT_EQ(doc.activeSurfaceId, "main");
  for (DesignNode* node : {first, second}) {
    // The fallbacks -1 and "?" differ from the expected values, so a property that was removed
    // instead of reset would fail here.
    EXPECT_EQ(node->props.getInt("clickAction", -1), 0);
    EXPECT_EQ(node->props.getString("opensWindow", "?"), "");
  }
  EXPECT_EQ(wrongCase->props.getString("opensWindow", ""), "About");
  ASSERT_TRUE(stack.undo(doc));
  EXPECT_EQ(canonicalJson(doc), before);
  EXPECT_EQ(doc.activeSurfaceId, "about");
}
