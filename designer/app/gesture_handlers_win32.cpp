// The handlers behind the canvas's finished gestures, the palette drop and
// the structure tree's drag: one command per gesture (a composite for a group
// move), pushed not mergeable. A refused push changes nothing; the preview is
// put back and the status line says that nothing was done.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "designer/app/gesture_handlers.h"
#include "designer/app/property_panel_editing.h"
#include "designer/canvas/canvas_rebuild.h"
#include "designer/catalog/widget_catalog.h"
#include "designer/document/commands/document_commands.h"
#include "designer/document/commands/node_commands.h"
#include "designer/document/editing/edit_plans.h"
#include "designer/document/geometry/gesture_geometry.h"
#include "designer/document/text_conversion.h"
#include "designer/language/translation.h"
#include "src/core/window/window.h"

namespace kiv::designer {
namespace {

// Sizes given to a node dropped into a Panel when its own default width or height is 0 or less.
// Each dimension is filled in by itself: a non-container with defaults 0 by 40 becomes 120 by 40.
constexpr int kPanelChildWidth = 120;
constexpr int kPanelChildHeight = 32;
constexpr int kPanelContainerWidth = 200;
constexpr int kPanelContainerHeight = 120;

const WidgetDef* definitionOf(const std::string& type) { return WidgetCatalog::instance().find(type); }

// The command is moved in and is no longer the caller's, even after a refusal, so anything needed
// from it must be read first. On false the caller reports the refusal and, if the gesture already
// moved the preview, restores it.
bool push(ShellState& shell, std::unique_ptr<Command> command) {
  return shell.commands.push(shell.document, std::move(command), false);
}

// What the shell shows when the document refuses a gesture's command.
void reportRefused(ShellState& shell) { reportRefusedEdit(shell); }

// Puts the dragged preview back where the document has it.
void restorePreview(ShellState& shell) {
  if (shell.window != nullptr) shell.window->relayout();
  if (shell.canvas != nullptr) shell.canvas->invalidate();
}

// Moves the nodes' preview elements to where the document has them, or
// rebuilds the whole preview when that fails; true when it rebuilt.
bool updatePreview(ShellState& shell, const std::vector<uint64_t>& uids) {
  std::vector<DesignCanvas::NodeMove> moves;
  for (uint64_t uid : uids) {
    // Positions are read from the document after the push, not from the gesture, so the preview
    // shows what was stored. A uid whose node is gone is left out.
    if (const DesignNode* node = shell.document.findNodeByUid(uid)) moves.push_back({uid, node->x, node->y});
  }
  if (applyMovesToPreview(shell.rebuild, moves)) return false;
  rebuildCanvas(shell.rebuild);
  return true;
}

// The uids of the nodes under the root (the root included) that do not hold
// children: the ones a marquee can select.
std::set<uint64_t> nonContainerUids(const DesignNode* root) {
  std::set<uint64_t> uids;
  const WidgetCatalog& catalog = WidgetCatalog::instance();
  // The walk uses its own stack instead of recursion. Visiting order does not matter because the
  // result is a set, and a null root gives an empty one.
  std::vector<const DesignNode*> stack;
  if (root != nullptr) stack.push_back(root);
  while (!stack.empty()) {
    const DesignNode* node = stack.back();
    stack.pop_back();
    if (!catalog.isContainer(node)) uids.insert(node->uid);
    for (const auto& child : node->children) {
      if (child) stack.push_back(child.get());
    }
  }
  return uids;
}

void refresh(ShellState& shell, const DesignNode* node) { refreshInspector(shell, node); }

// The two texts are translated separately and joined around the number, so a count of 3 gives the
// first text, " 3 " and then the second.
std::wstring withCount(const wchar_t* before, std::size_t count, const wchar_t* after) {
  return trW(before) + L" " + std::to_wstring(count) + L" " + trW(after);
}

// A coordinate moved by a nudge, kept at 0 or more and within 32 bits.
int nudged(int32_t value, int delta) {
  // The sum is taken in 64 bits because a value near INT32_MAX plus the delta would overflow an
  // int before the clamp could act. A value of 3 nudged by -10 gives -7, which is stored as 0.
  return static_cast<int>(std::clamp<int64_t>(int64_t{value} + delta, 0, INT32_MAX));
}

}  // namespace

// Adds a new node of the given type under the target, selects it and shows it in the preview.
// Every check comes before the push, so an early return leaves document and selection as they
// were.
void dropFromPalette(ShellState& shell, const std::string& type, uint64_t parentUid, int x, int y) {
  const WidgetDef* def = definitionOf(type);
  if (def == nullptr) {
    setStatus(shell, trW(L"内部错误：控件目录中不存在") + L" " + fromUtf8(type));
    return;
  }
  DesignNode* target = shell.document.findNodeByUid(parentUid);
  if (target == nullptr) return;
  // From here on the redirected target counts: the slot check, the Panel test and the AddNodeCmd
  // all use it instead of the node parentUid names.
  target = redirectWindowTarget(WidgetCatalog::instance(), InsertTarget{target, -1}).parent;
  if (!canAcceptChild(target, false)) {
    setStatus(shell, L"该容器的子项槽位已满");
    return;
  }
  std::unique_ptr<DesignNode> node = localizedPropertyDefault(WidgetCatalog::instance(), type, shell.document);
  if (!node) {
    setStatus(shell, L"目标容器的子项槽位已满");
    return;
  }
  const bool container = def->isContainer;
  // The drop point is stored only under a Panel; elsewhere x and y are ignored. A Column dropped
  // outside a Panel gets a height only when its default is exactly 0.
  if (target->type == "Panel") {
    node->x = x;
    node->y = y;
    if (node->w <= 0) node->w = container ? kPanelContainerWidth : kPanelChildWidth;
    if (node->h <= 0) node->h = container ? kPanelContainerHeight : kPanelChildHeight;
  } else if (type == "Column" && node->h == 0) {
    node->h = kFlowColumnHeight;
  }
  // Read before the node is moved into the command; afterwards the uid is the only way to find it
  // again.
  const uint64_t uid = node->uid;
  if (!push(shell, std::make_unique<AddNodeCmd>(target->uid, -1, std::move(node)))) {
    reportRefusedEdit(shell, trW(L"目标容器的子项槽位已满"));
    return;
  }
  const DesignNode* added = shell.document.findNodeByUid(uid);
  DesignCanvas& canvas = *shell.canvas;
  canvas.primary = uid;
  canvas.selectedPreview.reset();
  std::string message;
  // Inserting just the new element is tried first, and the whole preview is rebuilt only when that
  // fails.
  if (!insertNodePreview(shell.rebuild, added, nullptr, &message)) rebuildCanvas(shell.rebuild);
  refresh(shell, shell.document.findNodeByUid(uid));
  const std::wstring name = fromUtf8(widgetDisplayName(WidgetCatalog::instance(), type));
  setStatus(shell, trW(L"已拖入") + L" " + name + trW(L"（可撤销）"));
}

void moveNode(ShellState& shell, uint64_t uid, int x, int y) {
  if (shell.document.findNodeByUid(uid) == nullptr || shell.canvas == nullptr) return;
  DesignCanvas& canvas = *shell.canvas;
  // Set before the range check and the push, so the node is the primary selection even when it
  // ends up not moving. resizeNode, by contrast, selects only after its push succeeded.
  canvas.primary = uid;
  // One negative coordinate is enough to drop the move: (-1, 50) pushes nothing, and the element
  // is laid out again where the document has it. The test sees the raw position, before any
  // snapping.
  if (x < 0 || y < 0) {
    if (shell.window != nullptr) {
      shell.window->relayout();
      const int id = previewElementOf(shell.rebuild, uid);
      canvas.selectedPreview.reset(id != 0 ? shell.window->find_element(id) : nullptr);
    }
    canvas.invalidate();
  } else {
    // Snapped before the command is built, so the document and the undo step hold the grid
    // position rather than the pointer's.
    if (canvas.gridOn) {
      x = snapPositionToGrid(x);
      y = snapPositionToGrid(y);
    }
    if (!push(shell, std::make_unique<MoveCmd>(uid, x, y))) {
      restorePreview(shell);
      reportRefused(shell);
      return;
    }
    updatePreview(shell, {uid});
    setStatus(shell, L"已移动（可撤销）");
  }
  refresh(shell, shell.document.findNodeByUid(uid));
}

// Moves several nodes as one undo step. Nodes that no longer exist are skipped, so the remaining
// ones still move.
void moveGroup(ShellState& shell, const std::vector<DesignCanvas::NodeMove>& moves) {
  if (moves.empty() || shell.canvas == nullptr) return;
  DesignCanvas& canvas = *shell.canvas;
  auto group = std::make_unique<CompositeCmd>("整组移动");
  std::vector<uint64_t> moved;
  for (const DesignCanvas::NodeMove& move : moves) {
    if (shell.document.findNodeByUid(move.uid) == nullptr) continue;
    // Each node is snapped on its own, so with the grid on the distances inside the group can
    // change slightly.
    const int x = canvas.gridOn ? snapPositionToGrid(move.x) : move.x;
    const int y = canvas.gridOn ? snapPositionToGrid(move.y) : move.y;
    group->add(std::make_unique<MoveCmd>(move.uid, x, y));
    moved.push_back(move.uid);
  }
  // With no node left to move, nothing is pushed, which avoids an undo step that does nothing.
  if (group->children.empty()) {
    restorePreview(shell);
    return;
  }
  // The selection is copied before the push so that it can be put back afterwards. The primary
  // must be set again before updatePreview, because a rebuild carries over only that one; the
  // extras follow after it.
  const uint64_t keptPrimary = canvas.primary;
  const std::set<uint64_t> keptExtras = canvas.extraSelection;
  if (!push(shell, std::move(group))) {
    restorePreview(shell);
    reportRefused(shell);
    return;
  }
  canvas.primary = keptPrimary;
  // A rebuild keeps only the primary selected: the rest of the group is put back.
  if (updatePreview(shell, moved)) canvas.extraSelection = keptExtras;
  canvas.invalidate();
  refresh(shell, selectedNode(shell));
  setStatus(shell, withCount(L"已整组移动", moves.size(), L"个（可撤销）"));
}

// Selects the non-container nodes whose preview elements overlap the rectangle. It changes only
// the selection and pushes no command.
void marqueeSelect(ShellState& shell, int x0, int y0, int x1, int y1, bool additive) {
  if (shell.canvas == nullptr || shell.window == nullptr) return;
  DesignCanvas& canvas = *shell.canvas;
  // The drag may run in any direction: from (80, 60) to (20, 10) gives left 20, right 80, top 10
  // and bottom 60.
  const int left = std::min(x0, x1), right = std::max(x0, x1);
  const int top = std::min(y0, y1), bottom = std::max(y0, y1);
  const DesignNode* root = shell.document.activeTree();
  const uint64_t rootUid = root ? root->uid : 0;

  const std::set<uint64_t> selectable = nonContainerUids(root);
  std::vector<std::pair<int, uint64_t>> hits;  // element id, uid
  for (const auto& [elementId, uid] : canvas.previewUids) {
    if (uid == 0 || uid == rootUid || selectable.count(uid) == 0) continue;
    const mui::Element* element = shell.window->find_element(elementId);
    if (element == nullptr) continue;
    const mui::Rect& r = element->bounds;
    // Partial overlap is enough, but touching edges do not count: an element with x 10 and width
    // 20 ends at 30, so a marquee starting at 30 misses it.
    if (r.x < right && left < r.x + r.w && r.y < bottom && top < r.y + r.h) hits.emplace_back(elementId, uid);
  }

  if (!hits.empty()) {
    // The old selection is cleared only once something was hit. When adding, it stays, and hits
    // can only extend it.
    if (!additive) {
      canvas.extraSelection.clear();
      canvas.primary = 0;
    }
    for (const auto& hit : hits) {
      // The first hit becomes the primary if there is none; the others become extras. With primary
      // 5 and hits 5, 7 and 8 the extras gain 7 and 8, so the primary is never also an extra.
      if (canvas.primary == 0) {
        canvas.primary = hit.second;
      } else if (hit.second != canvas.primary) {
        canvas.extraSelection.insert(hit.second);
      }
    }
    const int selected = previewElementOf(shell.rebuild, canvas.primary);
    canvas.selectedPreview.reset(selected != 0 ? shell.window->find_element(selected) : nullptr);
    canvas.notifySelectionChanged();
    canvas.invalidate();
    return;
  }
  // Adding nothing leaves the existing selection alone, whereas a plain marquee that hits nothing
  // clears it below.
  if (additive) {
    canvas.invalidate();
    return;
  }
  canvas.clearSelection();
  refresh(shell, nullptr);
  setStatus(shell, L"框选：未框住控件");
  canvas.invalidate();
}

void resizeNode(ShellState& shell, uint64_t uid, int x, int y, int w, int h) {
  if (shell.document.findNodeByUid(uid) == nullptr || shell.canvas == nullptr) return;
  DesignCanvas& canvas = *shell.canvas;
  // Position and size are snapped separately, so the far edge is the sum of two snapped values and
  // can shift even when only the near edge was dragged.
  if (canvas.gridOn) {
    x = snapPositionToGrid(x);
    y = snapPositionToGrid(y);
    w = snapSizeToGrid(w);
    h = snapSizeToGrid(h);
  }
  if (!push(shell, std::make_unique<ResizeCmd>(uid, x, y, w, h))) {
    restorePreview(shell);
    reportRefused(shell);
    return;
  }
  canvas.primary = uid;
  updatePreview(shell, {uid});
  refresh(shell, shell.document.findNodeByUid(uid));
  setStatus(shell, L"已调整大小（可撤销）");
}

// Moves only the node selectedNode returns, not the extra selection, and does not snap to the
// grid.
void nudgeSelection(ShellState& shell, int dx, int dy) {
  const DesignNode* node = selectedNode(shell);
  // The parent is tested for null before its type is read, since the root has none.
  if (node == nullptr || node->parent == nullptr || node->parent->type != "Panel") {
    setStatus(shell, L"方向键微调仅适用于面板内的控件");
    return;
  }
  const uint64_t uid = node->uid;
  const int x = nudged(node->x, dx);
  const int y = nudged(node->y, dy);
  // A refusal needs no restorePreview here, because the preview is touched only after a successful
  // push.
  if (!push(shell, std::make_unique<MoveCmd>(uid, x, y))) {
    reportRefused(shell);
    return;
  }
  updatePreview(shell, {uid});
  refresh(shell, selectedNode(shell));
  setStatus(shell, L"已微调位置（可撤销）");
}

void resizeDesignWindow(ShellState& shell, int w, int h) {
  DesignNode* root = shell.document.activeTree();
  if (root == nullptr || shell.canvas == nullptr) return;
  // Kept as a uid so that the root is looked up afresh after the push and the rebuild.
  const uint64_t rootUid = root->uid;
  if (!push(shell, std::make_unique<SetWindowSizeCmd>(rootUid, w, h))) {
    restorePreview(shell);
    reportRefused(shell);
    return;
  }
  shell.canvas->primary = rootUid;
  // Dropped before the rebuild so that the selection does not keep referring to an element of the
  // preview being replaced.
  shell.canvas->selectedPreview.reset();
  rebuildCanvas(shell.rebuild);
  refresh(shell, shell.document.findNodeByUid(rootUid));
  setStatus(shell, trW(L"窗口尺寸") + L" " + std::to_wstring(w) + L" \u00D7 " + std::to_wstring(h) + trW(L"（可撤销）"));
}

// Position 2 puts the node inside a container target and 0 puts it before the target. Anything
// else, including 2 on a target that holds no children, puts it after. The anchor is the sibling
// the node will follow, or 0 to come first.
void moveNodeInOutline(ShellState& shell, uint64_t uid, uint64_t targetUid, int position) {
  const DesignNode* node = shell.document.findNodeByUid(uid);
  const DesignNode* target = shell.document.findNodeByUid(targetUid);
  if (node == nullptr || target == nullptr || targetUid == uid) return;
  const DesignNode* newParent = nullptr;
  uint64_t anchor = 0;
  if (position == 2 && WidgetCatalog::instance().isContainer(target)) {
    newParent = target;
    anchor = target->children.empty() ? 0 : target->children.back()->uid;
  } else {
    newParent = target->parent;
    // The target is the root, which has no parent to take a sibling.
    if (newParent == nullptr) {
      setStatus(shell, L"不能移到窗口外层");
      return;
    }
    if (position == 0) {
      const int i = target->indexInParent();
      const auto childUid = [newParent](int index) {
        return index >= 0 ? newParent->children[static_cast<std::size_t>(index)]->uid : 0;
      };
      anchor = childUid(i - 1);
      // The node cannot be its own anchor, so the sibling before it is used. With children A, B,
      // C, dragging B before C has i = 2: index 1 is B itself, so A at index 0 is taken. Dragging
      // A before B reaches index -1, which gives 0.
      if (anchor == uid) anchor = childUid(i - 2);
    } else {
      anchor = targetUid;
    }
  }
  // The second argument says whether the node is already a child there, since reordering within
  // one parent adds no child.
  if (!canAcceptChild(newParent, node->parent == newParent)) {
    setStatus(shell, L"目标容器的子项槽位已满");
    return;
  }
  if (!push(shell, std::make_unique<ReparentCmd>(uid, newParent->uid, anchor))) {
    reportRefused(shell);
    return;
  }
  shell.canvas->primary = uid;
  shell.canvas->selectedPreview.reset();
  rebuildCanvas(shell.rebuild);
  refresh(shell, shell.document.findNodeByUid(uid));
  setStatus(shell, L"已移动（可撤销）");
}

// The handlers keep a reference to the shell, so it must outlive whatever can call them. Window,
// canvas and ids must be set before this call; without a canvas nothing is bound, not even the
// palette drop or the buttons.
void bindCanvasGestures(ShellState& shell) {
  DesignCanvas* canvas = shell.canvas;
  if (canvas == nullptr) return;
  canvas->onMove = [&shell](uint64_t uid, int x, int y) { moveNode(shell, uid, x, y); };
  canvas->onGroupMove = [&shell](const std::vector<DesignCanvas::NodeMove>& moves) { moveGroup(shell, moves); };
  canvas->onMarquee = [&shell](int x0, int y0, int x1, int y1, bool additive) {
    marqueeSelect(shell, x0, y0, x1, y1, additive);
  };
  canvas->onResize = [&shell](uint64_t uid, int x, int y, int w, int h) { resizeNode(shell, uid, x, y, w, h); };
  canvas->onNudge = [&shell](int dx, int dy) { nudgeSelection(shell, dx, dy); };
  canvas->onWindowResize = [&shell](int w, int h) { resizeDesignWindow(shell, w, h); };
  shell.paletteDrag.drop = [&shell](const std::string& type, uint64_t parentUid, int x, int y) {
    dropFromPalette(shell, type, parentUid, x, y);
  };
  // The structure tree is optional, and the toolbar and grip buttons below are bound without it
  // too.
  if (shell.outline != nullptr) {
    shell.outline->onMoveNode = [&shell](uint64_t uid, uint64_t targetUid, int position) {
      moveNodeInOutline(shell, uid, targetUid, position);
    };
  }
  const ToolbarIds& t = shell.ids.toolbar;
  bindClick(shell.window, t.grid, [&shell] { toggleGrid(shell); });
  bindClick(shell.window, t.zoom, [&shell] { cycleZoom(shell); });
  bindClick(shell.window, shell.ids.paletteGrip, [&shell] { togglePalette(shell); });
  bindClick(shell.window, shell.ids.inspectorGrip, [&shell] { toggleInspector(shell); });
}

}  // namespace kiv::designer
