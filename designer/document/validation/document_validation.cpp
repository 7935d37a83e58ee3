#include "designer/document/validation/document_validation.h"

#include <set>

#include "designer/document/text_scan.h"
#include "designer/document/validation/value_checks.h"

namespace kiv::designer {
namespace {

constexpr std::size_t kMaxSurfaces = 128;
constexpr std::size_t kMaxTitleUnits = 512;
constexpr int32_t kMinWindowW = 120;
constexpr int32_t kMinWindowH = 80;
constexpr int32_t kMaxWindowSide = 16384;

bool fail(std::string* message, const char* text) {
  if (message) *message = text;
  return false;
}

int32_t lowInt32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

struct WindowMetadata {
  std::string title;
  int32_t w = 0;
  int32_t h = 0;
};

WindowMetadata readWindowMetadata(const DesignNode& root) {
  WindowMetadata m;
  m.title = root.props.getString("title", "");
  const PropValue* w = root.props.find("w");
  const PropValue* h = root.props.find("h");
  m.w = w && w->tag == PropValue::kInt ? lowInt32(w->intValue) : 0;
  m.h = h && h->tag == PropValue::kInt ? lowInt32(h->intValue) : 0;
  return m;
}

// Every node whose click action opens a window must name another, non-main
// window of this document, with the id's exact casing.
bool checkOpensWindowRef(const DesignNode& node, const Document& document, std::size_t surfaceIndex,
                         std::string* message) {
  const PropValue* action = node.props.find("clickAction");
  if (action && action->tag == PropValue::kInt && action->intValue == 1) {
    const int32_t target = document.findSurfaceIndex(node.props.getString("opensWindow", ""));
    if (target < 0 || document.surfaces[static_cast<std::size_t>(target)].isMain ||
        static_cast<std::size_t>(target) == surfaceIndex)
      return fail(message, "opensWindow must reference another non-main Window with exact casing.");
  }
  for (const DesignNodePtr& child : node.children)
    if (child && !checkOpensWindowRef(*child, document, surfaceIndex, message)) return false;
  return true;
}

}  // namespace

bool checkHandlerSignatures(const DesignNode& node, std::map<std::string, int32_t>& arities, std::string* message) {
  for (const auto& [event, handler] : node.events) {
    if (handler.empty()) continue;
    const int32_t arity = eventArity(event);
    if (arity == -1) continue;
    const auto [it, inserted] = arities.emplace(toLowerAscii(handler), arity);
    if (!inserted && it->second != arity) {
      if (message) *message = "AutoIt handler '" + handler + "' is reused with incompatible callback signatures.";
      return false;
    }
  }
  for (const DesignNodePtr& child : node.children)
    if (child && !checkHandlerSignatures(*child, arities, message)) return false;
  return true;
}

template <int Form>
bool visit_document(ValidatedDocument<Form>& document, std::string* message, WindowReferences references) {
  constexpr bool normalising = Form == kNormalisingValidation;
  const int32_t active = document.activeSurfaceIndex();
  if (active < 0 || !document.surfaces[static_cast<std::size_t>(active)].tree)
    return fail(message, "Document has no active design tree.");
  if (document.schemaVersion != 6) return fail(message, "Only the current Designer schema version is supported.");
  if (document.surfaces.empty() || document.surfaces.size() > kMaxSurfaces)
    return fail(message, "A design document must contain 1 to 128 surfaces.");

  std::set<std::string> lowerIds;
  int mainCount = 0;
  for (const DesignSurface& surface : document.surfaces) {
    if (!isValidSurfaceId(surface.id) || !lowerIds.insert(toLowerAscii(surface.id)).second)
      return fail(message, "Invalid or duplicate design surface metadata.");
    if (surface.isMain) ++mainCount;
    if (!surface.tree || surface.tree->type != "Window")
      return fail(message, "Every design surface must own a Window root.");
  }
  if (mainCount != 1) return fail(message, "The design document must contain exactly one main surface.");

  int32_t nodeCount = 0;
  std::set<uint64_t> uids;
  for (auto& surface : document.surfaces)
    if (!validateNodes<Form>(*surface.tree, 1, nodeCount, uids, message)) return false;

  for (auto& surface : document.surfaces) {
    const WindowMetadata m = readWindowMetadata(*surface.tree);
    std::size_t units = 0;
    if (!validateUtf8(m.title, &units) || units > kMaxTitleUnits || m.w < kMinWindowW || m.w > kMaxWindowSide ||
        m.h < kMinWindowH || m.h > kMaxWindowSide)
      return fail(message, "Invalid Window root metadata.");
    if (surface.isMain && surface.tree->props.getBool("modal", false))
      return fail(message, "The main Window cannot be modal.");
    if constexpr (normalising) {
      surface.title = m.title;
      surface.w = m.w;
      surface.h = m.h;
    }
  }

  if (references == WindowReferences::Checked)
    for (std::size_t i = 0; i < document.surfaces.size(); ++i)
      if (!checkOpensWindowRef(*document.surfaces[i].tree, document, i, message)) return false;

  std::map<std::string, int32_t> arities;
  for (const DesignSurface& surface : document.surfaces)
    if (!checkHandlerSignatures(*surface.tree, arities, message)) return false;

  if constexpr (normalising) {
    document.schemaVersion = 6;
    const uint64_t largest = largestUid(document);
    // A uid of 2^64-1 leaves no successor; the counter cannot move past it.
    if (document.nextUid <= largest && largest != UINT64_MAX) document.nextUid = largest + 1;
  }
  return true;
}

template bool visit_document<kReadOnlyValidation>(const Document&, std::string*, WindowReferences);
template bool visit_document<kNormalisingValidation>(Document&, std::string*, WindowReferences);

bool validateDocumentForGenerate(const Document& document, std::string* message) {
  if (message) message->clear();
  return visit_document<kReadOnlyValidation>(document, message);
}

}  // namespace kiv::designer
