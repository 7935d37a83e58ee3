#pragma once
// Stand-ins the designer's Windows tests share: dialogs that answer every
// design-file question with one path, the system dialog a case has to answer,
// a scratch path in the temporary folder, and readers of what the designer
// saved there or copied to the clipboard.
#include <windows.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "designer/app/shell_dialogs.h"
#include "designer/document/text_conversion.h"

namespace kiv::designer::designer_test {

class SavingDialogs : public ShellDialogs {
 public:
  std::wstring designPath;
  std::wstring scriptPath;  // where a script is exported; "" cancels
  std::wstring chosenFile;  // what the file chooser answers
  int answer = IDNO;        // to the unsaved-changes question
  std::function<void()> asked;  // runs while that question is asked
  int askYesNoCancel(HWND, const std::wstring&, const std::wstring&) override {
    if (asked) asked();
    return answer;
  }
  std::wstring designFileDialog(HWND, bool) override { return designPath; }
  std::wstring openScriptDialog(HWND) override { return {}; }
  std::wstring offeredScriptName;  // the name the last script dialog offered
  std::wstring saveScriptDialog(HWND, const std::wstring& fileName) override {
    offeredScriptName = fileName;
    return scriptPath;
  }
  std::wstring openFileDialog(HWND, const std::vector<FileFilter>&) override { return chosenFile; }
};

// Window enumeration calls back with the platform's calling convention, which
// a lambda does not convert to on 32-bit x86: a named callback it is.
inline BOOL CALLBACK takeShownSystemDialog(HWND window, LPARAM out) {
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  if (std::wstring(name) != L"#32770" || !IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(out) = window;
  return FALSE;
}

// The system dialog (a "#32770" window) this thread shows now; null for none.
inline HWND shownSystemDialog() {
  HWND found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), takeShownSystemDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

// A file of that name in the temporary folder, for what a case writes.
inline std::wstring scratchPath(const wchar_t* name) {
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  return std::wstring(folder) + name;
}

// The Unicode text on the clipboard, in UTF-8; "" when there is none.
inline std::string clipboardText(HWND owner) {
  std::string text;
  if (!OpenClipboard(owner)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = toUtf8(wide);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

inline std::string readBytes(const std::wstring& path) {
  std::ifstream file(path.c_str(), std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

}  // namespace kiv::designer::designer_test
