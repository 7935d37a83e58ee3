#pragma once
// The shell's actions on the design as a whole: document commands, script
// output, surface tabs and the palette. Each changes the document only through
// one command on the command stack and ends with one status message.
#include <string>

#include "designer/app/shell_state.h"
#include "designer/codegen/handler_names.h"

namespace kiv::designer {

// ---- document commands ------------------------------------------------------------
// Asks before unsaved changes are thrown away; true when the caller may go on.
bool confirmDiscardChanges(ShellState& shell);
void newDocument(ShellState& shell);
void openDocument(ShellState& shell, const std::wstring& path);
// Open dialog, then openDocument with the chosen path.
void openDocumentWithDialog(ShellState& shell);
bool saveDocument(ShellState& shell);
void undo(ShellState& shell);
void redo(ShellState& shell);
void importAu3(ShellState& shell);
// The view of a design that replaced the previous one: the canvas selection
// cleared, preview rebuilt, inspector emptied, tabs rebuilt. When the preview
// cannot be built, the previous design's preview is taken off the canvas and
// the status line says why; false then.
bool resetView(ShellState& shell, bool clearStarterSample);

// ---- script output ---------------------------------------------------------------------
// Generating, copying and viewing the script, and importing one, are refused
// for a handler that clashes; this is the status text that says which and why.
std::wstring handlerClashMessage(const HandlerClash& clash);
void exportAu3(ShellState& shell);
void copyCodeToClipboard(ShellState& shell);
void toggleCodePreview(ShellState& shell);
void openCodePreview(ShellState& shell);
void showAbout(ShellState& shell);

// ---- surface tabs -------------------------------------------------------------------------
// Button width of a tab caption in logical pixels (at least 52).
int tabButtonWidth(const std::wstring& caption);
void buildSurfaceTabs(ShellState& shell);
void switchSurface(ShellState& shell, int index);
void addChildWindow(ShellState& shell);
void deleteChildWindow(ShellState& shell);

// ---- palette ------------------------------------------------------------------------------
// The palette's groups and entries, in display order.
std::vector<PaletteGroup> buildPaletteModel();
// Rebuilds the palette's content for the search text.
void filterPalette(ShellState& shell, const std::wstring& search);

}  // namespace kiv::designer
