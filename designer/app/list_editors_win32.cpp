// The two list editors: small tool windows with one line of inputs per node
// of a Tree's outline or per row of a DataView, buttons to change level and
// order, add and delete, and a save that writes the whole list back as one
// undoable property change. The working copies and their row operations are
// in designer/catalog/list_editing.
#include <algorithm>
#include <optional>
#include <string>

#include "designer/app/main_window.h"
#include "designer/app/property_panel_editing.h"
#include "designer/canvas/library_calls.h"
#include "designer/canvas/wrapping_text.h"
#include "designer/canvas/window_locale.h"
#include "designer/catalog/widget_catalog.h"
#include "designer/document/commands/property_commands.h"
#include "designer/document/text_conversion.h"
#include "designer/language/translation.h"
#include "src/api/frame.h"
#include "src/core/window/window.h"
#include "src/widgets/button.h"

namespace kiv::designer {
namespace {

constexpr int kTreeWidth = 660;
constexpr int kDataViewWidth = 720;
constexpr int kEditorHeight = 540;
constexpr int kEditorFlags = 0x420;  // tool window, no minimize or maximize button
constexpr int kContentTop = 36;      // below the title bar
constexpr int kRowHeight = 34;
constexpr int kRowButton = 30;
constexpr int kIndentPerLevel = 18;
// The rows editor's cells: a field never narrower than this (about eight
// digits or four Chinese characters show), so that a row of more columns
// than fit goes on over further lines rather than shrinking its fields.
constexpr int kCellMinWidth = 84;
constexpr int kCellGap = 6;
constexpr int kLineGap = 8;     // between the parts of a list row (a Row's own gap)
constexpr int kMarkWidth = 4;   // the bar that marks a row holding cells past the columns
constexpr int kMarkTintAlpha = 0x40;
// What a rows editor row has left for its cells: the window less the
// content's paddings, the list's right padding, the mark and the row buttons.
constexpr int kCellsWidth = kDataViewWidth - 16 - 16 - 14 - kMarkWidth - 4 * kLineGap - 3 * kRowButton;
constexpr int kCutBeyondWidth = 220;

enum class Kind { Tree, DataView };

struct EditorTexts {
  const wchar_t* title;
  const wchar_t* openFailed;
  const wchar_t* add;
  int addWidth;
  int width;
};

const EditorTexts& textsOf(Kind kind) {
  static const EditorTexts tree{L"编辑树节点", L"无法打开节点编辑器", L"+ 添加节点", 120, kTreeWidth};
  static const EditorTexts dataView{L"编辑数据视图行", L"无法打开数据视图编辑器", L"+ 添加行", 110, kDataViewWidth};
  return kind == Kind::Tree ? tree : dataView;
}

ListEditorWindow& editorOf(ShellState& shell, Kind kind) {
  return kind == Kind::Tree ? shell.listEditors.tree : shell.listEditors.dataView;
}

std::wstring helpText(ShellState& shell, Kind kind) {
  if (kind == Kind::Tree) return trW(L"每行一个节点；← → 调层级，↑ ↓ 调顺序，✕ 删除。");
  // The titles, or for a grid without any the number of its columns.
  const std::vector<std::string>& titles = shell.listEditors.dataViewRows.columns;
  std::wstring columns;
  for (std::size_t i = 0; i < titles.size(); ++i) {
    if (i > 0) columns += L" | ";
    columns += fromUtf8(titles[i]);
  }
  if (std::all_of(titles.begin(), titles.end(), [](const std::string& title) { return title.empty(); }))
    columns = std::to_wstring(titles.size());
  return trW(L"列") + labelColon() + columns + trW(L"　·　每行一条记录，↑ ↓ 调顺序，✕ 删除");
}

void rebuildRows(ShellState& shell, Kind kind) {
  if (kind == Kind::Tree) {
    rebuildTreeRows(shell);
  } else {
    rebuildDataViewRows(shell);
  }
}

bool save(ShellState& shell, Kind kind) {
  return kind == Kind::Tree ? saveTreeNodes(shell) : saveDataViewRows(shell);
}

// "Row 3", numbered from 1 as the editor's rows read.
std::wstring rowWords(std::size_t row) { return withNumbers(trW(L"第 # 行"), row); }

// The rows editor's line on the cells past the columns: how many are left
// and what to do with them, or how many were deleted; empty for neither.
std::wstring beyondNoticeWords(const DataViewRowsModel& model) {
  const std::size_t left = cellsBeyondColumns(model);
  if (left > 0)
    return withNumbers(trW(L"⚠ 超出 # 列的单元格已标出：# 个。✕ 删除一个，或全部删去；不删的照原样保存。"),
                       model.cellLimit, left);
  if (model.cellsBeyondWhenOpened > 0)
    return withNumbers(trW(L"已删去超出 # 列的单元格：# 个（保存后生效）"),
                       model.cellLimit, model.cellsBeyondWhenOpened);
  return std::wstring();
}

// What a save of the rows says of what it did not write as shown: the empty
// rows of a one-column grid it left out, and of the cells past the columns
// how many went and how many were kept; empty when there were none.
std::wstring savedRowsWords(const DataViewRowsModel& model) {
  const std::size_t left = cellsBeyondColumns(model);
  const std::size_t deleted = model.cellsBeyondWhenOpened > left ? model.cellsBeyondWhenOpened - left : 0;
  std::wstring words;
  const auto addClause = [&words](const std::wstring& clause) {
    if (!words.empty()) words += clauseSeparator();
    words += clause;
  };
  if (const std::size_t empty = rowsNotKept(model); empty > 0)
    addClause(withNumbers(trW(L"空行不会保存，已略去 # 行"), empty));
  if (deleted > 0) addClause(withNumbers(trW(L"已删去超出 # 列的单元格：# 个"), model.cellLimit, deleted));
  if (left > 0)
    addClause(withNumbers(trW(L"超出 # 列的单元格照原样保留：# 个，改正前无法生成代码"), model.cellLimit, left));
  return words;
}

uint32_t withAlpha(uint32_t color, uint32_t alpha) { return (color & 0x00FFFFFFu) | (alpha << 24); }

// The row a refused save is about: the first whose text, or one of whose
// cells, is longer than one item of the list may be; 0 when no one row is.
std::size_t rowOverItemLimit(ShellState& shell, Kind kind) {
  const DesignFault& fault = shell.commands.refusalFault();
  if (fault.rule != DesignRule::PropertyValue || fault.valueProblem != PropValueProblem::ItemTooLong) return 0;
  const WidgetDef* def = shell.catalog != nullptr ? shell.catalog->find(fault.type) : nullptr;
  const PropSpec* property = def != nullptr ? def->findProp(fault.key) : nullptr;
  const int itemLimit = property != nullptr ? property->maxItemUnits : 0;
  if (itemLimit <= 0) return 0;
  const auto tooLong = [itemLimit](const std::string& text) {
    return fromUtf8(text).size() > static_cast<std::size_t>(itemLimit);
  };
  if (kind == Kind::Tree) {
    const std::vector<TreeLine>& rows = shell.listEditors.treeRows;
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (tooLong(rows[i].text)) return i + 1;
    return 0;
  }
  const std::vector<std::vector<std::string>>& rows = shell.listEditors.dataViewRows.rows;
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (const std::string& cell : rows[i])
      if (tooLong(cell)) return i + 1;
  return 0;
}

// A save the design check refused is said in the editor, where the rows are,
// in place of its help line and in the theme's danger colour, naming the row
// when one row is at fault.
void showRefusal(ShellState& shell, Kind kind) {
  ListEditorWindow& editor = editorOf(shell, kind);
  const DesignFault& fault = shell.commands.refusalFault();
  const std::size_t row = rowOverItemLimit(shell, kind);
  const std::wstring why =
      row != 0 ? rowWords(row) + labelColon() + designRuleWords(fault) : refusalWords(fault, &shell.document);
  KivImpl_UI_SetText(editor.window, editor.help, (trW(L"修改未生效") + labelColon() + why).c_str());
  if (mui::Window* w = mui::find_window(editor.window)) KivImpl_UI_SetColor(editor.window, editor.help, 0, w->theme.danger);
}

mui::Element* find(HWND window, int id) {
  mui::Window* w = mui::find_window(window);
  return w != nullptr && id != 0 ? w->element_by_id(id) : nullptr;
}

void onClick(HWND window, int id, std::function<void()> action) {
  if (mui::Element* e = find(window, id)) e->on_click = [action = std::move(action)](int) { action(); };
}

// An element of the list, destroyed with it at its next build.
int listElement(ListEditorWindow& editor, int id) {
  editor.listElements.push_back(id);
  return id;
}

int rowButton(ListEditorWindow& editor, int row, const wchar_t* caption, int variant, std::function<void()> action) {
  const int id =
      listElement(editor, KivImpl_UI_Button(editor.window, row, caption, variant, 0, 0, kRowButton, kRowButton));
  onClick(editor.window, id, std::move(action));
  return id;
}

int rowInput(ListEditorWindow& editor, int row, const std::wstring& placeholder, const std::wstring& text,
             std::function<void(const std::wstring&)> changed) {
  const int id =
      listElement(editor, KivImpl_UI_Input(editor.window, row, placeholder.c_str(), text.c_str(), 0, 0, 0, 30));
  if (id != 0) KivImpl_UI_SetFlexGrow(editor.window, id, 1);
  if (mui::Element* e = find(editor.window, id))
    e->on_change = [changed = std::move(changed)](int, const std::wstring& t) { changed(t); };
  return id;
}

// A row button's action: the operation on the working copy while the row
// still exists, then a new list.
std::function<void()> rowAction(ShellState* shell, Kind kind, std::size_t index, ListRowOp operation) {
  return [shell, kind, index, operation] {
    const bool changed = kind == Kind::Tree ? applyTreeRowOp(shell->listEditors.treeRows, index, operation)
                                            : applyDataViewRowOp(shell->listEditors.dataViewRows, index, operation);
    if (changed) rebuildRows(*shell, kind);
  };
}

void addOrderButtons(ListEditorWindow& editor, int row, ShellState* shell, Kind kind, std::size_t index) {
  rowButton(editor, row, L"↑", mui::kButtonGhost, rowAction(shell, kind, index, ListRowOp::Up));
  rowButton(editor, row, L"↓", mui::kButtonGhost, rowAction(shell, kind, index, ListRowOp::Down));
  rowButton(editor, row, L"✕", mui::kButtonDanger, rowAction(shell, kind, index, ListRowOp::Remove));
}

void clearRows(ListEditorWindow& editor) {
  for (auto it = editor.listElements.rbegin(); it != editor.listElements.rend(); ++it)
    if (*it != 0) KivImpl_UI_Destroy(editor.window, *it);
  editor.listElements.clear();
}

void finishRows(ListEditorWindow& editor) {
  if (mui::Window* w = mui::find_window(editor.window)) {
    w->relayout();
    w->invalidate();
  }
}

// How many fields of at least that width go on one line of a row's cells,
// for that many cells (at least one).
int fieldsPerLine(int minWidth, std::size_t cells) {
  const int fit = std::max(1, (kCellsWidth + kCellGap) / (minWidth + kCellGap));
  return static_cast<int>(std::clamp<std::size_t>(cells, 1, static_cast<std::size_t>(fit)));
}

// The height of that many cells set out that many to a line.
int linesHeight(std::size_t cells, int perLine) {
  const int lines = static_cast<int>((std::max<std::size_t>(cells, 1) + perLine - 1) / perLine);
  return lines * kRowButton + (lines - 1) * kCellGap;
}

int cellGrid(ListEditorWindow& editor, int parent, int perLine, int height) {
  const int grid = listElement(editor, KivImpl_UI_Grid(editor.window, parent, perLine, 0, 0, 0, height));
  KivImpl_UI_SetGap(editor.window, grid, kCellGap);
  return grid;
}

// A cell's placeholder: its column's title (its first characters: a title may
// be longer than a placeholder can be), or for a cell past the titles, words
// that say so.
std::wstring columnPlaceholder(const DataViewRowsModel& model, std::size_t cell) {
  constexpr std::size_t kShownTitle = 256;
  if (cell >= model.columns.size()) return trW(L"超出列数");
  std::wstring title = fromUtf8(model.columns[cell]);
  if (title.size() > kShownTitle) title.resize(kShownTitle);
  return title;
}

// The rows editor's line on the cells past the columns and its button that
// deletes them all, shown while they have something to say.
void showBeyondNotice(ShellState& shell) {
  ListEditorWindow& editor = shell.listEditors.dataView;
  mui::Window* w = mui::find_window(editor.window);
  if (w == nullptr || editor.beyondNotice == 0) return;
  const DataViewRowsModel& model = shell.listEditors.dataViewRows;
  const bool left = cellsBeyondColumns(model) > 0;
  const std::wstring words = beyondNoticeWords(model);
  KivImpl_UI_SetText(editor.window, editor.beyondNotice, words.c_str());
  KivImpl_UI_SetColor(editor.window, editor.beyondNotice, 0, left ? w->theme.warning : 0);
  KivImpl_UI_SetVisible(editor.window, editor.beyondNotice, words.empty() ? 0 : 1);
  KivImpl_UI_SetText(editor.window, editor.cutBeyond, trW(L"删去全部超出的单元格").c_str());
  KivImpl_UI_SetVisible(editor.window, editor.cutBeyond, left ? 1 : 0);
}

void openEditor(ShellState& shell, Kind kind) {
  ListEditorWindow& editor = editorOf(shell, kind);
  const EditorTexts& texts = textsOf(kind);
  if (editor.window != nullptr) {
    if (kind == Kind::DataView) KivImpl_UI_SetText(editor.window, editor.help, helpText(shell, kind).c_str());
    rebuildRows(shell, kind);
    KivImpl_UI_WindowShow(editor.window);
    return;
  }
  int x = -1;
  int y = -1;
  RECT main{};
  if (shell.hwnd != nullptr && GetWindowRect(shell.hwnd, &main)) {
    x = main.left + (main.right - main.left - texts.width) / 2;
    y = main.top + (main.bottom - main.top - kEditorHeight) / 2;
  }
  const HWND window = KivImpl_UI_WindowCreateEx(trW(texts.title).c_str(), x, y, texts.width, kEditorHeight, kEditorFlags);
  if (window == nullptr) {
    setStatus(shell, texts.openFailed);
    return;
  }
  editor.window = window;
  applyWindowLocale(window);
  bindShellShortcuts(shell, window);
  if (shell.hwnd != nullptr) SetWindowLongPtrW(window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(shell.hwnd));

  const int content = KivImpl_UI_Column(window, 0, 0, kContentTop, texts.width, kEditorHeight - kContentTop);
  KivImpl_UI_SetPadding(window, content, 16, 12, 16, 12);
  KivImpl_UI_SetGap(window, content, 10);
  editor.help = KivImpl_UI_Text(window, content, helpText(shell, kind).c_str(), 0, 0, 0, 22);
  if (kind == Kind::DataView) {
    // Wrapped at the window's width and as tall as its lines: at a wide
    // grid's numbers the notice runs past one line.
    mui::Window* w = mui::find_window(window);
    editor.beyondNotice = w != nullptr ? addWrappingText(*w, content) : 0;
    KivImpl_UI_SetVisible(window, editor.beyondNotice, 0);
  }
  const int scroll = KivImpl_UI_ScrollView(window, content, 0, 0, 0, 0);
  KivImpl_UI_SetFlexGrow(window, scroll, 1);
  editor.list = KivImpl_UI_ScrollGetContent(window, scroll);
  KivImpl_UI_SetPadding(window, editor.list, 0, 0, 14, 0);
  KivImpl_UI_SetGap(window, editor.list, 6);
  const int footer = KivImpl_UI_Row(window, content, 0, 0, 0, 36);
  editor.add = KivImpl_UI_Button(window, footer, trW(texts.add).c_str(), 0, 0, 0, texts.addWidth, 32);
  if (kind == Kind::DataView) {
    editor.cutBeyond = KivImpl_UI_Button(window, footer, L"", mui::kButtonDanger, 0, 0, kCutBeyondWidth, 32);
    KivImpl_UI_SetVisible(window, editor.cutBeyond, 0);
  }
  const int spacer = KivImpl_UI_Text(window, footer, L"", 0, 0, 0, 1);
  KivImpl_UI_SetFlexGrow(window, spacer, 1);
  editor.save = KivImpl_UI_Button(window, footer, trW(L"保存").c_str(), mui::kButtonPrimary, 0, 0, 84, 32);
  editor.cancel = KivImpl_UI_Button(window, footer, trW(L"取消").c_str(), mui::kButtonGhost, 0, 0, 84, 32);

  ShellState* s = &shell;
  onClick(window, editor.add, [s, kind] {
    if (kind == Kind::Tree) {
      s->listEditors.treeRows.push_back({0, toUtf8(trW(L"新节点"))});
      rebuildTreeRows(*s);
    } else {
      addDataViewRow(*s);
    }
  });
  // The cut to the columns, kept as the quick way to fix such rows; what it
  // deleted is counted when the rows are saved.
  onClick(window, editor.cutBeyond, [s] {
    if (cutRowsToColumns(s->listEditors.dataViewRows) > 0) rebuildDataViewRows(*s);
  });
  // A save the design check refuses leaves the editor open with the rows as
  // typed (the status line says why), so that nothing typed is lost.
  onClick(window, editor.save, [s, kind, window] {
    if (save(*s, kind)) {
      PostMessageW(window, WM_CLOSE, 0, 0);
    } else {
      showRefusal(*s, kind);
    }
  });
  onClick(window, editor.cancel, [window] { PostMessageW(window, WM_CLOSE, 0, 0); });
  if (mui::Window* w = mui::find_window(window)) {
    w->on_close = [s, kind, window](HWND) {
      ListEditorWindow& closing = editorOf(*s, kind);
      if (closing.window != window) return;
      closing.window = nullptr;
      closing.listElements.clear();
      closing.help = closing.list = closing.add = closing.save = closing.cancel = 0;
      closing.beyondNotice = closing.cutBeyond = 0;
    };
  }
  rebuildRows(shell, kind);
  KivImpl_UI_WindowShow(window);
}

// One undoable property change with the whole list. A target that has
// vanished makes the command fail; the canvas is still rebuilt.
// False only when the design check refused the list; no text (the rows read
// as the stored text does), an unchanged list or a node gone meanwhile
// stores nothing and counts as saved, the stored text kept as it is.
bool writeList(ShellState& shell, uint64_t uid, const char* key, std::optional<std::string> text) {
  if (!text) return true;
  if (!pushEdit(shell, std::make_unique<SetPropCmd>(uid, key, PropValue(std::move(*text))), false))
    return shell.commands.refusal().empty();
  rebuildCanvas(shell.rebuild);
  return true;
}

}  // namespace

void editTreeNodes(ShellState& shell, uint64_t uid) {
  const DesignNode* node = shell.document.findNodeByUid(uid);
  if (node == nullptr) return;
  shell.listEditors.tree.uid = uid;
  shell.listEditors.treeRows = parseTreeText(node->props.getString("nodes", ""));
  openEditor(shell, Kind::Tree);
}

void editDataViewRows(ShellState& shell, uint64_t uid) {
  const DesignNode* node = shell.document.findNodeByUid(uid);
  if (node == nullptr) return;
  shell.listEditors.dataView.uid = uid;
  shell.listEditors.dataViewRows =
      dataViewModelFromText(node->props.getString("columns", ""), node->props.getString("rows", ""));
  openEditor(shell, Kind::DataView);
}

void rebuildTreeRows(ShellState& shell) {
  ListEditorWindow& editor = shell.listEditors.tree;
  if (editor.window == nullptr) return;
  KivImpl_UI_BeginUpdate(editor.window);
  clearRows(editor);
  ShellState* s = &shell;
  const std::vector<TreeLine>& rows = shell.listEditors.treeRows;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = listElement(editor, KivImpl_UI_Row(editor.window, editor.list, 0, 0, 0, kRowHeight));
    if (rows[i].depth > 0)
      listElement(editor, KivImpl_UI_Text(editor.window, row, L"", 0, 0, rows[i].depth * kIndentPerLevel, 1));
    rowButton(editor, row, L"←", mui::kButtonGhost, rowAction(s, Kind::Tree, i, ListRowOp::Outdent));
    rowButton(editor, row, L"→", mui::kButtonGhost, rowAction(s, Kind::Tree, i, ListRowOp::Indent));
    rowInput(editor, row, trW(L"节点文字"), fromUtf8(rows[i].text), [s, i](const std::wstring& text) {
      if (i < s->listEditors.treeRows.size()) s->listEditors.treeRows[i].text = toUtf8(text);
    });
    addOrderButtons(editor, row, s, Kind::Tree, i);
  }
  KivImpl_UI_EndUpdate(editor.window);
  finishRows(editor);
}

void rebuildDataViewRows(ShellState& shell) {
  ListEditorWindow& editor = shell.listEditors.dataView;
  if (editor.window == nullptr) return;
  mui::Window* w = mui::find_window(editor.window);
  if (w == nullptr) return;
  KivImpl_UI_BeginUpdate(editor.window);
  clearRows(editor);
  ShellState* s = &shell;
  const DataViewRowsModel& model = shell.listEditors.dataViewRows;
  const uint32_t mark = w->theme.warning;
  // Every row has its cells under the columns on lines of the same fields, so
  // that a column keeps its place from row to row; cells past the columns
  // follow on lines of their own, each with its delete button.
  const int cellsPerLine = fieldsPerLine(kCellMinWidth, model.cellLimit);
  const int cellsHeight = linesHeight(model.cellLimit, cellsPerLine);
  for (std::size_t i = 0; i < model.rows.size(); ++i) {
    const std::size_t beyond = cellsBeyondColumns(model, i);
    const int beyondPerLine = fieldsPerLine(kCellMinWidth + kCellGap + kRowButton, beyond);
    const int height = cellsHeight + (beyond > 0 ? kCellGap + linesHeight(beyond, beyondPerLine) : 0);
    const int row = listElement(editor, KivImpl_UI_Row(editor.window, editor.list, 0, 0, 0, height));
    if (beyond > 0) {
      const int bar = listElement(editor, KivImpl_UI_Panel(editor.window, row, 0, 0, kMarkWidth, height));
      KivImpl_UI_SetColor(editor.window, bar, mark, 0);
    } else {
      listElement(editor, KivImpl_UI_Text(editor.window, row, L"", 0, 0, kMarkWidth, 1));
    }
    const int body = listElement(editor, KivImpl_UI_Column(editor.window, row, 0, 0, 0, height));
    KivImpl_UI_SetFlexGrow(editor.window, body, 1);
    KivImpl_UI_SetGap(editor.window, body, kCellGap);
    const int cells = cellGrid(editor, body, cellsPerLine, cellsHeight);
    int beyondCells = 0;
    for (std::size_t j = 0; j < model.rows[i].size(); ++j) {
      const auto changed = [s, i, j](const std::wstring& text) {
        auto& rows = s->listEditors.dataViewRows.rows;
        if (i < rows.size() && j < rows[i].size()) rows[i][j] = toUtf8(text);
      };
      const std::wstring placeholder = columnPlaceholder(model, j);
      const std::wstring text = fromUtf8(model.rows[i][j]);
      if (j < model.cellLimit) {
        rowInput(editor, cells, placeholder, text, changed);
        continue;
      }
      // A cell past the columns: marked, and with a button that deletes it.
      if (beyondCells == 0) beyondCells = cellGrid(editor, body, beyondPerLine, linesHeight(beyond, beyondPerLine));
      const int pair = listElement(editor, KivImpl_UI_Row(editor.window, beyondCells, 0, 0, 0, kRowButton));
      KivImpl_UI_SetGap(editor.window, pair, 4);
      const int input = rowInput(editor, pair, placeholder, text, changed);
      KivImpl_UI_SetColor(editor.window, input, withAlpha(mark, kMarkTintAlpha), 0);
      rowButton(editor, pair, L"✕", mui::kButtonDanger, [s, i, j] {
        if (deleteCellBeyondColumns(s->listEditors.dataViewRows, i, j)) rebuildDataViewRows(*s);
      });
    }
    addOrderButtons(editor, row, s, Kind::DataView, i);
  }
  showBeyondNotice(shell);
  KivImpl_UI_EndUpdate(editor.window);
  finishRows(editor);
}

// The stored text of the node's property ("" when the node is gone).
std::string storedText(ShellState& shell, uint64_t uid, const char* key) {
  const DesignNode* node = shell.document.findNodeByUid(uid);
  return node != nullptr ? node->props.getString(key, "") : std::string();
}

bool saveTreeNodes(ShellState& shell) {
  const uint64_t uid = shell.listEditors.tree.uid;
  return writeList(shell, uid, "nodes", treeTextToSave(shell.listEditors.treeRows, storedText(shell, uid, "nodes")));
}

bool saveDataViewRows(ShellState& shell) {
  const uint64_t uid = shell.listEditors.dataView.uid;
  const DataViewRowsModel& model = shell.listEditors.dataViewRows;
  if (!writeList(shell, uid, "rows", dataViewRowsToSave(model, storedText(shell, uid, "rows")))) return false;
  if (const std::wstring words = savedRowsWords(model); !words.empty()) setStatus(shell, words);
  return true;
}

void addDataViewRow(ShellState& shell) {
  addDataViewRow(shell.listEditors.dataViewRows);
  rebuildDataViewRows(shell);
}

void relabelListEditors(ShellState& shell) {
  for (Kind kind : {Kind::Tree, Kind::DataView}) {
    ListEditorWindow& editor = editorOf(shell, kind);
    if (editor.window == nullptr) continue;
    const EditorTexts& texts = textsOf(kind);
    KivImpl_UI_WindowSetTitle(editor.window, trW(texts.title).c_str());
    KivImpl_UI_SetText(editor.window, editor.help, helpText(shell, kind).c_str());
    KivImpl_UI_SetColor(editor.window, editor.help, 0, 0);
    KivImpl_UI_SetText(editor.window, editor.add, trW(texts.add).c_str());
    KivImpl_UI_SetText(editor.window, editor.save, trW(L"保存").c_str());
    KivImpl_UI_SetText(editor.window, editor.cancel, trW(L"取消").c_str());
    rebuildRows(shell, kind);  // the rows editor's line on cells past the columns too
  }
}

}  // namespace kiv::designer
