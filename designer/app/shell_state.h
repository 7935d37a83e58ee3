#pragma once
// Everything the designer's main window keeps for the whole run, in three
// parts: the document and its history, the view (the shell's elements and
// the flags of its small modes) and the inspector. Owned by the start-up code
// for the run; every action receives it by reference. The document object
// itself is never replaced (new and open replace its content), so references
// to it stay valid.
#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "designer/app/property_panel_state.h"
#include "designer/app/property_panel.h"
#include "designer/app/shell_dialogs.h"
#include "designer/canvas/canvas_rebuild.h"
#include "designer/canvas/design_canvas.h"
#include "designer/canvas/outline_tree.h"
#include "designer/canvas/palette_drag.h"
#include "designer/canvas/preview_windows.h"
#include "designer/document/commands/command_stack.h"
#include "designer/document/document.h"
#include "designer/document/editing/edit_plans.h"

namespace mui {
class Window;
}

namespace kiv::designer {

class WidgetCatalog;

// Posted to the main window by handlers whose effect rebuilds the element
// that calls them; the inspector is refreshed once they have returned.
inline constexpr UINT WM_DESIGNER_DEFERRED_ACTION = WM_APP + 7;

// The toolbar's buttons, in the order they are built.
struct ToolbarIds {
  int container = 0;
  int rowOne = 0;
  int rowTwo = 0;
  int newDocument = 0, save = 0, open = 0, undo = 0, redo = 0, remove = 0, moveUp = 0, moveDown = 0, generate = 0;
  int importScript = 0, copyCode = 0, previewCode = 0, previewWindow = 0, grid = 0, zoom = 0, about = 0, language = 0;
};

struct ShellIds {
  int rootColumn = 0;
  ToolbarIds toolbar;
  int body = 0;
  int paletteScroll = 0;
  int paletteContent = 0;
  int paletteSearch = 0;
  int paletteGrip = 0;
  int middle = 0;
  int tabBar = 0;
  int inspectorGrip = 0;
  int rightColumn = 0;
  int structurePanel = 0;
  int structureContent = 0;
  int structureHeading = 0;
  int inspectorScroll = 0;
  int status = 0;
  int canvasMenu = 0;
};

struct CodePreviewState {
  HWND window = nullptr;  // null while closed
  int editor = 0;         // its text area
  std::string text;       // the last script generated for it
  uint64_t revision = 0;  // the history's revision that script shows; 0: none yet
};

// One palette entry: an icon-font glyph, the Chinese label and the widget type.
struct PaletteEntry {
  std::wstring icon;
  std::wstring label;
  std::string type;
};

struct PaletteGroup {
  std::wstring caption;
  std::vector<PaletteEntry> entries;
};

struct PaletteView {
  std::wstring search;
  std::vector<int> panels;  // group panels of the last build
  int noMatch = 0;          // the "no match" text of the last build
};

// The canvas context menu as last built: its model (with the property its
// file-chooser item sets) and the command of each item added, in item order.
struct ContextMenuState {
  ContextMenuModel model;
  std::vector<int> itemIds;
};

// The design being edited: the document, its history and what the edits
// need besides (the catalog, the clipboard, the dialogs that ask the user).
struct ShellDocument {
  Document document;
  CommandStack commands;
  std::unique_ptr<DesignNode> clipboard;
  bool starterSample = true;
  std::string languageErrors;
  const WidgetCatalog* catalog = nullptr;
  ShellDialogs* dialogs = nullptr;
};

// What the main window shows: its elements, the canvas and the structure
// tree, the palette, the preview windows and the flags of its small modes.
struct ShellView {
  HWND hwnd = nullptr;
  mui::Window* window = nullptr;
  DesignCanvas* canvas = nullptr;
  OutlineTree* outline = nullptr;
  ShellIds ids;
  bool compactToolbar = true;
  // The theme's border colour at start-up; separators keep it.
  uint32_t separatorColor = 0;
  CodePreviewState codePreview;
  PreviewWindowsContext previewWindows;
  PaletteDragState paletteDrag;
  std::vector<PaletteGroup> palette;
  PaletteView paletteView;
  int zoomStep = 0;
  bool paletteCollapsed = false;
  bool inspectorCollapsed = false;
  std::vector<int> tabRows;
  RebuildContext rebuild;
  ContextMenuState contextMenu;
  // What the status line was given last about an edit in progress (its
  // refusal, or the controls a run of title edits left on the fallback
  // page); the next edit taken clears the line while it still shows it.
  std::wstring shownEditNotice;
};

// The inspector: its head and property sections and the two list editors.
struct ShellInspector {
  InspectorControls inspector;
  InspectorSections inspectorSections;
  ListEditors listEditors;
};

// The three parts together, as the actions receive them. Each action calls
// the others directly; the only callables left are those through which the
// canvas and the inspector reach back into the shell.
struct ShellState : ShellDocument, ShellView, ShellInspector {
  ShellState() = default;
  ShellState(const ShellState&) = delete;
  ShellState& operator=(const ShellState&) = delete;
};

// ---- helpers shared by the actions -------------------------------------------------
// The status line: the translation of the text.
void setStatus(ShellView& shell, const std::wstring& text);
// What the status line shows now.
std::wstring statusText(const ShellView& shell);
// Sets an element's text when it differs (the same text again would repaint the
// whole window for nothing); whether it did.
bool setTextIfChanged(ShellView& shell, int id, const std::wstring& text);
// The primary selected node, or null.
DesignNode* selectedNode(ShellState& shell);
// The canvas takes the design window's size ("w" and "h", 480 x 360 by default).
void updateCanvasDesignSize(ShellState& shell);
// Fits (auto-fit) or keeps the zoom, then places the canvas in the middle area.
void applyCanvasZoom(ShellView& shell, bool resetPosition);
// The structure panel's height follows its content, within 96..320.
void fitOutlineHeight(ShellView& shell);
// Marks the controls holding values the library cannot take in the
// structure panel, and counts the values in its heading (its tooltip says
// what the count is); in the current language. After every change of the
// design and a language switch. It repaints the tree's rows that changed
// since they were drawn (a mark, a name, the order, the selection): the one
// place that does it after a rebuild.
void markFlaggedControls(ShellState& shell);
// A one-pixel separator in the theme's border colour.
void addSeparator(ShellView& shell, int container);
// A collapse grip between two columns; its element id, 0 without window or container.
int addSplitHandle(ShellView& shell, int container, int direction);
void setGapAndStretch(ShellView& shell, int row, int gap, const std::vector<int>& ids);
std::wstring codePreviewTitle(ShellState& shell);
// Regenerates the open code preview when the design changed since it was
// generated (the history's revision); nothing while it is closed.
void refreshCodePreview(ShellState& shell);
// Rebuilds at once unless a canvas gesture or a palette drag is running, in
// which case the rebuild timer is armed again.
void runDebouncedRebuild(ShellView& shell);
// Fills the inspector's head for the node (none: empties it), rebuilds its
// property sections and lays the window out again.
void refreshInspector(ShellState& shell, const DesignNode* node);
// Refreshes the inspector with the node the canvas selects now.
void runDeferredAction(ShellState& shell);
// Replaces an element's on_click with the action (an unknown id binds nothing).
void bindClick(mui::Window* window, int id, std::function<void()> action);
// Reads the library's version text.
std::wstring libraryVersion();

}  // namespace kiv::designer
