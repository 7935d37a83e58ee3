/*
 * Picks the script expression for a node's container from its parent's type and the variables
 * assigned so far, so a parent must get its variable before its children ask for it.
 */
#include "designer/catalog/code_ctx.h"

#include "designer/document/document.h"

namespace kiv::designer {

std::string parentExpression(const DesignNode& node, const DesignNode* root,
                             const std::map<uint64_t, std::string>& varOfUid) {
  const DesignNode* parent = node.parent;
  if (!parent || parent == root) return "0";
  auto it = varOfUid.find(parent->uid);
  if (it == varOfUid.end()) return "0";
  const std::string& pv = it->second;
  if (parent->type == "ScrollView") return "_UI_ScrollGetContent($hWin, " + pv + ")";
  if (parent->type == "SplitPane") {
    int pane = 0;
    if (node.slot == 0 || node.slot == 1) {
      pane = node.slot;
    } else {
      // A third child with slot -1 has index 2 and goes to pane 1; the first child goes to pane 0.
      size_t index = 0;
      for (size_t i = 0; i < parent->children.size(); ++i)
        if (parent->children[i].get() == &node) index = i;
      pane = index > 0 ? 1 : 0;
    }
    return "_UI_SplitGetPane($hWin, " + pv + ", " + std::to_string(pane) + ")";
  }
  if (parent->type == "Tabs") {
    // With slot -1 and a selected page of 2, the node goes to page 2.
    int32_t page = node.slot >= 0 ? node.slot : static_cast<int32_t>(parent->props.getInt("selected", 0));
    return "_UI_TabsGetPage($hWin, " + pv + ", " + std::to_string(page) + ")";
  }
  return pv;
}

}  // namespace kiv::designer
