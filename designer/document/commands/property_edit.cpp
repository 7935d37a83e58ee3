/*
 * Turns a selection and a requested change into undoable commands without touching the document:
 * nodes are only looked up here, and the changes happen when the returned command is applied.
 * Property and click-action edits over several nodes gather one child command per qualifying node
 * in a composite, so they form a single step. A null command tells the caller that there is
 * nothing to push. The window choices go through two steps, first collected from the surfaces and
 * then turned into labels that match them index by index.
 */
#include "designer/document/commands/property_edit.h"

#include <map>

#include "designer/catalog/widget_catalog.h"
#include "designer/document/commands/document_commands.h"
#include "designer/document/commands/node_commands.h"
#include "designer/document/commands/property_commands.h"

namespace kiv::designer {
namespace {

bool isDividerOrientation(const DesignNode& node, const std::string& key) {
  return key == "vertical" && node.type == "Divider";
}

// A divider's box turns with its orientation.
std::unique_ptr<Command> swapSize(const DesignNode& node) {
  // Height and width are read while the command is built, so a 200 by 4 divider gets a command for
  // 4 by 200 at the same position.
  return std::make_unique<ResizeCmd>(node.uid, node.x, node.y, node.h, node.w);
}

}  // namespace

PropertyEdit buildPropertyEdit(Document& document, const WidgetCatalog& catalog, const std::set<uint64_t>& targets,
                               const std::string& key, const PropValue& value) {
  PropertyEdit edit;
  if (targets.empty()) return edit;
  if (targets.size() == 1) {
    const uint64_t uid = *targets.begin();
    const DesignNode* node = document.findNodeByUid(uid);
    if (node != nullptr && isDividerOrientation(*node, key)) {
      auto batch = std::make_unique<CompositeCmd>("batch");
      batch->add(std::make_unique<SetPropCmd>(uid, key, value));
      batch->add(swapSize(*node));
      edit.command = std::move(batch);
    } else {
      // A node that has vanished makes the command fail when it is pushed.
      edit.command = std::make_unique<SetPropCmd>(uid, key, value);
    }
    edit.changed = 1;
    return edit;
  }
  auto batch = std::make_unique<CompositeCmd>("batch");
  for (uint64_t uid : targets) {
    const DesignNode* node = document.findNodeByUid(uid);
    const WidgetDef* def = node ? catalog.find(node->type) : nullptr;
    // A non-null def implies a non-null node, which the dereference below relies on.
    if (def == nullptr || def->findProp(key) == nullptr) continue;
    batch->add(std::make_unique<SetPropCmd>(uid, key, value));
    if (isDividerOrientation(*node, key)) batch->add(swapSize(*node));
    ++edit.changed;
  }
  // Set even if just one node qualifies or none does: three targets of which one has the key give
  // changed 1 and batch true.
  edit.batch = true;
  if (edit.changed > 0) edit.command = std::move(batch);
  return edit;
}

std::unique_ptr<Command> buildClickActionEdit(Document& document, const WidgetCatalog& catalog,
                                              const std::set<uint64_t>& targets, int64_t kind,
                                              const std::string& targetWindow) {
  // The range is checked on the 64-bit value, before the narrowing cast below could fold a large
  // kind into 0 to 3.
  if (kind < 0 || kind > 3 || (kind == 1 && targetWindow.empty())) return nullptr;
  auto composite = std::make_unique<CompositeCmd>("点击动作");
  for (uint64_t uid : targets) {
    const DesignNode* node = document.findNodeByUid(uid);
    const WidgetDef* def = node ? catalog.find(node->type) : nullptr;
    if (def == nullptr || !def->textProp.caps[kCapClickAction]) continue;
    composite->add(std::make_unique<SetClickActionCmd>(uid, static_cast<int32_t>(kind), targetWindow));
  }
  if (composite->children.empty()) return nullptr;
  return composite;
}

std::vector<ChildWindowChoice> listChildWindows(const Document& document) {
  std::vector<ChildWindowChoice> choices;
  for (const DesignSurface& surface : document.surfaces) {
    if (surface.isMain || surface.id == document.activeSurfaceId) continue;
    // A "title" property that is an empty string still wins over the stored title; the label then
    // falls back to the id.
    const PropValue* title = surface.tree ? surface.tree->props.find("title") : nullptr;
    choices.push_back({surface.id, title && title->tag == PropValue::kString ? title->stringValue : surface.title});
  }
  return choices;
}

std::vector<std::string> childWindowChoiceLabels(const std::vector<ChildWindowChoice>& choices) {
  std::vector<std::string> labels;
  labels.reserve(choices.size());
  std::map<std::string, int> uses;
  for (const ChildWindowChoice& choice : choices) {
    labels.push_back(choice.title.empty() ? choice.id : choice.title);
    // Counted after the id fallback, so a window titled "w2" clashes with an untitled one whose id
    // is w2; only the titled one gets its id appended. The counts stay as they are while labels
    // change, so two windows titled "Log" with ids a and b become "Log (a)" and "Log (b)".
    ++uses[labels.back()];
  }
  // A window without a title already reads as its id, which no other window has.
  for (std::size_t i = 0; i < choices.size(); ++i)
    if (!choices[i].title.empty() && uses[labels[i]] > 1) labels[i] += " (" + choices[i].id + ")";
  return labels;
}

}  // namespace kiv::designer
