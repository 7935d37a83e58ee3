/*
 * These commands change the document at the level of whole windows or the whole design, and each
 * can undo itself. They move the surface record or document between themselves and the target
 * rather than copying it, so who holds the tree shows whether a command is applied. The add and
 * delete commands record earlier state on their first successful pass and reuse it on every redo.
 * The cost methods measure what a command holds at the moment of the call, so the figure changes
 * as data moves in and out.
 */
#include "designer/document/commands/document_commands.h"

#include <utility>

namespace kiv::designer {
namespace {

uint32_t surfaceRecordBytes(const DesignSurface& surface) {
  uint32_t total = addCost(0, surface.id.capacity());
  total = addCost(total, surface.title.capacity());
  return addCost(total, estimateSubtreeBytes(surface.tree.get()));
}

// Nodes whose "opensWindow" names the surface, in pre-order.
void collectWindowRefs(const DesignNode* node, const std::string& surfaceId, std::vector<uint64_t>& uids,
                       std::vector<int64_t>& actions) {
  // The two vectors grow together, so entry i of each describes the same node; revert relies on
  // that pairing.
  if (!node) return;
  const PropValue* target = node->props.find("opensWindow");
  if (target && target->tag == PropValue::kString && target->stringValue == surfaceId) {
    uids.push_back(node->uid);
    actions.push_back(node->props.getInt("clickAction", 0));
  }
  for (const DesignNodePtr& child : node->children) collectWindowRefs(child.get(), surfaceId, uids, actions);
}

}  // namespace

void CompositeCmd::add(std::unique_ptr<Command> command) {
  if (command) children.push_back(std::move(command));
}

bool CompositeCmd::apply(Document& document) {
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (!children[i]->apply(document)) {
      // If child 2 fails, children 1 and 0 are reverted in that order. The failed child is not
      // reverted, so it must leave the document unchanged when it returns false.
      for (std::size_t k = i; k-- > 0;) children[k]->revert(document);
      return false;
    }
  }
  return true;
}

// Undoes the children last to first, because a later child may depend on what an earlier one did.
// If one fails, those already reverted are applied again in forward order.
bool CompositeCmd::revert(Document& document) {
  for (std::size_t i = children.size(); i-- > 0;) {
    if (!children[i]->revert(document)) {
      for (std::size_t k = i + 1; k < children.size(); ++k) children[k]->apply(document);
      return false;
    }
  }
  return true;
}

uint32_t CompositeCmd::cost() const {
  uint32_t total = addCost(40, label.capacity());
  total = addCost(total, 4ull * children.capacity());
  for (const auto& child : children) total = addCost(total, child->cost());
  return total;
}

// A swap made of three moves, which is why revert can simply call it again: after an odd number of
// calls the command holds the previous design, after an even number the new one.
bool NewDocCmd::apply(Document& target) {
  Document previous = std::move(target);
  target = std::move(document);
  document = std::move(previous);
  return true;
}

uint32_t NewDocCmd::cost() const {
  uint32_t total = addCost(152, document.activeSurfaceId.capacity());
  total = addCost(total, document.filePath.capacity());
  total = addCost(total, 64ull * document.surfaces.capacity());
  for (const DesignSurface& surface : document.surfaces) total = addCost(total, surfaceRecordBytes(surface));
  return total;
}

bool AddSurfaceCmd::apply(Document& document) {
  // An empty tree means the window has already been handed to the document, so a second apply
  // without a revert is refused.
  if (!surface.tree || surfaceId.empty()) return false;
  if (document.findSurfaceIndex(surfaceId) >= 0) return false;
  if (!captured) {
    previousActiveId = document.activeSurfaceId;
    captured = true;
  }
  const auto count = static_cast<int32_t>(document.surfaces.size());
  // An index out of range appends: with 2 surfaces, both -1 and 5 give position 2.
  const int32_t position = index >= 0 && index <= count ? index : count;
  document.surfaces.insert(document.surfaces.begin() + position, std::move(surface));
  surface = DesignSurface();
  // Keeps the position really used, so that a redo asks for the same place.
  index = position;
  if (activate) document.activeSurfaceId = surfaceId;
  return true;
}

bool AddSurfaceCmd::revert(Document& document) {
  const int32_t found = document.findSurfaceIndex(surfaceId);
  if (found < 0) return false;
  // Refuses the main window, and also the case where the command still holds a tree, which the
  // move below would overwrite.
  if (document.surfaces[static_cast<std::size_t>(found)].isMain || surface.tree) return false;
  surface = std::move(document.surfaces[static_cast<std::size_t>(found)]);
  document.surfaces.erase(document.surfaces.begin() + found);
  if (document.findSurfaceIndex(previousActiveId) >= 0)
    document.activeSurfaceId = previousActiveId;
  else
    document.ensureMainSurface();
  return true;
}

uint32_t AddSurfaceCmd::cost() const {
  uint32_t total = addCost(188, surfaceRecordBytes(surface));
  total = addCost(total, surfaceId.capacity());
  return addCost(total, previousActiveId.capacity());
}

bool DeleteSurfaceCmd::apply(Document& document) {
  const int32_t found = document.findSurfaceIndex(surfaceId);
  if (found < 0) return false;
  if (document.surfaces[static_cast<std::size_t>(found)].isMain || surface.tree) return false;
  // The scan runs before anything is changed and only once. On a redo the recorded uids and
  // actions are used again.
  if (!captured) {
    std::string fallback;
    std::vector<uint64_t> uids;
    std::vector<int64_t> actions;
    for (const DesignSurface& each : document.surfaces) {
      if (each.isMain) fallback = each.id;
      collectWindowRefs(each.tree.get(), surfaceId, uids, actions);
    }
    // Without a main surface there is nothing to fall back to; the command stops before it has
    // changed the document or its own fields.
    if (fallback.empty()) return false;
    index = found;
    previousActiveId = document.activeSurfaceId;
    fallbackId = std::move(fallback);
    refUids = std::move(uids);
    refActions = std::move(actions);
    captured = true;
  }
  // Done while the surface is still in the document, since references inside its own tree were
  // collected too. Nodes that can no longer be found are skipped.
  for (uint64_t uid : refUids) {
    if (DesignNode* node = document.findNodeByUid(uid)) {
      node->props.set("opensWindow", PropValue(std::string()));
      node->props.set("clickAction", PropValue(int64_t{0}));
    }
  }
  if (document.activeSurfaceId == surfaceId) document.activeSurfaceId = fallbackId;
  surface = std::move(document.surfaces[static_cast<std::size_t>(found)]);
  document.surfaces.erase(document.surfaces.begin() + found);
  document.ensureMainSurface();
  return true;
}

bool DeleteSurfaceCmd::revert(Document& document) {
  if (!surface.tree || document.findSurfaceIndex(surfaceId) >= 0) return false;
  const auto count = static_cast<int32_t>(document.surfaces.size());
  const int32_t position = index >= 0 && index <= count ? index : count;
  // The surface goes back before the references are restored, so that nodes inside its own tree
  // can be found by uid again.
  document.surfaces.insert(document.surfaces.begin() + position, std::move(surface));
  surface = DesignSurface();
  for (std::size_t i = 0; i < refUids.size(); ++i) {
    if (DesignNode* node = document.findNodeByUid(refUids[i])) {
      node->props.set("opensWindow", PropValue(surfaceId));
      node->props.set("clickAction", PropValue(refActions[i]));
    }
  }
  if (document.findSurfaceIndex(previousActiveId) >= 0) document.activeSurfaceId = previousActiveId;
  return true;
}

uint32_t DeleteSurfaceCmd::cost() const {
  uint32_t total = addCost(236, surfaceRecordBytes(surface));
  total = addCost(total, surfaceId.capacity());
  total = addCost(total, previousActiveId.capacity());
  total = addCost(total, fallbackId.capacity());
  total = addCost(total, 8ull * refUids.capacity());
  return addCost(total, 8ull * refActions.capacity());
}

}  // namespace kiv::designer
