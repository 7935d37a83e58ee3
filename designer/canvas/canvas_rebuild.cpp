#include "designer/canvas/canvas_rebuild.h"

#include <algorithm>
#include <new>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "designer/canvas/library_calls.h"
#include "designer/canvas/preview_builder.h"
#include "designer/document/text_conversion.h"
#include "designer/language/translation.h"
#include "src/api/frame.h"
#include "src/core/theme/theme.h"
#include "src/core/window/window.h"

namespace kiv::designer {
namespace {

void showAtOnce(mui::Element& element) {
  element.visible = true;
  element.opacity = 1.0f;
  element.fading_in = false;
}

// Some widgets size themselves to what they hold (a tree takes the height of
// its rows). On the canvas every element keeps its node's size instead: the
// box the inspector shows, the one the selection frame and the handles act
// on, and the one a move or a resize gives the element. A width or height of
// 0 leaves the element its own size, and a row or column at the window's top
// level keeps filling the window.
void keepDesignSizes(HWND window, const DesignNode* subtree, const PreviewUidMap& map) {
  if (subtree == nullptr || map.empty()) return;
  std::unordered_map<uint64_t, const DesignNode*> nodes;
  std::vector<const DesignNode*> pending{subtree};
  while (!pending.empty()) {
    const DesignNode* node = pending.back();
    pending.pop_back();
    nodes.emplace(node->uid, node);
    for (const auto& child : node->children) {
      if (child) pending.push_back(child.get());
    }
  }
  for (const auto& [id, uid] : map) {
    const auto found = nodes.find(uid);
    if (found == nodes.end()) continue;
    const DesignNode& node = *found->second;
    const bool fillsWindow =
        node.parent != nullptr && node.parent->type == "Window" && (node.type == "Row" || node.type == "Column");
    mui::Element* element = fillsWindow ? nullptr : mui::find_element(window, id);
    if (element == nullptr) continue;
    if (node.w > 0) element->requested.w = node.w;
    if (node.h > 0) element->requested.h = node.h;
  }
}

// What follows every rebuild attempt, built or not: the design may have
// changed either way.
void afterAttempt(RebuildContext& context) {
  if (context.codePreviewHook) context.codePreviewHook();
  if (context.markFlags) context.markFlags();
}

void failStatus(RebuildContext& context, const std::wstring& reason) {
  context.failure.report(context.setStatus, trW(L"预览构建失败") + labelColon() + reason);
  afterAttempt(context);
}

// The design window's forced palette, installed as the canvas's theme
// override; "follow the system" clears the override.
void applyDesignPalette(RebuildContext& context) {
  DesignCanvas& canvas = *context.canvas;
  const DesignNode* root = context.document->activeTree();
  const PropValue* theme = root ? root->props.find("theme") : nullptr;
  const int64_t mode = theme && theme->tag == PropValue::kInt ? theme->intValue : 0;
  if (mode == 1) {
    mui::theme_copy_assign(canvas.designTheme, mui::make_dark_theme());
    canvas.theme_override = &canvas.designTheme;
  } else if (mode == 2) {
    mui::theme_copy_assign(canvas.designTheme, mui::make_light_theme_accented());
    canvas.theme_override = &canvas.designTheme;
  } else {
    canvas.theme_override = nullptr;
  }
}

void restoreSelection(RebuildContext& context, uint64_t remembered) {
  DesignCanvas& canvas = *context.canvas;
  if (remembered == 0) return;
  const DesignNode* root = context.document->activeTree();
  if (root != nullptr && root->uid == remembered) {
    canvas.primary = remembered;
    canvas.selectedPreview.reset();
    return;
  }
  for (const auto& [id, uid] : canvas.previewUids) {
    if (uid != remembered) continue;
    canvas.primary = remembered;
    canvas.selectedPreview.reset(context.window->element_by_id(id));
    return;
  }
  // A control the preview leaves out (one holding a value the library cannot
  // take) stays selected without an element, as the window does: the
  // inspector goes on editing it until the value is fixed.
  if (findNodeInSubtree(root, remembered) != nullptr) {
    canvas.primary = remembered;
    canvas.selectedPreview.reset();
  }
}

// Where the preview's scrolling elements that stand for nodes are scrolled
// to, by node: a preview built again keeps them (its layout clamps an offset
// that no longer fits).
using ScrollOffsets = std::unordered_map<uint64_t, int32_t>;

ScrollOffsets scrollOffsets(RebuildContext& context) {
  ScrollOffsets offsets;
  for (const auto& [id, uid] : context.canvas->previewUids) {
    const mui::Element* element = context.window->element_by_id(id);
    if (element != nullptr && element->scrollable && element->scroll_offset != 0) offsets[uid] = element->scroll_offset;
  }
  return offsets;
}

void restoreScrollOffsets(RebuildContext& context, const PreviewUidMap& map, const ScrollOffsets& offsets) {
  if (offsets.empty()) return;
  for (const auto& [id, uid] : map) {
    const auto found = offsets.find(uid);
    mui::Element* element = found != offsets.end() ? context.window->element_by_id(id) : nullptr;
    if (element != nullptr && element->scrollable) element->scroll_offset = found->second;
  }
}

// The tree's selection and height for the new preview. Its rows are
// repainted where they changed by markFlags, which every attempt runs once
// the flags are known (a row shows its control's flag too).
void refreshOutline(RebuildContext& context) {
  if (context.outline != nullptr) {
    context.outline->selectedUid = context.canvas->primary;
    context.outline->updateContentHeight();
  }
  if (context.fitOutlineHeight) context.fitOutlineHeight();
}

void afterCommit(RebuildContext& context) {
  afterAttempt(context);
  if (context.refreshPreviewWindow) context.refreshPreviewWindow();
}

}  // namespace

bool rebuildCanvas(RebuildContext& context) {
  if (context.hwnd) KillTimer(context.hwnd, kRebuildTimerId);
  if (context.canvas == nullptr || context.document == nullptr || context.window == nullptr) return false;
  DesignCanvas& canvas = *context.canvas;

  std::string message;
  if (!designPassesCheck(context.checkDesign, *context.document, &message)) {
    failStatus(context, fromUtf8(message));
    return false;
  }
  const uint64_t remembered = canvas.primary;
  const ScrollOffsets offsets = scrollOffsets(context);
  std::vector<mui::Element*> oldContent;
  for (const auto& child : canvas.children) {
    if (child) oldContent.push_back(child.get());
  }

  int candidate = 0;
  const auto dropCandidate = [&] {
    if (candidate != 0) KivImpl_UI_Destroy(context.hwnd, candidate);
    candidate = 0;
  };
  try {
    // Building the new preview and swapping it in change only what the
    // canvas's column shows: the frame that follows draws that column, not
    // the whole window. What the rebuild changes elsewhere (the structure
    // tree, the zoom button, the status line) repaints itself, after.
    std::optional<mui::RepaintConfinement> stage(std::in_place, context.window, canvas.parent);
    const auto fail = [&](const std::wstring& reason) {
      dropCandidate();
      stage.reset();
      failStatus(context, reason);
      return false;
    };
    candidate = KivImpl_UI_Panel(context.hwnd, canvas.id, 0, 0, 0, 0);
    if (candidate == 0 || !KivImpl_UI_SetVisible(context.hwnd, candidate, 0))
      return fail(trW(L"无法创建候选预览容器"));
    if (mui::Element* panel = context.window->element_by_id(candidate)) panel->clips_children = true;

    PreviewUidMap map;
    const bool built = rebuildPreview(context.hwnd, candidate, *context.document, map, &message, false);
    if (built) keepDesignSizes(context.hwnd, context.document->activeTree(), map);
    mui::Element* panel = built ? context.window->element_by_id(candidate) : nullptr;
    if (panel == nullptr) return fail(fromUtf8(message));
    showAtOnce(*panel);

    if (!oldContent.empty()) {
      bool retired = false;
      try {
        retired = context.window->retire_roots(oldContent);
      } catch (const std::bad_alloc&) {
        return fail(trW(L"提交候选预览时资源不足"));
      }
      if (!retired) return fail(trW(L"无法提交候选预览"));
    }

    canvas.clearSelection();
    canvas.previewUids.swap(map);
    candidate = 0;  // committed: the container now is the preview
    if (context.updateCanvasDesignSize) context.updateCanvasDesignSize();
    applyDesignPalette(context);
    restoreSelection(context, remembered);
    restoreScrollOffsets(context, canvas.previewUids, offsets);
    context.window->invalidate();
    stage.reset();

    refreshOutline(context);
    context.window->relayout();
    if (context.applyCanvasZoom) context.applyCanvasZoom(canvas.autoFit);
    // The selection may be new (a paste, a reorder) or have moved out of a
    // scroll view's visible part.
    stage.emplace(context.window, canvas.parent);
    canvas.revealSelection();
    context.window->invalidate();
  } catch (...) {
    dropCandidate();
    failStatus(context, trW(L"构建时出现意外错误"));
    return false;
  }
  context.failure.built(context.setStatus);
  afterCommit(context);
  return true;
}

void dropCanvasPreview(RebuildContext& context) noexcept {
  if (context.canvas == nullptr) return;
  DesignCanvas& canvas = *context.canvas;
  canvas.clearSelection();
  canvas.previewUids.clear();
  std::vector<mui::Element*> oldContent;
  try {
    for (const auto& child : canvas.children) {
      if (!child) continue;
      child->visible = false;
      oldContent.push_back(child.get());
    }
    if (context.window != nullptr && !oldContent.empty()) context.window->retire_roots(oldContent);
  } catch (...) {
    // Hidden and unmapped, the old elements wait for the next commit, which retires them.
    for (const auto& child : canvas.children) {
      if (child) child->visible = false;
    }
  }
  if (context.outline != nullptr) context.outline->selectedUid = 0;
  canvas.invalidate();
}

int previewElementOf(RebuildContext& context, uint64_t uid) {
  if (context.canvas == nullptr || context.window == nullptr) return 0;
  for (const auto& [id, mapped] : context.canvas->previewUids) {
    if (mapped == uid && context.window->element_by_id(id) != nullptr) return id;
  }
  return 0;
}

bool applyMovesToPreview(RebuildContext& context, const std::vector<DesignCanvas::NodeMove>& moves) {
  if (moves.empty() || context.document == nullptr || context.canvas == nullptr || context.failure.standing()) {
    return false;
  }
  if (!KivImpl_UI_BeginUpdate(context.hwnd)) return false;
  for (const DesignCanvas::NodeMove& move : moves) {
    const DesignNode* node = context.document->findNodeByUid(move.uid);
    const int id = node ? previewElementOf(context, move.uid) : 0;
    if (id == 0 || !KivImpl_UI_SetBounds(context.hwnd, id, node->x, node->y, node->w, node->h)) {
      KivImpl_UI_EndUpdate(context.hwnd);
      return false;
    }
  }
  if (!KivImpl_UI_EndUpdate(context.hwnd)) return false;
  DesignCanvas& canvas = *context.canvas;
  if (canvas.primary != 0) {
    const int selected = previewElementOf(context, canvas.primary);
    canvas.selectedPreview.reset(selected ? context.window->element_by_id(selected) : nullptr);
  }
  if (context.outline) context.outline->selectedUid = canvas.primary;
  canvas.invalidate();
  afterCommit(context);
  return true;
}

bool insertNodePreview(RebuildContext& context, const DesignNode* node, int* elementId, std::string* message) {
  if (node == nullptr || node->parent == nullptr || context.canvas == nullptr || context.document == nullptr ||
      context.failure.standing()) {
    return false;
  }
  // The preview is appended to its parent's elements: only a last child fits.
  if (node->parent->children.back().get() != node) return false;
  if (message) message->clear();
  if (!designPassesCheck(context.checkDesign, *context.document, message)) return false;
  DesignCanvas& canvas = *context.canvas;
  int parentElement = 0;
  if (node->parent->type == "Window") {
    // The committed preview container stands for the window root; a hidden
    // one is a preview that was taken off the canvas.
    for (const auto& child : canvas.children) {
      if (child && child->id > 0 && child->visible) {
        parentElement = child->id;
        break;
      }
    }
  } else {
    parentElement = previewElementOf(context, node->parent->uid);
  }
  if (parentElement == 0) return false;
  if (!KivImpl_UI_BeginUpdate(context.hwnd)) return false;
  int created = 0;
  const bool ok =
      previewAppendNode(context.hwnd, parentElement, *node->parent, *node, canvas.previewUids, &created, message);
  if (!KivImpl_UI_EndUpdate(context.hwnd) || !ok) return false;
  if (elementId) *elementId = created;

  canvas.primary = node->uid;
  canvas.selectedPreview.reset(created ? context.window->element_by_id(created) : nullptr);
  if (context.outline) {
    context.outline->selectedUid = node->uid;
    context.outline->updateContentHeight();
  }
  if (context.fitOutlineHeight) context.fitOutlineHeight();
  context.window->relayout();
  canvas.revealSelection();
  canvas.invalidate();
  afterCommit(context);
  return true;
}

bool rebuildNodePreview(RebuildContext& context, uint64_t uid) {
  if (context.canvas == nullptr || context.document == nullptr || context.window == nullptr ||
      context.failure.standing()) {
    return false;
  }
  const DesignNode* node = context.document->findNodeByUid(uid);
  if (node == nullptr || node->parent == nullptr) return false;
  const int oldId = previewElementOf(context, uid);
  mui::Element* old = oldId != 0 ? context.window->element_by_id(oldId) : nullptr;
  mui::Element* container = old != nullptr ? old->parent : nullptr;
  if (container == nullptr || container->id <= 0) return false;
  std::string message;
  DesignCanvas& canvas = *context.canvas;

  int depth = 1;
  for (const DesignNode* up = node->parent; up != nullptr; up = up->parent) ++depth;
  const ScrollOffsets offsets = scrollOffsets(context);
  if (!KivImpl_UI_BeginUpdate(context.hwnd)) return false;
  PreviewUidMap built;
  int count = 0;
  int created = 0;
  bool ok = false;
  try {
    ok = previewBuildNode(context.hwnd, container->id, *node, built, depth, count, &message, false);
    if (ok) {
      keepDesignSizes(context.hwnd, node, built);
      for (const auto& [id, mapped] : built) {
        if (mapped == uid) created = id;
      }
      mui::Element* fresh = created != 0 ? context.window->element_by_id(created) : nullptr;
      auto& siblings = container->children;
      const auto oldAt = std::find_if(siblings.begin(), siblings.end(), [old](const auto& c) { return c.get() == old; });
      const auto freshAt =
          std::find_if(siblings.begin(), siblings.end(), [fresh](const auto& c) { return c.get() == fresh; });
      ok = fresh != nullptr && oldAt != siblings.end() && freshAt != siblings.end();
      if (ok) {
        // The new element takes the old one's place among its siblings, which
        // sets where a row or column lays it out and what it is drawn over.
        std::rotate(oldAt, freshAt, freshAt + 1);
        std::vector<int> oldIds;
        std::vector<const mui::Element*> pending{old};
        while (!pending.empty()) {
          const mui::Element* element = pending.back();
          pending.pop_back();
          oldIds.push_back(element->id);
          for (const auto& child : element->children) pending.push_back(child.get());
        }
        ok = context.window->retire_roots({old});
        if (ok) {
          restoreScrollOffsets(context, built, offsets);
          for (int id : oldIds) canvas.previewUids.erase(id);
          canvas.previewUids.merge(built);
        }
      }
    }
  } catch (...) {
    ok = false;
  }
  if (!ok) {
    if (created != 0) KivImpl_UI_Destroy(context.hwnd, created);
    KivImpl_UI_EndUpdate(context.hwnd);
    return false;
  }
  if (canvas.primary != 0) {
    const int selected = previewElementOf(context, canvas.primary);
    if (selected != 0) canvas.selectedPreview.reset(context.window->element_by_id(selected));
  }
  KivImpl_UI_EndUpdate(context.hwnd);
  canvas.invalidate();
  afterCommit(context);
  return true;
}

bool previewAppendNode(HWND window, int parentElementId, const DesignNode& parentNode, const DesignNode& node,
                       PreviewUidMap& map, int* elementId, std::string* message) {
  if (elementId) *elementId = 0;
  if (message) message->clear();
  std::vector<int> noted;
  int root = 0;
  try {
    if (window == nullptr || parentElementId < 1 || node.parent != &parentNode) {
      if (message) *message = "Live preview append failed: invalid parent";
      return false;
    }
    int container = parentElementId;
    if (parentNode.type == "ScrollView") {
      container = KivImpl_UI_ScrollGetContent(window, parentElementId);
      if (container == 0) return previewReportFailure(message, node, "_UI_ScrollGetContent", -1);
    } else if (parentNode.type == "SplitPane") {
      if (node.slot != 0 && node.slot != 1) return previewReportFailure(message, node, "invalid-split-slot", node.slot);
      container = KivImpl_UI_SplitGetPane(window, parentElementId, node.slot);
      if (container == 0) return previewReportFailure(message, node, "_UI_SplitGetPane", node.slot);
    } else if (parentNode.type == "Tabs") {
      if (node.slot < 0) return previewReportFailure(message, node, "invalid-tab-slot", node.slot);
      container = KivImpl_UI_TabsGetPage(window, parentElementId, node.slot);
      if (container == 0) return previewReportFailure(message, node, "_UI_TabsGetPage", node.slot);
    }
    int depth = 1;
    for (const DesignNode* up = node.parent; up != nullptr; up = up->parent) ++depth;

    PreviewUidMap built;
    int count = 0;
    if (!previewBuildNode(window, container, node, built, depth, count, message, false)) return false;
    keepDesignSizes(window, &node, built);
    for (const auto& [id, uid] : built) {
      if (uid == node.uid) {
        root = id;
        break;
      }
    }
    if (root == 0) {
      for (const auto& entry : built) KivImpl_UI_Destroy(window, entry.first);
      if (message) *message = "Live preview append failed: missing root mapping";
      return false;
    }
    for (const auto& entry : built) {
      if (map.count(entry.first) != 0) {
        KivImpl_UI_Destroy(window, root);
        if (message) *message = "Live preview append failed: duplicate control id";
        return false;
      }
    }
    noted.reserve(built.size());
    for (const auto& entry : built) noted.push_back(entry.first);
    try {
      map.merge(built);
    } catch (const std::bad_alloc&) {
      for (int id : noted) map.erase(id);
      KivImpl_UI_Destroy(window, root);
      if (message) *message = "Live preview append failed: map commit allocation";
      return false;
    }
    if (!built.empty()) {
      for (int id : noted) map.erase(id);
      KivImpl_UI_Destroy(window, root);
      if (message) *message = "Live preview append failed: map commit conflict";
      return false;
    }
    if (elementId) *elementId = root;
    return true;
  } catch (...) {
    if (message && message->empty()) *message = "Live preview append failed: unexpected exception";
    return false;
  }
}

}  // namespace kiv::designer
