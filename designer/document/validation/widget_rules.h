#pragma once
// Rules that tie several properties of one design node together.

#include <string>

#include "designer/document/design_node.h"

namespace kiv::designer {

// True when every rule for the node's type holds. On the first failing rule,
// *message (when given) becomes the rule's text + ": " + the node's type.
bool checkWidgetSemantics(const DesignNode& node, std::string* message);

}  // namespace kiv::designer
