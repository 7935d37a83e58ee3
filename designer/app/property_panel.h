#pragma once
// The property inspector: the lower part of the right-hand column. Its fixed
// head (name, primary text, position, size, style and arrangement buttons) is
// built once; refreshInspectorHead fills it for the selected node, hides what
// does not apply and computes the warnings line (the shell then rebuilds the
// property sections below it).
#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "designer/document/commands/command_stack.h"
#include "designer/document/document.h"

namespace mui {
class Window;
}

namespace kiv::designer {

class WidgetCatalog;

struct InspectorControls {
  CommandStack* commands = nullptr;
  mui::Window* window = nullptr;
  HWND hwnd = nullptr;
  const WidgetCatalog* catalog = nullptr;
  Document* document = nullptr;

  int content = 0;  // the inspector's content column
  int heading = 0;
  int selectionLine = 0;
  int nameLabel = 0;
  int nameField = 0;
  int warningsLine = 0;
  int textLabel = 0;
  int textField = 0;
  int positionRow = 0, xLabel = 0, xField = 0, yLabel = 0, yField = 0;
  int sizeRow = 0, wLabel = 0, wField = 0, hLabel = 0, hField = 0;
  int styleRow = 0, styleButton = 0, convertButton = 0;
  int alignRow = 0, alignButton = 0, directionButton = 0;
  int arrangeLabel = 0;
  // Left, h-centre, right, h-distribute, top, v-centre, bottom, v-distribute.
  std::array<int, 8> arrangeButtons{};
  // Same width, same height, same size.
  std::array<int, 3> matchButtons{};
  int groupButton = 0;
  int ungroupButton = 0;
};

// Builds the fixed head into the content column.
void buildInspectorHead(InspectorControls& controls, int contentId);
// Sets the head's fixed captions again in the current language.
void relabelInspectorHead(InspectorControls& controls);
// Fills the head for the node (none: empties it); the caller lays the window
// out once the sections below are rebuilt too.
void refreshInspectorHead(InspectorControls& controls, const DesignNode* node);
// What the head's field (nameField, textField, xField, yField, wField or
// hField) shows for the node as the design holds it: "" for a field that does
// not apply to the node, or for no node.
std::wstring headFieldText(const InspectorControls& controls, const DesignNode* node, int field);
void showInspectorWarnings(InspectorControls& controls, const std::wstring& text);
// Shows the node's warnings (none for no node) as the design holds it now:
// a flag goes with the value that fixes it, and comes back with an undo.
// Whether the line changed, when the caller lays the window out again.
bool refreshInspectorWarnings(InspectorControls& controls, const DesignNode* node);
void setElementVisible(InspectorControls& controls, int id, bool visible);
// Appends the names of the node's subtree except the node with the uid.
void collectOtherNodeNames(const DesignNode* node, uint64_t uid, std::vector<std::string>& names);

// Chinese source texts of the head's captions (translated by the caller).
const wchar_t* variantLabel(int64_t index);
const wchar_t* alignLabel(int64_t value);
const wchar_t* directionLabel(const DesignNode& node);
bool hasDirection(const DesignNode& node);
bool supportsAlignment(const WidgetCatalog& catalog, const DesignNode& node);

}  // namespace kiv::designer
