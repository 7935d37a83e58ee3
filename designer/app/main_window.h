#pragma once
// The element tree of the designer's main window and the bindings of its
// controls, hotkeys and callbacks.
#include "designer/app/shell_state.h"

namespace kiv::designer {

// Builds the shell's elements into the main window. Opens the window's update
// batch right after the canvas exists (the caller closes it). False, with
// nothing bound, when the window object or the middle container is missing:
// then there is no canvas.
bool buildMainWindow(ShellState& shell);
// Binds every control, hotkey and callback, and the calls through which the
// canvas's rebuild reaches back into the shell.
void bindMainWindow(ShellState& shell);
// Binds the designer's shortcuts (Ctrl with Z, Y, N, S, O and I) on one of
// its windows: the main window and each tool window it opens (the code
// preview, the list editors, the preview windows), so that they act wherever
// the keyboard is. The window takes them before its focused element does,
// except that in a tool window Ctrl+Z and Ctrl+Y stay with a text the user
// types there (a list editor's rows, an input of the previewed design), as in
// any editor; with no such text focused they undo and redo the design.
void bindShellShortcuts(ShellState& shell, HWND window);
// The main window's resize callback: folds the toolbar into two rows on
// narrow windows, rebuilds the tab bar and hides the code preview while the
// main window is minimised.
void onMainWindowResize(ShellState& shell, int width, int height);
// Sets the toolbar's captions (but the grid and zoom buttons') and the import
// button's tooltip in the current language.
void relabelToolbar(ShellState& shell);

}  // namespace kiv::designer
