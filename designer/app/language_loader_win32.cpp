// Loading the language packs at start: the built-in English pack (the
// program's RCDATA resource 101), then every *.lang file in the folder
// "lang" beside the program, then the language to start in.
#include <windows.h>

#include <cstdint>
#include <string>

#include "designer/app/language_manager.h"
#include "designer/document/text_conversion.h"
#include "designer/language/language_packs.h"

namespace kiv::designer {
namespace {

constexpr int kBuiltInPackResource = 101;
constexpr LANGID kEnglishPrimaryLanguage = 9;

std::string_view builtInPack() {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(kBuiltInPackResource), RT_RCDATA);
  if (resource == nullptr) return {};
  HGLOBAL loaded = LoadResource(module, resource);
  const DWORD size = SizeofResource(module, resource);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (bytes == nullptr || size == 0) return {};
  return std::string_view(static_cast<const char*>(bytes), size);
}

// The folder "lang" beside the program, with a trailing backslash.
std::wstring packFolder() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length < MAX_PATH ? length : 0);
  const std::size_t cut = folder.find_last_of(L"\\/");
  folder = cut == std::wstring::npos ? std::wstring(L".") : folder.substr(0, cut);
  return folder + L"\\lang\\";
}

// The whole file, or false when it cannot be opened or read. A file larger
// than any pack may be is read no further than one byte past the limit, so
// that the parser refuses it without the program holding it whole.
bool readPackFile(const std::wstring& path, std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  bool ok = GetFileSizeEx(file, &size) != 0;
  if (ok) {
    const uint64_t wanted = static_cast<uint64_t>(size.QuadPart) > kMaxLanguagePackBytes
                                ? kMaxLanguagePackBytes + 1
                                : static_cast<uint64_t>(size.QuadPart);
    bytes.resize(static_cast<std::size_t>(wanted));
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
      DWORD got = 0;
      ok = ReadFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &got, nullptr) != 0 && got > 0;
      done += got;
    }
    bytes.resize(done);
  }
  CloseHandle(file);
  return ok;
}

}  // namespace

std::string LanguageManager::init() {
  languagePacks().clear();
  currentLanguage().clear();
  std::string report;
  std::string error;

  if (parseLanguagePack("en", builtInPack(), &error) == 0) appendLoadReport(report, "内置 en.lang", error);

  const std::wstring folder = packFolder();
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((folder + L"*.lang").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      const std::wstring name = found.cFileName;
      const std::size_t dot = name.find(L'.');
      if (dot == std::wstring::npos) continue;
      std::string bytes;
      if (!readPackFile(folder + name, bytes)) continue;
      if (parseLanguagePack(toUtf8(name.substr(0, dot)), bytes, &error) == 0) {
        appendLoadReport(report, toUtf8(name), error);
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }

  if ((GetUserDefaultUILanguage() & 0x3FF) == kEnglishPrimaryLanguage) {
    for (const std::string& code : availableLanguages()) {
      if (code == "en") currentLanguage() = "en";
    }
  }
  return report;
}

}  // namespace kiv::designer
