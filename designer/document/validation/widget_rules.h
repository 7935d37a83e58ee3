#pragma once
// Rules that tie several properties of one design node together.

#include <string>

#include "designer/document/design_node.h"

namespace kiv::designer {

// The property whose "|"-separated list the node's "selected" index points
// into ("options", or "items" for a Sidebar); null for types without one.
const char* selectedListKey(const std::string& type);

// The rules that tie several properties of one node together, each a
// failure of its own.
enum class WidgetRule {
  None,
  ClickActionRange,
  ClickActionFields,
  MediaSource,
  NumberInputRange,
  SliderRange,
  ProgressRange,
  DateFormat,
  DateOrder,
  TimeFormat,
  RateMax,
  ChartLimit,
  ChartNumbers,
  PieTotal,
  PaginationCurrent,
  SelectedIndex,
  DataViewColumns,
  DataViewCells,
  DataViewComboColumn,
  TreeDepth,
  SizeLimits,
  PaletteCount,
  PaletteColor,
  NotifyText,
  EditMaxLength,
  WebAddress,
  SvgPath,
};

// The first rule for the node's type that does not hold, None when all do.
WidgetRule brokenWidgetRule(const DesignNode& node);
// The design file's wording of the rule ("Rate value cannot exceed max").
const char* widgetRuleText(WidgetRule rule);

// True when every rule for the node's type holds. On the first failing rule,
// *message (when given) becomes the rule's text + ": " + the node's type.
bool checkWidgetSemantics(const DesignNode& node, std::string* message);

}  // namespace kiv::designer
