// The surface tab bar above the canvas: one button per window of the design,
// a button that adds a child window and, while a child window is active, one
// that deletes it.
#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "designer/app/child_windows.h"
#include "designer/app/property_panel_editing.h"
#include "designer/app/shell_actions.h"
#include "designer/canvas/library_calls.h"
#include "designer/catalog/widget_catalog.h"
#include "designer/document/commands/document_commands.h"
#include "designer/document/text_conversion.h"
#include "designer/document/validation/document_validation.h"
#include "designer/language/translation.h"
#include "src/core/window/window.h"
#include "src/widgets/button.h"

namespace kiv::designer {
namespace {

constexpr int kRowHeight = 34;
constexpr int kRowPitch = 40;
constexpr int kButtonGap = 6;
constexpr int kButtonHeight = 28;
constexpr int kWidthReserve = 16;
// Used when the middle column has no laid-out width to wrap against; large enough that ordinary
// captions stay in one row.
constexpr int kUnboundedWidth = 100000;

// Running state of one tab-bar build.
struct TabBarBuild {
  ShellState& shell;
  // Id of the row being filled; 0 until one has been created.
  int row = 0;
  // Width taken in the current row, gaps included, in the same unscaled units as available.
  int used = 0;
  int available = kUnboundedWidth;

  // Appends one button, opening a row for the first button and whenever the next one would pass
  // the available width. With 500 available and 420 used, a caption 104 wide needs 110 with its
  // gap and wraps. If the row cannot be created, row stays 0: this button is dropped and the next
  // call tries again.
  void addTabButton(const std::wstring& caption, int variant, std::function<void()> action) {
    const int width = tabButtonWidth(caption);
    const int advance = width + (used > 0 ? kButtonGap : 0);
    if (row == 0 || used + advance > available) {
      row = KivImpl_UI_Row(shell.hwnd, shell.ids.tabBar, 0, 0, 0, kRowHeight);
      if (row == 0) return;
      KivImpl_UI_SetGap(shell.hwnd, row, kButtonGap);
      shell.tabRows.push_back(row);
      used = 0;
    }
    const int button = KivImpl_UI_Button(shell.hwnd, row, caption.c_str(), variant, 0, 0, width, kButtonHeight);
    used += advance;
    if (button != 0) bindClick(shell.window, button, std::move(action));
  }
};

// The outline's selected uid belongs to the window just left, so it is reset before the outline is
// measured and drawn again.
void refreshOutlineAfterSwitch(ShellState& shell) {
  if (shell.outline != nullptr) {
    shell.outline->selectedUid = 0;
    shell.outline->updateContentHeight();
    shell.outline->invalidate();
  }
  fitOutlineHeight(shell);
}

}  // namespace

// Estimates the width from the characters instead of measuring text: 22 fixed, 16 for a unit from
// 0x2E80 up, 9 for any other, and at least 52. "登录" gives 22 + 32 = 54, while "ab" gives 40 and is
// raised to 52.
int tabButtonWidth(const std::wstring& caption) {
  int width = 22;
  for (wchar_t unit : caption) width += static_cast<uint32_t>(unit) >= 0x2E80 ? 16 : 9;
  return width < 52 ? 52 : width;
}

// Rebuilds the bar from scratch, then lets the bar height and the canvas inset follow the number
// of rows. BeginUpdate and EndUpdate have to stay paired, so an early return in between would
// leave the update open.
void buildSurfaceTabs(ShellState& shell) {
  KivImpl_UI_BeginUpdate(shell.hwnd);
  for (int row : shell.tabRows) KivImpl_UI_Destroy(shell.hwnd, row);
  shell.tabRows.clear();

  TabBarBuild build{shell};
  mui::Element* middle = shell.window ? shell.window->element_by_id(shell.ids.middle) : nullptr;
  if (middle != nullptr && middle->bounds.w > 0) {
    // Bounds are scaled by the DPI factor while button widths are not, hence the division: 1200 at
    // a scale of 1.5 leaves 800 - 16 = 784.
    const float s = shell.window->dpi_scale > 0.0f ? shell.window->dpi_scale : 1.0f;
    build.available = static_cast<int>(middle->bounds.w / s) - kWidthReserve;
  }

  const Document& document = shell.document;
  const int active = document.activeSurfaceIndex();
  for (std::size_t i = 0; i < document.surfaces.size(); ++i) {
    const DesignSurface& surface = document.surfaces[i];
    std::string title = surface.title;
    // The title property of the tree wins; the surface's own title serves when there is no tree or
    // the property is missing or not a string.
    if (surface.tree) {
      const PropValue* value = surface.tree->props.find("title");
      if (value && value->tag == PropValue::kString) title = value->stringValue;
    }
    const int index = static_cast<int>(i);
    // The index is captured by value, so a button fits only the surface order it was built from; a
    // change to the surfaces has to be followed by a rebuild.
    build.addTabButton(fromUtf8(title), index == active ? mui::kButtonPrimary : mui::kButtonGhost,
                       [&shell, index] { switchSurface(shell, index); });
  }
  build.addTabButton(trW(L"+ 新建窗口"), 0, [&shell] { addChildWindow(shell); });
  if (active >= 0 && !document.surfaces[static_cast<std::size_t>(active)].isMain) {
    build.addTabButton(trW(L"删除窗口"), mui::kButtonDanger, [&shell] { deleteChildWindow(shell); });
  }

  // One row's height is reserved even if no row could be created. Two rows give the bar 80 and the
  // canvas a top inset of 88.
  const int rows = std::max<int>(1, static_cast<int>(shell.tabRows.size()));
  if (mui::Element* bar = shell.window ? shell.window->element_by_id(shell.ids.tabBar) : nullptr) {
    bar->requested.h = kRowPitch * rows;
  }
  if (shell.canvas != nullptr) shell.canvas->topInset = kRowPitch * rows + 8;
  KivImpl_UI_EndUpdate(shell.hwnd);
  if (shell.canvas != nullptr) applyCanvasZoom(shell, shell.canvas->autoFit);
}

void switchSurface(ShellState& shell, int index) {
  Document& document = shell.document;
  if (index < 0 || index >= static_cast<int>(document.surfaces.size()) || index == document.activeSurfaceIndex()) {
    return;
  }
  // Cleared while the old window is still the active one, before the canvas is rebuilt for the new
  // one.
  if (shell.canvas != nullptr) shell.canvas->clearSelection();
  document.activeSurfaceId = document.surfaces[static_cast<std::size_t>(index)].id;
  rebuildCanvas(shell.rebuild);
  refreshOutlineAfterSwitch(shell);
  refreshInspector(shell, nullptr);
  buildSurfaceTabs(shell);
}

void addChildWindow(ShellState& shell) {
  Document& document = shell.document;
  if (document.surfaces.size() >= kMaxSurfaces) {
    setStatus(shell, trW(L"无法新建子窗口：一个设计最多有 128 个窗口"));
    return;
  }
  std::optional<DesignSurface> surface = makeChildWindow(*shell.catalog, document, tr("子窗口"));
  if (!surface) {
    setStatus(shell, L"无法新建子窗口");
    return;
  }
  if (!shell.commands.push(document, std::make_unique<AddSurfaceCmd>(std::move(*surface), -1, true), false)) {
    reportRefusedEdit(shell, trW(L"无法新建子窗口"));
    return;
  }
  // Reached only when the command was accepted, so a refused one leaves this flag and the
  // selection alone.
  shell.starterSample = false;
  if (shell.canvas != nullptr) shell.canvas->clearSelection();
  rebuildCanvas(shell.rebuild);
  refreshOutlineAfterSwitch(shell);
  refreshInspector(shell, nullptr);
  buildSurfaceTabs(shell);
  setStatus(shell, L"已新建子窗口");
}

void deleteChildWindow(ShellState& shell) {
  Document& document = shell.document;
  const int active = document.activeSurfaceIndex();
  // Checked here as well as when the delete button is added: a sole surface, the main window and a
  // design without an active surface are left alone.
  if (document.surfaces.size() < 2 || active < 0 || document.surfaces[static_cast<std::size_t>(active)].isMain) return;
  const std::string id = document.surfaces[static_cast<std::size_t>(active)].id;
  if (!shell.commands.push(document, std::make_unique<DeleteSurfaceCmd>(id), false)) {
    reportRefusedEdit(shell, trW(L"无法删除子窗口"));
    return;
  }
  if (shell.canvas != nullptr) shell.canvas->clearSelection();
  rebuildCanvas(shell.rebuild);
  refreshOutlineAfterSwitch(shell);
  refreshInspector(shell, nullptr);
  shell.starterSample = false;
  buildSurfaceTabs(shell);
  setStatus(shell, L"已删除子窗口");
}

}  // namespace kiv::designer
