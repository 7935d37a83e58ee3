#include "designer/document/commands/command_stack.h"

#include <gtest/gtest.h>

#include <functional>

#include "designer/document/commands/node_commands.h"
#include "designer/document/commands/property_commands.h"
#include "designer/document/validation/document_validation.h"
#include "tests/unit/commands/command_fixture.h"

using namespace kiv::designer;
using namespace kiv::designer::testing;

namespace {

struct Push {
  std::function<std::unique_ptr<Command>(uint64_t a, uint64_t b)> make;
  bool mergeable;
};

std::unique_ptr<Command> move(uint64_t uid, int32_t x) { return std::make_unique<MoveCmd>(uid, x, 7); }

}  // namespace

TEST(CommandStack, FreshStackAndRefusedPushes) {
  Document doc = makeSampleDocument();
  CommandStack stack;
  EXPECT_FALSE(stack.isDirty());
  EXPECT_FALSE(stack.undo(doc));
  EXPECT_FALSE(stack.redo(doc));
  EXPECT_FALSE(stack.push(doc, nullptr, true));

  const uint64_t button = findByType(doc, "Button")->uid;
  ASSERT_TRUE(stack.push(doc, move(button, 1), true));
  // A failed push changes nothing and closes merging.
  EXPECT_FALSE(stack.push(doc, move(999999, 2), true));
  EXPECT_EQ(stack.undoEntries().size(), 1u);
  ASSERT_TRUE(stack.push(doc, move(button, 3), true));
  EXPECT_EQ(stack.undoEntries().size(), 2u);

  // A copy made for a push that does not apply (its parent is gone) gives
  // its uids back: the saved next uid stays as it was.
  const uint64_t counter = doc.nextUid;
  DesignNodePtr copy = doc.cloneSubtree(*doc.findNodeByUid(button));
  ASSERT_TRUE(copy);
  EXPECT_FALSE(stack.push(doc, std::make_unique<AddNodeCmd>(999999, -1, std::move(copy)), false));
  EXPECT_EQ(doc.nextUid, counter);
}

TEST(CommandStack, MergeRules) {
  struct Case {
    const char* what;
    std::vector<Push> pushes;
    bool saveBeforeLast;
    std::size_t entries;
  };
  auto moveA = [](uint64_t a, uint64_t) { return move(a, 5); };
  auto moveB = [](uint64_t, uint64_t b) { return move(b, 5); };
  auto layout = [](LayoutField f) {
    return [f](uint64_t a, uint64_t) { return std::make_unique<SetLayoutCmd>(a, f, 4); };
  };
  auto prop = [](const char* key) {
    return [key](uint64_t a, uint64_t) { return std::make_unique<SetPropCmd>(a, key, PropValue("x")); };
  };
  auto event = [](const char* e) {
    return [e](uint64_t a, uint64_t) { return std::make_unique<SetEventCmd>(a, e, "OnIt"); };
  };
  auto rename = [](uint64_t a, uint64_t) { return std::make_unique<RenameCmd>(a, "n"); };
  auto resize = [](uint64_t a, uint64_t) { return std::make_unique<ResizeCmd>(a, 1, 2, 3, 4); };
  auto align = [](uint64_t a, uint64_t) { return std::make_unique<AlignCmd>(a, 1); };
  const Case cases[] = {
      {"same node moves merge", {{moveA, true}, {moveA, true}, {moveA, true}}, false, 1},
      {"different nodes do not", {{moveA, true}, {moveB, true}}, false, 2},
      {"a non-mergeable push does not open merging", {{moveA, false}, {moveA, true}}, false, 2},
      {"a non-mergeable push is never absorbed", {{moveA, true}, {moveA, false}}, false, 2},
      {"a save closes merging", {{moveA, true}, {moveA, true}}, true, 2},
      {"layout merges per field", {{layout(LayoutField::PadLeft), true}, {layout(LayoutField::PadTop), true}}, false, 2},
      {"same layout field", {{layout(LayoutField::Gap), true}, {layout(LayoutField::Gap), true}}, false, 1},
      {"same property key", {{prop("text"), true}, {prop("text"), true}}, false, 1},
      {"other property key", {{prop("text"), true}, {prop("tooltip"), true}}, false, 2},
      {"same event", {{event("click"), true}, {event("click"), true}}, false, 1},
      {"other event", {{event("click"), true}, {event("change"), true}}, false, 2},
      {"renames", {{rename, true}, {rename, true}}, false, 1},
      {"resizes", {{resize, true}, {resize, true}}, false, 1},
      {"align never merges", {{align, true}, {align, true}}, false, 2},
      {"different classes never merge", {{moveA, true}, {resize, true}}, false, 2},
  };
  for (const Case& c : cases) {
    Document doc = makeSampleDocument();
    const uint64_t a = findByType(doc, "Button")->uid;
    const uint64_t b = findByType(doc, "Text")->uid;
    const std::string before = canonicalJson(doc);
    CommandStack stack;
    for (std::size_t i = 0; i < c.pushes.size(); ++i) {
      if (c.saveBeforeLast && i + 1 == c.pushes.size()) stack.markSaved();
      ASSERT_TRUE(stack.push(doc, c.pushes[i].make(a, b), c.pushes[i].mergeable)) << c.what;
    }
    EXPECT_EQ(stack.undoEntries().size(), c.entries) << c.what;
    EXPECT_TRUE(stack.isDirty()) << c.what;
    // Undoing every step returns to the state before the first edit of each run.
    while (stack.undo(doc)) {
    }
    EXPECT_EQ(canonicalJson(doc), before) << c.what;
    EXPECT_EQ(stack.isDirty(), c.saveBeforeLast) << c.what;
  }
}

TEST(CommandStack, RevisionsAndDirtyFlag) {
  Document doc = makeSampleDocument();
  const uint64_t button = findByType(doc, "Button")->uid;
  CommandStack stack;
  ASSERT_TRUE(stack.push(doc, move(button, 1), false));
  stack.markSaved();
  ASSERT_TRUE(stack.push(doc, move(button, 2), false));
  EXPECT_TRUE(stack.isDirty());
  ASSERT_TRUE(stack.undo(doc));
  EXPECT_FALSE(stack.isDirty());
  ASSERT_TRUE(stack.undo(doc));
  EXPECT_TRUE(stack.isDirty());
  ASSERT_TRUE(stack.redo(doc));
  EXPECT_FALSE(stack.isDirty());
  // A push drops the redo steps.
  ASSERT_TRUE(stack.push(doc, move(button, 3), false));
  EXPECT_TRUE(stack.redoEntries().empty());
  EXPECT_FALSE(stack.redo(doc));

  std::vector<uint64_t> seen{stack.currentRevision()};
  for (const HistoryEntry& e : stack.undoEntries()) {
    seen.push_back(e.revisionBefore);
    seen.push_back(e.revisionAfter);
  }
  stack.clear();
  EXPECT_FALSE(stack.isDirty());
  EXPECT_TRUE(stack.undoEntries().empty());
  EXPECT_EQ(std::count(seen.begin(), seen.end(), stack.currentRevision()), 0);
  stack.markModified();
  EXPECT_TRUE(stack.isDirty());
  EXPECT_TRUE(stack.undoEntries().empty() && stack.redoEntries().empty());
}

TEST(CommandStack, FailedUndoKeepsTheEntry) {
  Document doc = makeSampleDocument();
  DesignNode* text = findByType(doc, "Text");
  const uint64_t uid = text->uid;
  CommandStack stack;
  ASSERT_TRUE(stack.push(doc, move(uid, 1), true));
  DetachedChild gone = detachChild(text->parent, uid);
  ASSERT_TRUE(gone.node);
  EXPECT_FALSE(stack.undo(doc));
  EXPECT_EQ(stack.undoEntries().size(), 1u);
  EXPECT_TRUE(stack.redoEntries().empty());
  EXPECT_TRUE(stack.isDirty());
}

TEST(CommandStack, EntryLimit) {
  Document doc = makeSampleDocument();
  const uint64_t button = findByType(doc, "Button")->uid;
  CommandStack stack;
  for (int32_t i = 0; i < 513; ++i) ASSERT_TRUE(stack.push(doc, move(button, 100 + i), false));
  ASSERT_EQ(stack.undoEntries().size(), 512u);
  EXPECT_EQ(static_cast<const MoveCmd&>(*stack.undoEntries().front().command).x, 101);
  EXPECT_EQ(stack.totalCost(), 512u * (32u + 40u));
  // 512 undos reach the first move's result, not the state before it.
  while (stack.undo(doc)) {
  }
  EXPECT_EQ(doc.findNodeByUid(button)->x, 100);
  EXPECT_EQ(stack.redoEntries().size(), 512u);
}

TEST(CommandStack, CostLimit) {
  Document doc = makeSampleDocument();
  const uint64_t button = findByType(doc, "Button")->uid;
  {
    // Three steps of 22 MiB exceed 64 MiB together: the oldest goes.
    CommandStack stack;
    for (const char* key : {"a", "b", "c"})
      ASSERT_TRUE(stack.push(doc, std::make_unique<SetPropCmd>(button, key, PropValue(std::string(22u << 20, 'x'))),
                             false));
    EXPECT_EQ(stack.undoEntries().size(), 2u);
    EXPECT_LE(stack.totalCost(), CommandStack::kMaxTotalCost);
    while (stack.undo(doc)) {
    }
    EXPECT_TRUE(doc.findNodeByUid(button)->props.contains("a"));
    EXPECT_FALSE(doc.findNodeByUid(button)->props.contains("b"));
  }
  {
    // One step above the limit: applied, but nothing is kept to undo it.
    Document doc2 = makeSampleDocument();
    CommandStack stack;
    ASSERT_TRUE(stack.push(doc2, move(button, 9), false));
    ASSERT_TRUE(stack.undo(doc2));
    ASSERT_TRUE(stack.push(doc2, std::make_unique<SetPropCmd>(button, "text", PropValue(std::string(65u << 20, 'y'))),
                           false));
    EXPECT_TRUE(stack.undoEntries().empty());
    EXPECT_TRUE(stack.redoEntries().empty());
    EXPECT_EQ(stack.totalCost(), 0u);
    EXPECT_TRUE(stack.isDirty());
    EXPECT_EQ(doc2.findNodeByUid(button)->props.getString("text", "").size(), 65u << 20);
    EXPECT_FALSE(stack.undo(doc2));
  }
}

TEST(CommandStack, AWithdrawnStepLeavesNoTrace) {
  Document doc = makeSampleDocument();
  const uint64_t button = findByType(doc, "Button")->uid;
  CommandStack stack;
  EXPECT_FALSE(stack.withdrawLast(doc));
  ASSERT_TRUE(stack.push(doc, move(button, 1), true));
  stack.markSaved();
  const std::string saved = canonicalJson(doc);
  // A run of merged edits, then withdrawn: the saved state, not modified, no
  // step, and the next edit does not fold into the step before the run.
  ASSERT_TRUE(stack.push(doc, move(button, 2), true));
  ASSERT_TRUE(stack.push(doc, move(button, 3), true));
  ASSERT_TRUE(stack.withdrawLast(doc));
  EXPECT_EQ(canonicalJson(doc), saved);
  EXPECT_FALSE(stack.isDirty());
  EXPECT_FALSE(stack.mergingOpen());
  EXPECT_EQ(stack.undoEntries().size(), 1u);
  EXPECT_TRUE(stack.redoEntries().empty());
  ASSERT_TRUE(stack.push(doc, move(button, 4), true));
  EXPECT_EQ(stack.undoEntries().size(), 2u);

  // A withdrawn step that made a node gives its uid back.
  const uint64_t nextUid = doc.nextUid;
  DesignNodePtr node = doc.cloneSubtree(*doc.findNodeByUid(button));
  ASSERT_TRUE(node);
  const uint64_t parent = doc.findNodeByUid(button)->parent->uid;
  ASSERT_TRUE(stack.push(doc, std::make_unique<AddNodeCmd>(parent, 0, std::move(node)), false));
  ASSERT_TRUE(stack.withdrawLast(doc));
  EXPECT_EQ(doc.nextUid, nextUid);
  EXPECT_EQ(stack.undoEntries().size(), 2u);
}

// With the save-time validation installed, a step that would make a valid
// design fail it is taken back without a trace; on a design that fails
// already, steps are taken, the repairing one among them.
TEST(CommandStack, DesignCheckRefusesStepsThatBreakAValidDesign) {
  Document doc = makeSampleDocument();
  CommandStack stack;
  stack.setDesignCheck(validateDocumentForGenerate);
  DesignNode& button = *findByType(doc, "Button");
  DesignNode& window = *doc.surfaces[1].tree;
  ASSERT_TRUE(stack.push(doc, std::make_unique<RenameCmd>(button.uid, "btnOk"), true));
  const std::string before = canonicalJson(doc);
  const uint64_t revision = stack.currentRevision();

  struct Case {
    const char* what;
    std::function<std::unique_ptr<Command>()> make;
    const char* refusal;
  };
  const Case cases[] = {
      {"a name that is no identifier", [&] { return std::make_unique<RenameCmd>(button.uid, "1x"); },
       "Button in window main: Invalid AutoIt variable name on widget Button."},
      {"a window width on its way to 150",
       [&] { return std::make_unique<SetPropCmd>(window.uid, "w", PropValue(int64_t{15})); },
       "Window dlg: Property 'w' on widget Window is outside its schema range."},
      {"a click action opening the main window",
       [&] { return std::make_unique<SetClickActionCmd>(button.uid, 1, "main"); },
       "Button $btnOk in window main: opensWindow must reference another non-main Window with exact casing."},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(stack.push(doc, c.make(), true)) << c.what;
    EXPECT_EQ(stack.refusal(), c.refusal) << c.what;
    EXPECT_EQ(canonicalJson(doc), before) << c.what;
    EXPECT_EQ(stack.undoEntries().size(), 1u) << c.what;
    EXPECT_EQ(stack.currentRevision(), revision) << c.what;
    EXPECT_TRUE(stack.mergingOpen()) << c.what << ": the run of typing goes on";
  }
  // The run goes on where the refused keystrokes left it: one step, undone at once.
  ASSERT_TRUE(stack.push(doc, std::make_unique<RenameCmd>(button.uid, "btnGo"), true));
  EXPECT_EQ(stack.refusal(), "");
  EXPECT_EQ(stack.undoEntries().size(), 1u);

  // A refused copy gives its uids back.
  stack.noteUidCounter(doc);
  const uint64_t counter = doc.nextUid;
  DesignNodePtr copy = doc.cloneSubtree(button);
  ASSERT_TRUE(copy);
  copy->props.set("clickAction", PropValue(int64_t{1}));
  copy->props.set("opensWindow", PropValue("main"));
  EXPECT_FALSE(stack.push(doc, std::make_unique<AddNodeCmd>(button.parent->uid, -1, std::move(copy)), false));
  EXPECT_EQ(doc.nextUid, counter);
  EXPECT_EQ(stack.undoEntries().size(), 1u);

  // A design that fails already takes steps, and the one that repairs it.
  findByType(doc, "Text")->name = "2nd";
  EXPECT_TRUE(stack.push(doc, move(button.uid, 40), false));
  EXPECT_TRUE(stack.push(doc, std::make_unique<RenameCmd>(findByType(doc, "Text")->uid, "third"), false));
  EXPECT_EQ(validateDocumentForGenerate(doc, nullptr), true);
  EXPECT_EQ(stack.undoEntries().size(), 3u);
}

namespace {
int g_checkRuns = 0;
bool countedCheck(const Document& doc, std::string* message, DesignFault* fault) {
  ++g_checkRuns;
  return validateDocumentForGenerate(doc, message, fault);
}
}  // namespace

// The history runs the design check once for each state of the design: a
// view asking after a push that passed, or after another view asked, is told
// at once; a state reached by undo, or one that fails, is checked.
TEST(CommandStack, CheckDesignRunsOnceForEachStateOfTheDesign) {
  Document doc = makeSampleDocument();
  CommandStack stack;
  stack.setDesignCheck(countedCheck);
  const uint64_t button = findByType(doc, "Button")->uid;
  std::string message;
  struct Step {
    const char* what;
    std::function<void()> act;
    int runsBefore;  // check runs the step makes before the views ask
    int viewRuns;    // runs the two views' questions make together
    bool passes;
  };
  const Step steps[] = {
      {"a fresh design", [] {}, 0, 1, true},
      {"a push that passed", [&] { ASSERT_TRUE(stack.push(doc, move(button, 5), true)); }, 1, 0, true},
      {"a merged push", [&] { ASSERT_TRUE(stack.push(doc, move(button, 6), true)); }, 1, 0, true},
      {"an undo", [&] { ASSERT_TRUE(stack.undo(doc)); }, 0, 1, true},
      {"a redo to the checked state", [&] { ASSERT_TRUE(stack.redo(doc)); }, 0, 1, true},
      {"a refused push", [&] { EXPECT_FALSE(stack.push(doc, std::make_unique<RenameCmd>(button, "1x"), true)); }, 2,
       0, true},
      {"a design broken outside the history",
       [&] {
         findByType(doc, "Text")->name = "2nd";
         stack.markModified();
       },
       0, 2, false},
      {"a push while it fails", [&] { ASSERT_TRUE(stack.push(doc, move(button, 9), false)); }, 2, 2, false},
      {"a cleared history", [&] {
         findByType(doc, "Text")->name = "third";
         stack.clear();
       },
       0, 1, true},
  };
  for (const Step& step : steps) {
    g_checkRuns = 0;
    step.act();
    EXPECT_EQ(g_checkRuns, step.runsBefore) << step.what;
    g_checkRuns = 0;
    EXPECT_EQ(stack.checkDesign(doc, &message), step.passes) << step.what;
    EXPECT_EQ(message.empty(), step.passes) << step.what;
    EXPECT_EQ(stack.checkDesign(doc, nullptr), step.passes) << step.what;
    EXPECT_EQ(g_checkRuns, step.viewRuns) << step.what;
  }
  // A new check forgets what the old one passed.
  stack.setDesignCheck(countedCheck);
  g_checkRuns = 0;
  EXPECT_TRUE(stack.checkDesign(doc, nullptr));
  EXPECT_EQ(g_checkRuns, 1);
}

// Without a design check the history knows nothing about the design: a view
// asking whether it may show the design is told no, with a reason, never
// that an unchecked design passed.
TEST(CommandStack, CheckDesignWithoutACheckDoesNotPassTheDesign) {
  Document doc = makeSampleDocument();
  CommandStack stack;
  const uint64_t button = findByType(doc, "Button")->uid;
  ASSERT_TRUE(stack.push(doc, move(button, 5), true));
  std::string message;
  EXPECT_FALSE(stack.checkDesign(doc, &message));
  EXPECT_FALSE(message.empty());
  EXPECT_FALSE(stack.checkDesign(doc, nullptr));
  // Once a check is installed the same design passes it.
  stack.setDesignCheck(validateDocumentForGenerate);
  EXPECT_TRUE(stack.checkDesign(doc, &message)) << message;
  EXPECT_TRUE(message.empty());
}

// A design that holds a value the library cannot take (opened from a file of
// an earlier version) takes every edit that leaves that value standing, and
// every edit of the flagged value itself, still beyond the limit or not (a
// long text shortened a little at a time, as a user deletes): the flag
// follows the value and goes once it fits. An edit that puts such a value on
// a control and property that had none is refused: another control's, another
// property of the flagged control, and the fixed value made too long again.
// Undo and redo bring the flags back with the values.
TEST(CommandStack, AFlaggedValueIsEditedUntilItFitsWhileNewOnesAreRefused) {
  Document doc = makeSampleDocument();
  CommandStack stack;
  stack.setDesignCheck(validateDocumentKeepingFlags);
  stack.setFlagFinder(findLibraryLimitFlags);
  DesignNode& text = *findByType(doc, "Text");
  DesignNode& button = *findByType(doc, "Button");
  text.props.set("text", PropValue(std::string(32770, 'x')));
  ASSERT_EQ(findLibraryLimitFlags(doc).size(), 1u);

  const auto set = [&](uint64_t uid, const char* key, std::string value) {
    return std::make_unique<SetPropCmd>(uid, key, PropValue(std::move(value)));
  };
  // The text's length and how many flags the design holds, all of them on it.
  const auto expectText = [&](std::size_t length, std::size_t flags) {
    EXPECT_EQ(text.props.getString("text", "").size(), length);
    const std::vector<DesignFlag> found = findLibraryLimitFlags(doc);
    ASSERT_EQ(found.size(), flags);
    for (const DesignFlag& flag : found) {
      EXPECT_EQ(flag.uid, text.uid);
      EXPECT_EQ(flag.fault.key, "text");
    }
  };
  EXPECT_TRUE(stack.push(doc, std::make_unique<RenameCmd>(button.uid, "btnOk"), false));
  EXPECT_TRUE(stack.push(doc, move(text.uid, 12), false));
  EXPECT_TRUE(stack.push(doc, set(button.uid, "text", "Go"), false));

  const struct {
    const char* what;
    uint64_t uid;
    const char* key;
    const char* type;
  } refused[] = {
      {"another control's text past the limit", button.uid, "text", "Button"},
      {"another property of the flagged control past its limit", text.uid, "tooltip", "Text"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    const std::size_t steps = stack.undoEntries().size();
    EXPECT_FALSE(stack.push(doc, set(c.uid, c.key, std::string(32769, 'y')), false));
    EXPECT_EQ(stack.refusalFault().type, c.type);
    EXPECT_EQ(stack.refusalFault().key, c.key);
    EXPECT_EQ(stack.refusalFault().valueProblem, PropValueProblem::TextTooLong);
    EXPECT_EQ(stack.undoEntries().size(), steps);
    expectText(32770, 1);
    EXPECT_EQ(button.props.getString("text", ""), "Go");
    EXPECT_EQ(text.props.getString("tooltip", ""), "");
  }

  // The flagged text edited while it stays beyond: longer, then shortened
  // one character at a time (typing merges into one step); the flag stays
  // until it fits.
  const std::size_t before = stack.undoEntries().size();
  EXPECT_TRUE(stack.push(doc, set(text.uid, "text", std::string(32771, 'x')), true));
  expectText(32771, 1);
  for (std::size_t length = 32770; length >= 32768; --length) {
    SCOPED_TRACE(length);
    EXPECT_TRUE(stack.push(doc, set(text.uid, "text", std::string(length, 'x')), true));
    EXPECT_EQ(stack.refusal(), "");
    expectText(length, length > 32768 ? 1 : 0);
  }
  EXPECT_EQ(stack.undoEntries().size(), before + 1);

  // Fixed, the text cannot go beyond again.
  EXPECT_FALSE(stack.push(doc, set(text.uid, "text", std::string(32769, 'x')), true));
  EXPECT_EQ(stack.refusalFault().key, "text");
  expectText(32768, 0);

  // Undo gives the flagged value back with its flag; redo fixes it again.
  ASSERT_TRUE(stack.undo(doc));
  expectText(32770, 1);
  ASSERT_TRUE(stack.redo(doc));
  expectText(32768, 0);
  ASSERT_TRUE(stack.undo(doc));
  // Back at the opened value, another edit of it is taken again.
  EXPECT_TRUE(stack.push(doc, set(text.uid, "text", std::string(40000, 'z')), false));
  expectText(40000, 1);
}

