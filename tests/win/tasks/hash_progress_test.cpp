// The progress a long file hash posts, seen by a window of its own on the
// runtime itself: a bounded number of messages however many blocks the file
// has, counters that never go back, and a last report of the whole file.
#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <thread>

#include "src/core/window/messages.h"
#include "src/services/tasks/async_engine.h"
#include "tests/win/tasks/tasks_support.h"

namespace {

using namespace tasks_test;

struct Seen {
  mui::AsyncTask* task = nullptr;
  std::vector<Progress> steps;
  bool done = false;
};
Seen g_seen;

// Reads the counters when the message arrives and lets the worker post
// again, as the library's own windows do.
LRESULT CALLBACK record_messages(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == mui::WM_KIV_ASYNC_PROGRESS && g_seen.task != nullptr) {
    g_seen.task->progress_pending.store(false);
    g_seen.steps.push_back(Progress{GetTickCount64(), g_seen.task->done.load(), g_seen.task->total.load()});
    return 0;
  }
  if (message == mui::WM_KIV_ASYNC_DONE) {
    g_seen.done = true;
    return 0;
  }
  return DefWindowProcW(window, message, w, l);
}

std::wstring sha256_of(const std::string& bytes) {
  HCRYPTPROV provider = 0;
  HCRYPTHASH hash = 0;
  std::wstring hex;
  if (CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT) &&
      CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash) &&
      CryptHashData(hash, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()), 0)) {
    BYTE digest[32];
    DWORD length = sizeof(digest);
    if (CryptGetHashParam(hash, HP_HASHVAL, digest, &length, 0)) {
      for (DWORD i = 0; i < length; ++i) {
        wchar_t pair[3];
        swprintf(pair, 3, L"%02x", digest[i]);
        hex += pair;
      }
    }
  }
  if (hash != 0) CryptDestroyHash(hash);
  if (provider != 0) CryptReleaseContext(provider, 0);
  return hex;
}

TEST(HashProgress, ALargeFilePostsBoundedProgressEndingAtItsSize) {
  WNDCLASSW type{};
  type.lpfnWndProc = &record_messages;
  type.hInstance = GetModuleHandleW(nullptr);
  type.lpszClassName = L"kiv-hash-progress-test";
  ASSERT_NE(RegisterClassW(&type), 0);
  HWND window = CreateWindowExW(0, type.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, type.hInstance,
                                nullptr);
  ASSERT_NE(window, nullptr);
  ScratchDirectory dir(L"hashprogress");
  struct Case {
    const char* name;
    std::size_t size;
  };
  // Sizes that end inside a block, on a block boundary and in the first block.
  const Case cases[] = {{"48 MiB and 3 bytes", 48 * 1048576 + 3}, {"32 MiB", 32 * 1048576}, {"70,000 bytes", 70000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes(c.size, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131) >> 7);
    const std::wstring path = dir.file(L"big.bin");
    ASSERT_TRUE(write_file(path, bytes));

    auto task = mui::make_async_task();
    task->kind = mui::kTaskFileHash;
    task->window = window;
    task->address = path;
    task->parameter = 2;
    g_seen = Seen{task.get()};
    const uint64_t started = GetTickCount64();
    std::thread worker([&task] { mui::run_hash_task(*task); });
    MSG message;
    while (!g_seen.done && GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    worker.join();
    const uint64_t elapsed = GetTickCount64() - started;

    EXPECT_EQ(task->status.load(), mui::kTaskSucceeded);
    EXPECT_EQ(task->result, sha256_of(bytes));
    const std::vector<Progress>& steps = g_seen.steps;
    // A message shows the counters when it is handled, so a quick hash may
    // show only its end.
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back().done, static_cast<int64_t>(c.size)) << "the last report is the whole file";
    EXPECT_EQ(steps.back().total, static_cast<int64_t>(c.size));
    for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_LE(steps[i - 1].done, steps[i].done);
    // At most about 30 a second besides the first and the last.
    EXPECT_LE(steps.size(), elapsed * 30 / 1000 + 3) << steps.size() << " progress messages in " << elapsed << " ms";
    DeleteFileW(path.c_str());
  }
  g_seen = Seen{};
  DestroyWindow(window);
  UnregisterClassW(type.lpszClassName, type.hInstance);
}

}  // namespace
