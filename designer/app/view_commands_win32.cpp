// The toolbar's view commands: grid snapping, the zoom steps, and folding
// the palette column and the right-hand column away and back.
#include <cmath>
#include <iterator>
#include <string>

#include "designer/app/gesture_handlers.h"
#include "designer/app/shell_actions.h"
#include "designer/canvas/library_calls.h"
#include "designer/canvas/split_handle.h"
#include "designer/language/translation.h"
#include "src/core/window/window.h"

namespace kiv::designer {
namespace {

// Zoom factors of steps 1 to 4; step 0 fits the canvas automatically.
constexpr float kZoomSteps[] = {0.5f, 0.75f, 1.0f, 1.25f};
// The fixed factors and the fitting step.
constexpr int kZoomStepCount = static_cast<int>(std::size(kZoomSteps)) + 1;

std::wstring percent(float zoom) { return std::to_wstring(std::lroundf(zoom * 100.0f)) + L"%"; }

// Shows or hides a column, turns its grip and retitles the grip.
void setColumnCollapsed(ShellState& shell, int column, int grip, bool collapsed, int collapsedDirection,
                        const wchar_t* expandTip, const wchar_t* collapseTip) {
  if (shell.window == nullptr) return;
  KivImpl_UI_SetVisible(shell.hwnd, column, collapsed ? 0 : 1);
  if (auto* handle = dynamic_cast<mui::SplitHandle*>(shell.window->element_by_id(grip))) {
    handle->direction = collapsed ? collapsedDirection : -collapsedDirection;
    handle->invalidate();
  }
  KivImpl_UI_TooltipSetText(shell.hwnd, grip, trW(collapsed ? expandTip : collapseTip).c_str());
  shell.window->relayout();
  // The tab bar's rows follow the middle column's new width; the canvas's
  // zoom follows them.
  buildSurfaceTabs(shell);
}

}  // namespace

void toggleGrid(ShellState& shell) {
  if (shell.canvas == nullptr) return;
  const bool on = !shell.canvas->gridOn;
  shell.canvas->gridOn = on;
  KivImpl_UI_SetText(shell.hwnd, shell.ids.toolbar.grid, gridCaption(shell).c_str());
  if (shell.window != nullptr) shell.window->invalidate();
  setStatus(shell, on ? L"网格吸附已开启（8px）" : L"网格吸附已关闭");
}

std::wstring gridCaption(const ShellState& shell) {
  const bool on = shell.canvas != nullptr && shell.canvas->gridOn;
  return on ? trKey("toolbar.grid_on", L"网格：开") : trKey("toolbar.grid_off", L"网格：关");
}

std::wstring zoomStepLabel(ShellState& shell) {
  static const wchar_t* const kLabels[] = {L"缩放：50%", L"缩放：75%", L"缩放：100%", L"缩放：125%"};
  if (shell.zoomStep >= 1 && shell.zoomStep < kZoomStepCount) return trW(kLabels[shell.zoomStep - 1]);
  const float zoom = shell.canvas != nullptr ? shell.canvas->zoom : 1.0f;
  return trW(L"自动") + labelColon() + percent(zoom);
}

void cycleZoom(ShellState& shell) {
  if (shell.canvas == nullptr) return;
  shell.zoomStep = (shell.zoomStep + 1) % kZoomStepCount;
  DesignCanvas& canvas = *shell.canvas;
  canvas.autoFit = shell.zoomStep == 0;
  if (!canvas.autoFit) canvas.zoom = kZoomSteps[shell.zoomStep - 1];
  applyCanvasZoom(shell, true);
  KivImpl_UI_SetText(shell.hwnd, shell.ids.toolbar.zoom, zoomStepLabel(shell).c_str());
  if (canvas.autoFit) {
    setStatus(shell, L"画布已适合窗口");
  } else {
    // The status line translates its whole text, so the number is added to
    // an already translated prefix, which the lookup leaves as it is.
    setStatus(shell, trW(L"画布缩放") + L": " + percent(canvas.zoom));
  }
}

void togglePalette(ShellState& shell) {
  shell.paletteCollapsed = !shell.paletteCollapsed;
  setColumnCollapsed(shell, shell.ids.paletteScroll, shell.ids.paletteGrip, shell.paletteCollapsed, +1, L"展开组件栏",
                     L"收起组件栏");
  setStatus(shell, shell.paletteCollapsed ? L"组件栏已收起" : L"组件栏已展开");
}

void toggleInspector(ShellState& shell) {
  shell.inspectorCollapsed = !shell.inspectorCollapsed;
  setColumnCollapsed(shell, shell.ids.rightColumn, shell.ids.inspectorGrip, shell.inspectorCollapsed, -1,
                     L"展开属性栏", L"收起属性栏");
  setStatus(shell, shell.inspectorCollapsed ? L"属性栏已收起" : L"属性栏已展开");
}

}  // namespace kiv::designer
