/*
 * Turns a designer selection into edit commands, and builds the context menu that offers them. A
 * selection is first reduced to nodes with a parent, often also to siblings in one Panel, then
 * geometry is computed from their rectangles and the outcome is packed into a command for the
 * caller to run. Composite plans name nodes by uid, and their steps rely on running in the order
 * they were added. The menu shares its limit and ungroup checks with the planners, so a change to
 * one of those checks affects both.
 */
#include "designer/document/editing/edit_plans.h"

#include <algorithm>
#include <limits>
#include <map>
#include <utility>

#include "designer/catalog/widget_catalog.h"
#include "designer/document/commands/document_commands.h"
#include "designer/document/commands/node_commands.h"
#include "designer/document/geometry/editing_geometry.h"
#include "designer/document/validation/document_validation.h"

namespace kiv::designer {
namespace {

// The order is the cycle that nextBasicContainer steps through.
constexpr const char* kBasicContainers[] = {"Panel", "Row", "Column", "Grid"};

// The walk starts at the parent, so a selected node does not count as its own ancestor.
bool hasSelectedAncestor(const DesignNode& node, const std::set<uint64_t>& selected) {
  for (const DesignNode* walk = node.parent; walk != nullptr; walk = walk->parent) {
    if (selected.count(walk->uid) != 0) return true;
  }
  return false;
}

// Keeps the order of the input, because the planners match the computed positions and sizes back
// to their nodes by index.
std::vector<NodeRect> rectsOf(const std::vector<const DesignNode*>& nodes) {
  std::vector<NodeRect> rects;
  rects.reserve(nodes.size());
  for (const DesignNode* node : nodes) rects.push_back(NodeRect{node->uid, node->x, node->y, node->w, node->h});
  return rects;
}

// A composite without steps becomes null, so a plan that would change nothing hands out no
// command.
std::unique_ptr<Command> nonEmpty(std::unique_ptr<CompositeCmd> composite) {
  if (composite->children.empty()) return nullptr;
  return composite;
}

}  // namespace

// A primary of 0 means that there is none. The set drops a primary that is also in extra and makes
// callers visit uids in ascending order, not in tree order.
std::set<uint64_t> wholeSelection(const SelectionSet& selection) {
  std::set<uint64_t> all = selection.extra;
  if (selection.primary != 0) all.insert(selection.primary);
  return all;
}

void offsetCopy(DesignNode& node) {
  // The largest coordinate that can still take the offset. A node exactly there lands on the int32
  // maximum, and one beyond it is set to that maximum, since the plain sum would overflow.
  constexpr int32_t kLast = std::numeric_limits<int32_t>::max() - kCopyOffset;
  node.x = node.x > kLast ? std::numeric_limits<int32_t>::max() : node.x + kCopyOffset;
  node.y = node.y > kLast ? std::numeric_limits<int32_t>::max() : node.y + kCopyOffset;
}

// Reduces the selection to nodes that one command each can cover: a node below another selected
// one is left out because its ancestor brings it along. Uids that no longer resolve and nodes
// without a parent are dropped too, so callers may use the node and its parent without a null
// check. The result is in ascending uid order.
std::vector<uint64_t> selectedTopLevelUids(const Document& document, const SelectionSet& selection) {
  const std::set<uint64_t> all = wholeSelection(selection);
  const DesignNode* root = document.activeTree();
  std::vector<uint64_t> result;
  for (uint64_t uid : all) {
    // The root is skipped here but stays in the set, where it counts as a selected ancestor.
    // Selecting the root together with a button below it therefore gives an empty list.
    if (root != nullptr && uid == root->uid) continue;
    const DesignNode* node = document.findNodeByUid(uid);
    if (node == nullptr || node->parent == nullptr || hasSelectedAncestor(*node, all)) continue;
    result.push_back(uid);
  }
  return result;
}

// Moves an insert aimed at a Window to its first direct child that is a container; deeper levels
// are not searched. The old index counted the window's children and means nothing in the new
// parent, so it is replaced by -1. Without such a child the target stays as it was.
InsertTarget redirectWindowTarget(const WidgetCatalog& catalog, InsertTarget target) {
  if (target.parent == nullptr || target.parent->type != "Window") return target;
  for (const auto& child : target.parent->children) {
    if (catalog.isContainer(child.get())) return InsertTarget{child.get(), -1};
  }
  return target;
}

// A selected container receives the new widget itself, and another selected node gets it as the
// next sibling: index 2 gives an insert at 3. The redirect at the end covers every branch, so a
// Window chosen here is still swapped for its first container child.
InsertTarget paletteTarget(const WidgetCatalog& catalog, Document& document, DesignNode* selected) {
  InsertTarget target;
  if (selected != nullptr && catalog.isContainer(selected)) {
    target.parent = selected;
  } else if (selected != nullptr && selected->parent != nullptr) {
    target.parent = selected->parent;
    target.index = selected->indexInParent() + 1;
  } else if (DesignNode* root = document.activeTree()) {
    // Nothing selected: the window's first child, whatever its type, so that
    // a design whose first child cannot hold widgets refuses the add.
    target.parent = root->children.empty() ? root : root->children.front().get();
  }
  return redirectWindowTarget(catalog, target);
}

// Differs from paletteTarget in giving the end of a container as an explicit index, falling back
// to the root itself and leaving out the window redirect. Callers that want the redirect wrap the
// result, as buildContextMenuModel does. Without an active tree the parent is null and the index
// -1.
InsertTarget pasteTarget(const WidgetCatalog& catalog, Document& document, DesignNode* selected) {
  if (selected != nullptr && catalog.isContainer(selected)) {
    return InsertTarget{selected, static_cast<int32_t>(selected->children.size())};
  }
  if (selected != nullptr && selected->parent != nullptr) {
    return InsertTarget{selected->parent, selected->indexInParent() + 1};
  }
  DesignNode* root = document.activeTree();
  return InsertTarget{root, root ? static_cast<int32_t>(root->children.size()) : -1};
}

// Uses the uids as given, so the list should hold no node together with its ancestor, which is
// what selectedTopLevelUids ensures. A single node gets a plain delete without the composite's
// label.
std::unique_ptr<Command> planDelete(const std::vector<uint64_t>& uids) {
  if (uids.empty()) return nullptr;
  if (uids.size() == 1) return std::make_unique<DeleteNodeCmd>(uids.front());
  auto composite = std::make_unique<CompositeCmd>(kDeleteManyLabel);
  for (uint64_t uid : uids) composite->add(std::make_unique<DeleteNodeCmd>(uid));
  return composite;
}

// Copies go next to their originals, so they are counted per parent and checked as one sum. With
// room for two more children, three copies would each pass a check of their own, yet together they
// are refused. Uids without a node or a parent are ignored, as planDuplicateMany skips them as
// well.
bool copiesFit(const Document& document, const std::vector<uint64_t>& uids) {
  std::map<const DesignNode*, int64_t> perParent;
  for (uint64_t uid : uids) {
    const DesignNode* node = document.findNodeByUid(uid);
    if (node != nullptr && node->parent != nullptr) ++perParent[node->parent];
  }
  for (const auto& [parent, copies] : perParent) {
    if (!canAcceptChildren(parent, copies, false)) return false;
  }
  return true;
}

namespace {

// Checks each node of the copy as if it already stood in the given surface, and goes on into the
// children whether or not the node's own link held.
void collectBrokenWindowLinks(DesignNode& node, const Document& document, std::size_t surfaceIndex,
                              std::vector<DroppedWindowLink>& dropped) {
  if (!opensWindowLinkHolds(node, document, surfaceIndex)) {
    // Records whether the link named the very surface the copy goes into. It has to be read before
    // the loop below empties opensWindow.
    const bool own = node.props.getString("opensWindow", "") == document.surfaces[surfaceIndex].id;
    // A click action of none holds no target, message or notification.
    node.props.set("clickAction", PropValue(int64_t{0}));
    // Only keys already present are emptied, so the copy gains no new text properties.
    for (const char* key : {"opensWindow", "msgBody", "notifyBody"})
      if (node.props.contains(key)) node.props.set(key, PropValue(std::string()));
    dropped.push_back({node.uid, own});
  }
  for (const DesignNodePtr& child : node.children)
    if (child) collectBrokenWindowLinks(*child, document, surfaceIndex, dropped);
}

}  // namespace

// The copy is not in a tree yet, so its future surface is found through the parent: climb to the
// root, then look for the surface that owns that root. If no surface owns it, nothing is changed
// and the list is empty.
std::vector<DroppedWindowLink> dropBrokenWindowLinks(DesignNode& copy, const Document& document,
                                                     const DesignNode& parent) {
  const DesignNode* root = &parent;
  while (root->parent != nullptr) root = root->parent;
  std::vector<DroppedWindowLink> dropped;
  for (std::size_t i = 0; i < document.surfaces.size(); ++i)
    if (document.surfaces[i].tree.get() == root) collectBrokenWindowLinks(copy, document, i, dropped);
  return dropped;
}

DuplicatePlan planDuplicateMany(const WidgetCatalog& catalog, Document& document, const std::vector<uint64_t>& uids) {
  DuplicatePlan plan;
  // Checked before the first clone, so the request is refused as a whole instead of yielding part
  // of the copies.
  if (!copiesFit(document, uids)) {
    plan.overLimit = true;
    return plan;
  }
  auto composite = std::make_unique<CompositeCmd>(kDuplicateManyLabel);
  for (uint64_t uid : uids) {
    const DesignNode* node = document.findNodeByUid(uid);
    if (node == nullptr || node->parent == nullptr) continue;
    DesignNodePtr copy = document.cloneSubtree(*node);
    if (!copy) continue;
    // Only under a parent with dir 0 is the copy shifted, which keeps it from having exactly the
    // rectangle of its original. Elsewhere it keeps x and y.
    if (node->parent->dir == 0) offsetCopy(*copy);
    for (const DroppedWindowLink& dropped : dropBrokenWindowLinks(*copy, document, *node->parent))
      plan.droppedLinks.push_back(dropped);
    // The uid must be noted before the next line moves the copy into its command.
    plan.copies.push_back(copy->uid);
    composite->add(std::make_unique<AddNodeCmd>(node->parent->uid, -1, std::move(copy)));
  }
  plan.command = nonEmpty(std::move(composite));
  return plan;
}

// Returns members only if every top-level node of the selection sits in the same Panel and there
// are at least two; otherwise the list is empty. The members come in child order, not uid order:
// with children 9, 4, 7 and a selection of 4 and 9, the result is 9, 4. planGroup carries this
// order into the new panel.
std::vector<const DesignNode*> groupMembers(const Document& document, const SelectionSet& selection) {
  const std::vector<uint64_t> topLevel = selectedTopLevelUids(document, selection);
  const DesignNode* parent = nullptr;
  for (uint64_t uid : topLevel) {
    const DesignNode* node = document.findNodeByUid(uid);
    if (node->parent->type != "Panel" || (parent != nullptr && node->parent != parent)) return {};
    parent = node->parent;
  }
  if (parent == nullptr || topLevel.size() < 2) return {};
  const std::set<uint64_t> all = wholeSelection(selection);
  std::vector<const DesignNode*> members;
  for (const auto& child : parent->children) {
    if (all.count(child->uid) != 0) members.push_back(child.get());
  }
  if (members.size() < 2) return {};
  return members;
}

// Expects members that share one parent, since only the first one's parent is read. With fewer
// than two members, no panel or no parent, the plan comes back without a command.
GroupPlan planGroup(const std::vector<const DesignNode*>& members, DesignNodePtr panel) {
  GroupPlan plan;
  if (members.size() < 2 || !panel || members.front()->parent == nullptr) return plan;
  const DesignNode* parent = members.front()->parent;
  const GroupLayout layout = computeGroupLayout(rectsOf(members));
  panel->x = layout.x;
  panel->y = layout.y;
  panel->w = layout.w;
  panel->h = layout.h;
  // Taken while the panel is still owned here; the add command below moves it away, and the
  // reparent steps need the uid.
  plan.panelUid = panel->uid;
  plan.members = members.size();

  auto composite = std::make_unique<CompositeCmd>(kGroupLabel);
  // The panel has to be added first because each following step places a member in it.
  composite->add(std::make_unique<AddNodeCmd>(parent->uid, -1, std::move(panel)));
  uint64_t previous = 0;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const uint64_t uid = members[i]->uid;
    // Each step passes the uid of the member before it, 0 for the first, which chains the members
    // in list order. The move follows the reparent because coordinates count from the parent.
    composite->add(std::make_unique<ReparentCmd>(uid, plan.panelUid, previous));
    composite->add(std::make_unique<MoveCmd>(uid, layout.members[i].x, layout.members[i].y));
    previous = uid;
  }
  plan.command = std::move(composite);
  return plan;
}

// Only a Panel directly inside another Panel can be dissolved, and the type test comes before the
// test for children. The context menu asks the same function, so it offers the entry just when
// planUngroup would accept the node.
UngroupPlan::Refusal ungroupRefusal(const DesignNode* panel) {
  if (panel == nullptr || panel->type != "Panel" || panel->parent == nullptr || panel->parent->type != "Panel") {
    return UngroupPlan::kNotNestedPanel;
  }
  return panel->children.empty() ? UngroupPlan::kEmpty : UngroupPlan::kNone;
}

UngroupPlan planUngroup(const DesignNode* panel) {
  UngroupPlan plan;
  plan.refusal = ungroupRefusal(panel);
  if (plan.refusal != UngroupPlan::kNone) return plan;
  auto composite = std::make_unique<CompositeCmd>(kUngroupLabel);
  // The chain starts at the panel itself, so the first child refers to the panel and each later
  // one to the child before it.
  uint64_t previous = panel->uid;
  for (const auto& child : panel->children) {
    // 64-bit sums: the released position saturates rather than wraps.
    const int64_t x = int64_t{child->x} + panel->x;
    const int64_t y = int64_t{child->y} + panel->y;
    const auto clamp32 = [](int64_t v) {
      return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max()));
    };
    // Child coordinates count from the panel: with the panel at 100, 50, a child at 10, 20 is
    // released at 110, 70.
    composite->add(std::make_unique<ReparentCmd>(child->uid, panel->parent->uid, previous));
    composite->add(std::make_unique<MoveCmd>(child->uid, clamp32(x), clamp32(y)));
    plan.released.push_back(child->uid);
    previous = child->uid;
  }
  // The delete comes last. Run earlier, it would take along the children still inside and remove
  // the node that the first reparent refers to.
  composite->add(std::make_unique<DeleteNodeCmd>(panel->uid));
  plan.command = std::move(composite);
  return plan;
}

// Picks the largest set of selected nodes that share a Panel. Unlike groupMembers, it does not
// give up when the selection spans several parents; the smaller sets are left out.
std::vector<const DesignNode*> arrangementGroup(const Document& document, const SelectionSet& selection) {
  // Groups keyed by parent, kept in the order their first member was found.
  std::vector<std::pair<const DesignNode*, std::vector<const DesignNode*>>> groups;
  for (uint64_t uid : wholeSelection(selection)) {
    const DesignNode* node = document.findNodeByUid(uid);
    if (node == nullptr || node->parent == nullptr || node->parent->type != "Panel") continue;
    auto found = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == node->parent; });
    if (found == groups.end()) {
      groups.emplace_back(node->parent, std::vector<const DesignNode*>{});
      // Adding an element may reallocate the vector, which makes the old iterator invalid, so it
      // is set anew.
      found = groups.end() - 1;
    }
    found->second.push_back(node);
  }
  std::vector<const DesignNode*> best;
  for (auto& group : groups) {
    // The strict comparison lets the earlier group win a tie. As uids are visited in ascending
    // order, that is the group holding the lowest uid.
    if (group.second.size() > best.size()) best = std::move(group.second);
  }
  return best;
}

// Only nodes whose position changes get a move, so a group that is already aligned gives null.
std::unique_ptr<Command> planAlign(const std::vector<const DesignNode*>& group, int mode) {
  auto composite = std::make_unique<CompositeCmd>(kAlignLabel);
  if (group.empty()) return nullptr;
  const std::vector<NodePos> result = computeAlign(rectsOf(group), mode);
  for (std::size_t i = 0; i < result.size() && i < group.size(); ++i) {
    if (result[i].x != group[i]->x || result[i].y != group[i]->y) {
      composite->add(std::make_unique<MoveCmd>(group[i]->uid, result[i].x, result[i].y));
    }
  }
  return nonEmpty(std::move(composite));
}

std::unique_ptr<Command> planMatchSize(const std::vector<const DesignNode*>& group, int mode) {
  auto composite = std::make_unique<CompositeCmd>(kMatchSizeLabel);
  if (group.empty()) return nullptr;
  const std::vector<NodeSize> result = computeMatchSize(rectsOf(group), mode);
  for (std::size_t i = 0; i < result.size() && i < group.size(); ++i) {
    const DesignNode& node = *group[i];
    if (result[i].w != node.w || result[i].h != node.h) {
      // The command takes a full rectangle, so the node's own x and y are passed along to keep it
      // in place.
      composite->add(std::make_unique<ResizeCmd>(node.uid, node.x, node.y, result[i].w, result[i].h));
    }
  }
  return nonEmpty(std::move(composite));
}

// A missing or non-integer value counts as 0 and so gives 1. Taking the remainder before adding 1
// keeps even the largest int64 from overflowing. A stored 6 gives 0 and 9 gives 3.
int64_t nextButtonVariant(const DesignNode& node) {
  const PropValue* value = node.props.find("variant");
  const int64_t current = value != nullptr && value->tag == PropValue::kInt ? value->intValue : 0;
  // The stored value may be anything a file held; stay in 0..6.
  const int64_t next = (current % 7 + 1) % 7;
  // The remainder of a negative number is negative or zero in C++: a stored -3 leads to -2 here,
  // and adding 7 makes it 5.
  return next < 0 ? next + 7 : next;
}

// The last entry wraps to the first, so Grid gives Panel. A type outside the table gives an empty
// string.
std::string nextBasicContainer(const std::string& type) {
  constexpr std::size_t kCount = std::size(kBasicContainers);
  for (std::size_t i = 0; i < kCount; ++i) {
    if (type == kBasicContainers[i]) return kBasicContainers[(i + 1) % kCount];
  }
  return {};
}

// An empty result means there is no other type to switch to. In a family of three, the last type
// has index 2 and (2 + 1) % 3 leads back to the first.
std::string nextFamilyType(const WidgetCatalog& catalog, const std::string& type) {
  const std::vector<std::string> family = catalog.sameFamilyTypes(type);
  if (family.size() < 2) return {};
  std::size_t index = 0;
  for (std::size_t i = 0; i < family.size(); ++i) {
    if (family[i] == type) index = i;
  }
  return family[(index + 1) % family.size()];
}

// Builds one of two menus: one for a single node or none, the other for several. Entries that do
// not apply to the node's type are left out, while those that are only impossible at the moment
// are added as disabled.
ContextMenuModel buildContextMenuModel(const WidgetCatalog& catalog, Document& document, const SelectionSet& selection,
                                       bool clipboardFull) {
  ContextMenuModel model;
  auto& items = model.entries;
  const auto add = [&items](int command, const char* key, const char* text, bool enabled) {
    items.push_back(ContextMenuEntry{command, key, text, enabled});
  };
  DesignNode* p = selection.primary != 0 ? document.findNodeByUid(selection.primary) : nullptr;
  // Relies on extra not holding the primary as well, since the two are simply added.
  const std::size_t selectedCount = selection.extra.size() + (selection.primary != 0 ? 1 : 0);

  if (selectedCount < 2) {
    // A node without a parent is the root of its tree. Like an empty selection, it gets only the
    // paste and properties entries.
    const bool windowOrNone = p == nullptr || p->parent == nullptr;
    const WidgetDef* def = p ? catalog.find(p->type) : nullptr;
    if (!windowOrNone) {
      if (def != nullptr && !def->textProp.primaryTextKey.empty()) add(kContextEditText, "context.edit_text", "编辑文字", true);
      if (p->type == "Tree") add(kContextEditTree, "context.edit_tree", "编辑树节点…", true);
      if (p->type == "DataView") add(kContextEditDataView, "context.edit_dataview", "编辑数据视图…", true);
      // The first property with a file kind decides the entry, and its key and kind go into the
      // model to tell which property the choice is for. A type unknown to the catalog has no
      // definition and gets no such entry.
      const PropSpec* chooser = nullptr;
      if (def != nullptr) {
        for (const PropSpec& propDef : def->props) {
          if (propDef.fileKind != 0) {
            chooser = &propDef;
            break;
          }
        }
      }
      if (chooser != nullptr) {
        model.chooserKey = chooser->key;
        model.chooserKind = chooser->fileKind;
        if (chooser->fileKind == 1) {
          add(kContextChooseFile, "context.choose_image", "选择图片…", true);
        } else if (chooser->fileKind == 2) {
          add(kContextChooseFile, "context.choose_svg", "选择 SVG…", true);
        } else {
          add(kContextChooseFile, "context.choose_media", "选择媒体…", true);
        }
      }
      add(kContextCopy, "context.copy", "复制", true);
    }

    // The limit is checked on the parent after the window redirect, which may differ from the
    // selected node, whereas the label below depends on the selected node alone.
    const DesignNode* pasteParent = redirectWindowTarget(catalog, pasteTarget(catalog, document, p)).parent;
    const bool pasteEnabled = clipboardFull && canAcceptChildren(pasteParent, 1, false);
    if (windowOrNone || def == nullptr || !def->isContainer) {
      add(kContextPaste, "context.paste", "粘贴", pasteEnabled);
    } else {
      add(kContextPaste, "context.paste_into", "粘贴到容器", pasteEnabled);
    }

    if (!windowOrNone) {
      const DesignNode* parent = p->parent;
      const int32_t index = p->indexInParent();
      const std::size_t count = parent->children.size();
      add(kContextDuplicate, "context.duplicate", "创建副本", canAcceptChildren(parent, 1, false));
      add(kContextDelete, "context.delete", "删除", true);
      add(kContextSelectParent, "context.select_parent", "选择父容器", true);
      add(kContextMoveUp, "context.move_up", "上移", index > 0);
      // Without the test for a negative index, -1 would become the largest size_t, wrap to 0 when
      // 1 is added and enable the entry.
      add(kContextMoveDown, "context.move_down", "下移", index >= 0 && static_cast<std::size_t>(index) + 1 < count);
      if (ungroupRefusal(p) == UngroupPlan::kNone) add(kContextUngroup, "context.ungroup", "解除成组", true);
    }
    add(kContextProperties, "context.properties", "编辑属性", true);
    return model;
  }

  // From here the top-level nodes count, not the raw selection. A Panel selected with its own
  // child opens this menu but lists one node, so aligning and grouping are disabled.
  const std::vector<uint64_t> list = selectedTopLevelUids(document, selection);
  // Every listed node exists and has a parent.
  const DesignNode* sharedParent = nullptr;
  bool sameParentPanel = !list.empty();
  for (uint64_t uid : list) {
    const DesignNode* parent = document.findNodeByUid(uid)->parent;
    // One mismatch clears the flag for good, so comparing each parent with the previous one is
    // enough.
    if (sharedParent != nullptr && parent != sharedParent) sameParentPanel = false;
    sharedParent = parent;
  }
  if (sharedParent == nullptr || sharedParent->type != "Panel") sameParentPanel = false;
  const bool duplicateEnabled = !list.empty() && copiesFit(document, list);
  const bool alignEnabled = sameParentPanel && list.size() >= 2;
  // Distributing needs a node between two outer ones, hence at least three.
  const bool distributeEnabled = sameParentPanel && list.size() >= 3;

  static constexpr const char* kAlignKeys[8][2] = {
      {"context.align_left", "左对齐"},    {"context.align_hcenter", "水平居中"}, {"context.align_right", "右对齐"},
      {"context.align_top", "顶对齐"},     {"context.align_vcenter", "垂直居中"}, {"context.align_bottom", "底对齐"},
      {"context.distribute_h", "水平分布"}, {"context.distribute_v", "垂直分布"}};
  static constexpr const char* kMatchKeys[3][2] = {
      {"context.match_width", "等宽"}, {"context.match_height", "等高"}, {"context.match_size", "等尺寸"}};

  add(kContextDuplicate, "context.duplicate", "创建副本", duplicateEnabled);
  add(kContextDelete, "context.delete", "删除", !list.empty());
  // The mode is both the table row and the offset of the command id, so the table order and the
  // ids must change together. Modes 0 to 5 align; 6 and 7 distribute.
  for (int mode = 0; mode < 8; ++mode) {
    add(kContextAlignFirst + mode, kAlignKeys[mode][0], kAlignKeys[mode][1], mode < 6 ? alignEnabled : distributeEnabled);
  }
  for (int mode = 0; mode < 3; ++mode) add(kContextMatchFirst + mode, kMatchKeys[mode][0], kMatchKeys[mode][1], alignEnabled);
  // The align condition fits here too: groupMembers also asks for at least two top-level nodes in
  // one Panel.
  add(kContextGroup, "context.group", "成组", alignEnabled);
  return model;
}

}  // namespace kiv::designer
