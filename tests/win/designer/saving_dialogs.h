#pragma once
// Stand-ins the designer's Windows tests share: dialogs that answer every
// design-file question with one path, the system dialog a case has to answer,
// a scratch path in the temporary folder, and a whole-file reader for what
// the designer saved there.
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "designer/app/shell_dialogs.h"

namespace kiv::designer::designer_test {

class SavingDialogs : public ShellDialogs {
 public:
  std::wstring designPath;
  std::wstring chosenFile;  // what the file chooser answers
  int askYesNoCancel(HWND, const std::wstring&, const std::wstring&) override { return IDNO; }
  std::wstring designFileDialog(HWND, bool) override { return designPath; }
  std::wstring openScriptDialog(HWND) override { return {}; }
  std::wstring saveScriptDialog(HWND) override { return {}; }
  std::wstring openFileDialog(HWND, const std::vector<FileFilter>&) override { return chosenFile; }
};

// Keeps the first shown system dialog (a "#32770" window) in *out. A named
// function: a lambda does not convert to the stdcall callback on 32-bit.
inline BOOL CALLBACK keepShownSystemDialog(HWND window, LPARAM out) {
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  if (std::wstring(name) != L"#32770" || !IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(out) = window;
  return FALSE;
}

// The system dialog this thread shows now; null for none.
inline HWND shownSystemDialog() {
  HWND found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), keepShownSystemDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

// A file of that name in the temporary folder, for what a case writes.
inline std::wstring scratchPath(const wchar_t* name) {
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  return std::wstring(folder) + name;
}

inline std::string readBytes(const std::wstring& path) {
  std::ifstream file(path.c_str(), std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

}  // namespace kiv::designer::designer_test
