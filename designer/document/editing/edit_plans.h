#pragma once
// The designer's editing and arrangement actions worked out on the document
// without changing it: which nodes a multi-selection acts on, where an added
// or copied node goes, and the one command (a composite when several nodes
// change) that performs an action, or nothing when the action is refused.
// The shell pushes the command and updates the canvas, inspector and status.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "designer/document/commands/command.h"
#include "designer/document/document.h"

namespace kiv::designer {

class WidgetCatalog;

// The canvas selection: the primary node (0 none) and the further ones (never
// holding the primary).
struct SelectionSet {
  uint64_t primary = 0;
  std::set<uint64_t> extra;
};
// The primary and the further selected uids together.
std::set<uint64_t> wholeSelection(const SelectionSet& selection);

// Labels of the composite commands, shown as the undo step's name.
inline constexpr char kDeleteManyLabel[] = "批量删除";
inline constexpr char kDuplicateManyLabel[] = "批量复制";
inline constexpr char kGroupLabel[] = "成组";
inline constexpr char kUngroupLabel[] = "取消成组";
inline constexpr char kAlignLabel[] = "对齐/分布";
inline constexpr char kMatchSizeLabel[] = "统一尺寸";

// Offset of a duplicated or pasted node in a parent that places its children absolutely.
inline constexpr int32_t kCopyOffset = 16;
// Height of a new Column without one of its own in a parent that lays out its children.
inline constexpr int32_t kFlowColumnHeight = 80;

// Moves a copy by kCopyOffset in both directions, stopping at the largest
// coordinate rather than wrapping.
void offsetCopy(DesignNode& node);

// The selected nodes an action on the whole selection takes, in ascending uid
// order: without the active surface's root, uids no node has, nodes without a
// parent, and nodes one of whose ancestors is selected too.
std::vector<uint64_t> selectedTopLevelUids(const Document& document, const SelectionSet& selection);

// Where a new or copied node goes. A Window target with children gives way to
// its first container child (appending there); with none, the window and the
// index stay.
struct InsertTarget {
  DesignNode* parent = nullptr;
  int32_t index = -1;  // -1 appends
};
InsertTarget redirectWindowTarget(const WidgetCatalog& catalog, InsertTarget target);
// The target of a palette click for the selected node (null: none selected).
InsertTarget paletteTarget(const WidgetCatalog& catalog, Document& document, DesignNode* selected);
// The target of a paste for the selected node, before the window redirect.
InsertTarget pasteTarget(const WidgetCatalog& catalog, Document& document, DesignNode* selected);

// Deletes the nodes: one DeleteNodeCmd, or a composite for several. Null for none.
std::unique_ptr<Command> planDelete(const std::vector<uint64_t>& uids);

// A node of a copy whose click action opened a window it cannot open where
// the copy goes, and which the copy therefore leaves without a click action.
struct DroppedWindowLink {
  uint64_t uid = 0;
  // The window is the one the copy goes into; otherwise it is the main
  // window or one the document does not hold (a copy kept from another
  // design, or from before its window was deleted).
  bool ownWindow = false;
};
// Sets the click action of each node of the copy (its root included) that
// would open no other, non-main window of the document from the window that
// holds `parent` to none, as the copy's place in that window requires;
// returns those nodes in tree order. Nothing changes outside the copy.
std::vector<DroppedWindowLink> dropBrokenWindowLinks(DesignNode& copy, const Document& document,
                                                     const DesignNode& parent);

// Copies of several nodes appended at the ends of their parents, offset in
// absolute parents, their window links dropped as dropBrokenWindowLinks
// drops them. Refused (no command, overLimit) when a parent lacks room for
// all its copies.
struct DuplicatePlan {
  std::unique_ptr<Command> command;
  std::vector<uint64_t> copies;
  std::vector<DroppedWindowLink> droppedLinks;
  bool overLimit = false;
};
DuplicatePlan planDuplicateMany(const WidgetCatalog& catalog, Document& document, const std::vector<uint64_t>& uids);
// Whether every parent has room for the copies of its listed children.
bool copiesFit(const Document& document, const std::vector<uint64_t>& uids);

// Moves the selected children of one Panel into the new panel, which takes
// their bounding rectangle with an 8-pixel margin. No command when refused.
struct GroupPlan {
  std::unique_ptr<Command> command;
  uint64_t panelUid = 0;
  std::size_t members = 0;
};
// The members a group takes: the selected children of one Panel, in child
// order; empty when the selection cannot be grouped (fewer than two, or not
// all in the same Panel).
std::vector<const DesignNode*> groupMembers(const Document& document, const SelectionSet& selection);
GroupPlan planGroup(const std::vector<const DesignNode*>& members, DesignNodePtr panel);

// Releases the panel's children into its parent at the panel's place and
// removes the panel. Refused when the node is not a Panel inside a Panel, or
// has no children.
struct UngroupPlan {
  enum Refusal { kNone, kNotNestedPanel, kEmpty };
  std::unique_ptr<Command> command;
  std::vector<uint64_t> released;
  Refusal refusal = kNone;
};
UngroupPlan planUngroup(const DesignNode* panel);
// Why planUngroup would refuse the node; kNone when it would not.
UngroupPlan::Refusal ungroupRefusal(const DesignNode* panel);

// The nodes an align or size match acts on: the largest set of selected
// nodes that share one Panel parent (the first found on a tie), in ascending uid order.
std::vector<const DesignNode*> arrangementGroup(const Document& document, const SelectionSet& selection);
// One MoveCmd per member that moves (modes of computeAlign); null when none moves.
std::unique_ptr<Command> planAlign(const std::vector<const DesignNode*>& group, int mode);
// One ResizeCmd per member that changes (modes of computeMatchSize); null when none does.
std::unique_ptr<Command> planMatchSize(const std::vector<const DesignNode*>& group, int mode);

// The button variant the style button gives next (0 to 6, wrapping; 1 when unset).
int64_t nextButtonVariant(const DesignNode& node);
// The next basic container type (Panel, Row, Column, Grid, Panel ...), "" for other types.
std::string nextBasicContainer(const std::string& type);
// The next type of the node's conversion family, "" when it has none.
std::string nextFamilyType(const WidgetCatalog& catalog, const std::string& type);

// ---- canvas context menu -----------------------------------------------------------------

// Command ids of the context menu's items.
enum ContextCommand : int {
  kContextEditText = 0,
  kContextEditTree = 1,
  kContextEditDataView = 2,
  kContextChooseFile = 3,
  kContextCopy = 4,
  kContextPaste = 5,
  kContextDuplicate = 6,
  kContextDelete = 7,
  kContextSelectParent = 8,
  kContextMoveUp = 9,
  kContextMoveDown = 10,
  kContextProperties = 11,
  kContextAlignFirst = 12,    // 12..19: align and distribute modes 0..7
  kContextMatchFirst = 20,    // 20..22: match size modes 0..2
  kContextGroup = 23,
  kContextUngroup = 24,
};

struct ContextMenuEntry {
  int command = 0;
  const char* key = "";   // stable translation id
  const char* text = "";  // Chinese source text (UTF-8)
  bool enabled = true;
};

struct ContextMenuModel {
  std::vector<ContextMenuEntry> entries;
  std::string chooserKey;  // property the file chooser sets, "" without one
  int32_t chooserKind = 0; // 1 image, 2 SVG, 3 media
};

// The items for the current selection, in menu order.
ContextMenuModel buildContextMenuModel(const WidgetCatalog& catalog, Document& document, const SelectionSet& selection,
                                       bool clipboardFull);

}  // namespace kiv::designer
