/*
 * Turns a window's design tree into live library elements, parents before children, and records
 * which element id stands for which node uid. rebuildPreview and previewBuildWindow find or check
 * the tree and pass it to buildTopLevel, which recurses through previewBuildNode. The first
 * failure is written by previewReportFailure from the library's last error, so the report must
 * come before any call that changes that error. Each failing level destroys its own element on the
 * way out, and buildTopLevel then removes the top-level elements built earlier.
 */
#include "designer/canvas/preview_builder.h"

#include <new>
#include <set>
#include <utility>

#include "designer/canvas/left_out_placeholder.h"
#include "designer/canvas/library_calls.h"
#include "designer/catalog/widget_catalog.h"
#include "designer/document/text_conversion.h"
#include "designer/document/validation/document_validation.h"
#include "designer/document/validation/tree_validation.h"
#include "designer/language/translation.h"
#include "src/api/frame.h"
#include "src/core/base/last_error.h"
#include "src/core/window/element_attach.h"
#include "src/core/window/window.h"

namespace kiv::designer {
namespace {

// Destroys the element of each listed node that the map holds (a linear scan
// per node); elements already gone are skipped by the library.
void rollBack(HWND window, const DesignNode& parent, const PreviewUidMap& map) {
  // Looks up only the top-level children; what was built below them is expected to go with its
  // parent. The child that failed may still be in the map although its element is already
  // destroyed.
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
    // Starts at 1 for the Window node itself, so with a limit of 32768 at most 32767 nodes can be
    // built below it.
    int count = 1;
    for (const auto& child : root.children) {
      if (!child) continue;
      if (!previewBuildNode(window, parentId, *child, map, kPreviewTopDepth, count, message, loadMedia)) {
        rollBack(window, root, map);
        return false;
      }
    }
  } catch (...) {
    // An exception may come from any depth, past the levels that would have destroyed their own
    // elements, so the rollback is needed here too. A message already written is kept, as it names
    // the first failure.
    rollBack(window, root, map);
    if (message && message->empty()) *message = tr("构建时出现意外错误");
    return false;
  }
  // Swapped only after every child is built, which keeps result intact on failure. The elements
  // named by the old map are not destroyed here.
  result.swap(map);
  return true;
}

// Fails the node: reports the operation (with the library's code of the
// failure, before the destroy could change it) and destroys its element.
bool failNode(HWND window, int id, std::string* message, const DesignNode& node, const char* operation, int slot = -1) {
  previewReportFailure(message, node, operation, slot);
  if (id != 0) previewDropElement(window, id);
  return false;
}

// Failures the builder finds itself, before or without a library call: no
// library code stands behind them.
bool isBuilderCheck(std::string_view operation) {
  // These names must match the operation strings passed in this file. A new check made by the
  // builder itself belongs in this list, or its report would end with a last error that has
  // nothing to do with it.
  return operation == "tree-limit" || operation == "invalid-split-slot" || operation == "invalid-tab-slot" ||
         operation == "duplicate-control-id" || operation == "map-control-id";
}

// What could not be done, after the node's name.
std::wstring operationWords(std::string_view operation) {
  // The operation strings are keys, not display text. One that matches nothing here falls through
  // to the last line and is shown as it stands, so a new setter needs no entry.
  if (operation == "create-control") return trW(L"无法创建");
  if (operation == "tree-limit") return trW(L"超出预览的嵌套层数或控件个数上限");
  if (operation == "apply-root-container-semantics") return trW(L"无法铺满设计窗口");
  if (operation == "duplicate-control-id" || operation == "map-control-id") return trW(L"无法登记到预览中");
  if (operation == "apply-layout") return trW(L"无法应用布局、样式或其它设置");
  if (operation == "tooltip") return trW(L"无法设置悬停提示");
  if (operation == "context-menu") return trW(L"无法设置右键菜单");
  if (operation == "_UI_MediaViewPlay") return trW(L"无法开始播放");
  if (operation == "_UI_ScrollGetContent") return trW(L"找不到滚动视图的内容区");
  if (operation == "invalid-split-slot" || operation == "_UI_SplitGetPane") return trW(L"不在分栏的两格之一中");
  if (operation == "invalid-tab-slot" || operation == "_UI_TabsGetPage") return trW(L"不在已有的标签页上");
  // A setter called right after the creation, named by its export.
  return trW(L"无法完成设置") + L" " + fromUtf8(operation);
}

// Why a library call failed, by its last error.
std::wstring libraryErrorWords(mui::LastErrorCode code) {
  using C = mui::LastErrorCode;
  switch (code) {
    case C::NoWindow: return trW(L"窗口不存在");
    case C::NoElement: return trW(L"控件不存在");
    case C::WrongThread: return trW(L"不在界面线程上调用");
    case C::InvalidArgument: return trW(L"参数无效");
    case C::WrongType: return trW(L"控件的种类不符");
    case C::Truncated: return trW(L"文字被截断");
    case C::OutOfRange: return trW(L"数值超出范围");
    case C::InvalidState: return trW(L"当前状态下不能这样做");
    case C::OutOfMemory: return trW(L"文字或列表超出库的上限，或内存不足");
    case C::Failed: return trW(L"库内部出错");
    // A failed step that left no error code ends at the "unknown reason" text below, as does a
    // code this switch does not list.
    case C::Success: break;
  }
  return trW(L"原因不明");
}

}  // namespace

std::wstring previewNodeWords(const std::string& type, const std::string& name, uint64_t uid) {
  // A node named ok reads as its type's display name and "$ok"; an unnamed one with uid 7 ends in
  // "编号 7".
  const std::wstring kind = fromUtf8(widgetDisplayName(WidgetCatalog::instance(), type)) + L" ";
  return kind + (name.empty() ? trW(L"编号") + L" " + std::to_wstring(uid) : L"$" + fromUtf8(name));
}

bool previewReportFailure(std::string* message, const DesignNode& node, const char* operation, int slot) {
  // A message that is already filled stays, so when a failure passes up through several levels the
  // innermost one is what the user sees.
  if (message == nullptr || !message->empty()) return false;
  // Read before the text is put together, so that nothing called for the wording can change the
  // code being reported.
  const mui::LastErrorCode code = mui::last_error();
  const std::string_view op = operation != nullptr ? operation : "";
  std::wstring line = previewNodeWords(node.type, node.name, node.uid) + L" " + operationWords(op);
  // Slot 2 adds "格位 2" in parentheses; a negative slot, such as the -1 of callers without one,
  // adds nothing.
  if (slot >= 0) line += inParentheses(trW(L"格位") + L" " + std::to_wstring(slot));
  if (!isBuilderCheck(op)) {
    line += labelColon() + libraryErrorWords(code);
    if (code != mui::LastErrorCode::Success) {
      line += inParentheses(L"kiv_error=" + std::to_wstring(static_cast<int>(code)));
    }
  }
  *message = toUtf8(line);
  return false;
}

void previewDropElement(HWND window, int id) {
  const mui::LastErrorCode code = mui::last_error();
  KivImpl_UI_Destroy(window, id);
  mui::set_last_error(code);
}

bool isLocalPreviewPath(const std::wstring& path) {
  if (path.empty()) return false;
  const auto slash = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  // Two leading separators of either kind, mixed ones included, mark a network path.
  if (path.size() >= 2 && slash(path[0]) && slash(path[1])) return false;
  const std::size_t colon = path.find(L':');
  if (colon == std::wstring::npos) return true;
  const wchar_t first = path[0];
  const bool letter = (first >= L'a' && first <= L'z') || (first >= L'A' && first <= L'Z');
  // Decided by the first colon: "C:\a.png" has it at index 1 after a letter and passes, "https:"
  // has it at index 5 and fails. A path without a colon, such as "img/a.png", has already passed
  // above.
  return colon == 1 && letter;
}

namespace {

// A top-level row or column fills the rest of the design window.
bool fillsDesignWindow(const DesignNode& node, int depth) {
  return depth == kPreviewTopDepth && (node.type == "Row" || node.type == "Column");
}

// Enters the node's new element into the map; on failure the element is dropped.
bool mapNode(HWND window, int id, const DesignNode& node, PreviewUidMap& map, std::string* message) {
  try {
    // emplace leaves an existing entry alone and reports false, so a second node can never take
    // over an id. If it throws for lack of memory, the catch still knows the id and can destroy
    // the element, which no map would lead to.
    if (!map.emplace(id, node.uid).second) return failNode(window, id, message, node, "duplicate-control-id");
  } catch (...) {
    return failNode(window, id, message, node, "map-control-id");
  }
  return true;
}

// The placeholder of a left-out node under the parent element, placed and
// sized as the control would be.
bool buildPlaceholder(HWND window, int parentId, const DesignNode& node, PreviewUidMap& map, int depth,
                      std::string* message) {
  mui::Window* target = mui::find_window(window);
  mui::Element* parent = target != nullptr ? mui::resolve_parent(*target, parentId) : nullptr;
  if (parent == nullptr) return previewReportFailure(message, node, "create-control", -1);
  // The element belongs to its parent from here on. Its type, name and uid are filled in before
  // add_element gives it an id and a place.
  auto* placeholder = parent->add_child<LeftOutPlaceholder>();
  placeholder->nodeType = node.type;
  placeholder->nodeName = node.name;
  placeholder->nodeUid = node.uid;
  const int id = mui::add_element(target, placeholder, node.x, node.y, node.w, node.h);
  if (id == 0) return previewReportFailure(message, node, "create-control", -1);
  if (fillsDesignWindow(node, depth)) {
    // The same treatment as a real top-level row or column gets, so the placeholder fills the
    // window in its stead.
    placeholder->requested.w = 0;
    placeholder->requested.h = 0;
  }
  if (!mapNode(window, id, node, map, message)) return false;
  // Only the placement is applied, not the extended properties: the value the library cannot take
  // may be among them.
  if (!previewApplyPlacement(window, id, node)) return failNode(window, id, message, node, "apply-layout");
  return true;
}

}  // namespace

bool previewBuildNode(HWND window, int parentId, const DesignNode& node, PreviewUidMap& map, int depth, int& count,
                      std::string* message, bool loadMedia) {
  // Top-level nodes have depth 2, so 127 nested levels fit within the limit of 128. The count runs
  // across the whole build, and a placeholder counts as one node whatever its subtree holds.
  if (depth > kPreviewMaxDepth || count >= kPreviewMaxNodes) return previewReportFailure(message, node, "tree-limit", -1);
  ++count;
  // A value the library cannot take (kept from a file of an earlier
  // version) would fail the build: the node and its subtree are left out,
  // and a placeholder shows where and why.
  if (!libraryLimitFaults(node).empty()) return buildPlaceholder(window, parentId, node, map, depth, message);

  // Kept for the report unless previewCreateElement puts the name of a later step in its place.
  const char* operation = "create-control";
  const int id = previewCreateElement(window, parentId, node, loadMedia, &operation);
  if (id == 0) return previewReportFailure(message, node, operation, -1);

  if (fillsDesignWindow(node, depth)) {
    // It scrolls too, as the generated script's does.
    mui::Element* element = mui::find_element(window, id);
    if (element == nullptr) return failNode(window, id, message, node, "apply-root-container-semantics");
    element->scrollable = true;
    element->requested.w = 0;
    element->requested.h = 0;
  }

  // Entered before the remaining settings are made. If one of them fails, the stale entry does no
  // harm, because buildTopLevel discards the whole map.
  if (!mapNode(window, id, node, map, message)) return false;

  if (!previewApplyExtendedProps(window, id, node)) return failNode(window, id, message, node, "apply-layout");

  if (node.type != "IconButton") {
    const std::string tooltip = node.props.getString("tooltip", "");
    // An empty text makes no call at all, so a node without a tooltip cannot fail here.
    if (!tooltip.empty() && !KivImpl_UI_TooltipSetText(window, id, fromUtf8(tooltip).c_str())) {
      return failNode(window, id, message, node, "tooltip");
    }
  }
  const std::string menu = node.props.getString("contextMenu", "");
  if (!menu.empty() && KivImpl_UI_ContextMenu(window, id, fromUtf8(menu).c_str()) == 0) {
    return failNode(window, id, message, node, "context-menu");
  }

  // Children of a ScrollView go under its content element, not under the view. That element stands
  // for no node and is not entered into the map.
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
      // The slot picks the parent separately for each child. A bad slot is reported against the
      // child, but the element destroyed is the container, and with it the children already built.
      if (child->slot != 0 && child->slot != 1) {
        return failNode(window, id, message, *child, "invalid-split-slot", child->slot);
      }
      parent = KivImpl_UI_SplitGetPane(window, id, child->slot);
      if (parent == 0) return failNode(window, id, message, *child, "_UI_SplitGetPane", child->slot);
    } else if (tabs) {
      // Only the lower bound is checked here; a slot past the last page shows up as page id 0 from
      // the library.
      if (child->slot < 0) return failNode(window, id, message, *child, "invalid-tab-slot", child->slot);
      parent = KivImpl_UI_TabsGetPage(window, id, child->slot);
      if (parent == 0) return failNode(window, id, message, *child, "_UI_TabsGetPage", child->slot);
    }
    if (!previewBuildNode(window, parent, *child, map, depth + 1, count, message, loadMedia)) {
      // A plain destroy is enough: the child has already written its report, so the last error
      // need not be kept.
      KivImpl_UI_Destroy(window, id);
      return false;
    }
  }
  return true;
}

bool designPassesCheck(const DesignCheckHook& check, const Document& document, std::string* message) {
  if (check) return check(document, message);
  return visit_document<kReadOnlyValidation>(document, message, WindowReferences::Checked, nullptr,
                                             LibraryLimits::Flagged);
}

bool rebuildPreview(HWND window, int parentId, const Document& document, PreviewUidMap& result, std::string* message,
                    bool loadMedia) {
  if (message) message->clear();
  const int index = document.activeSurfaceIndex();
  // No active surface and a surface without a tree both give a null root and the same message.
  const DesignNode* root = index >= 0 ? document.surfaces[static_cast<std::size_t>(index)].tree.get() : nullptr;
  if (root == nullptr) {
    if (message) *message = tr("设计须有一个正在编辑的窗口");
    return false;
  }
  return buildTopLevel(window, parentId, *root, result, message, loadMedia);
}

bool previewBuildWindow(HWND window, const DesignNode* windowNode, PreviewUidMap& result, std::string* message) {
  if (message) message->clear();
  std::string schemaError;
  bool valid = windowNode != nullptr;
  // Unlike rebuildPreview, this function checks the tree itself. The counter and sets start empty,
  // so only this window is judged, and the signature check runs only on a tree that passed the
  // first one. The first error found is the one shown.
  if (valid) {
    int32_t nodeCount = 0;
    std::set<uint64_t> uids;
    std::map<std::string, int32_t> arities;
    valid = validateTree(*windowNode, nodeCount, uids, &schemaError, LibraryLimits::Flagged) &&
            checkHandlerSignatures(*windowNode, arities, &schemaError);
  }
  if (!valid) {
    // An empty schemaError is taken to mean that no node was given, since a null windowNode skips
    // both checks.
    if (message) {
      *message = schemaError.empty() ? tr("找不到这个窗口")
                                     : tr("设计未通过检查") + toUtf8(labelColon()) + schemaError;
    }
    return false;
  }
  return buildTopLevel(window, 0, *windowNode, result, message, true);
}

}  // namespace kiv::designer
