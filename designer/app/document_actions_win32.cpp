// Document commands: new, open, save, undo and redo, the unsaved-changes
// question, and importing a script the designer generated earlier.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "designer/app/property_panel_editing.h"
#include "designer/app/shell_actions.h"
#include "designer/app/starter_documents.h"
#include "designer/codegen/script_importer.h"
#include "designer/document/validation/document_validation.h"
#include "designer/document/commands/document_commands.h"
#include "designer/document/document_file.h"
#include "designer/document/text_conversion.h"
#include "designer/language/translation.h"

namespace kiv::designer {
namespace {

static_assert(kMaxScriptBytes == 256u * 1024u * 1024u, "the import status text names this limit");

// The whole file as bytes, shared with other readers and writers; false when
// it cannot be read or is larger than a script the importer takes.
bool readScriptFile(const std::wstring& path, std::string& text) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  bool ok = GetFileSizeEx(file, &size) != 0 && size.QuadPart >= 0 &&
            static_cast<uint64_t>(size.QuadPart) <= kMaxScriptBytes;
  if (ok) {
    text.resize(static_cast<std::size_t>(size.QuadPart));
    std::size_t done = 0;
    while (ok && done < text.size()) {
      DWORD got = 0;
      ok = ReadFile(file, text.data() + done, static_cast<DWORD>(text.size() - done), &got, nullptr) != 0 && got > 0;
      done += got;
    }
  }
  CloseHandle(file);
  return ok;
}

// The design that an open or import replaced, kept until the new one is shown.
struct ReplacedDesign {
  Document document;
  CommandStack commands;
  bool starterSample = false;
  bool kept = false;
};

// Puts `next` in place of the design with an empty history; the design it
// replaces goes to `replaced`, whole. Only moves: nothing here allocates.
void putDesignInPlace(ShellState& shell, Document& next, ReplacedDesign& replaced) noexcept {
  replaced.document = std::move(shell.document);
  replaced.commands = std::move(shell.commands);
  replaced.starterSample = shell.starterSample;
  replaced.kept = true;
  shell.document = std::move(next);
  shell.commands.clear();
}

// Runs open or import (`command`, from the unsaved-changes question on),
// which builds the next design aside and puts it in place with
// putDesignInPlace only once it is whole. Memory can run out anywhere on the
// way: the file is read into one buffer (a script may take 256 MiB, much of a
// 32-bit address space), and parsing, the new node tree and the importer's
// tables take more; showing the new design takes some too. Whatever runs
// out, the design, its file path, history and modified state end as they
// were, and the status line says that memory ran out, after `failure`
// ("open failed", "import failed").
template <class Command>
void replaceDesignOrReportMemory(ShellState& shell, const wchar_t* failure, Command&& command) {
  ReplacedDesign replaced;
  try {
    command(replaced);
    return;
  } catch (const std::bad_alloc&) {
  }
  if (replaced.kept) {
    shell.document = std::move(replaced.document);  // frees the new design
    shell.commands = std::move(replaced.commands);
    shell.starterSample = replaced.starterSample;
    try {
      resetView(shell, false);
    } catch (const std::bad_alloc&) {
      // The design is back in place; the view catches up with the next edit.
    }
  }
  try {
    setStatus(shell, trW(failure) + trW(L"：内存不足，当前设计未改变"));
  } catch (const std::bad_alloc&) {
    // Showing the text takes memory as well. The design is as it was, and no
    // exception may leave a command run from the window's messages.
  }
}

void clearCanvasSelection(ShellState& shell) {
  if (shell.canvas != nullptr) shell.canvas->clearSelection();
}

// Whether the step at the end of the list replaces the whole design (a new
// document): node ids of the designs on either side of it collide.
bool replacesDesign(const std::vector<HistoryEntry>& entries) {
  return !entries.empty() && entries.back().command && entries.back().command->name() == "new-doc";
}

// After undo or redo: false when the step replaced the whole design and the
// preview of the design now in place could not be built; the other design's
// preview is then taken off the canvas, and the status line says why.
bool afterHistoryMove(ShellState& shell, bool designReplaced) {
  clearCanvasSelection(shell);
  const bool built = rebuildCanvas(shell.rebuild);
  if (!built && designReplaced) dropCanvasPreview(shell.rebuild);
  refreshInspector(shell, nullptr);
  buildSurfaceTabs(shell);
  return built || !designReplaced;
}

}  // namespace

bool resetView(ShellState& shell, bool clearStarterSample) {
  if (clearStarterSample) shell.starterSample = false;
  if (shell.canvas != nullptr) shell.canvas->document = &shell.document;
  clearCanvasSelection(shell);
  bool built = false;
  try {
    built = rebuildCanvas(shell.rebuild);
  } catch (...) {
    // Reporting the failure ran out of memory as well.
    dropCanvasPreview(shell.rebuild);
    throw;
  }
  if (!built) dropCanvasPreview(shell.rebuild);
  refreshInspector(shell, nullptr);
  buildSurfaceTabs(shell);
  return built;
}

bool confirmDiscardChanges(ShellState& shell) {
  if (!shell.commands.isDirty()) return true;
  const std::wstring text = trKey(
      "dialog.unsaved_changes", L"当前设计有尚未保存的修改。\n\n选择“是”先保存，选择“否”放弃修改，或选择“取消”返回。");
  switch (shell.dialogs->askYesNoCancel(shell.hwnd, trW(L"KIV 设计器"), text)) {
    case IDYES: return saveDocument(shell);
    case IDNO: return true;
    default: return false;
  }
}

void newDocument(ShellState& shell) {
  if (!confirmDiscardChanges(shell)) return;
  Document blank = buildBlankDocument();
  blank.ensureMainSurface();
  if (!shell.commands.push(shell.document, std::make_unique<NewDocCmd>(std::move(blank)), false)) {
    setStatus(shell, L"无法新建文档");
    return;
  }
  // A blank design holds nothing to lose: closing or opening right after asks nothing.
  shell.commands.markBlank();
  if (resetView(shell, true)) setStatus(shell, L"已新建空白文档（Ctrl+Z 可恢复之前的设计）");
}

namespace {

// Opens the design file; `ask` puts the unsaved-changes question first.
void openDesignFile(ShellState& shell, const std::wstring& path, bool ask) {
  replaceDesignOrReportMemory(shell, L"打开失败", [&](ReplacedDesign& replaced) {
    if (ask && !confirmDiscardChanges(shell)) return;
    Document loaded;
    std::string message;
    DesignFault fault;
    if (!loadDocumentFile(toUtf8(path), loaded, &message, &fault)) {
      // A design the check refuses is refused in the user's words: the
      // property or control and what it must hold.
      const std::wstring detail = fault.rule != DesignRule::None ? labelColon() + refusalWords(fault)
                                  : message.empty()              ? trW(L"：设计文件无效")
                                                                 : labelColon() + fromUtf8(message);
      setStatus(shell, trW(L"打开失败") + detail);
      return;
    }
    putDesignInPlace(shell, loaded, replaced);
    // A preview that could not be built keeps its reason in the status line;
    // values the library cannot take are counted after the file's name (the
    // structure panel marks their controls and keeps the count).
    if (resetView(shell, true)) {
      const std::wstring flags = flagCountWords(findLibraryLimitFlags(shell.document).size());
      setStatus(shell, trW(L"已打开") + L": " + path + (flags.empty() ? std::wstring() : L" \u2014 " + flags));
    }
  });
}

}  // namespace

void openDocument(ShellState& shell, const std::wstring& path) { openDesignFile(shell, path, true); }

void openDocumentWithDialog(ShellState& shell) {
  // The question comes before a file is chosen, and is not asked again after.
  if (!confirmDiscardChanges(shell)) return;
  const std::wstring path = shell.dialogs->designFileDialog(shell.hwnd, false);
  if (!path.empty()) openDesignFile(shell, path, false);
}

bool saveDocument(ShellState& shell) {
  const StoredValuesShown storedValues(shell);
  const std::wstring path = shell.document.filePath.empty() ? shell.dialogs->designFileDialog(shell.hwnd, true)
                                                            : fromUtf8(shell.document.filePath);
  if (path.empty()) return false;
  std::string message;
  if (!saveDocumentFile(shell.document, toUtf8(path), &message)) {
    setStatus(shell, trW(L"保存失败") + (message.empty() ? std::wstring() : labelColon() + fromUtf8(message)));
    return false;
  }
  shell.document.filePath = toUtf8(path);
  shell.commands.markSaved();
  setStatus(shell, trW(L"已保存") + L": " + path);
  return true;
}

void undo(ShellState& shell) {
  const bool replacing = replacesDesign(shell.commands.undoEntries());
  const bool moved = shell.commands.undo(shell.document);
  if (afterHistoryMove(shell, moved && replacing)) setStatus(shell, L"已撤销");
}

void redo(ShellState& shell) {
  const bool replacing = replacesDesign(shell.commands.redoEntries());
  const bool moved = shell.commands.redo(shell.document);
  if (afterHistoryMove(shell, moved && replacing)) setStatus(shell, L"已重做");
}

void importAu3(ShellState& shell) {
  replaceDesignOrReportMemory(shell, L"导入失败", [&](ReplacedDesign& replaced) {
    if (!confirmDiscardChanges(shell)) return;
    const std::wstring path = shell.dialogs->openScriptDialog(shell.hwnd);
    if (path.empty()) return;
    std::string text;
    if (!readScriptFile(path, text)) {
      setStatus(shell, L"导入失败（无法读取文件或文件超过 256 MiB）");
      return;
    }
    if (text.size() > 2 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    Document imported;
    HandlerClash clash;
    if (!importCode(text, imported, ImportMode::Strict, nullptr, &clash)) {
      setStatus(shell, clash.kind != HandlerNameClash::None ? trW(L"导入失败") + labelColon() + handlerClashMessage(clash)
                                                           : trW(L"导入失败（不是设计器生成的 AU3 或缺少 KIV-GUI 区）"));
      return;
    }
    std::string().swap(text);  // the script's bytes are not needed to show the design
    putDesignInPlace(shell, imported, replaced);
    shell.commands.markModified();
    shell.document.filePath.clear();
    if (resetView(shell, true)) setStatus(shell, trW(L"已导入") + L": " + path);
  });
}

}  // namespace kiv::designer
