// The shell's answers to the canvas's selection, double-click and right-click
// callbacks and to the structure tree's row selection: the status line that
// names the selection, the jump to the inspector's text field, and the
// canvas context menu, rebuilt from the selection before every opening.
#include <windows.h>

#include <memory>
#include <string>

#include "designer/app/edit_actions.h"
#include "designer/app/gesture_handlers.h"
#include "designer/app/property_panel_editing.h"
#include "designer/canvas/library_calls.h"
#include "designer/catalog/widget_catalog.h"
#include "designer/document/editing/edit_plans.h"
#include "designer/document/text_conversion.h"
#include "designer/language/translation.h"
#include "src/core/window/window.h"

namespace kiv::designer {
namespace {

// Adds one entry to the library's menu and records its command at the same index, which is how
// dispatchContextCommand later turns a chosen index back into a command. A negative index means
// the item was not added, so nothing is recorded for it.
void addContextMenuItem(ShellState& shell, const ContextMenuEntry& entry) {
  const std::wstring text = trKey(entry.key, fromUtf8(entry.text));
  const int index = KivImpl_UI_ContextMenuAddItem(shell.hwnd, shell.ids.canvasMenu, text.c_str());
  if (index < 0) return;
  std::vector<int>& ids = shell.contextMenu.itemIds;
  // The command is appended only when its position will equal the library's index: index 2 is
  // stored when two commands are already held.
  if (static_cast<std::size_t>(index) == ids.size()) ids.push_back(entry.command);
  if (!entry.enabled) KivImpl_UI_ContextMenuSetItemEnabled(shell.hwnd, shell.ids.canvasMenu, index, 0);
}

// The file chooser of the item: the chosen path becomes one property edit of the selection.
void chooseFileForSelection(ShellState& shell) {
  const ContextMenuState& menu = shell.contextMenu;
  if (shell.dialogs == nullptr) return;
  const std::wstring path = chooseFile(shell, menu.model.chooserKind);
  if (path.empty() || menu.model.chooserKey.empty()) return;
  applyPropertyEdit(shell, menu.model.chooserKey, PropValue(toUtf8(path)), false);
}

}  // namespace

// Builds the text from the node passed in, then replaces it when the canvas holds further selected
// nodes. A null node gives the "nothing selected" text unless such extras exist.
std::wstring selectionStatusText(const ShellState& shell, const DesignNode* node) {
  std::wstring text;
  const std::wstring name = node != nullptr ? fromUtf8(node->name) : std::wstring();
  if (node != nullptr) {
    // The script's "$" goes before a name; a node without one says so.
    text = trW(L"选中") + L": " + fromUtf8(node->type) + L"   " + trW(L"名称") + L": " +
           (name.empty() ? trW(L"（无）") : L"$" + name);
  } else {
    text = trW(L"未选中");
  }
  const std::size_t extra = shell.canvas != nullptr ? shell.canvas->extraSelection.size() : 0;
  if (extra > 0) {
    // The extras do not include the primary node, hence the + 1: two extras are reported as three
    // controls.
    text = trW(L"已选") + L" " + std::to_wstring(extra + 1) + L" " + trW(L"个控件（主选: $") + name +
           trW(L"）— Del 批量删除 / Ctrl+D 批量复制");
  }
  return text;
}

// Brings the inspector, the structure tree and the status line in step with the canvas's
// selection. A null node clears the tree's highlighted row through uid 0.
void updateSelectionStatus(ShellState& shell, const DesignNode* node) {
  refreshInspector(shell, node);
  if (shell.outline != nullptr) {
    shell.outline->selectedUid = node != nullptr ? node->uid : 0;
    shell.outline->invalidate();
  }
  setStatus(shell, selectionStatusText(shell, node));
}

// Typing happens in the inspector's text field, not on the canvas. Only focus moves here and the
// uid is not handed to the field, so the inspector must already be showing this node. A uid not in
// the design, a type not in the catalog, or a type without a primary text property does nothing.
void beginTextEdit(ShellState& shell, uint64_t uid) {
  const DesignNode* node = shell.document.findNodeByUid(uid);
  const WidgetDef* def = node != nullptr ? shellCatalog(shell).find(node->type) : nullptr;
  if (def == nullptr || def->textProp.primaryTextKey.empty()) return;
  KivImpl_UI_SetFocus(shell.hwnd, shell.inspector.textField);
  setStatus(shell, trW(L"就地改文字：直接输入修改「$") + fromUtf8(node->name) + trW(L"」的文本"));
}

void buildCanvasContextMenu(ShellState& shell) {
  ContextMenuState& menu = shell.contextMenu;
  KivImpl_UI_ContextMenuClear(shell.hwnd, shell.ids.canvasMenu);
  // The recorded commands must be emptied along with the library's items. Left-over ones would
  // stop the index from matching the list's size in addContextMenuItem, and new items would run
  // old commands.
  menu = ContextMenuState{};
  menu.model = buildContextMenuModel(shellCatalog(shell), shell.document, canvasSelection(shell), shell.clipboard != nullptr);
  for (const ContextMenuEntry& entry : menu.model.entries) addContextMenuItem(shell, entry);
}

// Runs the command recorded for a menu index by the latest buildCanvasContextMenu; an index
// outside that list is ignored.
void dispatchContextCommand(ShellState& shell, int index) {
  const std::vector<int>& ids = shell.contextMenu.itemIds;
  if (index < 0 || static_cast<std::size_t>(index) >= ids.size()) return;
  const int command = ids[static_cast<std::size_t>(index)];
  // Zero stands for no primary node and also covers a missing canvas, so a nonzero value is what
  // makes using the canvas pointer below valid.
  const uint64_t primary = shell.canvas != nullptr ? shell.canvas->primary : 0;
  switch (command) {
    case kContextEditText:
      if (primary != 0 && shell.canvas->onEditText) shell.canvas->onEditText(primary);
      break;
    case kContextEditTree:
      if (primary != 0) editTreeNodes(shell, primary);
      break;
    case kContextEditDataView:
      if (primary != 0) editDataViewRows(shell, primary);
      break;
    case kContextChooseFile: chooseFileForSelection(shell); break;
    case kContextCopy: copyNodes(shell); break;
    case kContextPaste: pasteNodes(shell); break;
    case kContextDuplicate: duplicateSelection(shell); break;
    case kContextDelete: deleteSelection(shell); break;
    case kContextSelectParent:
      // The tree's root has no parent, so the selection stays as it is there.
      if (const DesignNode* node = selectedNode(shell); node != nullptr && node->parent != nullptr) {
        selectNodeByUid(shell, node->parent->uid);
      }
      break;
    case kContextMoveUp: moveSelectionUpDown(shell, -1); break;
    case kContextMoveDown: moveSelectionUpDown(shell, +1); break;
    case kContextProperties: showNodeProperties(shell); break;
    case kContextGroup: groupSelection(shell); break;
    case kContextUngroup: ungroupPanel(shell); break;
    default:
      // Alignment and size-matching commands are two adjacent half-open ranges, passed on as
      // offsets: kContextAlignFirst + 2 calls alignOrDistribute with 2. This relies on the order
      // kContextAlignFirst, kContextMatchFirst, kContextGroup; a command placed between them
      // without its own case is taken as one of these.
      if (command >= kContextAlignFirst && command < kContextMatchFirst) {
        alignOrDistribute(shell, command - kContextAlignFirst);
      } else if (command >= kContextMatchFirst && command < kContextGroup) {
        matchSize(shell, command - kContextMatchFirst);
      }
      break;
  }
}

// Serves both the structure tree's rows and the select-parent command. A uid the document no
// longer holds leaves the current selection untouched.
void selectNodeByUid(ShellState& shell, uint64_t uid) {
  DesignCanvas* canvas = shell.canvas;
  if (shell.document.findNodeByUid(uid) == nullptr || canvas == nullptr) return;
  // The window root has no preview element of its own.
  const DesignNode* root = shell.document.activeTree();
  canvas->selectOnly(uid, root != nullptr && uid == root->uid ? nullptr : canvas->findPreviewByUid(uid));
  InvalidateRect(shell.hwnd, nullptr, FALSE);
}

void showNodeProperties(ShellState& shell) {
  // The call is a toggle, so it is made only when collapsed; otherwise it would hide an open
  // inspector. Expanding comes before the focus moves to the name field.
  if (shell.inspectorCollapsed) toggleInspector(shell);
  refreshInspector(shell, selectedNode(shell));
  KivImpl_UI_SetFocus(shell.hwnd, shell.inspector.nameField);
}

// Connects the canvas, the menu element and the structure tree to the functions above, skipping
// whichever is absent. It has to run after the main window is built, since the pointers are read
// here once. The handlers hold the shell by reference, so it must outlive them.
void bindSelectionHandlers(ShellState& shell) {
  if (DesignCanvas* canvas = shell.canvas) {
    canvas->onSelectionChanged = [&shell](const DesignNode* node) { updateSelectionStatus(shell, node); };
    canvas->onEditText = [&shell](uint64_t uid) { beginTextEdit(shell, uid); };
    // Both arguments are ignored: the menu is built from the canvas's selection, not from the node
    // reported by the click.
    canvas->onContextMenu = [&shell](uint64_t, bool) { buildCanvasContextMenu(shell); };
  }
  if (shell.window != nullptr) {
    if (mui::Element* menu = shell.window->element_by_id(shell.ids.canvasMenu)) {
      menu->on_value = [&shell](int, int index) { dispatchContextCommand(shell, index); };
    }
  }
  if (shell.outline != nullptr) shell.outline->onSelect = [&shell](uint64_t uid) { selectNodeByUid(shell, uid); };
}

}  // namespace kiv::designer
