/*
 * Checks design trees node by node against the catalog definition of each widget type.
 * validateNodes finishes a node's own checks (limits, type, uid, name, properties, layout, events,
 * widget rules) before it turns to the children, settling each child's link and slot before
 * recursing; the first failure ends the whole walk. The helpers report through a shared Failure
 * and return false. libraryLimitFaults takes another route: it looks at a single node, gathers its
 * library limit faults and measures them, which covers what validateNodes lets pass under
 * LibraryLimits::Flagged.
 */
#include "designer/document/validation/tree_validation.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "designer/catalog/widget_catalog.h"
#include "designer/document/text_conversion.h"
#include "designer/document/validation/value_checks.h"
#include "designer/document/validation/widget_rules.h"
#include "src/core/text/grapheme.h"
#include "src/widgets/model/data_view_types.h"

namespace kiv::designer {
namespace {

// Where a failure goes: the design file's wording and the reason the
// designer words itself, each when given.
struct Failure {
  // Both pointers belong to the caller and either may be null, which means that form of the report
  // is not wanted.
  std::string* message = nullptr;
  DesignFault* fault = nullptr;
};

bool fail(const Failure& out, DesignFault reason, std::string text) {
  if (out.message) *out.message = std::move(text);
  if (out.fault) *out.fault = std::move(reason);
  return false;
}

// Records the uid as well as the type, so a fault can be traced to one node even when several
// share a type or have no name. key stays empty for rules that concern no single property or
// event.
DesignFault about(DesignRule rule, const DesignNode& node, std::string key = {}) {
  DesignFault fault;
  fault.rule = rule;
  fault.type = node.type;
  fault.uid = node.uid;
  fault.key = std::move(key);
  return fault;
}

bool within(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

// The range of the node's first position, size or layout field that lies
// outside it; nothing when all lie within theirs.
std::optional<LayoutFieldRange> brokenLayoutRange(const DesignNode& n) {
  // Position may be negative but size may not: x = -5 passes while w = -5 yields the range 0 to
  // 1000000. Only the range is returned, so the caller can report the bounds but not which field
  // broke them.
  const LayoutFieldRange position{-kMaxLayoutCoordinate, kMaxLayoutCoordinate};
  const LayoutFieldRange size{0, kMaxLayoutCoordinate};
  if (!within(n.x, position.min, position.max) || !within(n.y, position.min, position.max)) return position;
  if (!within(n.w, size.min, size.max) || !within(n.h, size.min, size.max)) return size;
  // Walks the enumerators by number, which relies on LayoutField running without gaps from 0 and
  // on Elevated being the last. A field added after Elevated would go unchecked until this bound
  // is moved.
  for (int32_t code = 0; code <= static_cast<int32_t>(LayoutField::Elevated); ++code) {
    const auto field = static_cast<LayoutField>(code);
    const LayoutFieldRange range = layoutFieldRange(field);
    if (!within(*layoutFieldRef(n, field), range.min, range.max)) return range;
  }
  return std::nullopt;
}

bool usesOnlySupportedFields(const DesignNode& node, const WidgetDef& def) {
  bool supported = true;
  forEachGatedField(node, [&](int flag, const int32_t& field) {
    // Zero counts as unset and passes without the capability. A padding of 4 on a type lacking
    // kCapPadding makes the node unsupported.
    if (field != 0 && !def.textProp.caps[static_cast<std::size_t>(flag)]) supported = false;
  });
  return supported;
}

// The property specs of each catalog type sorted by key, made once with the
// catalog and never changed: a node's properties, sorted too, are matched
// against them in one pass. The whole design is validated on every edit.
const std::vector<const PropSpec*>& specsByKey(const WidgetDef& def) {
  // The static initialiser runs once, on first use. Entries are keyed and filled by address, so
  // the catalog's definitions must stay where they are for the life of the program.
  static const std::unordered_map<const WidgetDef*, std::vector<const PropSpec*>> index = [] {
    std::unordered_map<const WidgetDef*, std::vector<const PropSpec*>> byType;
    for (const WidgetDef& type : WidgetCatalog::instance().definitions()) {
      std::vector<const PropSpec*>& specs = byType[&type];
      for (const PropSpec& propDef : type.props) specs.push_back(&propDef);
      std::stable_sort(specs.begin(), specs.end(),
                       [](const PropSpec* a, const PropSpec* b) { return a->key < b->key; });
    }
    return byType;
  }();
  // Gives the function something lasting to return by reference. A definition that is not one of
  // the catalog's own objects gets this empty list, and then each property of its node counts as
  // unknown.
  static const std::vector<const PropSpec*> none;
  const auto it = index.find(&def);
  return it != index.end() ? it->second : none;
}

bool checkProperties(const DesignNode& node, const WidgetDef& def, const Failure& out, LibraryLimits limits) {
  const std::vector<const PropSpec*>& specs = specsByKey(def);
  // next only moves forward, which is correct only while both sequences are in ascending key
  // order. With specs a, c, d, a property d steps past c and matches, while a property b stops at
  // c and is unknown. Specs stepped over are not reported here; validateNodes finds missing
  // properties afterwards by comparing counts.
  auto next = specs.begin();
  for (const auto& [key, value] : node.props) {
    while (next != specs.end() && (*next)->key < key) ++next;
    if (next == specs.end() || (*next)->key != key)
      return fail(out, about(DesignRule::UnknownProperty, node, key),
                  "Unknown property '" + key + "' on widget " + node.type + ".");
    const PropSpec& propSpec = **next;
    const int32_t tag = valueTagForKind(propSpec.kind);
    // The tag is settled before propValueProblem looks at the value, so a value of the wrong type
    // is reported as PropertyKind and not as a bad value.
    if (value.tag != tag)
      return fail(out, about(DesignRule::PropertyKind, node, key),
                  "Property '" + key + "' on widget " + node.type + " must be " + valueKindName(tag) + ".");
    if (const PropValueProblem problem = propValueProblem(propSpec, value); problem != PropValueProblem::None) {
      // Skips this one value only; the properties after it are still checked, and a problem that
      // is not a library limit still fails.
      if (limits == LibraryLimits::Flagged && isLibraryLimit(problem)) continue;
      DesignFault reason = about(DesignRule::PropertyValue, node, key);
      reason.valueProblem = problem;
      if (out.fault) *out.fault = std::move(reason);
      return checkPropValue(node, propSpec, value, out.message);
    }
  }
  return true;
}

bool checkEvents(const DesignNode& node, const WidgetDef& def, const Failure& out) {
  for (const auto& [event, handler] : node.events) {
    // The event must be listed for this widget type, so an event valid on one type can be unknown
    // on another.
    if (std::find(def.events.begin(), def.events.end(), event) == def.events.end())
      return fail(out, about(DesignRule::UnknownEvent, node, event),
                  "Unknown event '" + event + "' on widget " + node.type + ".");
    // An event without a handler is never bound: the editor erases the entry
    // instead, so an empty name can only come from a file and is refused.
    if (!isValidHandlerName(handler, false) || handler.size() > kMaxHandlerNameBytes)
      return fail(out, about(DesignRule::HandlerName, node, event), "Invalid event handler on widget " + node.type + ".");
  }
  return true;
}

// slotsSeen has to be the same set for all children of one node and a fresh one for each parent.
// Only the SplitPane branch uses it.
bool checkChildSlot(const DesignNode& node, const DesignNode& child, std::set<int32_t>& slotsSeen,
                    const Failure& out) {
  if (node.type == "SplitPane") {
    if (child.slot != 0 && child.slot != 1)
      return fail(out, about(DesignRule::SplitPaneSlot, node), "SplitPane child slot must be 0 or 1.");
    // With slots limited to 0 and 1 and no repeats, a SplitPane can hold at most two children
    // here, one for each side.
    if (!slotsSeen.insert(child.slot).second)
      return fail(out, about(DesignRule::SplitPaneSlotTaken, node), "SplitPane child slots must be unique.");
  } else if (node.type == "Tabs") {
    // A page past the tabs the titles make is the Tabs' own rule, flagged
    // rather than refused: a design from an earlier version may hold one.
    if (child.slot < 0)
      return fail(out, about(DesignRule::TabsSlot, node), "Tabs child slot must reference an existing page.");
  } else if (child.slot != -1) {
    // The fault is about the child, which carries the slot, whereas the SplitPane and Tabs faults
    // above are about the container.
    return fail(out, about(DesignRule::SlotNotAllowed, child),
                "Only SplitPane or Tabs children may carry a container slot.");
  }
  return true;
}

// What the value a library rule names holds against the limit, so that a
// refusal or a notice can say which value is at fault and by how much.
void describeValueAtFault(const DesignNode& node, DesignFault& fault) {
  // Expects fault.widgetRule to be set already. Rules without a case leave the measured fields as
  // they were.
  switch (fault.widgetRule) {
    case WidgetRule::DataViewColumns:
      fault.found = static_cast<int64_t>(dataViewColumnCount(node.props.getString("columns", "")));
      fault.high = static_cast<int64_t>(mui::kDataViewMaxColumns);
      break;
    case WidgetRule::DataViewCells: {
      // The limit comes from the row found, not from a constant, so the row number, its cell count
      // and its limit all describe the same row.
      const RowOverCellLimit row = firstRowOverCellLimit(node);
      fault.item = static_cast<int64_t>(row.row);
      fault.found = static_cast<int64_t>(row.cells);
      fault.high = static_cast<int64_t>(row.limit);
      break;
    }
    case WidgetRule::EditMaxLength:
      // Length is counted in graphemes, not bytes or UTF-16 units. A value "abcd" with maxLength 3
      // gives found 4 and high 3.
      fault.found = static_cast<int64_t>(mui::grapheme_count(fromUtf8(node.props.getString("value", ""))));
      fault.high = node.props.getInt("maxLength", 0);
      break;
    case WidgetRule::TabsPage: {
      const TabsPageOffTabs page = firstTabsPageOffTabs(node);
      fault.found = page.page;
      fault.high = static_cast<int64_t>(page.tabs);
      // The child is optional in the result; without one, childUid and childName keep their
      // defaults.
      if (page.child != nullptr) {
        fault.childUid = page.child->uid;
        fault.childName = page.child->name;
      }
      break;
    }
    default: break;
  }
}

}  // namespace

LayoutFieldRange layoutFieldRange(LayoutField field) {
  constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();
  switch (field) {
    case LayoutField::Align:
    case LayoutField::Justify: return {0, 3};
    case LayoutField::FontSize: return {0, 512};
    case LayoutField::FontFamily: return {0, 7};
    case LayoutField::DragHandle:
    case LayoutField::Disabled:
    case LayoutField::WrapText:
    case LayoutField::Elevated: return {0, 1};
    // Colours are ARGB words stored in the signed field: every value is one.
    case LayoutField::FgColor:
    case LayoutField::BgColor: return {std::numeric_limits<int32_t>::min(), kLargest};
    // A new LayoutField without a case of its own lands here, so its negative values would be
    // refused.
    default: return {0, kLargest};  // gaps, paddings, margins, grow and aspect
  }
}

NodeNameProblem nodeNameProblem(const std::string& type, std::string_view name) {
  // Malformed UTF-8 is reported as TooLong too, so that result does not prove the name exceeds the
  // limit. The limit is in bytes: 128 bytes hold only 64 letters of two bytes each.
  if (name.size() > kMaxNodeNameBytes || !validateUtf8(name)) return NodeNameProblem::TooLong;
  // A Window's name is exempt from the identifier rule but not from the size and encoding test
  // above.
  if (type != "Window" && !isValidIdentifier(name, true)) return NodeNameProblem::NotIdentifier;
  return NodeNameProblem::None;
}

std::vector<DesignFault> libraryLimitFaults(const DesignNode& node) {
  std::vector<DesignFault> faults;
  const WidgetDef* def = WidgetCatalog::instance().find(node.type);
  // An unknown type gives an empty list, not a fault; refusing it is the job of validateNodes.
  if (def == nullptr) return faults;
  for (const auto& [key, value] : node.props) {
    const PropSpec* propSpec = def->findProp(key);
    // Unknown properties and values of the wrong type are left to checkProperties, which refuses
    // them under either LibraryLimits setting. Here only a value of the right type is measured.
    if (propSpec == nullptr || value.tag != valueTagForKind(propSpec->kind)) continue;
    if (const PropValueProblem problem = propValueProblem(*propSpec, value); isLibraryLimit(problem)) {
      DesignFault fault = about(DesignRule::PropertyValue, node, key);
      fault.valueProblem = problem;
      const ValueAtLimit at = measureValueAtLimit(*propSpec, value.stringValue, problem);
      fault.found = at.found;
      fault.item = at.item;
      fault.high = at.limit;
      faults.push_back(std::move(fault));
    }
  }
  // Asks for every broken rule in the library scope, where validateNodes stops at one, so a node
  // can contribute several faults.
  for (const WidgetRule rule : brokenWidgetRules(node, RuleScope::LibraryLimits)) {
    DesignFault fault = about(DesignRule::WidgetRule, node, widgetRuleKey(rule));
    fault.widgetRule = rule;
    describeValueAtFault(node, fault);
    faults.push_back(std::move(fault));
  }
  return faults;
}

template <int Form>
bool validateNodes(ValidatedNode<Form>& node, int32_t depth, int32_t& nodeCount, std::set<uint64_t>& uids,
                   std::string* message, const DesignNode** failedNode, DesignFault* fault, LibraryLimits limits) {
  constexpr bool normalising = Form == kNormalisingValidation;
  const Failure out{message, fault};
  // Set on entry so that each of this node's own checks can fail without naming it. After a
  // successful walk the pointer just holds the last node visited and means nothing.
  if (failedNode) *failedNode = &node;
  // The root counts as depth 1, so a node at depth 128 passes and one at 129 fails. Testing this
  // first also bounds the recursion.
  if (depth > kMaxTreeDepth) {
    DesignFault reason = about(DesignRule::TreeDepth, node);
    reason.high = kMaxTreeDepth;
    return fail(out, std::move(reason), "Designer schema limit exceeded.");
  }
  // Counted before the comparison: node 32768 of the document passes and the next one fails.
  if (++nodeCount > kMaxDocumentNodes) {
    DesignFault reason = about(DesignRule::NodeCount, node);
    reason.high = kMaxDocumentNodes;
    return fail(out, std::move(reason), "Designer schema limit exceeded.");
  }

  const WidgetDef* def = WidgetCatalog::instance().find(node.type);
  if (!def) return fail(out, about(DesignRule::UnknownType, node), "Unknown widget type: " + node.type);
  // 0 is not a usable uid. The set is shared between trees, so the same uid in two windows fails
  // in the second.
  if (node.uid == 0 || !uids.insert(node.uid).second)
    return fail(out, about(DesignRule::NodeUid, node), "Invalid or duplicate design node uid.");
  switch (nodeNameProblem(node.type, node.name)) {
    case NodeNameProblem::TooLong: {
      DesignFault reason = about(DesignRule::NodeNameTooLong, node);
      reason.high = static_cast<int64_t>(kMaxNodeNameBytes);
      return fail(out, std::move(reason), "Invalid or oversized widget name on " + node.type + ".");
    }
    case NodeNameProblem::NotIdentifier:
      return fail(out, about(DesignRule::NodeNameNotIdentifier, node),
                  "Invalid AutoIt variable name on widget " + node.type + ".");
    case NodeNameProblem::None: break;
  }

  if (!checkProperties(node, *def, out, limits)) return false;
  // Every property of the node is one of the type's: as many as the type has
  // means none is missing.
  if (node.props.size() != def->props.size()) {
    for (const PropSpec& propSpec : def->props) {
      if (node.props.contains(propSpec.key)) continue;
      // The defaults go in before the widget rules run below, so those rules see a complete node.
      // The loop runs over the type's specs, not over node.props, so adding entries does not
      // disturb it.
      if constexpr (normalising)
        node.props.set(propSpec.key, propSpec.defaultValue);
      else
        return fail(out, about(DesignRule::MissingProperty, node, propSpec.key),
                    "Missing property '" + propSpec.key + "' on widget " + node.type + ".");
    }
  }

  if (!def->isContainer && !node.children.empty())
    return fail(out, about(DesignRule::NotContainer, node), "Non-container widget has child nodes: " + node.type);
  if (node.type == "Window" && node.parent)
    return fail(out, about(DesignRule::WindowHasParent, node), "Window node cannot have a parent.");
  // A child therefore needs its parent link in place before the recursion reaches it. For the
  // root, the link is taken as found in both forms.
  if (node.type != "Window" && !node.parent)
    return fail(out, about(DesignRule::RootNotWindow, node), "Only a Window may be a design tree root.");
  if (const std::optional<LayoutFieldRange> range = brokenLayoutRange(node)) {
    DesignFault reason = about(DesignRule::LayoutRange, node);
    reason.low = range->min;
    reason.high = range->max;
    return fail(out, std::move(reason), "Widget layout fields are outside the supported range: " + node.type + ".");
  }
  // A negative maxChildren means no limit, and testing the sign first keeps it from turning into a
  // huge unsigned number in the cast.
  if (def->maxChildren >= 0 && node.children.size() > static_cast<std::size_t>(def->maxChildren)) {
    DesignFault reason = about(DesignRule::ChildLimit, node);
    reason.high = def->maxChildren;
    return fail(out, std::move(reason), node.type + " exceeds its child limit.");
  }
  if (!usesOnlySupportedFields(node, *def))
    return fail(out, about(DesignRule::UnsupportedField, node),
                "Widget carries a layout/style field unsupported by its renderer: " + node.type + ".");
  if (!checkEvents(node, *def, out)) return false;
  // Under Flagged only the design's own rules can fail here; the library rules are left for
  // libraryLimitFaults.
  const RuleScope scope = limits == LibraryLimits::Flagged ? RuleScope::Design : RuleScope::All;
  if (const WidgetRule rule = brokenWidgetRule(node, scope); rule != WidgetRule::None) {
    // Only a library rule supplies a key; for other rules the key is empty and widgetRule alone
    // identifies the reason.
    DesignFault reason = about(DesignRule::WidgetRule, node, isLibraryLimit(rule) ? widgetRuleKey(rule) : "");
    reason.widgetRule = rule;
    if (fault) *fault = std::move(reason);
    if (message) *message = std::string(widgetRuleText(rule)) + ": " + node.type;
    return false;
  }

  std::set<int32_t> slotsSeen;
  for (const auto& child : node.children) {
    // What goes wrong from here on is the child's (its link, slot or type),
    // or the node's when the child is missing.
    if (failedNode) *failedNode = child ? child.get() : &node;
    // Tested before the child is dereferenced by the link, slot and type checks that follow.
    if (!child) return fail(out, about(DesignRule::MissingChild, node), "Null design child.");
    if constexpr (normalising)
      child->parent = &node;
    else if (child->parent != &node)
      return fail(out, about(DesignRule::ParentLink, *child), "Design tree parent pointer is inconsistent.");
    // The slot is checked from the parent's side because its meaning depends on the container: -1
    // suits a child of an ordinary container but is refused under SplitPane and Tabs.
    if (!checkChildSlot(node, *child, slotsSeen, out)) return false;
    if (child->type == "Window")
      return fail(out, about(DesignRule::NestedWindow, node), "A Window cannot be nested inside another design tree.");
    // The deeper call has already filled message, fault and failedNode, so false is passed up
    // without touching them.
    if (!validateNodes<Form>(*child, depth + 1, nodeCount, uids, message, failedNode, fault, limits)) return false;
  }
  return true;
}

template bool validateNodes<kReadOnlyValidation>(const DesignNode&, int32_t, int32_t&, std::set<uint64_t>&,
                                                 std::string*, const DesignNode**, DesignFault*, LibraryLimits);
template bool validateNodes<kNormalisingValidation>(DesignNode&, int32_t, int32_t&, std::set<uint64_t>&,
                                                    std::string*, const DesignNode**, DesignFault*, LibraryLimits);

// Hands on no failedNode or fault, so the caller learns only the text. To check several trees as
// one document, pass the same nodeCount and uids to each call.
bool validateTree(const DesignNode& root, int32_t& nodeCount, std::set<uint64_t>& uids, std::string* message,
                  LibraryLimits limits) {
  return validateNodes<kReadOnlyValidation>(root, 1, nodeCount, uids, message, nullptr, nullptr, limits);
}

}  // namespace kiv::designer
