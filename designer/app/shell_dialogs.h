#pragma once
// The system dialogs the shell asks the user through: the unsaved-changes
// question and the file dialogs. The shell reaches them through this seam so
// that tests can answer in place of a person.
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace kiv::designer {

// One filter entry of a file dialog: a label and one or more ";"-separated wildcards.
using FileFilter = std::pair<std::wstring, std::wstring>;

// The filter string of a file dialog: "label (pattern)", NUL, pattern, NUL
// per entry, and one more NUL at the end.
std::wstring buildFileFilter(const std::vector<FileFilter>& entries);

class ShellDialogs {
 public:
  virtual ~ShellDialogs() = default;
  // A Yes / No / Cancel question with the warning icon: IDYES, IDNO or IDCANCEL.
  virtual int askYesNoCancel(HWND owner, const std::wstring& caption, const std::wstring& text) = 0;
  // Each returns the chosen full path, or the empty text when cancelled.
  virtual std::wstring designFileDialog(HWND owner, bool save) = 0;
  virtual std::wstring openScriptDialog(HWND owner) = 0;
  // `fileName` is the name the dialog offers at first (may be empty).
  virtual std::wstring saveScriptDialog(HWND owner, const std::wstring& fileName) = 0;
  virtual std::wstring openFileDialog(HWND owner, const std::vector<FileFilter>& filters) = 0;
};

// The system's message box and common file dialogs.
ShellDialogs& systemDialogs();

// The resource choosers of the context menu and the inspector's file fields.
std::wstring chooseImageFile(ShellDialogs& dialogs, HWND owner);
std::wstring chooseSvgFile(ShellDialogs& dialogs, HWND owner);
std::wstring chooseMediaFile(ShellDialogs& dialogs, HWND owner);

}  // namespace kiv::designer
