#pragma once
// Helpers of the background-task tests: KIV.dll called as a script calls it,
// done and progress callbacks that record what they were told (and what the
// task's result and status were inside the done callback), and pumping the
// loop until a task has reported.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/loopback/loopback.h"
#include "tests/win/loop/script_calls.h"

namespace tasks_test {

using script::call;
using script::last_error;

// The task's result text as _UI_AsyncResult gives it (empty when unknown).
inline std::wstring result_of(int id) {
  const int length = call<int>("_UI_AsyncResult", id, static_cast<wchar_t*>(nullptr), 0);
  if (length <= 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  call<int>("_UI_AsyncResult", id, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// What the done callback saw.
struct Done {
  int status = -1;
  std::wstring result;     // _UI_AsyncResult inside the callback
  int status_inside = -1;  // _UI_AsyncStatus inside the callback
  uint64_t at_ms = 0;
};

struct Progress {
  uint64_t at_ms = 0;
  int64_t done = 0;
  int64_t total = 0;
};

inline std::map<int, Done>& done_records() {
  static std::map<int, Done> records;
  return records;
}
inline std::map<int, std::vector<Progress>>& progress_records() {
  static std::map<int, std::vector<Progress>> records;
  return records;
}

inline void __stdcall record_done(int id, int status) {
  Done& d = done_records()[id];
  d.status = status;
  d.result = result_of(id);
  d.status_inside = call<int>("_UI_AsyncStatus", id);
  d.at_ms = GetTickCount64();
}

inline void __stdcall record_progress(int id, int64_t done, int64_t total) {
  progress_records()[id].push_back(Progress{GetTickCount64(), done, total});
}

using DoneCallback = void(__stdcall*)(int, int);
using ProgressCallback = void(__stdcall*)(int, int64_t, int64_t);

// Pumps the loop until `ready` answers true or the time is up; false then.
template <class Ready>
bool pump_until(Ready ready, DWORD timeout_ms = 15000) {
  const uint64_t end = GetTickCount64() + timeout_ms;
  while (!ready()) {
    if (GetTickCount64() >= end) return false;
    if (call<int>("_UI_PumpOnce") <= 0) MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
  return true;
}

// Pumps until the task's done callback has run; its record, or a failure.
inline Done wait_done(int id, DWORD timeout_ms = 15000) {
  const bool arrived = pump_until([id] { return done_records().count(id) != 0; }, timeout_ms);
  EXPECT_TRUE(arrived) << "task " << id << " did not finish in time";
  return arrived ? done_records()[id] : Done{};
}

// A hidden library window for the tasks of one test, closed at its end.
class TaskWindow {
 public:
  TaskWindow() { handle_ = call<HWND>("_UI_WindowCreateEx", L"tasks", -1, -1, 200, 100, 0x0080); }
  ~TaskWindow() {
    if (handle_ != nullptr && IsWindow(handle_)) call<int>("_UI_WindowClose", handle_);
  }
  TaskWindow(const TaskWindow&) = delete;
  TaskWindow& operator=(const TaskWindow&) = delete;
  HWND get() const { return handle_; }

 private:
  HWND handle_ = nullptr;
};

inline int http_get(HWND window, const std::wstring& url, int timeout_ms = 0, int flags = 0,
                    DoneCallback done = &record_done) {
  return call<int>("_UI_HttpGetAsync", window, url.c_str(), timeout_ms, done, flags);
}

inline int download(HWND window, const std::wstring& url, const std::wstring& path, int flags = 0) {
  return call<int>("_UI_DownloadAsync", window, url.c_str(), path.c_str(), static_cast<ProgressCallback>(&record_progress),
                   static_cast<DoneCallback>(&record_done), flags);
}

// A fresh directory under the temporary folder, removed with its files at
// the end of the scope (one level of files, which is what the tests make).
class ScratchDirectory {
 public:
  explicit ScratchDirectory(const std::wstring& name) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    path_ = std::wstring(temp) + L"kiv-" + name + L"-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(path_.c_str(), nullptr);
  }
  ~ScratchDirectory() { remove_tree(path_); }
  const std::wstring& path() const { return path_; }
  std::wstring file(const std::wstring& name) const { return path_ + L"\\" + name; }
  // Names of the entries whose name contains `part`.
  std::vector<std::wstring> entries_containing(const std::wstring& part) const {
    std::vector<std::wstring> found;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((path_ + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return found;
    do {
      if (std::wstring(data.cFileName).find(part) != std::wstring::npos) found.push_back(data.cFileName);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return found;
  }

  static void remove_tree(const std::wstring& path) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring child = path + L"\\" + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          remove_tree(child);
        } else {
          DeleteFileW(child.c_str());
        }
      } while (FindNextFileW(find, &data));
      FindClose(find);
    }
    RemoveDirectoryW(path.c_str());
  }

 private:
  std::wstring path_;
};

inline bool write_file(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = bytes.empty() || (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                                    written == bytes.size());
  CloseHandle(file);
  return ok;
}

inline std::string read_file(const std::wstring& path) {
  std::string bytes;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  char buffer[65536];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) bytes.append(buffer, read);
  CloseHandle(file);
  return bytes;
}

// The server's byte pattern: byte i is i mod 256.
inline std::string pattern(std::size_t n) {
  std::string bytes(n, '\0');
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(i & 0xFF);
  return bytes;
}

}  // namespace tasks_test
