#pragma once
// The shell's side of the canvas gestures and the view commands: each gesture
// handler turns a finished gesture into one undoable command, brings the live
// preview up to date, restores the canvas selection, refreshes the inspector
// and writes one status message.
#include <cstdint>
#include <string>
#include <vector>

#include "designer/app/shell_state.h"

namespace kiv::designer {

// ---- gesture handlers -------------------------------------------------------------
// x and y: design units relative to the target container.
void dropFromPalette(ShellState& shell, const std::string& type, uint64_t parentUid, int x, int y);
// x = y = -1: the node sits in a container that places its children itself.
void moveNode(ShellState& shell, uint64_t uid, int x, int y);
void moveGroup(ShellState& shell, const std::vector<DesignCanvas::NodeMove>& moves);
// Corners in unzoomed canvas coordinates, in any order.
void marqueeSelect(ShellState& shell, int x0, int y0, int x1, int y1, bool additive);
void resizeNode(ShellState& shell, uint64_t uid, int x, int y, int w, int h);
void nudgeSelection(ShellState& shell, int dx, int dy);
void resizeDesignWindow(ShellState& shell, int w, int h);
// position: 0 before the target, 1 after it, 2 inside it.
void moveNodeInOutline(ShellState& shell, uint64_t uid, uint64_t targetUid, int position);

// ---- view commands ------------------------------------------------------------------
void toggleGrid(ShellState& shell);
void cycleZoom(ShellState& shell);
void togglePalette(ShellState& shell);
void toggleInspector(ShellState& shell);
// The grid button's caption for the grid's state.
std::wstring gridCaption(const ShellState& shell);
// The zoom button's caption for the current zoom step.
std::wstring zoomStepLabel(ShellState& shell);

// Binds the canvas's gesture callbacks, the palette drop, the grid and zoom
// buttons and the two collapse grips to the handlers above.
void bindCanvasGestures(ShellState& shell);

}  // namespace kiv::designer
