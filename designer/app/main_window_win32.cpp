// The main window: toolbar, palette, surface tabs, canvas, structure tree,
// inspector and status bar, built from library elements and the designer's
// own canvas elements, and the table that ties each control to its action.
#include <windows.h>

#include <string>
#include <vector>

#include "designer/app/edit_actions.h"
#include "designer/app/gesture_handlers.h"
#include "designer/app/main_window.h"
#include "designer/app/property_panel_editing.h"
#include "designer/app/shell_actions.h"
#include "designer/canvas/library_calls.h"
#include "designer/canvas/palette_drag.h"
#include "designer/canvas/status_line.h"
#include "designer/document/text_conversion.h"
#include "designer/language/language_packs.h"
#include "designer/language/translation.h"
#include "src/api/frame.h"
#include "src/core/window/window.h"
#include "src/core/window/window_proc.h"
#include "src/widgets/button.h"
#include "src/widgets/text_edit_base.h"

namespace kiv::designer {
namespace {

// The width at which all buttons fit in one row. Row one takes 704 for its nine buttons plus 8
// gaps of 6, which is 752; row two takes 782 for eight buttons plus 7 gaps, which is 824. With the
// container's gap of 6 between them and the root column's padding of 10 on both sides, that makes
// 1602. Recompute it whenever a button, its width or a gap changes.
constexpr int kCompactBelowWidth = 1602;

// Answers null when there is no window object yet or the id finds nothing, so callers test the
// result before using it.
mui::Element* element(ShellState& shell, int id) { return shell.window ? shell.window->element_by_id(id) : nullptr; }

int column(HWND hwnd, int parent, int x, int y, int w, int h) { return KivImpl_UI_Column(hwnd, parent, x, y, w, h); }

// A scrolling panel and its content column. Until the library's scroll view
// exists (ScrollView answers 0), a plain column stands in for both, so the
// panel's children still get a parent of their own.
struct ScrollPanel {
  // In the fallback both fields hold the same id, so a setting made through one also lands on the
  // other.
  int scroll = 0;
  int content = 0;
};

// Tries the scroll view first and falls back when either it or its content column is missing, so
// `content` is the single test for both failures. Callers parent their controls to `content` and
// size the panel itself through `scroll`.
ScrollPanel scrollPanel(ShellState& shell, int parent, int w, int h) {
  const HWND hwnd = shell.hwnd;
  ScrollPanel panel;
  panel.scroll = KivImpl_UI_ScrollView(hwnd, parent, 0, 0, w, h);
  if (panel.scroll != 0) panel.content = KivImpl_UI_ScrollGetContent(hwnd, panel.scroll);
  if (panel.content == 0) {
    // A scroll view that came without a content column is removed first; otherwise it would stay
    // beside the plain column as an empty extra child of the parent.
    if (panel.scroll != 0) KivImpl_UI_Destroy(hwnd, panel.scroll);
    panel.scroll = panel.content = KivImpl_UI_Column(hwnd, parent, 0, 0, w, h);
    KivImpl_UI_SetAlign(hwnd, panel.content, 3, 0);
    // What does not fit is cut off rather than drawn over its neighbours.
    if (mui::Element* column = shell.window ? shell.window->element_by_id(panel.content) : nullptr) {
      column->clips_children = true;
    }
  }
  return panel;
}

void padding(HWND hwnd, int id, int left, int top, int right, int bottom) {
  KivImpl_UI_SetPadding(hwnd, id, left, top, right, bottom);
}

// A toolbar button without its caption (relabelToolbar gives it one).
int toolbarButton(ShellState& shell, int row, int width, int variant) {
  return KivImpl_UI_Button(shell.hwnd, row, L"", variant, 0, 0, width, 32);
}

void setText(ShellState& shell, int id, const std::wstring& text) {
  if (id != 0) KivImpl_UI_SetText(shell.hwnd, id, text.c_str());
}

// Builds the toolbar as two stacked rows, whose height of 70 is 32 + 6 + 32. The rows stay
// separate containers for good: onMainWindowResize only switches the outer container between
// column and row layout, so no button ever changes its parent.
void buildToolbar(ShellState& shell, int root) {
  const HWND hwnd = shell.hwnd;
  ToolbarIds& t = shell.ids.toolbar;
  t.container = column(hwnd, root, 0, 0, 0, 70);
  KivImpl_UI_SetGap(hwnd, t.container, 6);
  KivImpl_UI_SetAlign(hwnd, t.container, 3, 0);
  // Iterates over the addresses of the two id fields, so that each new row's id is written
  // straight into the shell's toolbar ids, where the button calls below read it.
  for (int* row : {&t.rowOne, &t.rowTwo}) {
    *row = KivImpl_UI_Row(hwnd, t.container, 0, 0, 0, 32);
    KivImpl_UI_SetGap(hwnd, *row, 6);
    KivImpl_UI_SetAlign(hwnd, *row, 1, 0);
  }
  // Buttons are appended to their row, so the order of these calls is their order on screen. The
  // widths enter into kCompactBelowWidth.
  t.newDocument = toolbarButton(shell, t.rowOne, 72, mui::kButtonDefault);
  t.save = toolbarButton(shell, t.rowOne, 72, mui::kButtonDefault);
  t.open = toolbarButton(shell, t.rowOne, 72, mui::kButtonDefault);
  t.undo = toolbarButton(shell, t.rowOne, 72, mui::kButtonGhost);
  t.redo = toolbarButton(shell, t.rowOne, 72, mui::kButtonGhost);
  t.remove = toolbarButton(shell, t.rowOne, 72, mui::kButtonDanger);
  t.moveUp = toolbarButton(shell, t.rowOne, 72, mui::kButtonGhost);
  t.moveDown = toolbarButton(shell, t.rowOne, 96, mui::kButtonGhost);
  t.generate = toolbarButton(shell, t.rowOne, 104, mui::kButtonPrimary);
  t.importScript = toolbarButton(shell, t.rowTwo, 96, mui::kButtonDefault);
  t.copyCode = toolbarButton(shell, t.rowTwo, 96, mui::kButtonGhost);
  t.previewCode = toolbarButton(shell, t.rowTwo, 96, mui::kButtonGhost);
  t.previewWindow = toolbarButton(shell, t.rowTwo, 128, mui::kButtonSuccess);
  t.grid = toolbarButton(shell, t.rowTwo, 96, mui::kButtonGhost);
  t.zoom = toolbarButton(shell, t.rowTwo, 108, mui::kButtonGhost);
  t.about = toolbarButton(shell, t.rowTwo, 72, mui::kButtonGhost);
  t.language = toolbarButton(shell, t.rowTwo, 90, mui::kButtonGhost);
  // These two captions show a state rather than an action, which is why they are set here and not
  // in relabelToolbar. "On" agrees with the gridOn = true that buildCanvas gives the canvas.
  setText(shell, t.grid, trKey("toolbar.grid_on", L"网格：开"));
  setText(shell, t.zoom, trW(L"自动") + labelColon() + L"100%");
  relabelToolbar(shell);

  // Key names need no translation, so these tooltips are set once. The import button's tooltip
  // contains words and is therefore left to relabelToolbar.
  const std::pair<int, std::wstring> tooltips[] = {
      {t.newDocument, L"Ctrl+N"},
      {t.save, L"Ctrl+S"},
      {t.open, L"Ctrl+O"},
      {t.undo, L"Ctrl+Z"},
      {t.redo, L"Ctrl+Y"},
      {t.remove, L"Del"},
  };
  for (const auto& [id, tip] : tooltips) KivImpl_UI_TooltipSetText(hwnd, id, tip.c_str());
}

void buildPaletteColumn(ShellState& shell, int body) {
  const HWND hwnd = shell.hwnd;
  const ScrollPanel palette = scrollPanel(shell, body, 240, 0);
  shell.ids.paletteScroll = palette.scroll;
  shell.ids.paletteContent = palette.content;
  const int content = shell.ids.paletteContent;
  KivImpl_UI_SetGap(hwnd, content, 7);
  KivImpl_UI_SetAlign(hwnd, content, 3, 0);
  padding(hwnd, content, 2, 0, 12, 0);
  KivImpl_UI_Heading(hwnd, content, trW(L"组件").c_str(), 4, 0, 0, 0, 26);
  // Only the empty input is made here; bindMainWindow attaches the handler that filters the
  // palette as the user types.
  shell.ids.paletteSearch = KivImpl_UI_Input(hwnd, content, trW(L"搜索组件…").c_str(), L"", 0, 0, 0, 30);
}

// The canvas in the middle column, registered as a designer element.
void buildCanvas(ShellState& shell, mui::Element& middle) {
  auto* canvas = middle.add_child<DesignCanvas>();
  canvas->grow = 0;
  canvas->layout_kind = mui::LayoutFree;
  canvas->align = mui::AlignStretch;
  canvas->padding[mui::EdgeTop] = 36;
  canvas->gridOn = true;
  // The canvas keeps a pointer into the shell, as the outline and the inspector do, so the shell
  // must stay at the same address for as long as these elements exist.
  canvas->document = &shell.document;
  // The middle column lays its children out freely, so this position counts: y = 48 puts the
  // canvas 8 below the tab bar, which covers 0 to 40.
  canvas->requested = mui::Rect{0, 48, 480, 360};
  shell.window->register_element(canvas);
  shell.canvas = canvas;
}

void buildRightColumn(ShellState& shell, int body) {
  const HWND hwnd = shell.hwnd;
  shell.ids.rightColumn = column(hwnd, body, 0, 0, 260, 0);
  KivImpl_UI_SetAlign(hwnd, shell.ids.rightColumn, 3, 0);
  padding(hwnd, shell.ids.rightColumn, 8, 0, 0, 0);

  const ScrollPanel structure = scrollPanel(shell, shell.ids.rightColumn, 0, 96);
  shell.ids.structurePanel = structure.scroll;
  // The structure tree keeps its height of 96 while the inspector below it, with a grow factor of
  // 1, takes the height that is left in the column.
  KivImpl_UI_SetFlexGrow(hwnd, shell.ids.structurePanel, 0);
  shell.ids.structureContent = structure.content;
  KivImpl_UI_SetGap(hwnd, shell.ids.structureContent, 4);
  padding(hwnd, shell.ids.structureContent, 0, 0, 6, 0);
  shell.ids.structureHeading =
      KivImpl_UI_Heading(hwnd, shell.ids.structureContent, trW(L"结构树").c_str(), 4, 0, 0, 0, 24);
  // Without the content element no outline is made and shell.outline is not set here;
  // bindMainWindow passes that pointer on as it finds it.
  if (mui::Element* content = element(shell, shell.ids.structureContent)) {
    auto* outline = content->add_child<OutlineTree>();
    outline->document = &shell.document;
    outline->updateContentHeight();
    shell.window->register_element(outline);
    shell.outline = outline;
  }

  const ScrollPanel inspectorPanel = scrollPanel(shell, shell.ids.rightColumn, 0, 0);
  shell.ids.inspectorScroll = inspectorPanel.scroll;
  KivImpl_UI_SetFlexGrow(hwnd, shell.ids.inspectorScroll, 1);
  const int content = inspectorPanel.content;
  KivImpl_UI_SetGap(hwnd, content, 6);
  padding(hwnd, content, 0, 0, 10, 0);
  // The context is filled in before buildInspectorHead, which receives this struct and builds the
  // head of the panel from it.
  InspectorControls& inspector = shell.inspector;
  inspector.commands = &shell.commands;
  inspector.window = shell.window;
  inspector.hwnd = hwnd;
  inspector.catalog = shell.catalog;
  inspector.document = &shell.document;
  buildInspectorHead(inspector, content);
}

}  // namespace

namespace {

// The editable text focused in a window, or null.
mui::TextEditBase* focusedText(mui::Window& window) {
  // The cast also gives null when nothing is focused. A read-only text counts as no text, so
  // Ctrl+Z there goes to the design.
  auto* editor = dynamic_cast<mui::TextEditBase*>(window.focused);
  return editor != nullptr && !editor->read_only ? editor : nullptr;
}

}  // namespace

// Does nothing for a handle that has no library window behind it. It is called once for the main
// window in bindMainWindow and again for each preview window through windowOpened.
void bindShellShortcuts(ShellState& shell, HWND window) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return;
  ShellState* s = &shell;
  const bool toolWindow = window != shell.hwnd;
  // Plain function pointers, so an entry needs exactly this signature; saveDocument is wrapped in
  // a lambda without captures, which converts to it.
  const std::pair<int, void (*)(ShellState&)> shortcuts[] = {
      {'Z', undo},
      {'Y', redo},
      {'N', newDocument},
      {'S', [](ShellState& state) { saveDocument(state); }},
      {'O', openDocumentWithDialog},
      {'I', importAu3},
  };
  for (const auto& [key, action] : shortcuts) {
    const bool textKey = toolWindow && (key == 'Z' || key == 'Y');
    // Everything is captured by value because the table is a local array that is gone when the
    // function returns. Only `s` and `target` are pointers, and both must outlive the hotkey.
    mui::set_hotkey(*target, mui::ModifierCtrl, key, [s, action, target, key, textKey](int, int) {
      // Focus is looked up at each key press, not at binding. With an editable input focused in a
      // preview window, Ctrl+Z undoes the typing and returns, leaving the design's history alone;
      // Ctrl+S there still saves. In the main window textKey is false, so Ctrl+Z undoes the design
      // even while one of its inputs has the focus.
      if (mui::TextEditBase* text = textKey ? focusedText(*target) : nullptr) {
        if (key == 'Z') {
          text->undo(true);
        } else {
          text->redo(true);
        }
        return;
      }
      action(*s);
    });
  }
}

// Can run again at any time, as it only overwrites captions; a button whose id is still 0 is
// skipped. The code preview's caption depends on whether its window is open, so it has to be
// called with codePreview.window up to date.
void relabelToolbar(ShellState& shell) {
  const ToolbarIds& t = shell.ids.toolbar;
  const std::pair<int, std::wstring> captions[] = {
      {t.newDocument, trKey("toolbar.new", L"新建")},
      {t.save, trKey("toolbar.save", L"保存")},
      {t.open, trKey("toolbar.open", L"打开")},
      {t.undo, trKey("toolbar.undo", L"撤销")},
      {t.redo, trKey("toolbar.redo", L"重做")},
      {t.remove, trKey("toolbar.delete", L"删除")},
      {t.moveUp, trKey("toolbar.move_up", L"上移")},
      {t.moveDown, trKey("toolbar.move_down", L"下移")},
      {t.generate, trKey("toolbar.generate", L"生成 .au3")},
      {t.importScript, trKey("toolbar.import", L"导入代码")},
      {t.copyCode, trKey("toolbar.copy", L"复制代码")},
      {t.previewCode, shell.codePreview.window != nullptr ? trKey("workspace.close_preview", L"关闭预览")
                                                          : trKey("toolbar.preview_code", L"预览代码")},
      {t.previewWindow, trKey("toolbar.preview_window", L"预览窗体")},
      {t.about, trKey("toolbar.about", L"关于")},
      {t.language, nextLanguage()},
  };
  for (const auto& [id, caption] : captions) setText(shell, id, caption);
  // Switching needs a second language: with one language available the button is disabled, with
  // two or more it is enabled.
  if (t.language != 0) KivImpl_UI_SetEnabled(shell.hwnd, t.language, availableLanguages().size() >= 2 ? 1 : 0);
  if (t.importScript != 0) {
    KivImpl_UI_TooltipSetText(shell.hwnd, t.importScript, trW(L"Ctrl+I（导入设计器生成的 .au3 回画布）").c_str());
  }
}

// Creates the elements from top to bottom and, inside the body, from left to right: palette, grip,
// middle, grip, right column. Children are placed in the order they are added, so moving a call
// moves its part of the window.
bool buildMainWindow(ShellState& shell) {
  const HWND hwnd = shell.hwnd;
  // Read before the first addSeparator call, which gets its settings through the shell.
  if (shell.window != nullptr) shell.separatorColor = shell.window->theme.border;
  shell.ids.rootColumn = column(hwnd, 0, 0, 36, 1280, 724);
  const int root = shell.ids.rootColumn;
  padding(hwnd, root, 10, 10, 10, 10);
  KivImpl_UI_SetGap(hwnd, root, 8);
  KivImpl_UI_SetAlign(hwnd, root, 3, 0);
  addSeparator(shell, root);
  buildToolbar(shell, root);
  addSeparator(shell, root);

  shell.ids.body = KivImpl_UI_Row(hwnd, root, 0, 0, 0, 0);
  const int body = shell.ids.body;
  KivImpl_UI_SetFlexGrow(hwnd, body, 1);
  KivImpl_UI_SetAlign(hwnd, body, 3, 0);
  KivImpl_UI_SetGap(hwnd, body, 0);
  buildPaletteColumn(shell, body);
  shell.ids.paletteGrip = addSplitHandle(shell, body, -1);
  KivImpl_UI_TooltipSetText(hwnd, shell.ids.paletteGrip, trW(L"收起组件栏").c_str());

  shell.ids.middle = column(hwnd, body, 0, 0, 0, 0);
  KivImpl_UI_SetFlexGrow(hwnd, shell.ids.middle, 1);
  KivImpl_UI_SetAlign(hwnd, shell.ids.middle, 0, 0);
  shell.ids.tabBar = column(hwnd, shell.ids.middle, 0, 0, 0, 40);
  KivImpl_UI_SetGap(hwnd, shell.ids.tabBar, 6);
  padding(hwnd, shell.ids.tabBar, 3, 8, 3, 8);
  mui::Element* middle = element(shell, shell.ids.middle);
  // Columns made up to here stay in the window, but the right column, the status line and the drag
  // layer do not exist and no update batch is open. The caller must then neither close a batch nor
  // call bindMainWindow, which uses the window and the canvas without checking them.
  if (shell.window == nullptr || middle == nullptr) return false;
  // Free placement, clipped: a zoomed or moved canvas never paints outside
  // the middle area; the tab bar sits at the top with the full width.
  middle->layout_kind = mui::LayoutFree;
  middle->clips_children = true;
  // In the free layout the bar needs its own rectangle; the height of 40 is what the canvas's top
  // position of 48 relies on.
  if (mui::Element* tabBar = element(shell, shell.ids.tabBar)) tabBar->requested = mui::Rect{0, 0, 0, 40};

  buildCanvas(shell, *middle);
  KivImpl_UI_BeginUpdate(hwnd);

  shell.ids.inspectorGrip = addSplitHandle(shell, body, +1);
  KivImpl_UI_TooltipSetText(hwnd, shell.ids.inspectorGrip, trW(L"收起属性栏").c_str());
  buildRightColumn(shell, body);
  addSeparator(shell, root);
  shell.ids.status = KivImpl_UI_Text(hwnd, root, trW(kReadyStatus).c_str(), 0, 0, 0, 22);

  // Hangs on the window's root and not in the middle column, because that column clips its
  // children and a drag starts outside it, in the palette. It shares shell.paletteDrag with the
  // canvas, which bindMainWindow connects to the same state.
  auto* layer = shell.window->root->add_child<DragLayer>();
  layer->dragState = &shell.paletteDrag;
  shell.window->register_element(layer);
  return true;
}

// Requires a buildMainWindow that returned true. Nearly all callbacks hold the shell by reference,
// so it must outlive the window and must not be moved. The calls in `rebuild` are set first, since
// the preview context further down copies several of them.
void bindMainWindow(ShellState& shell) {
  const HWND hwnd = shell.hwnd;
  mui::Window* window = shell.window;
  ToolbarIds& t = shell.ids.toolbar;

  window->on_resize = [&shell](HWND, int width, int height) { onMainWindowResize(shell, width, height); };
  // Runs once the close was confirmed. The code preview and the list editors
  // are owned by the main window and go with it; the preview windows are not.
  window->on_close = [&shell](HWND) { closePreviewWindows(shell.previewWindows); };
  window->focus_observer = [&shell](HWND, int lostId, int) { onFocusLeft(shell, lostId); };

  RebuildContext& rebuild = shell.rebuild;
  rebuild.hwnd = hwnd;
  rebuild.window = window;
  rebuild.document = &shell.document;
  rebuild.canvas = shell.canvas;
  rebuild.outline = shell.outline;
  rebuild.setStatus = [&shell](const std::wstring& text) { setStatus(shell, text); };
  rebuild.failure.statusText = [&shell] { return statusText(shell); };
  // Every view of the design checks it through the history, which runs the
  // validation once for each state of the design; what it finds is said in
  // the user's words, as a refused edit is.
  rebuild.checkDesign = [&shell](const Document& document, std::string* message) {
    // The caller may pass a null message when it only wants the verdict. If the fault names a
    // rule, its wording replaces the message; with DesignRule::None the text from the history's
    // check stays as it was.
    DesignFault fault;
    if (shell.commands.checkDesign(document, message, &fault)) return true;
    if (message != nullptr && fault.rule != DesignRule::None) *message = toUtf8(refusalWords(fault));
    return false;
  };
  rebuild.updateCanvasDesignSize = [&shell] { updateCanvasDesignSize(shell); };
  rebuild.fitOutlineHeight = [&shell] { fitOutlineHeight(shell); };
  rebuild.codePreviewHook = [&shell] { refreshCodePreview(shell); };
  rebuild.markFlags = [&shell] { markFlaggedControls(shell); };
  rebuild.applyCanvasZoom = [&shell](bool resetPosition) { applyCanvasZoom(shell, resetPosition); };
  rebuild.refreshPreviewWindow = [&shell] { schedulePreviewRefresh(shell.previewWindows, shell.hwnd); };
  buildSurfaceTabs(shell);

  shell.paletteDrag.canvas.reset(shell.canvas);
  // Marks the whole client area for repainting, without erasing the background first.
  shell.paletteDrag.invalidate = [hwnd] { InvalidateRect(hwnd, nullptr, FALSE); };
  shell.canvas->dragState = &shell.paletteDrag;
  shell.canvas->onUndo = [&shell] { undo(shell); };
  shell.canvas->onRedo = [&shell] { redo(shell); };
  bindCanvasGestures(shell);

  PreviewWindowsContext& previews = shell.previewWindows;
  previews.document = &shell.document;
  // These are copies of what `rebuild` holds at this moment. Assigned any earlier they would be
  // copied empty, and replacing one in `rebuild` later does not change it here.
  previews.setStatus = rebuild.setStatus;
  previews.failure.statusText = rebuild.failure.statusText;
  previews.checkDesign = rebuild.checkDesign;

  bindEditActions(shell);
  // The model has to be in place before the first filterPalette call, which runs with an empty
  // search text.
  shell.palette = buildPaletteModel();
  filterPalette(shell, L"");
  if (mui::Element* search = window->element_by_id(shell.ids.paletteSearch)) {
    search->on_change = [&shell](int, const std::wstring& text) {
      // The text is also kept in the shell, so the current search remains known outside this
      // callback.
      shell.paletteView.search = text;
      filterPalette(shell, text);
    };
  }

  bindClick(window, t.newDocument, [&shell] { newDocument(shell); });
  bindClick(window, t.save, [&shell] { saveDocument(shell); });
  bindClick(window, t.open, [&shell] { openDocumentWithDialog(shell); });
  bindClick(window, t.undo, [&shell] { undo(shell); });
  bindClick(window, t.redo, [&shell] { redo(shell); });
  bindClick(window, t.generate, [&shell] { exportAu3(shell); });
  bindClick(window, t.importScript, [&shell] { importAu3(shell); });
  bindClick(window, t.copyCode, [&shell] { copyCodeToClipboard(shell); });
  bindClick(window, t.previewCode, [&shell] { toggleCodePreview(shell); });
  bindClick(window, t.previewWindow, [&shell] { openPreviewWindow(shell.previewWindows); });
  bindClick(window, t.about, [&shell] { showAbout(shell); });

  bindShellShortcuts(shell, hwnd);
  // Preview windows are opened later and one by one, so each gets its shortcuts when it reports
  // itself, with its own handle as the target.
  previews.windowOpened = [&shell](HWND preview) { bindShellShortcuts(shell, preview); };

  shell.ids.canvasMenu = KivImpl_UI_ContextMenu(hwnd, shell.canvas->id, L"");
  bindInspector(shell);
}

void onMainWindowResize(ShellState& shell, int width, int) {
  const bool compact = width < kCompactBelowWidth;
  // The layout is touched only when the width crosses the limit: going from 1700 to 1650 changes
  // nothing here, while 1602 to 1601 folds the toolbar.
  if (compact != shell.compactToolbar) {
    shell.compactToolbar = compact;
    if (mui::Element* toolbar = element(shell, shell.ids.toolbar.container)) {
      toolbar->layout_kind = compact ? mui::LayoutColumn : mui::LayoutRow;
      // Stacked, the two rows of 32 and their gap of 6 need 70; side by side, 40 holds the single
      // row of 32.
      toolbar->requested.h = compact ? 70 : 40;
      shell.window->relayout();
      shell.window->invalidate();
    }
  }
  // Runs at every resize, not just when the toolbar folds.
  buildSurfaceTabs(shell);
  if (shell.codePreview.window != nullptr) {
    // Shown again without being activated, so that restoring or resizing the main window does not
    // hand the keyboard to the preview.
    ShowWindow(shell.codePreview.window, IsIconic(shell.hwnd) ? SW_HIDE : SW_SHOWNOACTIVATE);
  }
}

}  // namespace kiv::designer
