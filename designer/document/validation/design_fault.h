#pragma once
// Why the design check refused a design, as a reason the designer can word in
// the user's language; the check's message stays the design file's English.

#include <cstdint>
#include <string>

#include "designer/document/validation/value_checks.h"
#include "designer/document/validation/widget_rules.h"

namespace kiv::designer {

// Each rule the whole-document check holds a design to.
enum class DesignRule {
  None,
  // the document and its windows
  NoActiveTree,
  SchemaVersion,
  SurfaceCount,
  SurfaceId,
  WindowRoot,
  MainWindowCount,
  WindowTitle,
  WindowSize,
  MainWindowModal,
  OpensWindowTarget,
  HandlerSignature,
  // one node of a tree
  TreeDepth,
  NodeCount,
  UnknownType,
  NodeUid,
  NodeNameTooLong,
  NodeNameNotIdentifier,
  UnknownProperty,
  PropertyKind,
  PropertyValue,
  MissingProperty,
  NotContainer,
  WindowHasParent,
  RootNotWindow,
  LayoutRange,
  ChildLimit,
  UnsupportedField,
  UnknownEvent,
  HandlerName,
  WidgetRule,
  MissingChild,
  ParentLink,
  SplitPaneSlot,
  SplitPaneSlotTaken,
  TabsSlot,
  SlotNotAllowed,
  NestedWindow,
};

// The last rule; a table over every rule runs from None + 1 to it.
inline constexpr DesignRule kLastDesignRule = DesignRule::NestedWindow;

struct DesignFault {
  DesignRule rule = DesignRule::None;
  // The widget type the rule is about; empty for the document or a window.
  std::string type;
  // The node the rule is about, by uid; 0 where the rule is the document's.
  uint64_t uid = 0;
  // The property or event (or, for HandlerSignature, the handler name) concerned.
  std::string key;
  // The narrower reason behind PropertyValue and WidgetRule.
  PropValueProblem valueProblem = PropValueProblem::None;
  WidgetRule widgetRule = WidgetRule::None;
  // The bounds the rule sets (both inclusive), where it sets some: the
  // allowed range of a layout field, a window's width (and height in
  // lowHeight/highHeight), the most children or surfaces.
  int64_t low = 0;
  int64_t high = 0;
  int64_t lowHeight = 0;
  int64_t highHeight = 0;
  // For a value beyond one of the library's limits, the value at fault: what
  // it holds (columns, cells, characters or items) against the limit in
  // `high`, and the item of its list at fault (numbered from 1: a grid's row,
  // a list's item, a tree's node; 0 for the whole value).
  int64_t found = 0;
  int64_t item = 0;
  // For a Tabs page on no tab (found: the page, counted from 0; high: the
  // tabs there are), the child on it by uid and name; 0 and empty when the
  // page at fault is the selected one.
  uint64_t childUid = 0;
  std::string childName;
};

// Whether a check refuses the values the library's exports cannot take (a
// text or list past their limits, a library rule of a widget) or lets them
// stand, for the designer to flag: a design file may hold them from a
// version that did not know the limits, and opening, saving and editing
// such a file keep them until the user fixes them.
enum class LibraryLimits { Refused, Flagged };

// Whether the fault is one of the library's limits: a PropertyValue whose
// problem is one (isLibraryLimit of value_checks.h) or a WidgetRule that is.
inline bool isLibraryLimitFault(const DesignFault& fault) {
  return (fault.rule == DesignRule::PropertyValue && isLibraryLimit(fault.valueProblem)) ||
         (fault.rule == DesignRule::WidgetRule && isLibraryLimit(fault.widgetRule));
}

// One value of a design that the library cannot take: the control (its
// window, uid, type and name) and the fault, whose key names the property
// the user edits to fix it.
struct DesignFlag {
  std::string surfaceId;
  uint64_t uid = 0;
  std::string name;
  DesignFault fault;
};

}  // namespace kiv::designer
