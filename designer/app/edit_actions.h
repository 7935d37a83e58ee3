#pragma once
// The shell's editing and arrangement actions, its answers to the canvas's
// selection, edit-text and context-menu callbacks, and the language switch.
// Each action changes the document through one command on the command stack,
// then selects, rebuilds, refreshes the inspector and writes one status
// message; a refused action changes nothing and says why.
#include <cstdint>
#include <string>

#include "designer/app/shell_state.h"

namespace kiv::designer {

class WidgetCatalog;
struct SelectionSet;

// ---- shared by the actions ---------------------------------------------------------------
// The canvas's primary and further selected uids.
SelectionSet canvasSelection(const ShellState& shell);
const WidgetCatalog& shellCatalog(ShellState& shell);

// ---- editing -----------------------------------------------------------------------------
void addFromPalette(ShellState& shell, const std::string& type);
void moveSelectionUpDown(ShellState& shell, int delta);
void deleteSelection(ShellState& shell);
void duplicateSelection(ShellState& shell);
void copyNodes(ShellState& shell);
void pasteNodes(ShellState& shell);
void groupSelection(ShellState& shell);
void ungroupPanel(ShellState& shell);

// ---- arrangement --------------------------------------------------------------------------
// Modes 0 left, 1 centre, 2 right, 3 top, 4 middle, 5 bottom, 6 and 7 distribute.
void alignOrDistribute(ShellState& shell, int mode);
// Modes 0 width, 1 height, 2 both.
void matchSize(ShellState& shell, int mode);
void switchButtonVariant(ShellState& shell);
void switchContainerAlign(ShellState& shell);
void switchContainerDirection(ShellState& shell);
void convertNodeType(ShellState& shell);

// ---- selection status and context menu ---------------------------------------------------
// What the status line says of the selection whose primary is the node.
std::wstring selectionStatusText(const ShellState& shell, const DesignNode* node);
void updateSelectionStatus(ShellState& shell, const DesignNode* node);
void beginTextEdit(ShellState& shell, uint64_t uid);
void buildCanvasContextMenu(ShellState& shell);
void dispatchContextCommand(ShellState& shell, int index);
void selectNodeByUid(ShellState& shell, uint64_t uid);
void showNodeProperties(ShellState& shell);

// ---- language ----------------------------------------------------------------------------
void switchLanguage(ShellState& shell);
void relabelUi(ShellState& shell);

// Ties the toolbar, inspector, palette and canvas controls to the actions above.
void bindEditActions(ShellState& shell);
// Ties the canvas's selection, edit-text and context-menu callbacks and the
// structure tree's row selection to their handlers.
void bindSelectionHandlers(ShellState& shell);

}  // namespace kiv::designer
