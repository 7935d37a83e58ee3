/*
 * Exercises the design document validator by taking a known-good sample, changing one aspect of it
 * and comparing the exact message and rule that come back. Small helpers locate or grow nodes in
 * the sample, and a table of changes runs through the read-only form, with passing rows set beside
 * failing ones to pin each limit. Further tests cover the normalising form, which repairs the
 * document in place before accepting it, the direct tree and handler checks on a single window,
 * and a write and read through the JSON format. Every test builds its own document, so they can
 * run in any order.
 */
#include "designer/document/validation/document_validation.h"

#include <gtest/gtest.h>

#include <functional>

#include "designer/document/validation/value_checks.h"
#include "tests/unit/commands/command_fixture.h"

using namespace kiv::designer;
using namespace kiv::designer::testing;

namespace {

// Turns a verdict into one comparable string: "" for a pass, else the reported message. The preset
// text matters when validation fails without writing a message, because "untouched" then comes
// back instead of something that could pass for success.
std::string readOnly(const Document& doc) {
  std::string message = "untouched";
  return visit_document<kReadOnlyValidation>(doc, &message) ? "" : message;
}

// Dereferences the tree directly, so the surface must exist and still own its root; a change that
// resets a tree must not call this for the same surface afterwards.
DesignNode& root(Document& doc, std::size_t surface = 0) { return *doc.surfaces[surface].tree; }
// Looks the node up by its current type on every call, so a change that rewrites the type has to
// be the last use of this helper on that node. The type must occur in the document, as the result
// is dereferenced.
DesignNode& button(Document& doc) { return *findByType(doc, "Button"); }
DesignNode& panel(Document& doc) { return *findByType(doc, "Panel"); }

// A chain of `count` Panels below the main root, the deepest at depth count + 1.
void nestPanels(Document& doc, int count) {
  // Each new Panel becomes the parent of the next. The root is depth 1, so 127 Panels end at depth
  // 128, the last one accepted, and 128 Panels end at 129.
  DesignNode* at = &root(doc);
  for (int i = 0; i < count; ++i) at = addNode(doc, *at, "Panel");
}

// Flat Panels below the main root until the document holds `total` nodes.
void fillTo(Document& doc, std::size_t total) {
  // Counted before the Column is added, since the Column is itself node present + 1. The total
  // asked for must be larger than this count, because the Column is added in any case.
  const std::size_t present = allNodes(doc).size();
  DesignNode& column = *addNode(doc, root(doc), "Column");
  // Adds total - present - 1 Panels, leaving room for the Column. With 20 nodes present and a
  // total of 32, the Column is number 21 and i runs from 21 to 31, adding 11 more. Keeping them
  // flat stops the depth limit from firing before the node limit.
  for (std::size_t i = present + 1; i < total; ++i) addNode(doc, column, "Panel");
}

// Each four-byte UTF-8 sequence added here is one character but two UTF-16 code units. A count of
// 300 gives 300 characters, 600 units and 1200 bytes, which lets a row show that a limit is
// measured in units and not in characters.
std::string astral(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += "\xF0\x9F\x98\x80";
  return out;
}

}  // namespace

// The baseline for the table below: its rows apply their change to this same sample, so if this
// test fails, their messages no longer say anything about the change.
TEST(DocumentValidation, SampleDocumentPasses) {
  Document doc = makeSampleDocument();
  EXPECT_EQ(readOnly(doc), "");
}

// One broken document per message; "" marks the passing side of a boundary.
TEST(DocumentValidation, BrokenDocumentsAndTheirMessages) {
  using Change = std::function<void(Document&)>;
  // One row of the table: a label for the failure output, the change applied to a fresh sample,
  // and the outcome expected from it.
  struct Case {
    const char* what;
    Change change;
    // The whole text, including the location in front. Document-wide faults have none, a surface
    // gives "Window" and its id, and a node gives its type and window. Where the usual name is
    // unusable a substitute appears: an id with a dot becomes "#2", the position counted from one,
    // and an unknown type is called "Widget".
    std::string message;
    DesignRule rule;  // the reason the designer words
  };
  // The first row breaks two things at once, the active id and the schema version, to pin their
  // order: the missing active tree is reported first. Clearing the surfaces gives that same answer
  // rather than the one about 1 to 128 surfaces, so this check also comes before the count.
  const Case cases[] = {
      // Document level.
      {"active id names no surface", [](Document& d) { d.activeSurfaceId = "nowhere"; d.schemaVersion = 5; },
       "Document has no active design tree.", DesignRule::NoActiveTree},
      {"no surfaces", [](Document& d) { d.surfaces.clear(); }, "Document has no active design tree.", DesignRule::NoActiveTree},
      {"schema 5", [](Document& d) { d.schemaVersion = 5; }, "Only the current Designer schema version is supported.", DesignRule::SchemaVersion},
      {"128 surfaces",
       [](Document& d) {
         // The sample already has three surfaces, so starting at 3 adds 125 and ends at exactly
         // 128. They are added as non-main because a second main surface would break a different
         // rule.
         for (int i = 3; i < 128; ++i) d.surfaces.push_back(makeSurface(d, "w" + std::to_string(i), false));
       },
       "", DesignRule::None},
      {"129 surfaces",
       [](Document& d) {
         // One more than the row above: 126 added to the sample's three makes 129, the first count
         // refused.
         for (int i = 3; i < 129; ++i) d.surfaces.push_back(makeSurface(d, "w" + std::to_string(i), false));
       },
       "A design document must contain 1 to 128 surfaces.", DesignRule::SurfaceCount},
      {"ids differing only in case", [](Document& d) { d.surfaces[1].id = "Main"; },
       "Window Main: Invalid or duplicate design surface metadata.", DesignRule::SurfaceId},
      {"id with a dot", [](Document& d) { d.surfaces[1].id = "dlg.2"; },
       "Window #2: Invalid or duplicate design surface metadata.", DesignRule::SurfaceId},
      {"surface without tree", [](Document& d) { d.surfaces[2].tree.reset(); },
       "Window about: Every design surface must own a Window root.", DesignRule::WindowRoot},
      {"surface with a Panel root", [](Document& d) { d.surfaces[2].tree = makeNode(d, "Panel"); },
       "Window about: Every design surface must own a Window root.", DesignRule::WindowRoot},
      {"no main surface", [](Document& d) { d.surfaces[0].isMain = false; },
       "The design document must contain exactly one main surface.", DesignRule::MainWindowCount},
      {"two main surfaces", [](Document& d) { d.surfaces[1].isMain = true; },
       "The design document must contain exactly one main surface.", DesignRule::MainWindowCount},
      {"width 120", [](Document& d) { root(d, 1).props.set("w", PropValue(int64_t{120})); }, "", DesignRule::None},
      {"width 119", [](Document& d) { root(d, 1).props.set("w", PropValue(int64_t{119})); },
       "Window dlg: Property 'w' on widget Window is outside its schema range.", DesignRule::PropertyValue},
      {"120 x 80 and 16384 x 16384",
       [](Document& d) {
         // Puts both ends of the size range into one document, the smallest window on one surface
         // and the largest on another. The ends are inclusive; width 119 and height 16385 are
         // refused in rows of their own.
         root(d, 1).props.set("w", PropValue(int64_t{120}));
         root(d, 1).props.set("h", PropValue(int64_t{80}));
         root(d, 2).props.set("w", PropValue(int64_t{16384}));
         root(d, 2).props.set("h", PropValue(int64_t{16384}));
       },
       "", DesignRule::None},
      {"title of 512 units", [](Document& d) { root(d, 1).props.set("title", PropValue(std::string(512, 't'))); }, "", DesignRule::None},
      {"title of 513 units", [](Document& d) { root(d, 1).props.set("title", PropValue(std::string(513, 't'))); },
       "Window dlg: Invalid Window root metadata.", DesignRule::WindowTitle},
      {"title of 600 units in 300 characters", [](Document& d) { root(d, 1).props.set("title", PropValue(astral(300))); },
       "Window dlg: Invalid Window root metadata.", DesignRule::WindowTitle},
      {"modal main window", [](Document& d) { root(d).props.set("modal", PropValue(true)); },
       "Window main: The main Window cannot be modal.", DesignRule::MainWindowModal},
      {"modal child window", [](Document& d) { root(d, 1).props.set("modal", PropValue(true)); }, "", DesignRule::None},
      {"opens another child window",
       [](Document& d) {
         // The reference rows all set clickAction to the same value, so they differ only in the
         // target and in the window that holds the button. Here the button is in "main" and
         // "about" is another child window, which is accepted.
         button(d).props.set("clickAction", PropValue(int64_t{1}));
         button(d).props.set("opensWindow", PropValue("about"));
       },
       "", DesignRule::None},
      {"opens the main window",
       [](Document& d) {
         // The target is both the main window and the button's own window, as this button lives in
         // "main". The next row separates the two conditions.
         button(d).props.set("clickAction", PropValue(int64_t{1}));
         button(d).props.set("opensWindow", PropValue("main"));
       },
       "Button in window main: opensWindow must reference another non-main Window with exact casing.", DesignRule::OpensWindowTarget},
      {"opens its own window",
       [](Document& d) {
         // A button inside "dlg" is needed here: its target is a child window, so the only thing
         // wrong is that the window would open itself.
         DesignNode& b = *findByType(d, "Button", 2);  // in "dlg"
         b.props.set("clickAction", PropValue(int64_t{1}));
         b.props.set("opensWindow", PropValue("dlg"));
       },
       "Button in window dlg: opensWindow must reference another non-main Window with exact casing.", DesignRule::OpensWindowTarget},
      {"opens a window in other letter case",
       [](Document& d) {
         // Surface ids that differ only in case count as duplicates, yet a reference must match
         // the casing exactly. "About" therefore does not reach the surface "about".
         button(d).props.set("clickAction", PropValue(int64_t{1}));
         button(d).props.set("opensWindow", PropValue("About"));
       },
       "Button in window main: opensWindow must reference another non-main Window with exact casing.", DesignRule::OpensWindowTarget},
      {"one handler for two arities",
       [](Document& d) {
         // Handler names are matched without regard to case, so these two spellings mean one
         // function, while click and change call back with different signatures. The fault lands
         // on the Input, the second user of the name, and quotes its spelling.
         button(d).events["click"] = "OnSave";
         findByType(d, "Input")->events["change"] = "onsave";
       },
       "Input in window main: AutoIt handler 'onsave' is reused with incompatible callback signatures.", DesignRule::HandlerSignature},
      {"one handler for a click and a close",
       [](Document& d) {
         // Sharing a name is allowed when the callbacks agree in signature, even with other casing
         // and in another window. Together with the row above this shows that the signature
         // decides, not the reuse.
         button(d).events["click"] = "OnSave";
         root(d, 1).events["close"] = "ONSAVE";
       },
       "", DesignRule::None},
      // Tree level.
      {"depth 128", [](Document& d) { nestPanels(d, 127); }, "", DesignRule::None},
      {"depth 129", [](Document& d) { nestPanels(d, 128); }, "Panel in window main: Designer schema limit exceeded.", DesignRule::TreeDepth},
      {"32768 nodes", [](Document& d) { fillTo(d, 32768); }, "", DesignRule::None},
      {"32769 nodes", [](Document& d) { fillTo(d, 32769); }, "Panel in window about: Designer schema limit exceeded.", DesignRule::NodeCount},
      {"unknown type", [](Document& d) { button(d).type = "Buton"; },
       "Widget in window main: Unknown widget type: Buton", DesignRule::UnknownType},
      {"uid 0", [](Document& d) { button(d).uid = 0; }, "Button in window main: Invalid or duplicate design node uid.", DesignRule::NodeUid},
      {"one uid in two windows", [](Document& d) { root(d, 2).children[0]->uid = button(d).uid; },
       "Panel in window about: Invalid or duplicate design node uid.", DesignRule::NodeUid},
      {"name of 128 bytes", [](Document& d) { button(d).name = std::string(128, 'n'); }, "", DesignRule::None},
      {"name of 129 bytes", [](Document& d) { button(d).name = std::string(129, 'n'); },
       "Button in window main: Invalid or oversized widget name on Button.", DesignRule::NodeNameTooLong},
      {"name that is not UTF-8", [](Document& d) { root(d).name = "\xC0\x80"; },
       "Window main: Invalid or oversized widget name on Window.", DesignRule::NodeNameTooLong},
      {"reserved word as a name", [](Document& d) { button(d).name = "If"; }, "", DesignRule::None},
      {"window named in prose", [](Document& d) { root(d).name = "主 窗口 1"; }, "", DesignRule::None},
      {"name starting with a digit", [](Document& d) { panel(d).name = "1st"; },
       "Panel in window main: Invalid AutoIt variable name on widget Panel.", DesignRule::NodeNameNotIdentifier},
      {"unknown property", [](Document& d) { button(d).props.set("bogus", PropValue(int64_t{1})); },
       "Button in window main: Unknown property 'bogus' on widget Button.", DesignRule::UnknownProperty},
      {"property of the wrong kind", [](Document& d) { findByType(d, "Slider")->props.set("value", PropValue(5.0)); },
       "Slider in window main: Property 'value' on widget Slider must be integer.", DesignRule::PropertyKind},
      {"text too large", [](Document& d) { button(d).props.set("text", PropValue(std::string(1048577, 'x'))); },
       "Button in window main: Property 'text' on widget Button is larger than 1048576 bytes.", DesignRule::PropertyValue},
      {"text not UTF-8", [](Document& d) { button(d).props.set("text", PropValue("\xFF")); },
       "Button in window main: Property 'text' on widget Button is not valid UTF-8.", DesignRule::PropertyValue},
      {"double not finite",
       [](Document& d) {
         // NumberInput is used because its value is a double. On a Slider, whose value must be an
         // integer, the kind check would refuse any double before finiteness was looked at.
         addNode(d, panel(d), "NumberInput")->props.set("value", PropValue(std::numeric_limits<double>::infinity()));
       },
       "NumberInput in window main: Property 'value' on widget NumberInput must be finite.", DesignRule::PropertyValue},
      {"integer beyond 32 bits", [](Document& d) { findByType(d, "Slider")->props.set("value", PropValue(int64_t{2147483648})); },
       "Slider in window main: Property 'value' on widget Slider exceeds the supported integer range.", DesignRule::PropertyValue},
      {"integer out of range", [](Document& d) { root(d).props.set("h", PropValue(int64_t{16385})); },
       "Window main: Property 'h' on widget Window is outside its schema range.", DesignRule::PropertyValue},
      {"enum index equal to the option count",
       [](Document& d) {
         // Reads the number of options from the catalog so that the row still sits on the boundary
         // when options are added. Valid indexes run from 0 to count - 1; with four options, 4
         // would be the first one refused.
         const auto count = WidgetCatalog::instance().find("Button")->findProp("variant")->options.size();
         button(d).props.set("variant", PropValue(static_cast<int64_t>(count)));
       },
       "Button in window main: Property 'variant' on widget Button has an invalid enum value.", DesignRule::PropertyValue},
      {"enum index -1", [](Document& d) { button(d).props.set("variant", PropValue(int64_t{-1})); },
       "Button in window main: Property 'variant' on widget Button has an invalid enum value.", DesignRule::PropertyValue},
      {"missing property", [](Document& d) { button(d).props.erase("text"); },
       "Button in window main: Missing property 'text' on widget Button.", DesignRule::MissingProperty},
      {"button with children", [](Document& d) { addNode(d, button(d), "Text"); },
       "Button in window main: Non-container widget has child nodes: Button", DesignRule::NotContainer},
      {"root window with a parent link", [](Document& d) { root(d, 2).parent = &button(d); },
       "Window about: Window node cannot have a parent.", DesignRule::WindowHasParent},
      {"font family 8", [](Document& d) { button(d).fontFamily = 8; },
       "Button in window main: Widget layout fields are outside the supported range: Button.", DesignRule::LayoutRange},
      {"x beyond a million", [](Document& d) { button(d).x = 1000001; },
       "Button in window main: Widget layout fields are outside the supported range: Button.", DesignRule::LayoutRange},
      {"negative width", [](Document& d) { button(d).w = -1; },
       "Button in window main: Widget layout fields are outside the supported range: Button.", DesignRule::LayoutRange},
      {"disabled 2", [](Document& d) { button(d).disabled = 2; },
       "Button in window main: Widget layout fields are outside the supported range: Button.", DesignRule::LayoutRange},
      {"three SplitPane children",
       [](Document& d) {
         DesignNode& split = *findByType(d, "SplitPane");
         DesignNodePtr third = makeNode(d, "Panel");
         // The slot is in range but already taken by the second pane. The message still names the
         // child limit on the SplitPane itself, so the number of children is judged before the
         // slots of the single children.
         third->slot = 1;
         // The node is attached by hand, so its parent link has to be set as well, or the row
         // would also break the parent rule. Both fields are written before the move, which leaves
         // `third` empty.
         third->parent = &split;
         split.children.push_back(std::move(third));
       },
       "SplitPane in window main: SplitPane exceeds its child limit.", DesignRule::ChildLimit},
      {"font family on a Slider", [](Document& d) { findByType(d, "Slider")->fontFamily = 1; },
       "Slider in window main: Widget carries a layout/style field unsupported by its renderer: Slider.", DesignRule::UnsupportedField},
      {"grow on a Slider", [](Document& d) { findByType(d, "Slider")->grow = 3; }, "", DesignRule::None},
      {"unknown event", [](Document& d) { button(d).events["change"] = "OnChange"; },
       "Button in window main: Unknown event 'change' on widget Button.", DesignRule::UnknownEvent},
      {"handler that is a keyword", [](Document& d) { button(d).events["click"] = "Func"; },
       "Button in window main: Invalid event handler on widget Button.", DesignRule::HandlerName},
      {"handler of 129 bytes", [](Document& d) { button(d).events["click"] = std::string(129, 'h'); },
       "Button in window main: Invalid event handler on widget Button.", DesignRule::HandlerName},
      {"handler of 128 bytes", [](Document& d) { button(d).events["click"] = std::string(128, 'h'); }, "", DesignRule::None},
      {"empty handler", [](Document& d) { button(d).events["click"] = ""; },
       "Button in window main: Invalid event handler on widget Button.", DesignRule::HandlerName},
      // Names the file format allows although a script cannot define them
      // (a built-in, an export, a window's Build function): the script
      // commands refuse those, the document stays valid.
      {"handler named like a built-in function", [](Document& d) { button(d).events["click"] = "msgBOX"; }, "", DesignRule::None},
      {"close handler named like an export", [](Document& d) { root(d).events["close"] = "_UI_Run"; }, "", DesignRule::None},
      {"handler named like a window builder", [](Document& d) { button(d).events["click"] = "BuildDlg"; }, "", DesignRule::None},
      {"text of exactly 1 MiB",
       [](Document& d) { addNode(d, panel(d), "Input")->props.set("value", PropValue(std::string(1048576, 'x'))); },
       "", DesignRule::None},
      {"caption longer than the creator takes",
       [](Document& d) { button(d).props.set("text", PropValue(std::string(32769, 'x'))); },
       "Button in window main: Property 'text' on widget Button is longer than 32768 UTF-16 code units.",
       DesignRule::PropertyValue},
      {"widget rule", [](Document& d) { addNode(d, panel(d), "Rate")->props.set("value", PropValue(int64_t{6})); },
       "Rate in window main: Rate value cannot exceed max: Rate", DesignRule::WidgetRule},
      {"combo selection past its options", [](Document& d) { addNode(d, panel(d), "Combo")->props.set("selected", PropValue(int64_t{3})); },
       "Combo in window main: Selected option index is out of range: Combo", DesignRule::WidgetRule},
      {"null child", [](Document& d) { panel(d).children.push_back(nullptr); },
       "Panel in window main: Null design child.", DesignRule::MissingChild},
      {"child linked to another parent", [](Document& d) { panel(d).children[0]->parent = &root(d); },
       "Button in window main: Design tree parent pointer is inconsistent.", DesignRule::ParentLink},
      {"SplitPane pane 2", [](Document& d) { findByType(d, "SplitPane")->children[1]->slot = 2; },
       "Row in window main: SplitPane child slot must be 0 or 1.", DesignRule::SplitPaneSlot},
      {"SplitPane panes both 0", [](Document& d) { findByType(d, "SplitPane")->children[1]->slot = 0; },
       "Row in window main: SplitPane child slots must be unique.", DesignRule::SplitPaneSlotTaken},
      {"Tabs page 2 of 2", [](Document& d) {
         DesignNode& tabs = *findByType(d, "Tabs");
         // Two titles make pages 0 and 1, so slot 2 is the first one past the end. This is
         // reported on the Tabs widget as a widget rule, whereas a negative slot is reported on
         // the child under a rule of its own.
         tabs.props.set("options", PropValue("a|b"));
         tabs.children[1]->slot = 2;
       },
       "Tabs in window main: Tabs page must lie on a tab the titles make: Tabs", DesignRule::WidgetRule},
      {"Tabs page 2 after a final bar", [](Document& d) {
         DesignNode& tabs = *findByType(d, "Tabs");
         // A final bar does not open a third tab: the titles still make pages 0 and 1, and slot 2
         // is refused just as without the bar.
         tabs.props.set("options", PropValue("a|b|"));
         tabs.children[1]->slot = 2;
       },
       "Tabs in window main: Tabs page must lie on a tab the titles make: Tabs", DesignRule::WidgetRule},
      {"Tabs page -1", [](Document& d) { findByType(d, "Tabs")->children[0]->slot = -1; },
       "Panel in window main: Tabs child slot must reference an existing page.", DesignRule::TabsSlot},
      {"Panel child with a slot", [](Document& d) { panel(d).children[0]->slot = 0; },
       "Button in window main: Only SplitPane or Tabs children may carry a container slot.", DesignRule::SlotNotAllowed},
      {"nested window", [](Document& d) { addNode(d, panel(d), "Window"); },
       "Window in window main: A Window cannot be nested inside another design tree.", DesignRule::NestedWindow},
  };
  for (const Case& c : cases) {
    // Built anew for each row, because a change leaves its document broken and would spill into
    // the next row.
    Document doc = makeSampleDocument();
    c.change(doc);
    // A non-fatal check labelled with the row's name, so one wrong row does not hide the results
    // of those after it.
    EXPECT_EQ(readOnly(doc), c.message) << c.what;
    DesignFault fault;
    fault.rule = DesignRule::NodeUid;  // replaced on failure, untouched on success
    // Runs the same document again without a message pointer, which shows that the rule is
    // delivered even when nobody asks for the text. This is possible because the read-only form
    // takes a const document and leaves it as the change made it.
    visit_document<kReadOnlyValidation>(doc, nullptr, WindowReferences::Checked, &fault);
    // On passing rows the table's rule is not consulted; what counts there is that the preset
    // value survived.
    EXPECT_EQ(fault.rule, c.message.empty() ? DesignRule::NodeUid : c.rule) << c.what;
  }
}

// Calls the tree check directly on a root that belongs to no surface, so the message arrives
// without the window location that the document check puts in front.
TEST(DocumentValidation, TreeRootsOutsideADocument) {
  Document doc;
  DesignNodePtr orphan = makeNode(doc, "Panel");
  // Passed by reference as a running total, so the caller picks the starting point and can carry
  // it from one tree to the next.
  int32_t count = 0;
  std::set<uint64_t> uids;
  std::string message;
  EXPECT_FALSE(validateTree(*orphan, count, uids, &message));
  EXPECT_EQ(message, "Only a Window may be a design tree root.");
  // The counter and the uid set keep what the walk added.
  EXPECT_EQ(count, 1);
  // The uid is recorded although the tree was refused. A repeated check of the same tree needs a
  // fresh set, or its own uid would count as a duplicate.
  EXPECT_EQ(uids.count(orphan->uid), 1u);
}

// Gathers several faults the normalising form can mend in one document, then proves that the same
// document passes the read-only form afterwards.
TEST(DocumentValidation, NormalisingRepairs) {
  Document doc = makeSampleDocument();
  DesignNode& b = button(doc);
  // Removed properties are refused as missing by the read-only form; the normalising form puts the
  // defaults back.
  b.props.erase("text");
  b.props.erase("variant");
  DesignNode& child = *panel(doc).children[1];
  // The node stays in the Panel's child list and only its back link is wrong. Ownership decides,
  // so the repair is expected to point the link at the Panel again.
  child.parent = &root(doc);
  root(doc, 1).props.set("title", PropValue("对话框"));
  // The surface's own title and width now disagree with the properties of its root node. The root
  // is the source: its values must overwrite these copies, not the other way round.
  doc.surfaces[1].title = "stale";
  doc.surfaces[1].w = 1;
  doc.nextUid = 1;
  uint64_t largest = 0;
  // Taken before the repair, which adds no nodes, so the largest uid is still the same when
  // nextUid is compared with it below.
  for (DesignNode* n : allNodes(doc)) largest = std::max(largest, n->uid);

  // Confirms that the document really is refused at the start; without this the repairs below
  // would prove little.
  EXPECT_NE(readOnly(doc), "");
  std::string message = "kept";
  // Fatal on failure, since the expectations that follow only make sense on a repaired document.
  // The preset message must survive: success leaves the string alone.
  ASSERT_TRUE(visit_document<kNormalisingValidation>(doc, &message));
  EXPECT_EQ(message, "kept");
  // The fallback "" differs from the default caption, so this can only pass if the property was
  // really put back. `b` was taken before the repair and is still used here, as nodes are repaired
  // in place and not replaced.
  EXPECT_EQ(b.props.getString("text", ""), "按钮");
  // The default index is 0, so the fallback is -1 to tell a restored property from one that is
  // still absent.
  EXPECT_EQ(b.props.getInt("variant", -1), 0);
  EXPECT_EQ(child.parent, &panel(doc));
  EXPECT_EQ(doc.surfaces[1].title, "对话框");
  EXPECT_EQ(doc.surfaces[1].w, root(doc, 1).props.getInt("w", 0));
  EXPECT_EQ(doc.nextUid, largest + 1);
  EXPECT_EQ(readOnly(doc), "");

  // The read-only instance does not hold nextUid to the uids in use.
  doc.nextUid = 1;
  // A pass from the read-only form therefore says nothing about nextUid; it is the normalising run
  // that lifts it above the largest uid.
  EXPECT_EQ(readOnly(doc), "");

  // A refusal in the normalising form is reported like the read-only one.
  b.name = "1st";
  // Not everything is mended: a name that starts with a digit is refused, not rewritten, and this
  // time the "kept" text is replaced.
  EXPECT_FALSE(visit_document<kNormalisingValidation>(doc, &message));
  EXPECT_EQ(message, "Button in window main: Invalid AutoIt variable name on widget Button.");
}

// Covers the entry point used before generating, then the two lower-level checks as a caller would
// combine them for one window.
TEST(DocumentValidation, ForGenerateAndSingleWindows) {
  Document doc = makeSampleDocument();
  std::string message = "stale";
  EXPECT_TRUE(validateDocumentForGenerate(doc, &message));
  // Differs from visit_document, which leaves the string alone on success: here the old text is
  // cleared.
  EXPECT_EQ(message, "");
  doc.schemaVersion = 7;
  EXPECT_FALSE(validateDocumentForGenerate(doc, &message));
  EXPECT_EQ(message, "Only the current Designer schema version is supported.");

  // One child window alone, as its preview checks it.
  int32_t count = 0;
  std::set<uint64_t> uids;
  std::map<std::string, int32_t> arities;
  // The document still carries the refused schema version from above. That does not matter here,
  // because these two checks receive a tree and never see the document.
  EXPECT_TRUE(validateTree(root(doc, 1), count, uids, &message));
  EXPECT_TRUE(checkHandlerSignatures(root(doc, 1), arities, &message));
  // The count includes the Window root, so "dlg" has three nodes below it. Adding to that window
  // in the sample means changing this number.
  EXPECT_EQ(count, 4);
}

// Whatever the design file keeps, validation accepts once it is read back:
// the writer and the reader both run it.
TEST(DocumentValidation, AcceptsWhatTheFileFormatRoundTrips) {
  Document doc = makeSampleDocument();
  button(doc).events["click"] = "OnClick";
  button(doc).name = "btnOk";
  // The unsigned value is too large for int32_t, so it is stored as the negative number -15720400.
  // The row checks that a colour with its top bit set survives the file with its sign.
  findByType(doc, "Text")->fgColor = static_cast<int32_t>(0xFF102030u);
  // Mixes text outside ASCII with a control character, which JSON may only hold in escaped form,
  // so both writing and reading have to treat it properly.
  root(doc).props.set("title", PropValue("标题 \x1F"));
  std::string message;
  const std::string text = writeDocumentJson(doc, &message);
  // An empty string is the writer's sign of failure, so the message is printed and the test stops
  // before trying to read nothing.
  ASSERT_FALSE(text.empty()) << message;
  Document back;
  ASSERT_TRUE(readDocumentJson(text, back, &message)) << message;
  EXPECT_EQ(readOnly(back), "");
  // Compares the second output with the first byte for byte. A value changed or dropped while
  // reading would show up here even if the document still passed validation.
  EXPECT_EQ(writeDocumentJson(back, &message), text);
}
