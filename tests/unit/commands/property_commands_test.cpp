#include "designer/document/commands/property_commands.h"

#include <gtest/gtest.h>

#include <random>

#include "designer/catalog/list_formats.h"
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

// A Tabs node titled `titles` with one page on each title (page i on tab i)
// and tab `selected` selected.
DesignNode* makeTitledTabs(Document& doc, const std::string& titles, int64_t selected) {
  DesignNode* tabs = addNode(doc, *doc.surfaces[0].tree, "Tabs");
  tabs->props.set("options", PropValue(titles));
  tabs->props.set("selected", PropValue(selected));
  const auto count = static_cast<int32_t>(splitPipe(titles).size());
  for (int32_t page = 0; page < count; ++page) {
    DesignNodePtr child = makeNode(doc, "Panel");
    child->slot = page;
    assignContainerSlot(*tabs, std::move(child));
  }
  return tabs;
}

// What the stack holds is one history entry: undo brings back `before`, redo
// the state the entry left.
void expectOneUndoStep(Document& doc, CommandStack& stack, const std::string& before) {
  EXPECT_EQ(stack.undoEntries().size(), 1u);
  const std::string after = canonicalJson(doc);
  ASSERT_TRUE(stack.undo(doc));
  EXPECT_EQ(canonicalJson(doc), before);
  ASSERT_TRUE(stack.redo(doc));
  EXPECT_EQ(canonicalJson(doc), after);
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
      // No title survives: the new titles take the pages in order.
      {"A|B|C|D", 2, {0, 1, 2}},
      // A title edited in place keeps its page where it stands.
      {"X|Yq|Z", 2, {0, 1, 2}},
      {"X|Y|Zq", 2, {0, 1, 2}},
      {"X||Z", 2, {0, 1, 2}},       // a title emptied
      {"Xa|Yb|Zc", 2, {0, 1, 2}},   // every title retyped in one step
      {"Q|X|Yq|Z", 3, {1, 2, 3}},   // one added before, one edited
      {"Y|X|Zq", 2, {1, 0, 2}},     // two swapped, one edited
      // Two titles joined by deleting the bar between them: both pages go to
      // the joined title, which holds the letters of both.
      {"X|YZ", 1, {0, 1, 1}},
      {"XY|Z", 1, {0, 0, 1}},
      // A title replaced by two: its page goes to the first of them.
      {"X|P|Q|Z", 3, {0, 1, 3}},
      // X and Y pasted back, Z's title replaced by Q: as many titles are left
      // on both sides, and they pair up.
      {"Q|X|Y", 0, {1, 2, 0}},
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
  expectOneUndoStep(doc, stack, before);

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

// Title edits, each run pushed letter by letter or in one step into one
// merged history entry: after every step each page (page i started on tab i)
// and the selection are where the row says, one undo restores the start and
// a redo the end. Equal titles must not pull a page away from its own tab.
TEST(SetPropCmd, TabsPagesKeepTheirTitlesThroughEqualTitles) {
  struct Step {
    const char* titles;
    std::vector<int32_t> slots;
    int64_t selected;
  };
  struct Case {
    const char* start;
    int64_t selected;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      // A letter typed before a title and the title's old letter deleted.
      {"A|B|C", 0, {{"CA|B|C", {0, 1, 2}, 0}, {"C|B|C", {0, 1, 2}, 0}}},
      // A title cleared, retyped as its neighbour's twin, then extended.
      {"A|B|C", 0, {{"A||C", {0, 1, 2}, 0}, {"A|A|C", {0, 1, 2}, 0}, {"Ab|A|C", {0, 1, 2}, 0}}},
      // A new title pasted or typed in front moves every page right, also
      // the one titled like it: letters typed in the run carry no page.
      {"A|B|C", 0, {{"C|A|B|C", {1, 2, 3}, 1}}},
      {"A|B|C", 2, {{"CA|B|C", {0, 1, 2}, 2}, {"C|A|B|C", {1, 2, 3}, 3}}},
      // Reordered in one step: pages and selection follow their titles;
      // equal titles keep their order.
      {"X|Y|Z", 2, {{"Z|X|Y", {1, 2, 0}, 0}}},
      {"B|A|B", 2, {{"A|B|B", {1, 0, 2}, 2}}},
      {"C|A|B|C", 3, {{"A|B|C|C", {2, 0, 1, 3}, 3}}},
      {"B|B|A", 0, {{"A|B|B", {1, 2, 0}, 1}}},
      // A paste that brings a title back more often than it went moves none
      // of them: a page stays by its letters, and a title left takes the
      // first free title of its text.
      {"Ab|A", 0, {{"A|A|B", {0, 1}, 0}}},
      {"A|A|C", 0, {{"D|A|A|A", {1, 2, 3}, 1}}},
      // A removed title's page falls back to the selection or the last tab;
      // the others stay with their titles, equal ones included.
      {"X|Y|Z", 2, {{"X|Y", {0, 1, 1}, 1}}},
      {"A|B|A|B", 0, {{"A|A|B", {0, 0, 1, 2}, 0}}},
      {"A|AB|C", 2, {{"AB|C", {1, 0, 1}, 1}}},
      {"A|B|C", 0, {{"A||C", {0, 1, 2}, 0}, {"A|C", {0, 0, 1}, 0}}},
      // Titles that repeat, removed at a place they fit several times: the
      // latest ones went.
      {"A|B|A|B", 0, {{"A|B", {0, 1, 0, 0}, 0}}},
      // The selected title removed: the selection keeps its index.
      {"A|B|C", 0, {{"B|C", {0, 0, 1}, 0}}},
      // An empty title the run makes takes no waiting page; once a letter is
      // typed into it, it does.
      {"A|B|C", 0, {{"A|C", {0, 0, 1}, 0}, {"A||C", {0, 0, 2}, 0}, {"A|D|C", {0, 1, 2}, 0}}},
      // A bar typed at a title's end leaves it; the titles after it move.
      {"A|B", 1, {{"A||B", {0, 2}, 2}}},
      // A whole title pasted before its twin: the twin's page goes with it.
      {"AB|AB", 1, {{"AB|A|AB", {0, 2}, 2}}},
      // Joined: both pages on the joined title. Split: the page goes where
      // most of its letters went, the first piece on a tie.
      {"A|B|C", 2, {{"AB|C", {0, 0, 1}, 1}}},
      {"Abc|D", 1, {{"A|bc|D", {1, 2}, 2}}},
      {"Ab|D", 1, {{"A|b|D", {0, 2}, 2}}},
      // The last title emptied has no tab: its page waits on the selected
      // tab, and the selection falls back to the last tab.
      {"A|B|C", 2, {{"A|B|", {0, 1, 1}, 1}}},
      // The library makes no tab after a final "|" and none of an empty
      // text: removed titles fall back to the last tab it builds, or tab 0.
      {"A|B|C", 2, {{"A|", {0, 0, 0}, 0}}},
      {"A|B|C", 2, {{"", {0, 0, 0}, 0}}},
      // A paste that replaces the whole list pairs the new titles with the
      // old ones in order; a page left over falls back.
      {"X|Y|Z", 2, {{"Xa|Yb|Zc", {0, 1, 2}, 2}}},
      {"A|B|C", 1, {{"P|Q", {0, 1, 1}, 1}}},
  };
  for (const Case& c : cases) {
    Document doc = makeSampleDocument();
    DesignNode* tabs = makeTitledTabs(doc, c.start, c.selected);
    const std::string before = canonicalJson(doc);
    CommandStack stack;
    for (const Step& step : c.steps) {
      SCOPED_TRACE(std::string(c.start) + " -> " + step.titles);
      ASSERT_TRUE(stack.push(doc, std::make_unique<SetPropCmd>(tabs->uid, "options", PropValue(step.titles)), true));
      EXPECT_EQ(slotsOf(*tabs), step.slots);
      EXPECT_EQ(tabs->props.getInt("selected", -9), step.selected);
    }
    SCOPED_TRACE(c.start);
    expectOneUndoStep(doc, stack, before);
  }
}

namespace {

// The texts a field holds as a user edits it, one per keystroke or paste.
struct Typing {
  std::vector<std::string> texts;
  std::string now;
  explicit Typing(std::string start) : now(std::move(start)) {}
  // Backspace from the end until the field is empty.
  Typing& eraseAll() {
    while (!now.empty()) texts.push_back(now.erase(now.size() - 1));
    return *this;
  }
  // `count` letters taken away by Backspace from the end.
  Typing& backspace(std::size_t count) {
    while (count-- > 0 && !now.empty()) texts.push_back(now.erase(now.size() - 1));
    return *this;
  }
  // The letter before `at` deleted by Backspace.
  Typing& backspaceAt(std::size_t at) {
    texts.push_back(now.erase(at - 1, 1));
    return *this;
  }
  // The letter at `at` deleted by Delete.
  Typing& deleteAt(std::size_t at) {
    texts.push_back(now.erase(at, 1));
    return *this;
  }
  // `letters` typed one by one at `at` (the end by default).
  Typing& type(const std::string& letters, std::size_t at = std::string::npos) {
    if (at == std::string::npos) at = now.size();
    for (char letter : letters) texts.push_back(now.insert(at++, 1, letter));
    return *this;
  }
  // The whole text selected and `letters` typed over it.
  Typing& typeOverAll(const std::string& letters) {
    now = letters.substr(0, 1);
    texts.push_back(now);
    return type(letters.substr(1));
  }
  // One paste (or a selection typed over) leaving the field holding `text`.
  Typing& paste(const std::string& text) {
    texts.push_back(now = text);
    return *this;
  }
};

}  // namespace

// Title edits as a user makes them, each a run of keystrokes and pastes that
// one undo step merges, checked as the designer checks every step (a step the
// library would not build, such as an empty list, is refused and the typing
// goes on): the pages end where the edit means, however it was typed, and the
// selected page with them.
TEST(SetPropCmd, TabsPagesFollowTheirTitlesThroughAWholeTypingRun) {
  struct Case {
    const char* what;
    const char* start;
    int64_t selected;
    Typing typing;
    std::vector<int32_t> slots;
    int64_t selectedAfter;
  };
  const Case cases[] = {
      {"erased key by key, new titles typed", "A|B|C", 1, Typing("A|B|C").eraseAll().type("X|Y|Z"), {0, 1, 2}, 1},
      {"all selected, new titles typed over it", "A|B|C", 2, Typing("A|B|C").typeOverAll("X|Y|Z"), {0, 1, 2}, 2},
      {"a title and its bar typed in front", "A|B|C", 0, Typing("A|B|C").type("C|", 0), {1, 2, 3}, 1},
      {"a new title and its bar typed in front", "A|B|C", 2, Typing("A|B|C").type("N|", 0), {1, 2, 3}, 3},
      {"titles sharing letters pasted in another order", "Account|Advanced|C", 0,
       Typing("Account|Advanced|C").paste("Advanced|Account|C"), {1, 0, 2}, 1},
      {"reordered with shared ends", "AB|Ax|C|D", 0, Typing("AB|Ax|C|D").paste("Ax|AB|C|D"), {1, 0, 2, 3}, 1},
      {"one title the other's end", "xB|B", 1, Typing("xB|B").paste("B|xB"), {1, 0}, 0},
      {"one title the other's start", "Tab2é|Tab2", 0, Typing("Tab2é|Tab2").paste("Tab2|Tab2é"), {1, 0}, 1},
      {"a whole title pasted before an empty one", "|A|B", 0, Typing("|A|B").paste("N||A|B"), {1, 2, 3}, 1},
      {"a whole title typed before an empty one", "|A|B", 0, Typing("|A|B").type("N|", 0), {1, 2, 3}, 1},
      {"a whole title pasted before an empty one, shared letters", "|A|Tab2B", 2,
       Typing("|A|Tab2B").paste("Ba||A|Tab2B"), {1, 2, 3}, 3},
      // Letters typed into the last title, empty when the run began, then a
      // bar typed in front of them: the page stays with its letters, and the
      // bar makes an empty title before them.
      {"the last title typed, then a bar in front of it", "A|B|", 0, Typing("A|B|").type("C").type("|", 4),
       {0, 1, 3}, 0},
      {"a title typed after the last one, then a bar in front of it", "||A", 1,
       Typing("||A").paste("|A").type("|A").type("|", 3), {0, 3, 1}, 3},
      // Edits that leave every page where it was.
      {"a letter typed in front, the old one deleted", "A|B|C", 0, Typing("A|B|C").paste("CA|B|C").paste("C|B|C"),
       {0, 1, 2}, 0},
      {"a title cleared, retyped as its neighbour's twin, extended", "A|B|C", 0,
       Typing("A|B|C").paste("A||C").paste("A|A|C").paste("Ab|A|C"), {0, 1, 2}, 0},
      // A title deleted and a new one typed in the same run: the new title
      // takes the page that waited.
      {"a title replaced by one typed after the rest", "A|B|C", 0, Typing("A|B|C").paste("A|C").type("|D"), {0, 2, 1},
       0},
      // The waiting page takes the title of its own text before one in order,
      // also where the texts carry CR bytes.
      {"a title deleted, then another and it pasted after the rest", "A|B|C", 0,
       Typing("A|B|C").paste("A|C").paste("A|C|X|B"), {0, 3, 1}, 0},
      {"a title with a CR deleted, then another and it pasted after the rest", "A|B\r|C", 0,
       Typing("A|B\r|C").paste("A|C").paste("A|C|X|B"), {0, 3, 1}, 0},
      {"a title replaced by one typed after the rest, a CR pasted in", "A|B|C", 0,
       Typing("A|B|C").paste("A\r|C").type("|D"), {0, 2, 1}, 0},
      // A joined title counts as made when its oldest part was: "a" came
      // before W's page began to wait, so "ab" takes no page.
      {"a title pasted in front, W deleted, another joined to the first, P deleted", "P|W|Q", 2,
       Typing("P|W|Q").paste("a|P|W|Q").paste("a|P|Q").paste("a|b|P|Q").paste("ab|P|Q").paste("ab|Q"), {1, 1, 1}, 1},
      // While the selected page waits, the selection stays on the tab it was
      // on as that tab's title moves.
      {"the selected title deleted between titles typed in front", "A|B|C", 1,
       Typing("A|B|C").type("N|", 0).paste("N|A|C").type("M|", 0), {2, 3, 3}, 3},
      // Titles pasted in another order carry their letters as letters of the
      // start: split again, A's page stays with the A.
      {"titles pasted in another order, one extended and split", "A|B", 0,
       Typing("A|B").paste("B|A").type("bcd").type("|", 3), {1, 0}, 1},
      // Tab's "b" stayed outside the paste and now ends Gob: it is Tab's no
      // more, and counts as typed there.
      {"titles pasted in another order sharing a last letter, then split", "Go|Tab", 0,
       Typing("Go|Tab").paste("Tab|Gob").type("|", 6), {1, 0}, 1},
      // A retyped title split: its page goes where most of its letters went,
      // the first piece on a tie.
      {"a title retyped, then split in half", "A|B", 1, Typing("A|B").paste("A|Cd").type("|", 3), {0, 1}, 1},
      {"a title retyped, then split after its first letter", "A|B", 1, Typing("A|B").paste("A|Cde").type("|", 3),
       {0, 2}, 2},
      // The empty title, joined to B, holds a letter of the start: a title
      // typed in front of the joined one takes neither page.
      {"a letter typed into an empty title, joined to the next, a title typed in front", "A||B", 1,
       Typing("A||B").type("x", 2).paste("A|xyB").type("N|", 2), {0, 2, 2}, 2},
      // One keystroke that fits at several places of "|||" is read where the
      // last edit ended.
      {"a title selected, a bar typed over it, then Backspace", "A||B", 1,
       Typing("A||B").paste("|||B").backspaceAt(1), {0, 1, 2}, 1},
      {"a letter typed into the first empty title, then Delete", "|||A", 2, Typing("|||A").type("A", 0).deleteAt(1),
       {0, 1, 1, 2}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": \"" + c.start + "\"");
    Document doc = windowOnlyDocument();
    DesignNode* tabs = makeTitledTabs(doc, c.start, c.selected);
    doc.syncSurfaceMetadata();
    const std::string before = canonicalJson(doc);
    CommandStack stack;
    stack.setDesignCheck(validateDocumentKeepingFlags);
    stack.setFlagFinder(findLibraryLimitFlags);
    for (const std::string& text : c.typing.texts)
      stack.push(doc, std::make_unique<SetPropCmd>(tabs->uid, "options", PropValue(text)), true);
    EXPECT_EQ(tabs->props.getString("options", ""), c.typing.now);
    EXPECT_EQ(slotsOf(*tabs), c.slots);
    EXPECT_EQ(tabs->props.getInt("selected", -9), c.selectedAfter);
    EXPECT_TRUE(findLibraryLimitFlags(doc).empty());
    expectOneUndoStep(doc, stack, before);
  }
}

// Runs of a few edits that reading each edit against the text before it gets
// right, and a run must keep: each row is one undo step, one control per tab,
// the design checked at every step as the designer checks it, and every step
// taken.
TEST(SetPropCmd, TabsPagesKeepWhatEachEditReadAloneGetsRight) {
  struct Case {
    const char* what;
    const char* start;
    int64_t selected;
    Typing typing;
    std::vector<int32_t> slots;
    int64_t selectedAfter;
  };
  const Case cases[] = {
      // C's page waits on the tab selected then (A's), not on the tab
      // selected when the run began.
      {"a bar pasted in front, then the last title deleted", "A|B|C", 0,
       Typing("A|B|C").paste("|A|B|C").paste("|A|B"), {1, 2, 1}, 1},
      {"\"|A\" pasted over \"A|\"", "A||C", 0, Typing("A||C").paste("|A|C"), {1, 0, 2}, 1},
      {"B emptied, then \"A|\" deleted", "A|B|C", 2, Typing("A|B|C").paste("A||C").paste("|C"), {1, 0, 1}, 1},
      {"a title pasted in front of the only one, which is then retyped", "B", 0,
       Typing("B").paste("A|B").paste("A|C"), {1}, 1},
      {"B retyped as x, then \"x|A\" pasted over \"A|x\"", "A|B|C", 1,
       Typing("A|B|C").paste("A|x|C").paste("x|A|C"), {1, 0, 2}, 0},
      // The keystroke that leaves "A|B|" is taken: C's control waits on the
      // selected tab until D is typed.
      {"the last title deleted key by key, then D typed", "A|B|C", 0, Typing("A|B|C").backspace(1).type("D"),
       {0, 1, 2}, 0},
      {"the last title and its bar deleted, then D typed", "A|B|C", 2, Typing("A|B|C").backspace(2).type("|D"),
       {0, 1, 2}, 2},
      // The last "A" comes back in the paste and takes its page along; AA's
      // letter read onto that title goes with the titles left, to BA.
      {"\"A|BA\" pasted over \"AA|A\"", "A|AA|A", 2, Typing("A|AA|A").paste("A|A|BA"), {0, 2, 1}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": \"" + c.start + "\"");
    Document doc = windowOnlyDocument();
    DesignNode* tabs = makeTitledTabs(doc, c.start, c.selected);
    doc.syncSurfaceMetadata();
    const std::string before = canonicalJson(doc);
    CommandStack stack;
    stack.setDesignCheck(validateDocumentKeepingFlags);
    stack.setFlagFinder(findLibraryLimitFlags);
    for (const std::string& text : c.typing.texts)
      EXPECT_TRUE(stack.push(doc, std::make_unique<SetPropCmd>(tabs->uid, "options", PropValue(text)), true)) << text;
    EXPECT_EQ(tabs->props.getString("options", ""), c.typing.now);
    EXPECT_EQ(slotsOf(*tabs), c.slots);
    EXPECT_EQ(tabs->props.getInt("selected", -9), c.selectedAfter);
    expectOneUndoStep(doc, stack, before);
  }

  // Midway through the last rows: the control of the emptied title waits on
  // the selected tab, and the command names it.
  Document doc = windowOnlyDocument();
  DesignNode* tabs = makeTitledTabs(doc, "A|B|C", 2);
  doc.syncSurfaceMetadata();
  CommandStack stack;
  stack.setDesignCheck(validateDocumentKeepingFlags);
  stack.setFlagFinder(findLibraryLimitFlags);
  ASSERT_TRUE(stack.push(doc, std::make_unique<SetPropCmd>(tabs->uid, "options", PropValue("A|B|")), true));
  const auto* run = dynamic_cast<const SetPropCmd*>(stack.undoEntries().back().command.get());
  EXPECT_EQ(run->pagesOnFallback, (std::vector<uint64_t>{tabs->children[2]->uid}));
  EXPECT_EQ(run->fallbackPage, 1);
  EXPECT_EQ(slotsOf(*tabs), (std::vector<int32_t>{0, 1, 1}));
  EXPECT_EQ(tabs->props.getInt("selected", -9), 1);
}

// While a run has taken a control's title away, the control waits on the
// fallback page and the command names it; a title the run makes later takes
// it back off, and a refused step changes neither.
TEST(SetPropCmd, ARunNamesTheControlsItLeftOnTheFallbackPage) {
  Document doc = windowOnlyDocument();
  DesignNode* tabs = makeTitledTabs(doc, "A|B|C", 2);
  doc.syncSurfaceMetadata();
  const uint64_t onB = tabs->children[1]->uid, onC = tabs->children[2]->uid;
  CommandStack stack;
  stack.setDesignCheck(validateDocumentKeepingFlags);
  stack.setFlagFinder(findLibraryLimitFlags);
  const auto type = [&](const char* text) {
    return stack.push(doc, std::make_unique<SetPropCmd>(tabs->uid, "options", PropValue(text)), true);
  };
  const auto run = [&] { return dynamic_cast<const SetPropCmd*>(stack.undoEntries().back().command.get()); };

  ASSERT_TRUE(type("A|C"));
  EXPECT_EQ(run()->pagesOnFallback, (std::vector<uint64_t>{onB}));
  EXPECT_EQ(run()->fallbackPage, 1);
  EXPECT_EQ(slotsOf(*tabs), (std::vector<int32_t>{0, 1, 1}));
  ASSERT_TRUE(type("A"));
  EXPECT_EQ(run()->pagesOnFallback, (std::vector<uint64_t>{onB, onC}));
  EXPECT_EQ(run()->fallbackPage, 0);
  EXPECT_FALSE(type(""));  // no tab at all: refused
  EXPECT_EQ(run()->pagesOnFallback, (std::vector<uint64_t>{onB, onC}));
  ASSERT_TRUE(type("A|D"));
  EXPECT_EQ(run()->pagesOnFallback, (std::vector<uint64_t>{onC}));
  // The selection stays on A, the tab it was on; C's control waits there.
  EXPECT_EQ(run()->fallbackPage, 0);
  EXPECT_EQ(tabs->props.getInt("selected", -9), 0);
  EXPECT_EQ(slotsOf(*tabs), (std::vector<int32_t>{0, 1, 0}));
  ASSERT_TRUE(type("A|D|E"));
  EXPECT_TRUE(run()->pagesOnFallback.empty());
  EXPECT_EQ(slotsOf(*tabs), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(tabs->props.getInt("selected", -9), 2);
}

// Random one-step edits of titles over a two-letter alphabet, so that equal
// titles are common. An edit inside one title moves no page. A whole title
// inserted, or removed with its bar, leaves every other page on its own
// title, in order; a removed title's page is the one that falls back.
TEST(SetPropCmd, RandomTitleEditsKeepPagesOnTheirTitles) {
  std::mt19937 random(20261217);
  const auto pick = [&](std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound)(random); };
  const auto letters = [&](std::size_t most) {
    std::string text(pick(most), 'A');
    for (char& letter : text) letter = pick(1) ? 'A' : 'B';
    return text;
  };
  for (int round = 0; round < 3000; ++round) {
    std::string titles;
    const std::size_t count = 1 + pick(3);
    for (std::size_t i = 0; i < count; ++i) titles += (i ? "|" : "") + letters(2);
    // Where each title starts and ends in the text.
    std::vector<std::size_t> starts, ends;
    for (std::size_t at = 0;; ++at) {
      starts.push_back(at);
      at = titles.find('|', at);
      ends.push_back(at == std::string::npos ? titles.size() : at);
      if (at == std::string::npos) break;
    }
    const std::size_t title = pick(count - 1);
    const int kind = static_cast<int>(pick(2));
    std::string edited = titles;
    if (kind == 0) {
      const std::size_t from = starts[title] + pick(ends[title] - starts[title]);
      const std::size_t to = from + pick(ends[title] - from);
      edited.replace(from, to - from, letters(2));
    } else if (kind == 1) {
      if (pick(1))
        edited.insert(starts[title], letters(2) + "|");
      else
        edited.insert(ends[title], "|" + letters(2));
    } else {
      if (count == 1) continue;
      if (title + 1 < count)
        edited.erase(starts[title], ends[title] + 1 - starts[title]);
      else
        edited.erase(starts[title] - 1, ends[title] + 1 - starts[title]);
    }
    if (edited == titles) continue;
    const int64_t selected = static_cast<int64_t>(pick(count - 1));
    SCOPED_TRACE("\"" + titles + "\" -> \"" + edited + "\", tab " + std::to_string(selected) + " selected");

    Document doc = windowOnlyDocument();
    DesignNode* tabs = makeTitledTabs(doc, titles, selected);
    SetPropCmd edit(tabs->uid, "options", PropValue(edited));
    ASSERT_TRUE(edit.apply(doc));
    const std::vector<int32_t> slots = slotsOf(*tabs);
    const int64_t selectedAfter = tabs->props.getInt("selected", -9);
    EXPECT_EQ(selectedAfter, slots[static_cast<std::size_t>(selected)]);
    const auto tabsAfter = static_cast<std::size_t>(tabPageCount(edited));
    const auto tabsBefore = static_cast<std::size_t>(tabPageCount(titles));
    if (kind == 0) {
      // The last title emptied has no tab: its page waits on the selected tab.
      for (std::size_t i = 0; i < count; ++i)
        ASSERT_EQ(slots[i], i < tabsAfter || i >= tabsBefore ? static_cast<int32_t>(i) : selectedAfter);
      continue;
    }
    // With equal titles around it, a different one of them may count as the
    // removed one: some title must explain the result.
    const std::vector<std::string> oldTitles = splitPipe(titles), newTitles = splitPipe(edited);
    // A removed title's page waits on the tab selected after the edit.
    const int64_t fallback = selectedAfter;
    bool explained = false;
    for (std::size_t gone = 0; gone < count && !explained; ++gone) {
      if (kind == 1 && gone != 0) break;
      const std::size_t skip = kind == 1 ? count : gone;
      if (kind == 2 && slots[skip] != fallback) continue;
      explained = true;
      int32_t previous = -1;
      for (std::size_t i = 0; i < count && explained; ++i) {
        if (i == skip) continue;
        // An empty title that the removal left last has no tab: its page
        // waits on the selected tab, when it had a tab before.
        if (oldTitles[i].empty() && newTitles.back().empty() && i < tabsBefore && tabsAfter < newTitles.size() &&
            slots[i] == fallback)
          continue;
        const auto slot = static_cast<std::size_t>(slots[i]);
        // An empty title with a title inserted right at it may go to the
        // inserted title, as a title typed into it would.
        explained = slots[i] > previous && slot < newTitles.size() &&
                    (newTitles[slot] == oldTitles[i] || (kind == 1 && oldTitles[i].empty()));
        previous = slots[i];
      }
    }
    EXPECT_TRUE(explained) << ::testing::PrintToString(slots);
  }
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

  // Through a run of edits the index is the one the run began with: an item
  // shortened away and typed back is selected again, and one undo restores
  // the start.
  Document doc = makeSampleDocument();
  DesignNode* combo = addNode(doc, *findByType(doc, "Panel"), "Combo");
  combo->props.set("options", PropValue("a|b|c"));
  combo->props.set("selected", PropValue(int64_t{2}));
  const std::string before = canonicalJson(doc);
  CommandStack stack;
  ASSERT_TRUE(stack.push(doc, std::make_unique<SetPropCmd>(combo->uid, "options", PropValue("a|b")), true));
  EXPECT_EQ(combo->props.getInt("selected", -1), 1);
  ASSERT_TRUE(stack.push(doc, std::make_unique<SetPropCmd>(combo->uid, "options", PropValue("a|b|d")), true));
  EXPECT_EQ(combo->props.getInt("selected", -1), 2);
  expectOneUndoStep(doc, stack, before);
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
