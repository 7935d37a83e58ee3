#pragma once
// The commands behind the inspector's edits, built apart from the windows
// that show them: one property set on every selected node whose type has it,
// the click action of the selection, and the child windows a click may open.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "designer/document/commands/command.h"
#include "designer/document/document.h"
#include "designer/document/prop_value.h"

namespace kiv::designer {

class WidgetCatalog;

struct PropertyEdit {
  std::unique_ptr<Command> command;  // null: nothing to change
  int changed = 0;                    // nodes the command changes
  bool batch = false;                 // several targets: the status line names the count
};

// One target: the property is set whatever its type (a Divider's "vertical"
// also swaps its width and height in the same step). Several targets: one
// "batch" step setting it on each existing node whose type has the key.
PropertyEdit buildPropertyEdit(Document& document, const WidgetCatalog& catalog, const std::set<uint64_t>& targets,
                               const std::string& key, const PropValue& value);

// The click action (0 none, 1 open a window, 2 message box, 3 notification)
// of every target whose type offers click actions, as one step; null when the
// kind is unknown, an open-window action has no target or no node qualifies.
std::unique_ptr<Command> buildClickActionEdit(Document& document, const WidgetCatalog& catalog,
                                              const std::set<uint64_t>& targets, int64_t kind,
                                              const std::string& targetWindow);

struct ChildWindowChoice {
  std::string id;
  std::string title;  // the window's "title", else the surface's stored title
};

// Every surface but the active one and the main window, in document order.
std::vector<ChildWindowChoice> listChildWindows(const Document& document);

// What each choice reads as in a list of windows, one item per choice in the
// same order: the title as it is (a "|" in it included), the window's id when
// the title is empty, and the title followed by the id in brackets when
// several choices would read the same, so that every window can be told apart.
std::vector<std::string> childWindowChoiceLabels(const std::vector<ChildWindowChoice>& choices);

}  // namespace kiv::designer
