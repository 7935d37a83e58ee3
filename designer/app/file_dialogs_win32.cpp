/*
 * Puts the system message box and file dialogs behind the ShellDialogs interface. The file methods
 * all go through runDialog, which joins the label and pattern pairs into one filter string and
 * returns the chosen path, or an empty string when the user cancels or the dialog fails. The
 * choose functions take the interface as a parameter, so they work with any implementation, not
 * just the one systemDialogs() returns.
 */
#include <windows.h>
#include <commdlg.h>

#include <algorithm>
#include <string>
#include <vector>

#include "designer/app/shell_dialogs.h"
#include "designer/language/translation.h"

namespace kiv::designer {
namespace {

constexpr DWORD kFileNameCapacity = 32768;
// OFN_NOCHANGEDIR on every dialog: otherwise the dialog leaves the process's
// current folder at the folder the user browsed to, and every relative path
// the designer resolves afterwards (command-line files, resources, the
// language packs) would then be read from there.
constexpr DWORD kSaveFlags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
constexpr DWORD kOpenFlags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;
constexpr DWORD kResourceFlags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;

// Works on its own copy and translates only the labels; the patterns must reach the dialog
// unchanged.
std::vector<FileFilter> translated(std::vector<FileFilter> entries) {
  for (FileFilter& entry : entries) entry.first = trW(entry.first);
  return entries;
}

std::vector<FileFilter> designFilters() { return translated({{L"KIV 设计文件", L"*.kivd"}, {L"所有文件", L"*.*"}}); }
std::vector<FileFilter> scriptFilters() { return translated({{L"AutoIt 脚本", L"*.au3"}, {L"所有文件", L"*.*"}}); }

// `offered` is the file name the dialog shows at first; one too long for
// the dialog's buffer is not offered.
std::wstring runDialog(HWND owner, const std::vector<FileFilter>& filters, const wchar_t* defaultExtension, DWORD flags,
                       bool save, const std::wstring& offered = std::wstring()) {
  // The dialog structure keeps bare pointers, so this string and the name buffer must outlive the
  // call below.
  const std::wstring filter = buildFileFilter(filters);
  // Zero filling matters twice: an empty first character means no name is offered, and a copied
  // name ends in a null. The strict size test below keeps room for that null.
  std::vector<wchar_t> name(kFileNameCapacity, L'\0');
  if (offered.size() < name.size()) std::copy(offered.begin(), offered.end(), name.begin());
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 0;
  dialog.lpstrFile = name.data();
  dialog.nMaxFile = kFileNameCapacity;
  dialog.lpstrDefExt = defaultExtension;
  dialog.Flags = flags;
  const BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
  return chosen ? std::wstring(name.data()) : std::wstring();
}

class SystemDialogs final : public ShellDialogs {
 public:
  int askYesNoCancel(HWND owner, const std::wstring& caption, const std::wstring& text) override {
    // Hands back the raw Win32 result: IDYES, IDNO or IDCANCEL, or 0 if the box could not be
    // shown.
    return MessageBoxW(owner, text.c_str(), caption.c_str(), MB_YESNOCANCEL | MB_ICONWARNING);
  }
  std::wstring designFileDialog(HWND owner, bool save) override {
    return runDialog(owner, designFilters(), L"kivd", save ? kSaveFlags : kOpenFlags, save);
  }
  std::wstring openScriptDialog(HWND owner) override {
    return runDialog(owner, scriptFilters(), L"au3", kOpenFlags, false);
  }
  std::wstring saveScriptDialog(HWND owner, const std::wstring& fileName) override {
    return runDialog(owner, scriptFilters(), L"au3", kSaveFlags, true, fileName);
  }
  std::wstring openFileDialog(HWND owner, const std::vector<FileFilter>& filters) override {
    // With no default extension, a name typed without one is not completed.
    return runDialog(owner, filters, nullptr, kResourceFlags, false);
  }
};

}  // namespace

// The pair "SVG", "*.svg" becomes "SVG (*.svg)", null, "*.svg", null, and one more null closes the
// list.
std::wstring buildFileFilter(const std::vector<FileFilter>& entries) {
  std::wstring filter;
  for (const FileFilter& entry : entries) {
    filter += entry.first + L" (" + entry.second + L")";
    // Appending the literal L"\0" with += would add nothing, hence push_back.
    filter.push_back(L'\0');
    filter += entry.second;
    filter.push_back(L'\0');
  }
  filter.push_back(L'\0');
  return filter;
}

// Built on the first call and shared by every caller, who must not delete it.
ShellDialogs& systemDialogs() {
  static SystemDialogs dialogs;
  return dialogs;
}

std::wstring chooseImageFile(ShellDialogs& dialogs, HWND owner) {
  return dialogs.openFileDialog(owner, translated({{L"图片文件", L"*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.svg"},
                                                   {L"所有文件", L"*.*"}}));
}

std::wstring chooseSvgFile(ShellDialogs& dialogs, HWND owner) {
  return dialogs.openFileDialog(owner, translated({{L"SVG 文件", L"*.svg"}, {L"所有文件", L"*.*"}}));
}

std::wstring chooseMediaFile(ShellDialogs& dialogs, HWND owner) {
  return dialogs.openFileDialog(
      owner, translated({{L"媒体文件", L"*.mp4;*.m4v;*.mov;*.wmv;*.avi;*.mp3;*.m4a;*.aac;*.wav;*.wma;*.flac;*.m3u8;*.mpd"},
                         {L"所有文件", L"*.*"}}));
}

}  // namespace kiv::designer
