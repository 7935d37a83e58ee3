// A Tabs control's pages against the tabs the library makes of its titles:
// no tab of an empty title list, none after a final "|". A page (a child's
// or the selected one) past them is a value the library does not take: it
// stands flagged in a design, and an edit that would bring it in is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "designer/document/commands/command_stack.h"
#include "designer/document/commands/property_commands.h"
#include "designer/document/validation/document_validation.h"
#include "tests/unit/commands/command_fixture.h"

namespace kiv::designer {
namespace {

using testing::addNode;
using testing::canonicalJson;
using testing::makeNode;

// main: Window { Tabs tabs { Button pageN on each of the slots } }
struct TabsDesign {
  Document doc = testing::windowOnlyDocument();
  DesignNode* tabs = nullptr;
  TabsDesign(const std::string& options, int64_t selected, const std::vector<int32_t>& slots) {
    tabs = addNode(doc, *doc.surfaces[0].tree, "Tabs");
    tabs->name = "tabs";
    tabs->props.set("options", PropValue(options));
    tabs->props.set("selected", PropValue(selected));
    for (std::size_t i = 0; i < slots.size(); ++i) {
      DesignNodePtr child = makeNode(doc, "Button");
      child->name = "page" + std::to_string(i);
      assignContainerSlot(*tabs, std::move(child))->slot = slots[i];
    }
    doc.syncSurfaceMetadata();
  }
};

TEST(TabsPages, APagePastTheLibrarysTabsIsFlaggedNamingIt) {
  const struct Case {
    const char* what;
    std::string options;
    int64_t selected;
    std::vector<int32_t> slots;
    bool flagged;
    int64_t page = 0;        // the page at fault
    int64_t tabs = 0;        // the tabs there are
    const char* child = "";  // the control on that page; "" for the selected page
  } cases[] = {
      {"a page on each of three tabs", "A|B|C", 2, {0, 1, 2}, false},
      {"a page on the empty last title", "A|B|", 1, {0, 1, 2}, true, 2, 2, "page2"},
      {"a page under an empty title list", "", 0, {0}, true, 0, 0, "page0"},
      {"no page, no titles: the selected page", "", 0, {}, true, 0, 0},
      {"selected past the tabs", "A|B|", 2, {0, 1}, true, 2, 2},
      {"the first page past the tabs is named", "A|B|", 2, {0, 3, 2}, true, 3, 2, "page1"},
      {"an empty title between two makes a tab", "A||C", 1, {1, 2}, false},
      {"an empty title before a final bar makes a tab", "A||", 1, {0, 1}, false},
      {"but none after it", "A||", 1, {2}, true, 2, 2, "page0"},
      {"a lone bar makes one tab of an empty title", "|", 0, {0}, false},
      {"a slot far past the titles is flagged, not refused", "A|B|C", 0, {7}, true, 7, 3, "page0"},
      {"fixed by typing a title", "A|B|D", 2, {0, 1, 2}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TabsDesign design(c.options, c.selected, c.slots);
    std::string message;
    // The design file takes it; the script is refused until it is fixed.
    EXPECT_TRUE(validateDocumentKeepingFlags(design.doc, &message)) << message;
    DesignFault fault;
    EXPECT_EQ(validateDocumentForGenerate(design.doc, &message, &fault), !c.flagged) << message;
    const std::vector<DesignFlag> flags = findLibraryLimitFlags(design.doc);
    ASSERT_EQ(flags.size(), c.flagged ? 1u : 0u);
    if (!c.flagged) continue;
    EXPECT_EQ(fault.widgetRule, WidgetRule::TabsPage);
    EXPECT_EQ(fault.key, "options");
    const DesignFault& flag = flags[0].fault;
    EXPECT_EQ(flags[0].uid, design.tabs->uid);
    EXPECT_EQ(flag.key, "options");
    EXPECT_EQ(flag.widgetRule, WidgetRule::TabsPage);
    EXPECT_TRUE(isLibraryLimitFault(flag));
    EXPECT_EQ(flag.found, c.page);
    EXPECT_EQ(flag.high, c.tabs);
    EXPECT_EQ(flag.childName, c.child);
    EXPECT_EQ(flag.childUid != 0, *c.child != '\0');
  }
}

// Adding a control to a Tabs puts it on a tab the library makes: the
// selected one, else the last; with no tab at all, on page 0.
TEST(TabsPages, AnAddedControlGoesToATabTheLibraryMakes) {
  const struct Case {
    const char* options;
    int64_t selected;
    int32_t slot;
  } cases[] = {{"A|B|", 5, 1}, {"A|B|C", 5, 2}, {"A|B|", 1, 1}, {"", 3, 0}, {"A||", 9, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    TabsDesign design(c.options, c.selected, {});
    DesignNode* added = insertChild(*design.tabs, makeNode(design.doc, "Button"), -1);
    EXPECT_EQ(added->slot, c.slot);
  }
}

// The titles of a Tabs with a control on each of A, B and C, edited as a
// user types into the field: deleting the C leaves "A|B|", of which the
// library makes two tabs; the keystroke is taken and page 2 waits on the
// selected tab until typing D gives "A|B|D" and takes it back to tab 2.
// Emptying the field would leave the pages on no tab at all and is refused
// saying so; typing new titles is taken.
TEST(TabsPages, TitlesThatLeaveAPageOffTheTabsAreRefusedAndTypingATitleIsTaken) {
  TabsDesign design("A|B|C", 2, {0, 1, 2});
  Document& doc = design.doc;
  const uint64_t uid = design.tabs->uid;
  CommandStack stack;
  stack.setDesignCheck(validateDocumentKeepingFlags);
  stack.setFlagFinder(findLibraryLimitFlags);
  const auto slots = [&] {
    std::vector<int32_t> out;
    for (const DesignNodePtr& child : design.tabs->children) out.push_back(child->slot);
    return out;
  };
  const auto type = [&](const std::string& text) {
    return stack.push(doc, std::make_unique<SetPropCmd>(uid, "options", PropValue(text)), true);
  };
  const std::string opened = canonicalJson(doc);

  ASSERT_TRUE(type("A|B|")) << stack.refusal();
  EXPECT_EQ(slots(), (std::vector<int32_t>{0, 1, 1}));
  EXPECT_EQ(design.tabs->props.getInt("selected", -1), 1);
  EXPECT_TRUE(findLibraryLimitFlags(doc).empty());

  ASSERT_TRUE(type("A|B|D")) << stack.refusal();
  EXPECT_EQ(design.tabs->props.getString("options", ""), "A|B|D");
  EXPECT_EQ(slots(), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(design.tabs->props.getInt("selected", -1), 2);
  EXPECT_TRUE(findLibraryLimitFlags(doc).empty());

  stack.closeMerging();
  const std::string typed = canonicalJson(doc);
  EXPECT_FALSE(type(""));
  EXPECT_EQ(stack.refusalFault().widgetRule, WidgetRule::TabsPage);
  EXPECT_EQ(stack.refusalFault().key, "options");
  EXPECT_EQ(stack.refusalFault().found, 0);
  EXPECT_EQ(stack.refusalFault().high, 0);
  EXPECT_EQ(stack.refusalFault().childName, "page0");
  EXPECT_TRUE(canonicalJson(doc) == typed);
  ASSERT_TRUE(stack.undo(doc));
  EXPECT_TRUE(canonicalJson(doc) == opened);
  ASSERT_TRUE(stack.redo(doc));
  ASSERT_TRUE(type("X")) << stack.refusal();
  ASSERT_TRUE(type("X|")) << stack.refusal();
  ASSERT_TRUE(type("X|Y")) << stack.refusal();
  EXPECT_TRUE(findLibraryLimitFlags(doc).empty());
  std::string message;
  EXPECT_TRUE(validateDocumentForGenerate(doc, &message)) << message;
}

// A design holding a page past the tabs (from an earlier version) is edited
// while the page stays flagged; typing the missing title fixes it, and undo
// gives the design back as it opened.
TEST(TabsPages, AFlaggedTabsIsFixedByTypingATitle) {
  TabsDesign design("A|B|", 1, {0, 1, 2});
  Document& doc = design.doc;
  const std::string opened = canonicalJson(doc);
  CommandStack stack;
  stack.setDesignCheck(validateDocumentKeepingFlags);
  stack.setFlagFinder(findLibraryLimitFlags);
  const uint64_t uid = design.tabs->uid;
  ASSERT_EQ(findLibraryLimitFlags(doc).size(), 1u);
  // Still past the tabs: taken, the flag standing.
  ASSERT_TRUE(stack.push(doc, std::make_unique<SetPropCmd>(uid, "options", PropValue("A|Bb|")), true))
      << stack.refusal();
  EXPECT_EQ(findLibraryLimitFlags(doc).size(), 1u);
  ASSERT_TRUE(stack.push(doc, std::make_unique<SetPropCmd>(uid, "options", PropValue("A|Bb|C")), true))
      << stack.refusal();
  EXPECT_TRUE(findLibraryLimitFlags(doc).empty());
  EXPECT_EQ(design.tabs->children[2]->slot, 2);
  std::string message;
  EXPECT_TRUE(validateDocumentForGenerate(doc, &message)) << message;
  ASSERT_TRUE(stack.undo(doc));
  EXPECT_TRUE(canonicalJson(doc) == opened);
  EXPECT_EQ(findLibraryLimitFlags(doc).size(), 1u);
}

}  // namespace
}  // namespace kiv::designer
