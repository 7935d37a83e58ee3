#pragma once
// The context that script generation hands to every creation emitter of the
// widget catalog: it names the container under which a node is created.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace kiv::designer {

struct DesignNode;

struct CodeCtx {
  // Given the node being created (not its parent), the AutoIt expression of the
  // container it goes into. Creation emitters call it unchecked: an empty
  // callable fails with std::bad_function_call.
  std::function<std::string(const DesignNode&)> parentExpr;
};

// The parent expression of a node within the window whose root is `root`, given
// the script variables assigned so far:
// - "0" for a node without a parent, a child of the root, or a parent that has
//   no variable yet;
// - the scroll view's content, the split pane's pane (the node's slot 0 or 1,
//   else 1 for any child after the first) or the tab page (the node's slot when
//   not negative, else the tabs' selected page) for those three parent types;
// - the parent's variable for any other parent.
std::string parentExpression(const DesignNode& node, const DesignNode* root,
                             const std::map<uint64_t, std::string>& varOfUid);

}  // namespace kiv::designer
