#pragma once
// The catalog's per-type records: property descriptions, creation-call
// layouts, capability flags and the widget definition that holds them.

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "designer/document/design_node.h"

namespace kiv::designer {

struct CodeCtx;

// Editing kind of a property. Enum values are stored as the 0-based option
// index (integer tag), Multiline values as texts.
enum class PropKind : int32_t {
  String = 0,
  Int = 1,
  Float = 2,
  Bool = 3,
  Enum = 4,
  Color = 5,
  Multiline = 6,
};

// How the library's exports split a text property that holds a list.
enum class TextItems : int32_t {
  None = 0,          // one text
  BarList = 1,       // items between "|"; a "|" at the end counts one more, empty, item
  Buttons = 2,       // a dialog's buttons: items between "|", a "|" at the end adds none
  Outline = 3,       // a tree's nodes: one per non-blank line, its text after the indentation
  TableRows = 4,     // a data grid's rows: one per non-empty line, cells between TABs
  ColumnTitles = 5,  // a data grid's column titles, between "|" or TAB
};

struct PropSpec {
  std::string key;
  std::string label;
  PropKind kind = PropKind::String;
  PropValue defaultValue;
  std::vector<std::string> options;
  std::string group;
  double minValue = std::numeric_limits<double>::lowest();
  double maxValue = std::numeric_limits<double>::max();
  // 0 selects the default limit of the kind (1 MiB, 8 MiB for Multiline).
  int32_t maxTextBytes = 0;
  // UTF-16 code units; 0 means no limit.
  int32_t maxTextUnits = 0;
  // For a list held in the text: how the exports split it, the longest item
  // (UTF-16 code units) and the most items they take; 0 means no limit.
  TextItems textItems = TextItems::None;
  int32_t maxItemUnits = 0;
  int32_t maxItems = 0;
  // Edited by a section of its own, so the general property list skips it.
  bool dedicatedEditor = false;
  // File chooser offered for the property: 0 none, 1 image, 2 SVG, 3 media.
  int32_t fileKind = 0;
};

// How one creation-call argument is written and read back.
enum PropArgKind : int32_t {
  kArgText = 0,
  kArgMultilineText = 1,
  kArgInt = 2,
  kArgReal = 3,
  kArgColor = 4,
  kArgVariant = 5,
  kArgBool = 6,
  kArgVerticalBool = 7,
  kArgChartType = 8,
  kArgDrawerSide = 9,
};

struct PropArg {
  std::string key;
  int32_t kind = kArgText;
  // Position in the call, counted from 0; position 0 is always "$hWin".
  int32_t argIndex = 0;
};

// Capability flags, by index: which layout and style fields a type supports.
enum Capability : int {
  kCapX = 0,
  kCapY = 1,
  kCapW = 2,
  kCapH = 3,
  kCapPadding = 4,
  kCapGap = 5,
  kCapAlign = 6,
  kCapGrow = 7,
  kCapMargin = 8,
  kCapAspect = 9,
  kCapDragHandle = 10,
  kCapFontSize = 11,
  kCapFontFamily = 12,
  kCapForeground = 13,
  kCapBackground = 14,
  kCapDisabled = 15,
  kCapReserved16 = 16,
  kCapReserved17 = 17,
  kCapWrap = 18,
  kCapElevated = 19,
  kCapClickAction = 20,
  kCapabilityCount = 21,
};

struct TextProp {
  // Property the canvas's edit-text command edits; empty: no such command.
  std::string primaryTextKey;
  std::array<bool, kCapabilityCount> caps{};
};

// Writes the creation call of a node (one expression, no line end).
using CreateEmitter = std::function<std::string(const DesignNode&, CodeCtx&)>;
// Writes the statements that configure the control held in the variable.
using SetupEmitter = std::function<std::vector<std::string>(const DesignNode&, const std::string&)>;

struct WidgetDef {
  std::string type;
  std::string displayName;
  std::string category;
  bool isContainer = false;
  // dir of a new node: 0 absolute, 1 row, 2 column, 3 grid.
  int32_t childLayout = 0;
  int32_t defaultW = 120;
  int32_t defaultH = 32;
  std::vector<PropSpec> props;
  TextProp textProp;
  // -1: unlimited.
  int32_t maxChildren = -1;
  // 0 not a container, 1 free children, 2 two fixed panes, 3 one page per tab.
  int32_t childSlotMode = 0;
  // Positions in the creation call; -1: absent.
  int32_t parentArg = 1;
  int32_t xArg = -1;
  int32_t yArg = -1;
  int32_t wArg = -1;
  int32_t hArg = -1;
  std::vector<PropArg> args;
  CreateEmitter emitCreate;
  SetupEmitter emitSetup;
  std::vector<std::string> events;
  // Types sharing a non-empty family can be converted into each other.
  std::string family;

  const PropSpec* findProp(const std::string& key) const;
};

}  // namespace kiv::designer
