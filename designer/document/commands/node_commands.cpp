/*
 * These commands edit single nodes, which they look up by uid on each call instead of keeping
 * pointers. Commands that set fields or convert a type record the old state on the first apply,
 * and revert writes it back. Commands that move a node detach it from its parent's child list and
 * insert it elsewhere, while adding and deleting pass ownership of the subtree between command and
 * tree. Preconditions are tested before the node is changed, so a false result from those tests
 * leaves the tree as it was.
 */
#include "designer/document/commands/node_commands.h"

#include <algorithm>

#include "designer/catalog/widget_catalog.h"
#include "designer/document/document.h"
#include "designer/document/validation/tree_validation.h"
#include "designer/document/validation/value_checks.h"
#include "designer/document/validation/widget_rules.h"

namespace kiv::designer {
namespace {

// Keeps the low 32 bits rather than clamping: 4294967301 becomes 5.
int32_t lowInt32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// The values are matched to NodeStyleFields by position, so this order must follow the
// declaration. Nearly all members are int32_t, and two swapped entries would still compile.
NodeStyleFields styleFieldsOf(const DesignNode& n) {
  return {n.dir,      n.pad,      n.mar,        n.gap,      n.grow,       n.aspectW,
          n.aspectH,  n.dragHandle, n.fontSize, n.fontFamily, n.fgColor,  n.bgColor,
          n.disabled, n.wrapText, n.elevated,   n.align,    n.justify};
}

// Must cover the same members as styleFieldsOf; a field missing here would not come back when a
// type change is reverted.
void restoreStyleFields(DesignNode& n, const NodeStyleFields& f) {
  n.dir = f.dir;
  n.pad = f.pad;
  n.mar = f.mar;
  n.gap = f.gap;
  n.grow = f.grow;
  n.aspectW = f.aspectW;
  n.aspectH = f.aspectH;
  n.dragHandle = f.dragHandle;
  n.fontSize = f.fontSize;
  n.fontFamily = f.fontFamily;
  n.fgColor = f.fgColor;
  n.bgColor = f.bgColor;
  n.disabled = f.disabled;
  n.wrapText = f.wrapText;
  n.elevated = f.elevated;
  n.align = f.align;
  n.justify = f.justify;
}

uint32_t propertyMapBytes(const PropertyMap& props) {
  uint32_t total = 0;
  for (const auto& [key, value] : props) {
    // Widened to 64 bits so that the sum cannot wrap before addCost receives it.
    total = addCost(total, 92 + uint64_t{key.capacity()});
    if (value.tag == PropValue::kString) total = addCost(total, value.stringValue.capacity());
  }
  return total;
}

uint32_t eventMapBytes(const EventMap& events) {
  uint32_t total = 0;
  for (const auto& [event, handler] : events)
    total = addCost(total, 60 + uint64_t{event.capacity()} + handler.capacity());
  return total;
}

// Whether the new type's property can hold the old value: of its kind, and
// within its checks or only beyond one of the library's limits (kept with its
// flag, as opening a file keeps it; a value that would be flagged anew is
// refused with the step).
bool keepsValue(const PropSpec& propSpec, const PropValue* value) {
  // Null means the old map has no such key; the caller then uses the new type's default.
  if (value == nullptr || value->tag != valueTagForKind(propSpec.kind)) return false;
  const PropValueProblem problem = propValueProblem(propSpec, *value);
  return problem == PropValueProblem::None || isLibraryLimit(problem);
}

// The rules the node breaks that tie its properties together (the library's
// limits are flagged, not reset).
std::size_t brokenDesignRules(const DesignNode& node) { return brokenWidgetRules(node, RuleScope::Design).size(); }

}  // namespace

// ---- field setters ---------------------------------------------------------

bool MoveCmd::apply(Document& document) {
  DesignNode* node = document.findNodeByUid(uid);
  if (!node) return false;
  // Recorded only once, so a redo, or an apply after a merge, cannot replace the starting position
  // with a later one.
  if (!captured) {
    oldX = node->x;
    oldY = node->y;
    captured = true;
  }
  node->x = x;
  node->y = y;
  return true;
}

bool MoveCmd::revert(Document& document) {
  DesignNode* node = document.findNodeByUid(uid);
  // Without a capture the old fields still hold their initial zeros, and writing those would move
  // the node to the origin.
  if (!node || !captured) return false;
  node->x = oldX;
  node->y = oldY;
  return true;
}

// Takes over the newer target but keeps its own old position. Moves of x from 0 to 5 and then from
// 5 to 9 become one step with oldX 0 and x 9, so a single undo returns to 0.
bool MoveCmd::mergeWith(const Command& newer) {
  const auto* other = dynamic_cast<const MoveCmd*>(&newer);
  if (!other || other->uid != uid) return false;
  x = other->x;
  y = other->y;
  return true;
}

bool ResizeCmd::apply(Document& document) {
  DesignNode* node = document.findNodeByUid(uid);
  if (!node) return false;
  // Position is recorded along with size, because a resize may set x and y as well.
  if (!captured) {
    oldX = node->x;
    oldY = node->y;
    oldW = node->w;
    oldH = node->h;
    captured = true;
  }
  node->x = x;
  node->y = y;
  node->w = w;
  node->h = h;
  return true;
}

bool ResizeCmd::revert(Document& document) {
  DesignNode* node = document.findNodeByUid(uid);
  if (!node || !captured) return false;
  node->x = oldX;
  node->y = oldY;
  node->w = oldW;
  node->h = oldH;
  return true;
}

// Only the target rectangle is taken from the newer command; the old one stays that of the first
// resize, so one undo reverts the merged run.
bool ResizeCmd::mergeWith(const Command& newer) {
  const auto* other = dynamic_cast<const ResizeCmd*>(&newer);
  if (!other || other->uid != uid) return false;
  x = other->x;
  y = other->y;
  w = other->w;
  h = other->h;
  return true;
}

bool AlignCmd::apply(Document& document) {
  DesignNode* node = document.findNodeByUid(uid);
  if (!node) return false;
  if (!captured) {
    oldAlign = node->align;
    captured = true;
  }
  node->align = align;
  return true;
}

bool AlignCmd::revert(Document& document) {
  DesignNode* node = document.findNodeByUid(uid);
  if (!node || !captured) return false;
  node->align = oldAlign;
  return true;
}

bool SetLayoutCmd::apply(Document& document) {
  DesignNode* node = document.findNodeByUid(uid);
  if (!node) return false;
  // The field is chosen at run time through a pointer into the node. A null pointer ends the call
  // before anything is captured or written.
  int32_t* target = layoutFieldRef(*node, field);
  if (!target) return false;
  if (!captured) {
    oldValue = *target;
    captured = true;
  }
  *target = value;
  return true;
}

bool SetLayoutCmd::revert(Document& document) {
  DesignNode* node = document.findNodeByUid(uid);
  if (!node || !captured) return false;
  int32_t* target = layoutFieldRef(*node, field);
  if (!target) return false;
  *target = oldValue;
  return true;
}

bool SetLayoutCmd::mergeWith(const Command& newer) {
  const auto* other = dynamic_cast<const SetLayoutCmd*>(&newer);
  // The field must match as well as the node: oldValue belongs to one field and could not undo a
  // change to another.
  if (!other || other->uid != uid || other->field != field) return false;
  value = other->value;
  return true;
}

bool SetWindowSizeCmd::apply(Document& document) {
  DesignNode* node = document.findNodeByUid(uid);
  if (!node) return false;
  if (!captured) {
    const PropValue* oldWValue = node->props.find("w");
    const PropValue* oldHValue = node->props.find("h");
    // The optionals stay empty when the property is missing, which is how revert tells "erase it"
    // from "put the old value back". The whole PropValue is copied, so a value of another kind
    // also survives.
    if (oldWValue) previousW = *oldWValue;
    if (oldHValue) previousH = *oldHValue;
    // A missing or non-integer size falls back to the new one here. Revert does not read oldW or
    // oldH; it works from previousW and previousH.
    oldW = oldWValue && oldWValue->tag == PropValue::kInt ? lowInt32(oldWValue->intValue) : w;
    oldH = oldHValue && oldHValue->tag == PropValue::kInt ? lowInt32(oldHValue->intValue) : h;
    captured = true;
  }
  node->props.set("w", PropValue(int64_t{w}));
  node->props.set("h", PropValue(int64_t{h}));
  return true;
}

bool SetWindowSizeCmd::revert(Document& document) {
  DesignNode* node = document.findNodeByUid(uid);
  if (!node || !captured) return false;
  for (auto [key, previous] : {std::pair{"w", &previousW}, std::pair{"h", &previousH}}) {
    if (*previous)
      node->props.set(key, **previous);
    else
      node->props.erase(key);
  }
  return true;
}

uint32_t SetWindowSizeCmd::cost() const {
  uint32_t total = 40;
  // A recorded size may hold a string if the property was set that way, and its buffer is then
  // counted too.
  for (const auto* previous : {&previousW, &previousH})
    if (*previous && (*previous)->tag == PropValue::kString) total = addCost(total, (*previous)->stringValue.capacity());
  return total;
}

// ---- type change -------------------------------------------------------------

bool ChangeTypeCmd::apply(Document& document) {
  DesignNode* node = document.findNodeByUid(uid);
  if (!node) return false;
  const WidgetDef* def = WidgetCatalog::instance().find(newType);
  if (!def) return false;
  // A type that cannot hold the node's children, or places them by another
  // rule (panes, pages), would leave an invalid tree.
  if (!node->children.empty()) {
    // With children present, both types must use the same slot mode and the new one must have
    // room. A negative maxChildren sets no limit; with a maximum of 1, a node with 2 children is
    // refused.
    const WidgetDef* current = WidgetCatalog::instance().find(node->type);
    if (!def->isContainer || !current || current->childSlotMode != def->childSlotMode ||
        (def->maxChildren >= 0 && node->children.size() > static_cast<std::size_t>(def->maxChildren)))
      return false;
  }
  // Taken after the checks above, so a refused conversion records nothing.
  if (!captured) {
    oldType = node->type;
    oldDir = node->dir;
    oldProps = node->props;
    oldEvents = node->events;
    oldFields = styleFieldsOf(*node);
    captured = true;
  }
  // Work from the recorded state so that every redo converts the same way.
  node->type = newType;
  // Collected from scratch on each apply, so a redo replaces the earlier report instead of adding
  // to it.
  ConversionLosses lost;
  const WidgetDef* oldDef = WidgetCatalog::instance().find(oldType);
  PropertyMap converted;
  // Going through the new type's properties gives each of them an entry, which is why the find
  // calls in the mending loop below can be dereferenced without a null test.
  for (const PropSpec& propSpec : def->props) {
    const PropValue* value = oldProps.find(propSpec.key);
    const bool keep = keepsValue(propSpec, value);
    converted.set(propSpec.key, keep ? *value : propSpec.defaultValue);
    // A value that equals the new default is not reported, since the node ends up with the same
    // value anyway.
    if (value != nullptr && !keep && *value != propSpec.defaultValue) lost.resetKeys.push_back(propSpec.key);
  }
  node->props = std::move(converted);
  for (const auto& [key, value] : oldProps) {
    if (def->findProp(key) != nullptr) continue;
    // If the old type or its property is not in the catalog, there is no default to compare with
    // and the dropped key counts as a loss.
    const PropSpec* oldSpec = oldDef != nullptr ? oldDef->findProp(key) : nullptr;
    if (oldSpec == nullptr || value != oldSpec->defaultValue) lost.droppedKeys.push_back(key);
  }
  // A kept value can break a rule that ties properties together (a Slider's
  // value above a Rate's maximum): only a property whose default mends a
  // broken rule goes back to it, one at a time, in the type's order.
  for (std::size_t broken = brokenDesignRules(*node); broken > 0;) {
    // Each round either lowers the number of broken rules or ends the loop. With 2 broken, a reset
    // that still leaves 2 is taken back; one that leaves 1 is kept, and the search starts again at
    // the first property.
    bool mended = false;
    for (const PropSpec& propSpec : def->props) {
      // A copy, not a reference, because the next set overwrites the stored value and a failed
      // trial has to restore it.
      const PropValue current = *node->props.find(propSpec.key);
      if (current == propSpec.defaultValue) continue;
      node->props.set(propSpec.key, propSpec.defaultValue);
      if (const std::size_t after = brokenDesignRules(*node); after < broken) {
        lost.resetKeys.push_back(propSpec.key);
        broken = after;
        mended = true;
        break;
      }
      node->props.set(propSpec.key, current);
    }
    if (mended) continue;
    // No one property mends it: every kept value goes back to its default.
    for (const PropSpec& propSpec : def->props) {
      // Properties reset in an earlier round already equal their default here, so no key is listed
      // twice.
      if (*node->props.find(propSpec.key) != propSpec.defaultValue) lost.resetKeys.push_back(propSpec.key);
      node->props.set(propSpec.key, propSpec.defaultValue);
    }
    // Ends the loop even if the defaults themselves break a rule; otherwise it would never finish.
    break;
  }
  EventMap events;
  for (const auto& [event, handler] : oldEvents) {
    if (std::find(def->events.begin(), def->events.end(), event) != def->events.end())
      events.emplace(event, handler);
    else
      lost.droppedEvents.push_back(event);
  }
  node->events = std::move(events);
  // An earlier apply may have cleared some fields, so they are refilled from the record first.
  // This also writes the old dir, so newDir has to be set afterwards.
  restoreStyleFields(*node, oldFields);
  node->dir = newDir;
  forEachGatedField(*node, [&](int flag, int32_t& field) {
    // Zero counts as unset: a field the new type lacks is reported as cleared only if it held
    // something.
    if (def->textProp.caps[static_cast<std::size_t>(flag)] || field == 0) return;
    field = 0;
    ++lost.clearedFields;
  });
  losses = std::move(lost);
  if (reportLossesTo != nullptr) *reportLossesTo = losses;
  // The pointer refers to the caller's object, which may be gone by the time of a redo, so it is
  // used once and then dropped.
  reportLossesTo = nullptr;
  return true;
}

bool ChangeTypeCmd::revert(Document& document) {
  DesignNode* node = document.findNodeByUid(uid);
  if (!node || !captured) return false;
  node->type = oldType;
  // Copied rather than moved out, because a redo converts from the same recorded map and events.
  node->props = oldProps;
  node->events = oldEvents;
  restoreStyleFields(*node, oldFields);
  node->dir = oldDir;
  return true;
}

uint32_t ChangeTypeCmd::cost() const {
  uint32_t total = addCost(80, newType.capacity());
  total = addCost(total, oldType.capacity());
  // The recorded map and events are held for the life of the command.
  total = addCost(total, propertyMapBytes(oldProps));
  return addCost(total, eventMapBytes(oldEvents));
}

// ---- place in the tree -------------------------------------------------------

bool ReorderCmd::apply(Document& document) {
  DesignNode* node = document.findNodeByUid(uid);
  // A root has no sibling list to be ordered in.
  if (!node || !node->parent) return false;
  const int32_t current = node->indexInParent();
  if (current < 0) return false;
  if (!captured) {
    oldIndex = current;
    captured = true;
  }
  DesignNode* parent = node->parent;
  DetachedChild detached = detachChild(parent, uid);
  if (!detached.node) return false;
  // The target counts positions among the siblings left after detaching. Moving A to index 3 in A
  // B C D leaves B C D, so A lands at the end; an index of 9 is clamped to 3 and gives the same
  // result.
  const auto remaining = static_cast<int32_t>(parent->children.size());
  const int32_t target = std::clamp(newIndex, 0, remaining);
  // Direct insertion: a reorder never changes the node's slot.
  detached.node->parent = parent;
  parent->children.insert(parent->children.begin() + target, std::move(detached.node));
  return true;
}

bool ReorderCmd::revert(Document& document) {
  DesignNode* node = document.findNodeByUid(uid);
  if (!node || !node->parent || oldIndex < 0 || !captured) return false;
  DesignNode* parent = node->parent;
  DetachedChild detached = detachChild(parent, uid);
  if (!detached.node) return false;
  // The index recorded before detaching is also the right insertion point once the node is out of
  // the list. The minimum guards against a list that has become shorter.
  const int32_t target = std::min(oldIndex, static_cast<int32_t>(parent->children.size()));
  detached.node->parent = parent;
  parent->children.insert(parent->children.begin() + target, std::move(detached.node));
  return true;
}

bool ReparentCmd::apply(Document& document) {
  DesignNode* node = document.findNodeByUid(uid);
  DesignNode* newParent = document.findNodeByUid(newParentUid);
  if (!node || !node->parent || !newParent) return false;
  // Walks from the new parent up to the root. Meeting the node on the way means it would end up
  // inside its own subtree; choosing the node itself as parent is caught on the first step.
  for (const DesignNode* walk = newParent; walk; walk = walk->parent)
    if (walk == node) return false;
  DesignNode* current = node->parent;
  if (!canAcceptChild(newParent, newParent == current)) return false;
  // Room is made while the node is still attached, so that a failed allocation here leaves the
  // tree whole. Under the same parent, detaching frees the place that is needed.
  if (newParent != current) newParent->children.reserve(newParent->children.size() + 1);
  if (!captured) {
    oldParentUid = current->uid;
    const int32_t index = node->indexInParent();
    // The old place is stored as the sibling before it, not as an index. Among uids 10, 11, 12,
    // moving 12 records 11, and moving 10 records 0, which means first.
    oldAnchorUid = index > 0 ? current->children[static_cast<std::size_t>(index - 1)]->uid : 0;
    oldSlot = node->slot;
    captured = true;
  }
  DetachedChild detached = detachChild(current, uid);
  if (!detached.node) return false;
  insertChildAfter(*newParent, std::move(detached.node), anchorUid);
  return true;
}

bool ReparentCmd::revert(Document& document) {
  DesignNode* node = document.findNodeByUid(uid);
  DesignNode* oldParent = document.findNodeByUid(oldParentUid);
  // An uncaptured command has no old parent or slot to return to.
  if (!node || !oldParent || !node->parent || !captured) return false;
  DesignNode* current = node->parent;
  if (oldParent != current) oldParent->children.reserve(oldParent->children.size() + 1);
  DetachedChild detached = detachChild(current, uid);
  if (!detached.node) return false;
  // Back to the pane or page it came from, not to the one the container shows now.
  detached.node->slot = oldSlot;
  insertChildAfter(*oldParent, std::move(detached.node), oldAnchorUid);
  return true;
}

bool AddNodeCmd::apply(Document& document) {
  DesignNode* parent = document.findNodeByUid(parentUid);
  // A null node means it is already in the tree, or that none was given; neither can be inserted.
  if (!parent || !node) return false;
  const WidgetDef* def = WidgetCatalog::instance().find(parent->type);
  if (!def || !def->isContainer) return false;
  // Only -1 means unlimited. Any other negative maximum is treated as 0, so such a parent takes no
  // children.
  if (def->maxChildren != -1 && parent->children.size() >= static_cast<std::size_t>(std::max(def->maxChildren, 0)))
    return false;
  parent->children.reserve(parent->children.size() + 1);
  // Ownership passes to the tree here, leaving node empty; nodeUid is what lets revert find the
  // child again.
  insertChild(*parent, std::move(node), index);
  return true;
}

bool AddNodeCmd::revert(Document& document) {
  DesignNode* parent = document.findNodeByUid(parentUid);
  if (!parent || node) return false;
  DetachedChild detached = detachChild(parent, nodeUid);
  if (!detached.node) return false;
  // The index is replaced by the one the node really had, so a redo returns it to that place even
  // if the requested index was different.
  index = detached.index;
  node = std::move(detached.node);
  return true;
}

uint32_t AddNodeCmd::cost() const { return addCost(32, estimateSubtreeBytes(node.get())); }

bool DeleteNodeCmd::apply(Document& document) {
  DesignNode* target = document.findNodeByUid(uid);
  // The root cannot be deleted, as it has no parent to go back to. A node already held means the
  // deletion is in effect, and taking another would destroy it.
  if (!target || !target->parent || node) return false;
  // Stored before detaching, while the link to the parent can still be relied on.
  parentUid = target->parent->uid;
  DetachedChild detached = detachChild(target->parent, uid);
  if (!detached.node) return false;
  index = detached.index;
  node = std::move(detached.node);
  return true;
}

bool DeleteNodeCmd::revert(Document& document) {
  DesignNode* parent = document.findNodeByUid(parentUid);
  if (!parent || !node) return false;
  // Reserved before ownership is given up, so if this allocation fails the command still holds the
  // subtree.
  parent->children.reserve(parent->children.size() + 1);
  // The node goes back with the pane or page it had: insertion would fit a
  // slot that the container no longer offers to the selected page.
  const int32_t slot = node->slot;
  DesignNode* restored = insertChild(*parent, std::move(node), index);
  if (restored) restored->slot = slot;
  return true;
}

// While the deletion is in effect this covers the whole held subtree, since the command keeps it
// in memory for undo.
uint32_t DeleteNodeCmd::cost() const { return addCost(32, estimateSubtreeBytes(node.get())); }

}  // namespace kiv::designer
