#pragma once
// Rules that tie several properties of one design node together.

#include <string>

#include "designer/document/design_node.h"

namespace kiv::designer {

// The property whose "|"-separated list the node's "selected" index points
// into ("options", or "items" for a Sidebar); null for types without one.
const char* selectedListKey(const std::string& type);

// True when every rule for the node's type holds. On the first failing rule,
// *message (when given) becomes the rule's text + ": " + the node's type.
bool checkWidgetSemantics(const DesignNode& node, std::string* message);

}  // namespace kiv::designer
