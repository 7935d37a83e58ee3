/*
 * Decides whether a whole design document is acceptable, stopping at the first failure.
 * visit_document works in stages, each relying on the ones before: active surface and schema
 * version, surface ids and Window roots, the node walk of each tree, window metadata, window
 * links, then handler arities. One node counter, uid set and handler map serve all the trees, so
 * those rules hold across windows. fail and failAt fill the optional outputs and return false.
 * findLibraryLimitFlags is a separate pass that gathers its findings rather than stopping.
 */
#include "designer/document/validation/document_validation.h"

#include <optional>
#include <set>
#include <utility>

#include "designer/catalog/widget_catalog.h"
#include "designer/document/text_scan.h"
#include "designer/document/validation/value_checks.h"

namespace kiv::designer {
namespace {

// Bounds are inclusive: a window of 120 by 80 passes and one 119 wide fails. The upper bound
// serves both sides.
constexpr int32_t kMinWindowW = 120;
constexpr int32_t kMinWindowH = 80;
constexpr int32_t kMaxWindowSide = 16384;

DesignFault about(DesignRule rule, std::string type = {}) {
  DesignFault fault;
  fault.rule = rule;
  fault.type = std::move(type);
  return fault;
}

// The constant false result lets a check report and leave in one return statement. Either output
// may be null.
bool fail(std::string* message, DesignFault* fault, DesignFault reason, const char* text) {
  if (message) *message = text;
  if (fault) *fault = std::move(reason);
  return false;
}

// Keeps the low 32 bits: 4294967496 (2^32 + 200) gives 200, and -1 stays -1.
int32_t lowInt32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

struct WindowMetadata {
  std::string title;
  int32_t w = 0;
  int32_t h = 0;
};

// A width or height that is absent or not stored as an integer reads as 0. That lies below both
// minimum sides, so the size check in visit_document refuses it without a case of its own.
WindowMetadata readWindowMetadata(const DesignNode& root) {
  WindowMetadata m;
  m.title = root.props.getString("title", "");
  const PropValue* w = root.props.find("w");
  const PropValue* h = root.props.find("h");
  m.w = w && w->tag == PropValue::kInt ? lowInt32(w->intValue) : 0;
  m.h = h && h->tag == PropValue::kInt ? lowInt32(h->intValue) : 0;
  return m;
}

// The first node of the subtree whose click action opens no other, non-main
// window of this document; null when there is none.
const DesignNode* brokenWindowLink(const DesignNode& node, const Document& document, std::size_t surfaceIndex) {
  // The node is tested before its children, so a parent with a broken link is reported ahead of
  // its descendants.
  if (!opensWindowLinkHolds(node, document, surfaceIndex)) return &node;
  for (const DesignNodePtr& child : node.children)
    if (child)
      if (const DesignNode* broken = brokenWindowLink(*child, document, surfaceIndex)) return broken;
  return nullptr;
}

// How a failure names the window: its id, or its place in the document when
// the id itself is unusable.
std::string windowLabel(const DesignSurface& surface, std::size_t index) {
  // Places count from 1: the surface at index 2 becomes "#3" when its id is unusable.
  return isValidSurfaceId(surface.id) ? surface.id : "#" + std::to_string(index + 1);
}

// "Button $btnOk in window dlg", "Button in window dlg" or "Window dlg". A
// type or name is shown only when it is one the catalog or a script knows,
// since the failure may be about the type or name itself.
std::string widgetLabel(const DesignNode& node, const DesignSurface& surface, std::size_t index) {
  // The root is recognised by address, so the node passed in must be the one the surface owns, not
  // a copy.
  if (&node == surface.tree.get()) return "Window " + windowLabel(surface, index);
  std::string label = WidgetCatalog::instance().find(node.type) ? node.type : "Widget";
  if (!node.name.empty() && node.name.size() <= kMaxNodeNameBytes && isValidIdentifier(node.name, false))
    label += " $" + node.name;
  return label + " in window " + windowLabel(surface, index);
}

// A failure about the node (null: the window itself) of the surface: the
// widget or window, then the rule's text (null: the one *message holds).
// The reason, when given, replaces *fault.
bool failAt(std::string* message, const char* rule, const DesignNode* node, const DesignSurface& surface,
            std::size_t index, DesignFault* fault = nullptr, std::optional<DesignFault> reason = std::nullopt) {
  // Without a reason the fault stays as validateNodes or checkHandlerSignatures wrote it. A null
  // rule does the same for their text, which then only gains the place in front.
  if (fault && reason) *fault = std::move(*reason);
  if (message) {
    const std::string where = node ? widgetLabel(*node, surface, index) : "Window " + windowLabel(surface, index);
    *message = where + ": " + (rule ? std::string(rule) : *message);
  }
  return false;
}

}  // namespace

bool opensWindowLinkHolds(const DesignNode& node, const Document& document, std::size_t surfaceIndex) {
  const PropValue* action = node.props.find("clickAction");
  // Only an integer clickAction of 1 needs a target. With the property absent or holding another
  // value, the node passes whatever opensWindow contains.
  if (!action || action->tag != PropValue::kInt || action->intValue != 1) return true;
  const int32_t target = document.findSurfaceIndex(node.props.getString("opensWindow", ""));
  return target >= 0 && !document.surfaces[static_cast<std::size_t>(target)].isMain &&
         static_cast<std::size_t>(target) != surfaceIndex;
}

bool checkHandlerSignatures(const DesignNode& node, std::map<std::string, int32_t>& arities, std::string* message,
                            const DesignNode** failedNode, DesignFault* fault) {
  for (const auto& [event, handler] : node.events) {
    // Empty handlers and events whose arity is -1 leave no entry in the map, so they cannot clash
    // with a later binding.
    if (handler.empty()) continue;
    const int32_t arity = eventArity(event);
    if (arity == -1) continue;
    // emplace leaves an existing entry alone, so the first binding met fixes the arity. If "OnGo"
    // is first bound with arity 1, a later "ongo" with arity 2 fails, and the later node is the
    // one reported.
    const auto [it, inserted] = arities.emplace(toLowerAscii(handler), arity);
    if (!inserted && it->second != arity) {
      if (message) *message = "AutoIt handler '" + handler + "' is reused with incompatible callback signatures.";
      if (failedNode) *failedNode = &node;
      if (fault) {
        *fault = about(DesignRule::HandlerSignature);
        fault->type = node.type;
        fault->key = handler;
      }
      return false;
    }
  }
  for (const DesignNodePtr& child : node.children)
    if (child && !checkHandlerSignatures(*child, arities, message, failedNode, fault)) return false;
  return true;
}

template <int Form>
bool visit_document(ValidatedDocument<Form>& document, std::string* message, WindowReferences references,
                    DesignFault* fault, LibraryLimits limits) {
  constexpr bool normalising = Form == kNormalisingValidation;
  const int32_t active = document.activeSurfaceIndex();
  if (active < 0 || !document.surfaces[static_cast<std::size_t>(active)].tree)
    return fail(message, fault, about(DesignRule::NoActiveTree), "Document has no active design tree.");
  if (document.schemaVersion != 6)
    return fail(message, fault, about(DesignRule::SchemaVersion), "Only the current Designer schema version is supported.");
  if (document.surfaces.empty() || document.surfaces.size() > kMaxSurfaces) {
    DesignFault reason = about(DesignRule::SurfaceCount);
    reason.low = 1;
    reason.high = static_cast<int64_t>(kMaxSurfaces);
    return fail(message, fault, std::move(reason), "A design document must contain 1 to 128 surfaces.");
  }

  const std::size_t surfaceCount = document.surfaces.size();
  std::set<std::string> lowerIds;
  int mainCount = 0;
  for (std::size_t i = 0; i < surfaceCount; ++i) {
    const DesignSurface& surface = document.surfaces[i];
    // The insertion doubles as the duplicate test: once "Dlg" is in the set, "dlg" is refused.
    if (!isValidSurfaceId(surface.id) || !lowerIds.insert(toLowerAscii(surface.id)).second)
      return failAt(message, "Invalid or duplicate design surface metadata.", nullptr, surface, i, fault,
                    about(DesignRule::SurfaceId));
    if (surface.isMain) ++mainCount;
    // This has to hold for every surface before the stages below, which dereference each tree
    // without testing it again.
    if (!surface.tree || surface.tree->type != "Window")
      return failAt(message, "Every design surface must own a Window root.", nullptr, surface, i, fault,
                    about(DesignRule::WindowRoot));
  }
  if (mainCount != 1)
    return fail(message, fault, about(DesignRule::MainWindowCount),
                "The design document must contain exactly one main surface.");

  // Declared outside the loop so that the count runs on from window to window: two trees of 20000
  // nodes each stay under the limit of 32768 alone, but fail together during the second walk.
  int32_t nodeCount = 0;
  std::set<uint64_t> uids;
  const DesignNode* failed = nullptr;
  for (std::size_t i = 0; i < surfaceCount; ++i)
    if (!validateNodes<Form>(*document.surfaces[i].tree, 1, nodeCount, uids, message, &failed, fault, limits))
      return failAt(message, nullptr, failed, document.surfaces[i], i);

  for (std::size_t i = 0; i < surfaceCount; ++i) {
    auto& surface = document.surfaces[i];
    // Read after the node walk, because the normalising form of that walk has by then added absent
    // Window properties with their defaults.
    const WindowMetadata m = readWindowMetadata(*surface.tree);
    std::size_t units = 0;
    const bool titleFits = validateUtf8(m.title, &units) && units <= kMaxWindowTitleUnits;
    if (!titleFits || m.w < kMinWindowW || m.w > kMaxWindowSide || m.h < kMinWindowH || m.h > kMaxWindowSide) {
      // The title takes precedence: when both title and size are bad, the fault is WindowTitle.
      DesignFault reason = about(titleFits ? DesignRule::WindowSize : DesignRule::WindowTitle);
      reason.type = "Window";
      reason.key = titleFits ? "" : "title";
      // For a size fault these are the width bounds, for a title fault the length bounds 0 to 512.
      // The height has fields of its own because its minimum differs.
      reason.low = titleFits ? kMinWindowW : 0;
      reason.high = titleFits ? kMaxWindowSide : static_cast<int64_t>(kMaxWindowTitleUnits);
      reason.lowHeight = kMinWindowH;
      reason.highHeight = kMaxWindowSide;
      return failAt(message, "Invalid Window root metadata.", nullptr, surface, i, fault, std::move(reason));
    }
    if (surface.isMain && surface.tree->props.getBool("modal", false))
      return failAt(message, "The main Window cannot be modal.", nullptr, surface, i, fault,
                    about(DesignRule::MainWindowModal));
    // In the read-only form the surface is const, so these writes must be discarded at compile
    // time; a plain if would not compile.
    if constexpr (normalising) {
      surface.title = m.title;
      surface.w = m.w;
      surface.h = m.h;
    }
  }

  // Waits until all surfaces are checked, since a link in the first window may name the last.
  // Under Deferred nothing is recorded, so the caller has to arrange the later check.
  if (references == WindowReferences::Checked)
    for (std::size_t i = 0; i < surfaceCount; ++i)
      if (const DesignNode* broken = brokenWindowLink(*document.surfaces[i].tree, document, i))
        return failAt(message, "opensWindow must reference another non-main Window with exact casing.", broken,
                      document.surfaces[i], i, fault, about(DesignRule::OpensWindowTarget, broken->type));

  std::map<std::string, int32_t> arities;
  for (std::size_t i = 0; i < surfaceCount; ++i)
    if (!checkHandlerSignatures(*document.surfaces[i].tree, arities, message, &failed, fault))
      return failAt(message, nullptr, failed, document.surfaces[i], i);

  if constexpr (normalising) {
    document.schemaVersion = 6;
    // A counter already above the largest uid is kept: with a largest uid of 41, a nextUid of 10
    // becomes 42 while 60 stays.
    const uint64_t largest = largestUid(document);
    // A uid of 2^64-1 leaves no successor; the counter cannot move past it.
    if (document.nextUid <= largest && largest != UINT64_MAX) document.nextUid = largest + 1;
  }
  return true;
}

// The template body lives in this source file, so other sources can link only to the forms
// instantiated here.
template bool visit_document<kReadOnlyValidation>(const Document&, std::string*, WindowReferences, DesignFault*,
                                                  LibraryLimits);
template bool visit_document<kNormalisingValidation>(Document&, std::string*, WindowReferences, DesignFault*,
                                                     LibraryLimits);

// Leaves limits at its default, Refused, so a value past a library limit fails here although
// validateDocumentKeepingFlags accepts it.
bool validateDocumentForGenerate(const Document& document, std::string* message, DesignFault* fault) {
  if (message) message->clear();
  if (fault) *fault = {};
  return visit_document<kReadOnlyValidation>(document, message, WindowReferences::Checked, fault);
}

bool validateDocumentKeepingFlags(const Document& document, std::string* message, DesignFault* fault) {
  if (message) message->clear();
  if (fault) *fault = {};
  return visit_document<kReadOnlyValidation>(document, message, WindowReferences::Checked, fault,
                                             LibraryLimits::Flagged);
}

namespace {

void collectFlags(const DesignNode& node, const std::string& surfaceId, std::vector<DesignFlag>& flags) {
  for (DesignFault& fault : libraryLimitFaults(node))
    flags.push_back(DesignFlag{surfaceId, node.uid, node.name, std::move(fault)});
  for (const DesignNodePtr& child : node.children)
    if (child) collectFlags(*child, surfaceId, flags);
}

}  // namespace

// Does not need a validated document: surfaces without a tree and null children are passed over.
std::vector<DesignFlag> findLibraryLimitFlags(const Document& document) {
  std::vector<DesignFlag> flags;
  for (const DesignSurface& surface : document.surfaces)
    if (surface.tree) collectFlags(*surface.tree, surface.id, flags);
  return flags;
}

}  // namespace kiv::designer
