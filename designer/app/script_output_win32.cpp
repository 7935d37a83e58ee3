// Script output: export to a file, copy to the clipboard, the code preview
// window that follows every edit, and the About dialog. None of them changes
// the document.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "designer/app/main_window.h"
#include "designer/app/property_panel_editing.h"
#include "designer/app/shell_actions.h"
#include "designer/canvas/library_calls.h"
#include "designer/canvas/window_locale.h"
#include "designer/codegen/code_generator.h"
#include "designer/document/safe_file.h"
#include "designer/document/text_conversion.h"
#include "designer/document/text_scan.h"
#include "designer/document/validation/document_validation.h"
#include "designer/language/translation.h"
#include "src/api/frame.h"
#include "src/core/base/last_error.h"
#include "src/core/window/clipboard.h"
#include "src/core/window/window.h"

namespace kiv::designer {
namespace {

constexpr int kPreviewWidth = 560;
constexpr int kPreviewHeight = 680;
constexpr int kEditorTop = 36;
constexpr int kPreviewGap = 16;
constexpr int kToolWindowNoMinMax = 0x420;
constexpr std::size_t kMaxClipboardUnits = 0x1FFFFFF;

// A script is made only of a design the library can build whole: values past
// its limits (kept from a file of an earlier version) are named instead.
std::string generateScript(ShellState& shell) {
  return CodeGenerator::generate(shell.document, "KIV.au3", {}, [&shell](const Document& document, std::string* message) {
    if (!shell.commands.checkDesign(document, message)) return false;
    const std::wstring flags = flagNotice(FlagPlace::Generate, findLibraryLimitFlags(document));
    if (flags.empty()) return true;
    if (message != nullptr) *message = toUtf8(flags);
    return false;
  });
}

// True, with the values on the status line, when the design holds values the
// library cannot take.
bool refuseFlaggedDesign(ShellState& shell, FlagPlace place) {
  const std::wstring flags = flagNotice(place, findLibraryLimitFlags(shell.document));
  if (!flags.empty()) setStatus(shell, flags);
  return !flags.empty();
}

// True, with the reason on the status line, when a handler of the design
// clashes with a function the script already has: the script would not run.
bool refuseClashingHandler(ShellState& shell) {
  const std::optional<HandlerClash> clash = findHandlerClash(shell.document);
  if (clash) setStatus(shell, handlerClashMessage(*clash));
  return clash.has_value();
}

float scaleOf(HWND window) {
  mui::Window* target = mui::find_window(window);
  return target != nullptr && target->dpi_scale > 0.0f ? target->dpi_scale : 1.0f;
}

void setPreviewButton(ShellState& shell, const wchar_t* caption) {
  if (shell.ids.toolbar.previewCode != 0) {
    KivImpl_UI_SetText(shell.hwnd, shell.ids.toolbar.previewCode, trW(caption).c_str());
  }
}

void onCodePreviewClosed(ShellState& shell) {
  shell.codePreview.window = nullptr;
  shell.codePreview.editor = 0;
  setPreviewButton(shell, L"预览代码");
  setStatus(shell, L"已关闭预览代码");
}

// The window reports its new client size in logical pixels; the text area
// fills it below the 36-pixel band and stays at least one pixel high.
void onCodePreviewResized(ShellState& shell, int w, int h) {
  if (w <= 0 || h <= 0 || shell.codePreview.window == nullptr) return;
  KivImpl_UI_SetBounds(shell.codePreview.window, shell.codePreview.editor, 0, kEditorTop, w,
                       std::max(kEditorTop + 1, h) - kEditorTop);
}

// The right column's laid-out origin inside the main window, and the main
// window's screen rectangle; false when either cannot be read.
bool rightColumnOrigin(ShellState& shell, RECT& main, int& columnX, int& columnY) {
  mui::Element* column = shell.window ? shell.window->element_by_id(shell.ids.rightColumn) : nullptr;
  if (column == nullptr || !GetWindowRect(shell.hwnd, &main)) return false;
  columnX = column->bounds.x;
  columnY = column->bounds.y;
  return true;
}

// The file name Generate's Save As offers: the design's own name with
// ".au3". That is the design file's name; a design not saved yet is named
// by its main window's title. Characters a file name cannot hold are left
// out, and so are blanks and dots at either end; empty when nothing remains.
std::wstring offeredScriptName(const Document& document) {
  std::wstring name;
  if (!document.filePath.empty()) {
    name = fromUtf8(document.filePath);
    const std::size_t folder = name.find_last_of(L"\\/");
    if (folder != std::wstring::npos) name.erase(0, folder + 1);
    const std::size_t extension = name.rfind(L'.');
    if (extension != std::wstring::npos && extension > 0) name.erase(extension);
  } else {
    for (const DesignSurface& surface : document.surfaces)
      if (surface.isMain && surface.tree) name = fromUtf8(surface.tree->props.getString("title", ""));
  }
  std::wstring kept;
  for (const wchar_t c : name)
    if (c >= 0x20 && std::wstring_view(L"<>:\"/\\|?*").find(c) == std::wstring_view::npos) kept.push_back(c);
  const std::size_t first = kept.find_first_not_of(L" .");
  if (first == std::wstring::npos) return std::wstring();
  kept = kept.substr(first, kept.find_last_not_of(L" .") - first + 1);
  return kept + L".au3";
}

}  // namespace

std::wstring handlerClashMessage(const HandlerClash& clash) {
  return fromUtf8(describeHandlerClash(clash, tr(handlerClashReason(clash.kind))));
}

void refreshCodePreview(ShellState& shell) {
  CodePreviewState& preview = shell.codePreview;
  if (preview.window == nullptr) return;
  KivImpl_UI_WindowSetTitle(preview.window, codePreviewTitle(shell).c_str());
  // Every state of the design has a revision of its own (a replaced
  // document too), so an unchanged revision means an unchanged script.
  const uint64_t revision = shell.commands.currentRevision();
  if (preview.revision == revision) return;
  preview.text = generateScript(shell);
  preview.revision = revision;
  KivImpl_UI_SetText(preview.window, preview.editor, fromUtf8(preview.text).c_str());
}

void exportAu3(ShellState& shell) {
  const StoredValuesShown storedValues(shell);
  // A design that does not validate gives only a comment line instead of a
  // script; writing it would replace the user's script and its handlers.
  if (refuseFlaggedDesign(shell, FlagPlace::Export)) return;
  std::string problem;
  if (!validateDocumentForGenerate(shell.document, &problem)) {
    setStatus(shell, trW(L"无法导出：设计未通过校验") + labelColon() + fromUtf8(problem));
    return;
  }
  if (refuseClashingHandler(shell)) return;
  const std::wstring path = shell.dialogs->saveScriptDialog(shell.hwnd, offeredScriptName(shell.document));
  if (path.empty()) {
    setStatus(shell, L"已取消导出");
    return;
  }
  const std::string text = generateScript(shell);
  if (!writeFileAtomic(path, text)) {
    setStatus(shell, trW(L"导出失败：无法写入") + L" " + path);
    return;
  }
  // The size of the file as written, byte-order mark included.
  const std::size_t written = kUtf8ByteOrderMark.size() + text.size();
  setStatus(shell, trW(L"已导出 AutoIt 代码") + L": " + path + L" (" + std::to_wstring(written) + L" " +
                       trW(L"字节") + L")");
}

void copyCodeToClipboard(ShellState& shell) {
  const StoredValuesShown storedValues(shell);
  if (refuseFlaggedDesign(shell, FlagPlace::Generate) || refuseClashingHandler(shell)) return;
  const std::string text = generateScript(shell);
  const std::size_t lines = countTextLines(text);
  const std::wstring wide = fromUtf8(text);
  const bool copied = wide.size() <= kMaxClipboardUnits && mui::put_clipboard_text(shell.hwnd, wide);
  if (!copied) {
    setStatus(shell, L"无法复制 AutoIt 代码到剪贴板");
    return;
  }
  setStatus(shell, trW(L"已复制 AutoIt 代码到剪贴板（") + std::to_wstring(lines) + L" " +
                       trW(L"行，可粘贴到编辑器查看）"));
}

void toggleCodePreview(ShellState& shell) {
  if (shell.codePreview.window != nullptr) {
    const HWND window = shell.codePreview.window;
    shell.codePreview.window = nullptr;
    shell.codePreview.editor = 0;
    DestroyWindow(window);
    setPreviewButton(shell, L"预览代码");
    setStatus(shell, L"已关闭预览代码");
    return;
  }
  openCodePreview(shell);
}

void openCodePreview(ShellState& shell) {
  CodePreviewState& preview = shell.codePreview;
  if (preview.window != nullptr) {
    if (mui::Window* window = mui::find_window(preview.window)) window->show();
    mui::set_last_error(mui::LastErrorCode::Success);
    return;
  }
  if (refuseClashingHandler(shell)) return;
  const std::wstring title = codePreviewTitle(shell);
  const float s = scaleOf(shell.hwnd);
  RECT main{};
  int columnX = 0, columnY = 0;
  const bool placed = rightColumnOrigin(shell, main, columnX, columnY);
  int x = -1, y = -1;
  if (placed) {
    x = std::max<int>(main.left, main.left + columnX - static_cast<int>(kPreviewWidth * s + 0.5f));
    y = std::max<int>(main.top, main.top + columnY);
  }
  preview.window = KivImpl_UI_WindowCreateEx(title.c_str(), x, y, kPreviewWidth, kPreviewHeight, kToolWindowNoMinMax);
  if (preview.window == nullptr) {
    setStatus(shell, trW(L"无法打开预览代码窗口"));
    return;
  }
  applyWindowLocale(preview.window);
  bindShellShortcuts(shell, preview.window);
  SetWindowLongPtrW(preview.window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(shell.hwnd));
  preview.text = generateScript(shell);
  preview.revision = shell.commands.currentRevision();
  preview.editor = KivImpl_UI_TextArea(preview.window, 0, L"", fromUtf8(preview.text).c_str(), 0, kEditorTop,
                                       kPreviewWidth, kPreviewHeight - kEditorTop);
  // The script is the design's: it can be selected and copied, not typed into.
  KivImpl_UI_EditSetReadOnly(preview.window, preview.editor, 1);
  mui::Window* window = mui::find_window(preview.window);
  if (window != nullptr) {
    ShellState* state = &shell;
    const HWND own = preview.window;
    window->on_close = [state, own](HWND closing) {
      if (state->codePreview.window == own && closing == own) onCodePreviewClosed(*state);
    };
    window->on_resize = [state](HWND, int w, int h) { onCodePreviewResized(*state, w, h); };
    window->show();
  }
  mui::set_last_error(mui::LastErrorCode::Success);
  RECT previewRect{};
  if (placed && GetWindowRect(preview.window, &previewRect) && GetWindowRect(shell.hwnd, &main)) {
    const int width = previewRect.right - previewRect.left;
    x = std::max<int>(main.left, main.left + columnX - width - static_cast<int>(kPreviewGap * s));
    y = std::max<int>(main.top, main.top + columnY);
    SetWindowPos(preview.window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  setPreviewButton(shell, L"关闭预览");
  setStatus(shell, L"预览代码已打开：拖标题栏可移动到任意位置，随编辑实时更新，点关闭按钮即可关闭");
}

void showAbout(ShellState& shell) {
  const std::wstring text = trW(L"可视化设计 KIV 界面并生成 AutoIt 代码") + L"\n" +
                            trKey("designer.version_label", L"设计器版本") + labelColon() + kDesignerVersion + L"\n" +
                            trW(L"库版本") + L": " + libraryVersion();
  KivImpl_UI_Dialog(shell.hwnd, trW(L"关于 KIV 设计器").c_str(), text.c_str(), trW(L"确定").c_str());
}

}  // namespace kiv::designer
