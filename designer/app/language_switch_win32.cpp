// The language button: switches to the next loaded language while the
// designer runs and translates again every text of the main window that is
// built once; an untouched starter design is rebuilt in the new language.
#include <windows.h>

#include <string>
#include <utility>

#include "designer/app/edit_actions.h"
#include "designer/app/gesture_handlers.h"
#include "designer/app/main_window.h"
#include "designer/app/property_panel_editing.h"
#include "designer/app/shell_actions.h"
#include "designer/app/starter_documents.h"
#include "designer/canvas/library_calls.h"
#include "designer/canvas/window_locale.h"
#include "designer/language/language_packs.h"
#include "designer/language/translation.h"
#include "src/core/window/window.h"

namespace kiv::designer {
namespace {

void setText(ShellState& shell, int id, const std::wstring& text) {
  if (id != 0) KivImpl_UI_SetText(shell.hwnd, id, text.c_str());
}

void setTooltip(ShellState& shell, int id, const std::wstring& text) {
  if (id != 0) KivImpl_UI_TooltipSetText(shell.hwnd, id, text.c_str());
}

void setPlaceholder(ShellState& shell, int id, const std::wstring& text) {
  if (id != 0) KivImpl_UI_EditSetPlaceholder(shell.hwnd, id, text.c_str());
}

// The heading a panel's content column starts with (it has no id of its own in the shell state).
int leadingChildId(ShellState& shell, int container) {
  mui::Element* parent = shell.window != nullptr ? shell.window->element_by_id(container) : nullptr;
  if (parent == nullptr || parent->children.empty()) return 0;
  return parent->children.front()->id;
}

}  // namespace

void relabelUi(ShellState& shell) {
  const ToolbarIds& t = shell.ids.toolbar;
  relabelToolbar(shell);
  setText(shell, t.grid, gridCaption(shell));
  setText(shell, t.zoom, zoomStepLabel(shell));

  setTooltip(shell, shell.ids.paletteGrip, trW(shell.paletteCollapsed ? L"展开组件栏" : L"收起组件栏"));
  setTooltip(shell, shell.ids.inspectorGrip, trW(shell.inspectorCollapsed ? L"展开属性栏" : L"收起属性栏"));
  setText(shell, leadingChildId(shell, shell.ids.paletteContent), trW(L"组件"));
  KivImpl_UI_WindowSetTitle(shell.hwnd, appTitle().c_str());
  if (shell.codePreview.window != nullptr) {
    KivImpl_UI_WindowSetTitle(shell.codePreview.window, codePreviewTitle(shell).c_str());
  }
  markFlaggedControls(shell);

  relabelInspectorHead(shell.inspector);
  setPlaceholder(shell, shell.ids.paletteSearch, trW(L"搜索组件…"));

  filterPalette(shell, shell.paletteView.search);
  refreshInspector(shell, selectedNode(shell));
  buildSurfaceTabs(shell);
  relabelListEditors(shell);
  if (shell.window != nullptr) {
    shell.window->relayout();
    shell.window->invalidate();
  }
}

void switchLanguage(ShellState& shell) {
  std::optional<std::string> next = nextLanguageCode();
  if (!next) {
    setStatus(shell, trW(L"没有其它可用语言"));
    return;
  }
  currentLanguage() = std::move(*next);

  for (HWND window : {shell.hwnd, shell.codePreview.window, shell.previewWindows.previewWindow,
                      shell.listEditors.tree.window, shell.listEditors.dataView.window}) {
    if (window != nullptr) applyWindowLocale(window);
  }
  relabelUi(shell);

  if (shell.starterSample && shell.commands.undoEntries().empty()) {
    Document starter = buildStarterDocument();
    starter.ensureMainSurface();
    shell.document = std::move(starter);
    // The design in the new language is a state of its own: a new revision
    // (as saved, since it is the untouched starter) makes the code preview
    // generate its texts again, and what could still be redone belongs to
    // the design that was replaced.
    shell.commands.clear();
    resetView(shell, false);
    refreshCodePreview(shell);
  }
  setStatus(shell, trW(L"已切换语言"));
}

}  // namespace kiv::designer
