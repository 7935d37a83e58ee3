#pragma once
// Keeping the canvas's live preview up to date. rebuildCanvas builds a whole
// new preview beside the old one, hidden, and swaps it in only when it is
// complete; a failed build leaves the old preview, its map and the selection
// as they were. Four fast paths avoid the full rebuild for the commonest
// gestures; each answers false when it cannot do its work, and its caller
// then rebuilds.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "designer/canvas/build_failure_line.h"
#include "designer/canvas/design_canvas.h"
#include "designer/canvas/outline_tree.h"
#include "designer/canvas/preview_builder.h"
#include "designer/canvas/preview_map.h"
#include "designer/document/document.h"

namespace mui {
class Window;
}

namespace kiv::designer {

// Timer of the main window that turns a burst of inspector edits into one
// rebuild, 60 ms after the last edit.
inline constexpr UINT_PTR kRebuildTimerId = 54705;
inline constexpr UINT kRebuildDelayMs = 60;

// What the rebuild and the fast paths work on; fixed when the main window is built.
struct RebuildContext {
  HWND hwnd = nullptr;
  mui::Window* window = nullptr;
  Document* document = nullptr;
  DesignCanvas* canvas = nullptr;
  OutlineTree* outline = nullptr;
  std::function<void(const std::wstring& text)> setStatus;
  // The report of a rebuild that failed. While it stands the canvas shows a
  // preview older than the design: the fast paths decline, and the next
  // change rebuilds the whole preview.
  BuildFailureLine failure;
  DesignCheckHook checkDesign;                     // empty: the read-only validation
  std::function<void()> updateCanvasDesignSize;
  std::function<void()> fitOutlineHeight;
  std::function<void()> codePreviewHook;           // always run after a rebuild attempt
  // The same: marks the controls the preview leaves out and repaints the
  // structure tree's rows that changed (names, order, selection, marks).
  std::function<void()> markFlags;
  std::function<void(bool resetPosition)> applyCanvasZoom;
  std::function<void()> refreshPreviewWindow;      // may be empty
};

// Builds a new preview in a hidden container under the canvas and commits it.
// True when the new preview was committed.
bool rebuildCanvas(RebuildContext& context);
// Takes the committed preview off the canvas and forgets which node each of
// its elements showed. For a design that replaced another one and could not
// be built: node ids start again in every design, so the old elements would
// otherwise select or move unrelated nodes of the new one. Allocates nothing
// that it needs: where freeing the old elements cannot be arranged, they stay
// hidden and unmapped.
void dropCanvasPreview(RebuildContext& context) noexcept;
// The element id of the node's preview element, 0 when there is none.
int previewElementOf(RebuildContext& context, uint64_t uid);
// Moves and resizes the preview elements of the listed nodes to their bounds
// in the document (the move commands have already been applied).
bool applyMovesToPreview(RebuildContext& context, const std::vector<DesignCanvas::NodeMove>& moves);
// Adds the preview of a node that was just appended as its parent's last
// child, and selects it. False when the node is not its parent's last child
// or its preview cannot be added: the caller rebuilds instead.
bool insertNodePreview(RebuildContext& context, const DesignNode* node, int* elementId, std::string* message);
// Builds the preview of one node (below the window) and its subtree again in
// place of the present one, at the same place among its siblings, for an edit
// that changes only what that node shows. The caller has validated the
// document (the edit's push did). False when it cannot (no preview element
// for the node, a failed build): nothing has changed then, and the caller
// rebuilds.
bool rebuildNodePreview(RebuildContext& context, uint64_t uid);
// Builds one node's subtree into the container its parent gives it and merges
// the new elements into the map.
bool previewAppendNode(HWND window, int parentElementId, const DesignNode& parentNode, const DesignNode& node,
                       PreviewUidMap& map, int* elementId, std::string* message);

}  // namespace kiv::designer
