// Small helpers every shell action shares: the status line, the selected
// node, the canvas's design size and zoom fit, the structure panel's height,
// separators and column grips, the debounced rebuild, the deferred
// inspector refresh and the code preview refresh.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "designer/app/shell_state.h"

#include "designer/app/property_panel_editing.h"
#include "designer/canvas/library_calls.h"
#include "designer/canvas/split_handle.h"
#include "designer/document/text_conversion.h"
#include "designer/document/validation/document_validation.h"
#include "designer/document/validation/tree_validation.h"
#include "designer/language/translation.h"
#include "src/core/base/last_error.h"
#include "src/core/window/window.h"

namespace kiv::designer {
namespace {

// The fallback size serves a surface whose root is missing, lacks "w" or "h", or holds them as
// something other than integers. Each dimension falls back separately, so a root with only "w" =
// 600 gives 600 x 360.
constexpr int kDefaultDesignWidth = 480;
constexpr int kDefaultDesignHeight = 360;
// Added to the outline's own requested height before clamping: a tree of 40 gives 76 and is raised
// to 96, 200 gives 236, and 300 gives 336, which is cut to 320.
constexpr int kOutlineExtra = 36;
constexpr int kOutlineMinHeight = 96;
constexpr int kOutlineMaxHeight = 320;
constexpr float kMinZoom = 0.25f;

// The tag must be kInt. A number stored under another tag is not converted but yields the
// fallback.
int rootInt(const DesignNode* root, const char* key, int fallback) {
  if (root == nullptr) return fallback;
  const PropValue* value = root->props.find(key);
  return value && value->tag == PropValue::kInt ? static_cast<int>(value->intValue) : fallback;
}

}  // namespace

// The text passes through trW here, so callers hand over the untranslated text. An id of 0 means
// there is no status line, and the text is dropped.
void setStatus(ShellView& shell, const std::wstring& text) {
  if (shell.ids.status != 0) KivImpl_UI_SetText(shell.hwnd, shell.ids.status, trW(text).c_str());
}

// True also comes back when no element with this id was found, because the text is then sent
// without a comparison. Callers use the result to update whatever depends on the text.
bool setTextIfChanged(ShellView& shell, int id, const std::wstring& text) {
  const mui::Element* element = shell.window != nullptr ? shell.window->element_by_id(id) : nullptr;
  if (element != nullptr && element->text == text) return false;
  KivImpl_UI_SetText(shell.hwnd, id, text.c_str());
  return true;
}

std::wstring statusText(const ShellView& shell) {
  const mui::Element* line = shell.window && shell.ids.status != 0 ? shell.window->element_by_id(shell.ids.status) : nullptr;
  return line != nullptr ? line->text : std::wstring();
}

DesignNode* selectedNode(ShellState& shell) {
  if (shell.canvas == nullptr || shell.canvas->primary == 0) return nullptr;
  return shell.document.findNodeByUid(shell.canvas->primary);
}

// This only records the size. The canvas is fitted and placed by applyCanvasZoom, which reads
// requested.w and requested.h, so it has to run afterwards for a new size to affect the zoom.
void updateCanvasDesignSize(ShellState& shell) {
  if (shell.canvas == nullptr) return;
  const int index = shell.document.activeSurfaceIndex();
  const DesignNode* root = index >= 0 ? shell.document.surfaces[static_cast<std::size_t>(index)].tree.get() : nullptr;
  shell.canvas->requested.w = rootInt(root, "w", kDefaultDesignWidth);
  shell.canvas->requested.h = rootInt(root, "h", kDefaultDesignHeight);
  shell.canvas->padding[mui::EdgeTop] = 0;
}

// Nothing happens until the parent has a laid-out area, as there is nothing to fit into. With
// auto-fit the position always returns to the insets; otherwise the zoom stays and the position
// moves only on resetPosition.
void applyCanvasZoom(ShellView& shell, bool resetPosition) {
  DesignCanvas* canvas = shell.canvas;
  if (canvas == nullptr || canvas->parent == nullptr || shell.window == nullptr) return;
  const mui::Rect& area = canvas->parent->bounds;
  if (area.w <= 0 || area.h <= 0) return;
  // The parent's bounds are divided by the DPI scale to bring them to the logical units of the
  // design size and the insets: 1200 at scale 1.5 becomes 800.
  const float s = shell.window->dpi_scale > 0.0f ? shell.window->dpi_scale : 1.0f;
  const int availW = static_cast<int>(std::lroundf(area.w / s));
  const int availH = static_cast<int>(std::lroundf(area.h / s));
  const int designW = std::max(canvas->requested.w, 1);
  const int designH = std::max(canvas->requested.h, 1);
  const int side = canvas->sideInset;
  const int top = canvas->topInset;
  // The side inset is taken off both left and right, and also serves as the bottom margin below
  // the top inset. With a side of 20, a width of 800 leaves 760, while a width of 30 gives max(20,
  // 10) - 20 = 0, raised to 1 so the zoom quotient stays positive.
  const int freeW = std::max(1, std::max(side, availW - side) - side);
  const int freeH = std::max(1, std::max(top, availH - side) - top);

  int x = canvas->requested.x;
  int y = canvas->requested.y;
  if (canvas->autoFit) {
    // The tighter direction decides. A 480 x 360 design in 760 x 300 gives 1.58 and 0.83, so 0.83
    // is used. The result stays within 0.25 and 1: small designs are not enlarged, and very large
    // ones may still exceed the area.
    float zoom = std::min(static_cast<float>(freeW) / designW, static_cast<float>(freeH) / designH);
    zoom = std::max(kMinZoom, std::min(zoom, 1.0f));
    canvas->zoom = zoom;
    if (shell.ids.toolbar.zoom != 0) {
      setTextIfChanged(shell, shell.ids.toolbar.zoom,
                       trW(L"自动") + labelColon() + std::to_wstring(std::lroundf(zoom * 100.0f)) + L"%");
    }
    x = side;
    y = top;
  } else if (resetPosition) {
    x = side;
    y = top;
  }
  // The position is clamped even when neither branch changed it, since the area or design size may
  // differ from the last call.
  canvas->clampScroll(x, y);
  canvas->requested.x = x;
  canvas->requested.y = y;
  // Zooming and moving the canvas change only what its column shows.
  const mui::RepaintConfinement column(shell.window, canvas->parent);
  shell.window->relayout();
  shell.window->invalidate();
}

void fitOutlineHeight(ShellView& shell) {
  if (shell.outline == nullptr) return;
  const int height = std::clamp(shell.outline->requested.h + kOutlineExtra, kOutlineMinHeight, kOutlineMaxHeight);
  // The same size again would repaint the whole window for nothing.
  const mui::Element* panel = shell.window != nullptr ? shell.window->element_by_id(shell.ids.structurePanel) : nullptr;
  // This rectangle must match the arguments of the SetBounds call below, or the comparison would
  // stop recognising an unchanged height.
  if (panel != nullptr && panel->requested == mui::Rect{0, 0, 0, height}) return;
  KivImpl_UI_SetBounds(shell.hwnd, shell.ids.structurePanel, 0, 0, 0, height);
}

// The set merges several flags of one control, while the heading counts each flag: three bad
// values on two controls mark two rows and show 3.
void markFlaggedControls(ShellState& shell) {
  const std::vector<DesignFlag> flags = findLibraryLimitFlags(shell.document);
  if (shell.outline != nullptr) {
    std::set<uint64_t> flagged;
    for (const DesignFlag& flag : flags) flagged.insert(flag.uid);
    shell.outline->flagged = std::move(flagged);
    shell.outline->repaintIfChanged();
  }
  if (shell.ids.structureHeading == 0) return;
  const std::wstring count = flags.empty() ? std::wstring() : L"  \u26A0 " + std::to_wstring(flags.size());
  // The tooltip depends on the same count and language as the heading, so it is renewed only when
  // the heading's text changed.
  if (setTextIfChanged(shell, shell.ids.structureHeading, trW(L"结构树") + count))
    KivImpl_UI_TooltipSetText(shell.hwnd, shell.ids.structureHeading, flagCountWords(flags.size()).c_str());
}

void addSeparator(ShellView& shell, int container) {
  const int id = KivImpl_UI_Panel(shell.hwnd, container, 0, 0, 0, 1);
  if (id != 0 && shell.window != nullptr) KivImpl_UI_SetColor(shell.hwnd, id, shell.separatorColor, 0);
}

int addSplitHandle(ShellView& shell, int container, int direction) {
  if (shell.window == nullptr) return 0;
  mui::Element* parent = shell.window->element_by_id(container);
  if (parent == nullptr) return 0;
  // The handle is created directly in the element tree, so it has no id until register_element
  // returns one.
  auto* handle = parent->add_child<mui::SplitHandle>();
  handle->direction = direction;
  handle->requested = mui::Rect{0, 0, 14, 0};
  return shell.window->register_element(handle);
}

// Ids without an element are skipped, and the rest share the row's spare space through grow.
void setGapAndStretch(ShellView& shell, int row, int gap, const std::vector<int>& ids) {
  KivImpl_UI_SetGap(shell.hwnd, row, gap);
  if (shell.window == nullptr) return;
  for (int id : ids) {
    if (mui::Element* element = shell.window->element_by_id(id)) {
      element->grow = 1;
      shell.window->relayout();
      InvalidateRect(shell.hwnd, nullptr, FALSE);
      mui::set_last_error(mui::LastErrorCode::Success);
    }
  }
}

std::wstring codePreviewTitle(ShellState& shell) {
  // As a window title "预览代码" names the window (a noun), not the toolbar's
  // command: its own id keeps the two apart in other languages.
  std::wstring title = trKey("workspace.code_preview_title", L"预览代码");
  if (const DesignNode* root = shell.document.activeTree()) {
    const PropValue* value = root->props.find("title");
    if (value && value->tag == PropValue::kString && !value->stringValue.empty()) {
      title += L" \u2014 " + fromUtf8(value->stringValue);
    }
  }
  return title;
}

void runDebouncedRebuild(ShellView& shell) {
  const DesignCanvas* canvas = shell.canvas;
  if (canvas == nullptr) return;
  // A gesture counts as running while it is armed or has moved, and a handle index below 0 means
  // none is held.
  const bool idle = !(canvas->marquee.active || canvas->marquee.moved) &&
                    !(canvas->groupDrag.armed || canvas->groupDrag.moved) &&
                    !(canvas->containerDrag.armed || canvas->containerDrag.moved) && !canvas->titleBarDrag.active &&
                    canvas->singleDrag.uid == 0 && !canvas->singleDrag.moving && canvas->activeHandle < 0 &&
                    canvas->activeWindowHandle < 0 && !shell.paletteDrag.active;
  if (idle) {
    rebuildCanvas(shell.rebuild);
  } else {
    // Setting a timer with the same window and id replaces the pending one, so repeated calls
    // during a drag leave a single timer.
    SetTimer(shell.hwnd, kRebuildTimerId, kRebuildDelayMs, nullptr);
  }
}

void refreshInspector(ShellState& shell, const DesignNode* node) {
  const uint64_t uid = node != nullptr ? node->uid : 0;
  // Must be compared before shownNode is overwritten on the next line, or every refresh would look
  // like the same selection.
  const bool newSelection = uid != shell.inspectorSections.shownNode;
  shell.inspectorSections.shownNode = uid;
  // Scrolled down, the user has a property before them: the refresh, and a
  // control selected next that has that property too, show it where it was.
  const mui::Element* scroll = shell.window != nullptr ? shell.window->element_by_id(shell.ids.inspectorScroll) : nullptr;
  // The place is taken before buildInspector replaces the rows it is measured from; afterwards
  // inspectorRowOf looks for the matching row in the new sections, with 0 meaning none.
  const InspectorPlace place =
      scroll != nullptr && scroll->scroll_offset > 0 ? inspectorPlaceInView(shell) : InspectorPlace{};
  refreshInspectorHead(shell.inspector, node);
  buildInspector(shell, node);
  const int row = inspectorRowOf(shell, place);
  // A control just selected whose values the library does not take shows
  // the notice at the top that names them; one without the property in view
  // shows its fields from the top.
  if (newSelection && node != nullptr && !libraryLimitFaults(*node).empty()) {
    KivImpl_UI_ScrollSetPosition(shell.hwnd, shell.ids.inspectorScroll, 0);
  } else if (row != 0) {
    keepInspectorPlace(shell, row, place.top);  // lays the window out itself
    return;
  } else if (newSelection) {
    KivImpl_UI_ScrollSetPosition(shell.hwnd, shell.ids.inspectorScroll, 0);
  }
  if (shell.window != nullptr) shell.window->relayout();
}

// The selection is looked up when this runs, not when the refresh was requested, so a selection
// changed in between is the one shown.
void runDeferredAction(ShellState& shell) { refreshInspector(shell, selectedNode(shell)); }

// The element keeps the action, so anything it captures by reference must outlive the element. The
// click's integer argument is dropped.
void bindClick(mui::Window* window, int id, std::function<void()> action) {
  if (window == nullptr) return;
  mui::Element* element = window->element_by_id(id);
  if (element == nullptr) return;
  element->on_click = [action = std::move(action)](int) { action(); };
}

std::wstring libraryVersion() {
  // Zero-filled, so the result is an empty text if the call writes nothing.
  wchar_t buffer[64] = {};
  KivImpl_UI_GetVersion(buffer, 64);
  return buffer;
}

}  // namespace kiv::designer
