#pragma once
// Rules that tie several properties of one design node together.

#include <cstddef>
#include <string>
#include <vector>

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
  TabsPage,
};

// Whether the rule is one the library's exports hold a value to (a data
// grid's columns and cells, an editor's first text against its maximum
// length, a web view's address, an SVG file's name, a notification's texts,
// a Tabs control's pages and selected page against the tabs its titles make)
// rather than one of the design file: a file may break it from a version
// that did not know it.
bool isLibraryLimit(WidgetRule rule);
// The property a library rule is shown on, which the user edits to keep it;
// "" for the other rules.
const char* widgetRuleKey(WidgetRule rule);

// Which rules a check looks at.
enum class RuleScope { All, Design, LibraryLimits };

// Every rule for the node's type within the scope that does not hold, in
// the order they are checked; empty when all do.
std::vector<WidgetRule> brokenWidgetRules(const DesignNode& node, RuleScope scope = RuleScope::All);
// The first of them, None when all hold.
WidgetRule brokenWidgetRule(const DesignNode& node, RuleScope scope = RuleScope::All);

// A data grid's column titles, cut at "|" and at TAB as the grid cuts them;
// an empty text has none.
std::size_t dataViewColumnCount(const std::string& columns);

// The first row of a data grid's "rows" that holds more cells than a row may
// (no more than there are columns, nor more than the grid takes): its number
// from 1 (0 when no row does), its cells and the most a row may hold.
struct RowOverCellLimit {
  std::size_t row = 0;
  std::size_t cells = 0;
  std::size_t limit = 0;
};
RowOverCellLimit firstRowOverCellLimit(const DesignNode& node);

// The first page of a Tabs control that lies on no tab its titles make (the
// library makes no tab of an empty title list, nor one after a final "|"):
// the first child whose slot is at or past the tab count, else the selected
// page when it is; `page` is -1 when every page lies on a tab. A negative
// slot or selected page is the design file's fault, not counted here.
struct TabsPageOffTabs {
  std::size_t tabs = 0;
  int64_t page = -1;
  // The child on that page; null for the selected page.
  const DesignNode* child = nullptr;
};
TabsPageOffTabs firstTabsPageOffTabs(const DesignNode& node);
// The design file's wording of the rule ("Rate value cannot exceed max").
const char* widgetRuleText(WidgetRule rule);

// True when every rule for the node's type holds. On the first failing rule,
// *message (when given) becomes the rule's text + ": " + the node's type.
bool checkWidgetSemantics(const DesignNode& node, std::string* message);

}  // namespace kiv::designer
