#include "designer/canvas/preview_builder.h"

#include <new>
#include <set>
#include <utility>

#include "designer/canvas/library_calls.h"
#include "designer/document/text_conversion.h"
#include "designer/document/validation/document_validation.h"
#include "designer/document/validation/tree_validation.h"
#include "src/api/frame.h"
#include "src/core/base/last_error.h"

namespace kiv::designer {
namespace {

// Destroys the element of each listed node that the map holds (a linear scan
// per node); elements already gone are skipped by the library.
void rollBack(HWND window, const DesignNode& parent, const PreviewUidMap& map) {
  for (const auto& child : parent.children) {
    if (!child) continue;
    for (const auto& [id, uid] : map) {
      if (uid == child->uid) {
        KivImpl_UI_Destroy(window, id);
        break;
      }
    }
  }
}

// Builds the children of a Window node under parentId into a fresh map.
bool buildTopLevel(HWND window, int parentId, const DesignNode& root, PreviewUidMap& result, std::string* message,
                   bool loadMedia) {
  PreviewUidMap map;
  try {
    int count = 1;
    for (const auto& child : root.children) {
      if (!child) continue;
      if (!previewBuildNode(window, parentId, *child, map, kPreviewTopDepth, count, message, loadMedia)) {
        rollBack(window, root, map);
        return false;
      }
    }
  } catch (...) {
    rollBack(window, root, map);
    if (message && message->empty()) *message = "Live preview failed: unexpected exception";
    return false;
  }
  result.swap(map);
  return true;
}

// Fails the node: destroys its element and reports the operation.
bool failNode(HWND window, int id, std::string* message, const DesignNode& node, const char* operation, int slot = -1) {
  if (id != 0) KivImpl_UI_Destroy(window, id);
  return previewReportFailure(message, node, operation, slot);
}

}  // namespace

bool previewReportFailure(std::string* message, const DesignNode& node, const char* operation, int slot) {
  if (message == nullptr || !message->empty()) return false;
  std::string line = "Live preview failed: uid=" + std::to_string(node.uid) + " type=" + node.type +
                     " operation=" + (operation ? operation : "");
  if (slot >= 0) line += " slot=" + std::to_string(slot);
  line += " kiv_error=" + std::to_string(static_cast<int>(mui::last_error()));
  *message = std::move(line);
  return false;
}

bool isLocalPreviewPath(const std::wstring& path) {
  if (path.empty()) return false;
  const auto slash = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  if (path.size() >= 2 && slash(path[0]) && slash(path[1])) return false;
  const std::size_t colon = path.find(L':');
  if (colon == std::wstring::npos) return true;
  const wchar_t first = path[0];
  const bool letter = (first >= L'a' && first <= L'z') || (first >= L'A' && first <= L'Z');
  return colon == 1 && letter;
}

bool previewBuildNode(HWND window, int parentId, const DesignNode& node, PreviewUidMap& map, int depth, int& count,
                      std::string* message, bool loadMedia) {
  if (depth > kPreviewMaxDepth || count >= kPreviewMaxNodes) return previewReportFailure(message, node, "tree-limit", -1);
  ++count;

  const char* operation = "create-control";
  const int id = previewCreateElement(window, parentId, node, loadMedia, &operation);
  if (id == 0) return previewReportFailure(message, node, operation, -1);

  if (depth == kPreviewTopDepth && (node.type == "Row" || node.type == "Column")) {
    // A top-level row or column scrolls and fills the rest of the design
    // window, as the generated script's does.
    mui::Element* element = mui::find_element(window, id);
    if (element == nullptr) return failNode(window, id, message, node, "apply-root-container-semantics");
    element->scrollable = true;
    element->requested.w = 0;
    element->requested.h = 0;
  }

  try {
    if (!map.emplace(id, node.uid).second) return failNode(window, id, message, node, "duplicate-control-id");
  } catch (...) {
    return failNode(window, id, message, node, "map-control-id");
  }

  if (!previewApplyExtendedProps(window, id, node)) return failNode(window, id, message, node, "apply-layout");

  if (node.type != "IconButton") {
    const std::string tooltip = node.props.getString("tooltip", "");
    if (!tooltip.empty() && !KivImpl_UI_TooltipSetText(window, id, fromUtf8(tooltip).c_str())) {
      return failNode(window, id, message, node, "tooltip");
    }
  }
  const std::string menu = node.props.getString("contextMenu", "");
  if (!menu.empty() && KivImpl_UI_ContextMenu(window, id, fromUtf8(menu).c_str()) == 0) {
    return failNode(window, id, message, node, "context-menu");
  }

  int container = id;
  if (node.type == "ScrollView") {
    container = KivImpl_UI_ScrollGetContent(window, id);
    if (container == 0) return failNode(window, id, message, node, "_UI_ScrollGetContent");
  }

  const bool split = node.type == "SplitPane";
  const bool tabs = node.type == "Tabs";
  for (const auto& child : node.children) {
    if (!child) continue;
    int parent = container;
    if (split) {
      if (child->slot != 0 && child->slot != 1) {
        return failNode(window, id, message, *child, "invalid-split-slot", child->slot);
      }
      parent = KivImpl_UI_SplitGetPane(window, id, child->slot);
      if (parent == 0) return failNode(window, id, message, *child, "_UI_SplitGetPane", child->slot);
    } else if (tabs) {
      if (child->slot < 0) return failNode(window, id, message, *child, "invalid-tab-slot", child->slot);
      parent = KivImpl_UI_TabsGetPage(window, id, child->slot);
      if (parent == 0) return failNode(window, id, message, *child, "_UI_TabsGetPage", child->slot);
    }
    if (!previewBuildNode(window, parent, *child, map, depth + 1, count, message, loadMedia)) {
      KivImpl_UI_Destroy(window, id);
      return false;
    }
  }
  return true;
}

bool designPassesCheck(const DesignCheckHook& check, const Document& document, std::string* message) {
  if (check) return check(document, message);
  return visit_document<kReadOnlyValidation>(document, message);
}

bool rebuildPreview(HWND window, int parentId, const Document& document, PreviewUidMap& result, std::string* message,
                    bool loadMedia) {
  if (message) message->clear();
  const int index = document.activeSurfaceIndex();
  const DesignNode* root = index >= 0 ? document.surfaces[static_cast<std::size_t>(index)].tree.get() : nullptr;
  if (root == nullptr) {
    if (message) *message = "Live preview failed: missing document root";
    return false;
  }
  return buildTopLevel(window, parentId, *root, result, message, loadMedia);
}

bool previewBuildWindow(HWND window, const DesignNode* windowNode, PreviewUidMap& result, std::string* message) {
  if (message) message->clear();
  std::string schemaError;
  bool valid = windowNode != nullptr;
  if (valid) {
    int32_t nodeCount = 0;
    std::set<uint64_t> uids;
    std::map<std::string, int32_t> arities;
    valid = validateTree(*windowNode, nodeCount, uids, &schemaError) &&
            checkHandlerSignatures(*windowNode, arities, &schemaError);
  }
  if (!valid) {
    if (message) {
      *message = schemaError.empty() ? std::string("Live preview failed: missing window node")
                                     : "Live preview schema error: " + schemaError;
    }
    return false;
  }
  return buildTopLevel(window, 0, *windowNode, result, message, true);
}

}  // namespace kiv::designer
