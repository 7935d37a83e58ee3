// mui::load_system_library loads from the system folder only. A DLL planted
// under the name asked for, in the program's folder and in the current
// folder (inside a script host: the script's folder), must not be loaded,
// while a plain LoadLibraryW would load it.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "src/core/platform/system_library.h"

namespace {

std::wstring folder_of(const std::wstring& path) { return path.substr(0, path.find_last_of(L"\\/")); }

std::wstring module_path(HMODULE module) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(module, path, MAX_PATH);
  return path;
}

bool in_folder(const std::wstring& path, const std::wstring& folder) {
  return path.size() > folder.size() && _wcsnicmp(path.c_str(), folder.c_str(), folder.size()) == 0 &&
         (path[folder.size()] == L'\\' || path[folder.size()] == L'/');
}

TEST(SystemLibrary, APlantedLibraryIsNotLoaded) {
  // A copy of a real DLL of the tree under a name the system folder lacks,
  // beside the program (the folder the tests run in is the program's too).
  wchar_t program[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  const std::wstring planted = folder_of(program) + L"\\kiv_planted_probe.dll";
  const std::wstring original = folder_of(program) + L"\\KIV.dll";
  ASSERT_TRUE(CopyFileW(original.c_str(), planted.c_str(), FALSE)) << "KIV.dll beside the test program";

  // The plain search finds it: the case the helper exists for.
  HMODULE plain = LoadLibraryW(L"kiv_planted_probe.dll");
  EXPECT_NE(plain, nullptr);
  if (plain != nullptr) FreeLibrary(plain);
  EXPECT_EQ(mui::load_system_library(L"kiv_planted_probe.dll"), nullptr);
  EXPECT_EQ(mui::load_system_library(L""), nullptr);
  EXPECT_EQ(mui::load_system_library(nullptr), nullptr);
  DeleteFileW(planted.c_str());
}

TEST(SystemLibrary, SystemLibrariesComeFromTheSystemFolder) {
  wchar_t system[MAX_PATH] = {};
  ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
  // The DLLs the library and the designer look up at run time; Wine may lack
  // some, but those it has must come from the system folder.
  const wchar_t* const names[] = {L"shcore.dll", L"dwmapi.dll", L"combase.dll",
                                  L"uiautomationcore.dll", L"d3d11.dll", L"dcomp.dll"};
  int found = 0;
  for (const wchar_t* name : names) {
    HMODULE module = mui::load_system_library(name);
    if (module == nullptr) continue;
    ++found;
    const std::wstring path = module_path(module);
    EXPECT_TRUE(in_folder(path, system)) << std::string(path.begin(), path.end());
    FreeLibrary(module);
  }
  EXPECT_GE(found, 3) << "the system folder holds most of them";
}

}  // namespace
