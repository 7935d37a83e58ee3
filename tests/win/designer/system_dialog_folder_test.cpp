// The designer's file dialogs leave the process's current folder where it
// was. A common file dialog otherwise moves it to the folder the user chose a
// file in, and every relative path resolved afterwards would be read from
// there. The real system dialogs are driven here: a timer on the dialog's
// own thread types a full path into the dialog and presses OK. The script's
// save dialog shows the file name it is given.
#include <gtest/gtest.h>
#include <windows.h>
#include <dlgs.h>

#include <functional>
#include <string>

#include "designer/app/shell_dialogs.h"
#include "tests/win/designer/saving_dialogs.h"

namespace kiv::designer {
namespace {

std::wstring g_answer;
std::wstring g_offered;  // the file name the dialog showed when it opened
int g_ticks = 0;

// Types g_answer into the file name box of this thread's open dialog and
// presses OK; cancels a dialog that is still open after many ticks.
void CALLBACK answerDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  const HWND dialog = designer_test::shownSystemDialog();
  if (dialog == nullptr) return;
  ++g_ticks;
  if (g_ticks == 1) {
    // The file name box: a combo box in the current dialog, an edit box in
    // the older layout.
    wchar_t shown[MAX_PATH] = {};
    if (GetDlgItemTextW(dialog, cmb13, shown, MAX_PATH) == 0) GetDlgItemTextW(dialog, edt1, shown, MAX_PATH);
    g_offered = shown;
    SetDlgItemTextW(dialog, cmb13, g_answer.c_str());
    SetDlgItemTextW(dialog, edt1, g_answer.c_str());
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  } else if (g_ticks > 100) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  }
}

std::wstring currentFolder() {
  wchar_t folder[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, folder);
  return folder;
}

TEST(SystemFileDialogs, KeepTheCurrentFolder) {
  wchar_t temp[MAX_PATH] = {};
  ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
  const std::wstring chosenFolder = std::wstring(temp) + L"kiv_dialog_folder";
  CreateDirectoryW(chosenFolder.c_str(), nullptr);
  const std::wstring start = currentFolder();
  ASSERT_NE(_wcsicmp(start.c_str(), chosenFolder.c_str()), 0);

  ShellDialogs& dialogs = systemDialogs();
  struct Case {
    const char* name;
    const wchar_t* file;
    bool exists;  // open dialogs require an existing file, save dialogs get a new one
    std::function<std::wstring()> run;
    const wchar_t* offered = L"";  // the file name the dialog shows at first
  };
  const Case cases[] = {
      {"open design", L"open.kivd", true, [&] { return dialogs.designFileDialog(nullptr, false); }},
      {"save design", L"saved.kivd", false, [&] { return dialogs.designFileDialog(nullptr, true); }},
      {"open script", L"open.au3", true, [&] { return dialogs.openScriptDialog(nullptr); }},
      {"save script", L"saved.au3", false, [&] { return dialogs.saveScriptDialog(nullptr, L"登录.au3"); }, L"登录.au3"},
      {"image", L"picture.png", true, [&] { return chooseImageFile(dialogs, nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring path = chosenFolder + L"\\" + c.file;
    DeleteFileW(path.c_str());
    if (c.exists) {
      HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      ASSERT_NE(file, INVALID_HANDLE_VALUE);
      CloseHandle(file);
    }
    g_answer = path;
    g_offered = L"(no dialog)";
    g_ticks = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, answerDialog);
    const std::wstring chosen = c.run();
    KillTimer(nullptr, timer);
    EXPECT_EQ(_wcsicmp(chosen.c_str(), path.c_str()), 0) << "chose \"" << std::string(chosen.begin(), chosen.end())
                                                         << "\"";
    EXPECT_EQ(g_offered, c.offered);
    EXPECT_EQ(currentFolder(), start);
    SetCurrentDirectoryW(start.c_str());
    DeleteFileW(path.c_str());
  }
  RemoveDirectoryW(chosenFolder.c_str());
}

}  // namespace
}  // namespace kiv::designer
