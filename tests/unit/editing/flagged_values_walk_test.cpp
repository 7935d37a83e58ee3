// Every tool that takes a whole control or list, walked through a design
// that holds values beyond the library's limits (a flagged control, and a
// container holding one): each keeps every value, with its flag, or is
// refused saying which value it would have brought in; none resets or drops
// a value without saying so, and undo gives the design back as it was.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "designer/catalog/widget_catalog.h"
#include "designer/document/commands/command_stack.h"
#include "designer/document/commands/node_commands.h"
#include "designer/document/commands/property_commands.h"
#include "designer/document/document_json.h"
#include "designer/document/editing/edit_plans.h"
#include "designer/document/validation/document_validation.h"
#include "tests/unit/commands/command_fixture.h"

namespace kiv::designer {
namespace {

using testing::addNode;
using testing::canonicalJson;

const WidgetCatalog& catalog() { return WidgetCatalog::instance(); }

// main: Window { Panel form { Panel box (tooltip beyond the limit) { Text note (text beyond the limit),
//                                 Tabs tabs "A|B|" { Button on page 0, 1 and 2: page 2 on no tab } },
//                             Button send (a notification without text), DataView grid (300 columns,
//                             rows of 300 cells), Input code (value longer than its maximum length) } }
// dlg:  Window { Column }
struct FlaggedDesign {
  Document doc = testing::makeSampleDocument();
  DesignNode* form = nullptr;
  DesignNode* box = nullptr;
  DesignNode* note = nullptr;
  DesignNode* tabs = nullptr;
  DesignNode* lastPage = nullptr;
  DesignNode* send = nullptr;
  DesignNode* grid = nullptr;
  DesignNode* code = nullptr;
  DesignNode* dialogColumn = nullptr;

  FlaggedDesign() {
    form = addNode(doc, *doc.surfaces[0].tree, "Panel");
    form->name = "form";
    box = addNode(doc, *form, "Panel");
    box->name = "box";
    box->props.set("tooltip", PropValue(std::string(40000, 't')));
    note = addNode(doc, *box, "Text");
    note->name = "note";
    note->props.set("text", PropValue(std::string(40000, 'x')));
    tabs = addNode(doc, *box, "Tabs");
    tabs->name = "tabs";
    tabs->props.set("options", PropValue("A|B|"));
    for (int32_t page = 0; page < 3; ++page) {
      DesignNodePtr button = catalog().createNode("Button", doc);
      button->name = "page" + std::to_string(page);
      button->slot = page;
      lastPage = assignContainerSlot(*tabs, std::move(button));
    }
    send = addNode(doc, *form, "Button");
    send->name = "send";
    send->props.set("clickAction", PropValue(int64_t{3}));
    send->props.set("notifyTitle", PropValue(""));
    grid = addNode(doc, *form, "DataView");
    grid->name = "grid";
    std::string columns = "c1", row = "v1";
    for (int i = 2; i <= 300; ++i) {
      columns += "|c" + std::to_string(i);
      row += "\tv" + std::to_string(i);
    }
    grid->props.set("columns", PropValue(columns));
    grid->props.set("rows", PropValue(row + "\n" + row));
    code = addNode(doc, *form, "Input");
    code->name = "code";
    code->props.set("value", PropValue("ABCDEF"));
    code->props.set("maxLength", PropValue(int64_t{3}));
    dialogColumn = testing::findByType(doc, "Column", 1);
    doc.syncSurfaceMetadata();
  }
};

// Each flagged value, by control and property, with the value it holds.
std::map<std::pair<uint64_t, std::string>, PropValue> flaggedValues(const Document& doc) {
  std::map<std::pair<uint64_t, std::string>, PropValue> values;
  for (const DesignFlag& flag : findLibraryLimitFlags(doc)) {
    const DesignNode* node = doc.findNodeByUid(flag.uid);
    const PropValue* value = node != nullptr ? node->props.find(flag.fault.key) : nullptr;
    values[{flag.uid, flag.fault.key}] = value != nullptr ? *value : PropValue("<missing>");
  }
  return values;
}

// Every property of every node, by uid, and the pane or page it lies on
// (as the property "<slot>"): what a tool must not lose.
std::map<uint64_t, PropertyMap> everyValue(const Document& doc) {
  std::map<uint64_t, PropertyMap> values;
  for (const DesignSurface& surface : doc.surfaces) {
    std::vector<const DesignNode*> pending{surface.tree.get()};
    while (!pending.empty()) {
      const DesignNode* node = pending.back();
      pending.pop_back();
      values[node->uid] = node->props;
      values[node->uid].set("<slot>", PropValue(int64_t{node->slot}));
      for (const DesignNodePtr& child : node->children) pending.push_back(child.get());
    }
  }
  return values;
}

TEST(FlaggedValuesWalk, EveryToolKeepsEachValueOrIsRefusedSayingWhich) {
  {
    FlaggedDesign design;
    // tooltip, text, the Tabs' page, notification, columns, rows, value
    ASSERT_EQ(findLibraryLimitFlags(design.doc).size(), 7u);
  }
  enum class Outcome { KeepsEveryValue, Refused };
  struct Tool {
    const char* what;
    std::function<std::unique_ptr<Command>(FlaggedDesign&)> plan;
    Outcome outcome;
    // For a refusal: the property the refusal names.
    const char* refusedKey = "";
  };
  const Tool tools[] = {
      {"convert the flagged Text to a Heading",
       [](FlaggedDesign& d) { return std::make_unique<ChangeTypeCmd>(d.note->uid, "Heading", d.note->dir); },
       Outcome::KeepsEveryValue},
      {"convert the Button without notification text to a Link",
       [](FlaggedDesign& d) { return std::make_unique<ChangeTypeCmd>(d.send->uid, "Link", d.send->dir); },
       Outcome::KeepsEveryValue},
      {"convert the Input to a TextArea",
       [](FlaggedDesign& d) { return std::make_unique<ChangeTypeCmd>(d.code->uid, "TextArea", d.code->dir); },
       Outcome::KeepsEveryValue},
      {"rename the flagged Text",
       [](FlaggedDesign& d) { return std::make_unique<RenameCmd>(d.note->uid, "remark"); }, Outcome::KeepsEveryValue},
      {"rename the flagged Tabs",
       [](FlaggedDesign& d) { return std::make_unique<RenameCmd>(d.tabs->uid, "pages"); }, Outcome::KeepsEveryValue},
      {"convert the control on the page past the tabs to a Link",
       [](FlaggedDesign& d) { return std::make_unique<ChangeTypeCmd>(d.lastPage->uid, "Link", d.lastPage->dir); },
       Outcome::KeepsEveryValue},
      {"move the flagged Tabs to another window",
       [](FlaggedDesign& d) { return std::make_unique<ReparentCmd>(d.tabs->uid, d.dialogColumn->uid, 0); },
       Outcome::KeepsEveryValue},

      {"move the container holding a flagged Text to another window",
       [](FlaggedDesign& d) { return std::make_unique<ReparentCmd>(d.box->uid, d.dialogColumn->uid, 0); },
       Outcome::KeepsEveryValue},
      {"group the container and the Button",
       [](FlaggedDesign& d) {
         SelectionSet selection;
         selection.primary = d.box->uid;
         selection.extra = {d.send->uid};
         return planGroup(groupMembers(d.doc, selection), catalog().createNode("Panel", d.doc)).command;
       },
       Outcome::KeepsEveryValue},
      {"ungroup the container holding the flagged Text",
       [](FlaggedDesign& d) { return planUngroup(d.box).command; }, Outcome::KeepsEveryValue},
      {"delete the container holding the flagged Text",
       [](FlaggedDesign& d) { return planDelete({d.box->uid}); }, Outcome::KeepsEveryValue},
      {"duplicate the container holding the flagged Text",
       [](FlaggedDesign& d) { return planDuplicateMany(catalog(), d.doc, {d.box->uid}).command; }, Outcome::Refused,
       "tooltip"},
      {"duplicate the flagged Tabs",
       [](FlaggedDesign& d) { return planDuplicateMany(catalog(), d.doc, {d.tabs->uid}).command; }, Outcome::Refused,
       "options"},
      {"paste a copy of the flagged Tabs",
       [](FlaggedDesign& d) {
         return std::make_unique<AddNodeCmd>(d.form->uid, -1, d.doc.cloneSubtree(*copySubtree(*d.tabs)));
       },
       Outcome::Refused, "options"},
      {"paste a copy of the flagged grid",
       [](FlaggedDesign& d) {
         return std::make_unique<AddNodeCmd>(d.form->uid, -1, d.doc.cloneSubtree(*copySubtree(*d.grid)));
       },
       Outcome::Refused, "columns"},
  };
  for (const Tool& tool : tools) {
    SCOPED_TRACE(tool.what);
    FlaggedDesign design;
    Document& doc = design.doc;
    CommandStack stack;
    stack.setDesignCheck(validateDocumentKeepingFlags);
    stack.setFlagFinder(findLibraryLimitFlags);
    const std::string before = canonicalJson(doc);
    const auto flagsBefore = flaggedValues(doc);
    const auto valuesBefore = everyValue(doc);
    std::unique_ptr<Command> command = tool.plan(design);
    ASSERT_NE(command, nullptr);
    const bool taken = stack.push(doc, std::move(command), false);
    if (tool.outcome == Outcome::Refused) {
      EXPECT_FALSE(taken);
      EXPECT_EQ(stack.refusalFault().key, tool.refusedKey);
      EXPECT_TRUE(isLibraryLimitFault(stack.refusalFault()));
      EXPECT_TRUE(canonicalJson(doc) == before) << "a refused tool changed the design";
      continue;
    }
    ASSERT_TRUE(taken) << stack.refusal();
    // Each flagged value stands where it stood, with its flag, unless the
    // tool deleted its control (which undo brings back).
    const auto flagsAfter = flaggedValues(doc);
    const auto valuesAfter = everyValue(doc);
    for (const auto& [where, value] : flagsBefore) {
      if (valuesAfter.count(where.first) == 0) continue;
      ASSERT_EQ(flagsAfter.count(where), 1u) << where.second;
      EXPECT_TRUE(flagsAfter.at(where) == value) << where.second;
    }
    EXPECT_LE(flagsAfter.size(), flagsBefore.size());
    // Every other value of every control the tool kept is kept too; a
    // conversion says in its losses what it did not keep.
    for (const auto& [uid, props] : valuesBefore) {
      if (valuesAfter.count(uid) == 0) continue;
      for (const auto& [key, value] : props) {
        const PropValue* now = valuesAfter.at(uid).find(key);
        if (now == nullptr) continue;  // a key of the old type only, named in the conversion's losses
        EXPECT_TRUE(*now == value) << uid << "." << key;
      }
    }
    EXPECT_FALSE(validateDocumentForGenerate(doc, nullptr));
    ASSERT_TRUE(stack.undo(doc));
    EXPECT_TRUE(canonicalJson(doc) == before) << "undo did not give the design back";
  }
}

// Saving and opening again keeps every flagged value; the script stays
// refused, naming each of them.
TEST(FlaggedValuesWalk, SaveAndOpenKeepEveryFlaggedValue) {
  FlaggedDesign design;
  std::string message;
  const std::string saved = writeDocumentJson(design.doc, &message);
  ASSERT_EQ(message, "");
  Document reopened;
  ASSERT_TRUE(readDocumentJson(saved, reopened, &message)) << message;
  EXPECT_EQ(flaggedValues(reopened), flaggedValues(design.doc));
  EXPECT_TRUE(writeDocumentJson(reopened, &message) == saved);
  DesignFault fault;
  EXPECT_FALSE(validateDocumentForGenerate(reopened, &message, &fault));
  EXPECT_TRUE(isLibraryLimitFault(fault));
}

}  // namespace
}  // namespace kiv::designer
