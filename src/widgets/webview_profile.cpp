// Browser profile folders: every web view runs its environment over a folder
// of its own under the user's temporary folder, named after the program, the
// process and a fresh GUID, and deletes it when it goes. Folders that a
// crashed process left behind are deleted the next time a web view of the
// same program makes its folder. Deletion never follows a junction, symbolic
// link or other reparse point (it removes the link itself), and the clean-up
// touches only folders named the way the library names them.
#include <objbase.h>

#include <string>
#include <utility>
#include <vector>

#include "src/core/base/log_format.h"
#include "src/core/log/log.h"
#include "src/widgets/webview.h"

namespace mui {
namespace {

constexpr wchar_t kProfileWord[] = L"KIV_WebView2";
constexpr DWORD kModulePathCapacity = 32768;

std::wstring join(const std::wstring& folder, const std::wstring& name) {
  if (folder.empty()) return name;
  const wchar_t last = folder.back();
  return last == L'\\' || last == L'/' ? folder + name : folder + L"\\" + name;
}

std::wstring parent_of(const std::wstring& path) {
  std::wstring trimmed = path;
  while (!trimmed.empty() && (trimmed.back() == L'\\' || trimmed.back() == L'/')) trimmed.pop_back();
  const std::size_t slash = trimmed.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : trimmed.substr(0, slash);
}

// Profile folders of the browser hold deep paths: file calls go through the
// long-path form.
std::wstring long_form(const std::wstring& path) {
  if (path.rfind(L"\\\\?\\", 0) == 0) return path;
  if (path.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + path.substr(2);
  if (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) return L"\\\\?\\" + path;
  return path;
}

bool is_reparse_point(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(long_form(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Creates the folder unless it exists as a plain folder.
bool ensure_folder(const std::wstring& path) {
  if (CreateDirectoryW(long_form(path).c_str(), nullptr)) return true;
  if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
  const DWORD attributes = GetFileAttributesW(long_form(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Removes one entry that needs no descent: a file, or a link of any kind
// (the link goes, what it points at stays).
DWORD remove_entry(const std::wstring& path, DWORD attributes) {
  const std::wstring target = long_form(path);
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return RemoveDirectoryW(target.c_str()) ? ERROR_SUCCESS : GetLastError();
  if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(target.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  return DeleteFileW(target.c_str()) ? ERROR_SUCCESS : GetLastError();
}

// Deletes a folder with everything in it, without descending into reparse
// points. Goes on past failures; answers the first error, 0 when all went.
DWORD delete_tree(const std::wstring& root) {
  const DWORD root_attributes = GetFileAttributesW(long_form(root).c_str());
  if (root_attributes == INVALID_FILE_ATTRIBUTES) return GetLastError();
  if ((root_attributes & FILE_ATTRIBUTE_REPARSE_POINT) || !(root_attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return remove_entry(root, root_attributes);
  }
  DWORD first_error = ERROR_SUCCESS;
  auto note = [&first_error](DWORD error) {
    if (first_error == ERROR_SUCCESS) first_error = error;
  };
  // Folders in the order found; each is removed after everything below it.
  struct Pending {
    std::wstring path;
    bool listed;
  };
  std::vector<Pending> stack{{root, false}};
  while (!stack.empty()) {
    if (stack.back().listed) {
      const std::wstring folder = std::move(stack.back().path);
      stack.pop_back();
      if (!RemoveDirectoryW(long_form(folder).c_str())) note(GetLastError());
      continue;
    }
    stack.back().listed = true;
    const std::wstring folder = stack.back().path;
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileExW(long_form(join(folder, L"*")).c_str(), FindExInfoBasic, &entry,
                                   FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) {
      if (GetLastError() != ERROR_FILE_NOT_FOUND) note(GetLastError());
      continue;
    }
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = join(folder, name);
      const DWORD attributes = entry.dwFileAttributes;
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        stack.push_back({path, false});
      } else if (const DWORD error = remove_entry(path, attributes); error != ERROR_SUCCESS) {
        note(error);
      }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
  }
  return first_error;
}

// Whether the process may still use its folder: a process that cannot be
// opened for lack of rights is taken as running.
bool process_running(DWORD pid) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

}  // namespace

bool WebView::make_profile_folder(std::wstring* out) {
  out->clear();
  const DWORD needed = GetTempPathW(0, nullptr);
  if (needed == 0) return false;
  std::wstring temp(needed, L'\0');
  const DWORD written = GetTempPathW(needed, temp.data());
  if (written == 0 || written >= needed) return false;
  temp.resize(written);

  std::wstring program(kModulePathCapacity, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, program.data(), kModulePathCapacity);
  if (length == 0 || length >= kModulePathCapacity) return false;
  program.resize(length);

  GUID guid{};
  wchar_t guid_text[40] = {};
  if (FAILED(CoCreateGuid(&guid)) || StringFromGUID2(guid, guid_text, 40) == 0) return false;

  const std::wstring words = join(temp, kProfileWord);
  const std::wstring program_folder = join(words, hash_text(program_path_hash(program)));
  cleanup_stale_profiles(program_folder);
  const std::wstring folder =
      join(program_folder, std::to_wstring(GetCurrentProcessId()) + L"_" + guid_digits(guid_text));
  if (!ensure_folder(words) || !ensure_folder(program_folder) || !ensure_folder(folder)) return false;
  *out = folder;
  return true;
}

void WebView::cleanup_stale_profiles(const std::wstring& program_folder) {
  try {
    // A folder of ours that was turned into a link is not listed through.
    if (is_reparse_point(program_folder) || is_reparse_point(parent_of(program_folder))) return;
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileExW(long_form(join(program_folder, L"*")).c_str(), FindExInfoBasic, &entry,
                                   FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
      const DWORD attributes = entry.dwFileAttributes;
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        names.emplace_back(entry.cFileName);
      }
    } while (FindNextFileW(find, &entry));
    FindClose(find);

    const DWORD self = GetCurrentProcessId();
    for (const std::wstring& name : names) {
      const uint32_t owner = profile_folder_owner(name);
      if (owner == 0 || owner == self || process_running(owner)) continue;
      delete_tree(join(program_folder, name));
    }
  } catch (...) {
    // Cleaning is a courtesy: whatever failed waits for the next time.
  }
}

void WebView::delete_profile_folder(const std::wstring& path) {
  if (path.empty()) return;
  try {
    const DWORD error = delete_tree(path);
    if (error != ERROR_SUCCESS) {
      log_printf(kLogLevelError, L"WebView profile cleanup failed: %.300ls error=%lu", path.c_str(),
                 static_cast<unsigned long>(error));
      return;
    }
    // The program's folder and the library's folder go when they are empty.
    const std::wstring program_folder = parent_of(path);
    if (!program_folder.empty() && RemoveDirectoryW(long_form(program_folder).c_str())) {
      const std::wstring words = parent_of(program_folder);
      if (!words.empty()) RemoveDirectoryW(long_form(words).c_str());
    }
  } catch (...) {
    log_printf(kLogLevelError, L"WebView profile cleanup threw: %.300ls; deferred to next initialization", path.c_str());
  }
}

}  // namespace mui
