// Timing of the background services under Wine, each beside the bare platform
// calls doing the same work in the same run:
//  - hashing a 256 MiB file with _UI_FileHashAsync (SHA-256) beside a raw
//    CryptoAPI loop over the same file with the same 64 KiB reads;
//  - 100 GETs of 1 MiB from the loopback server with _UI_HttpGetAsync, one
//    after the other, beside a bare synchronous WinHTTP loop;
//  - scanning a tree of 100,000 files with _UI_DirScanAsync beside a bare
//    FindFirstFileW walk that counts the files and their bytes;
//  - a hit in the decoded-image cache beside a locked hash-map lookup of the
//    same key.
// The library is driven through KIV.dll as a script drives it (start, then
// _UI_PumpOnce until the done callback ran); the cache hit is timed on the
// runtime linked in. Each figure is the median of several rounds. The network
// figure needs the loopback server (cmake/loopback-fixture.sh start <dir> and
// KIV_LOOPBACK_DIR=<dir>).
#include <windows.h>
#include <wincodec.h>
#include <wincrypt.h>
#include <winhttp.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/win/bench_timing.h"
#include "bench/win/dll_bench.h"
#include "src/services/formats/image_rules.h"
#include "src/services/images/image_decoder.h"
#include "tests/support/loopback/loopback.h"
#include "tests/support/picture_files.h"

namespace {

using bench::check;
using dll_bench::call;
using dll_bench::median;
using dll_bench::now_seconds;

constexpr int kRounds = 3;

std::wstring temp_path(const std::wstring& name) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  return std::wstring(temp) + name;
}

// ---- the library through the DLL --------------------------------------------------

// A task's result text, as _UI_AsyncResult gives it while its done callback runs.
std::wstring task_result(int id) {
  const int length = call<int>("_UI_AsyncResult", id, static_cast<wchar_t*>(nullptr), 0);
  if (length <= 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  call<int>("_UI_AsyncResult", id, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

int g_done_id = 0;
int g_done_status = -1;
// The result is copied out only where a step checks it, so that the copy is
// not timed with the other steps.
bool g_keep_result = false;
std::wstring g_done_result;
void __stdcall on_done(int id, int status) {
  g_done_id = id;
  g_done_status = status;
  g_done_result = g_keep_result ? task_result(id) : std::wstring();
}

// Runs one task to its end; its status.
template <class Start>
int run_task(Start start) {
  g_done_id = 0;
  const int id = start();
  if (id <= 0) {
    std::fprintf(stderr, "the task was refused (code %d)\n", call<int>("_UI_GetLastError"));
    ExitProcess(3);
  }
  // Waits for messages as a script's loop does, without polling.
  while (g_done_id != id) {
    if (call<int>("_UI_PumpOnce") <= 0) MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
  }
  return g_done_status;
}

void report(const char* what, double library, double bare, const char* bare_name, const char* unit = "s") {
  std::printf("%-40s library %9.3f %s   %-18s %9.3f %s", what, library, unit, bare_name, bare, unit);
  if (bench::ratios_hold()) std::printf("   ratio %.3f", library / bare);
  std::printf("\n");
}

// ---- hashing ---------------------------------------------------------------------------

constexpr DWORD kBlock = 65536;

// Writes `size` bytes of a fixed pattern to `path`, unless a file of that size
// is there already. False when the file could not be written whole.
bool make_big_file(const std::wstring& path, uint64_t size) {
  WIN32_FILE_ATTRIBUTE_DATA info{};
  if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &info) &&
      ((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow) == size) {
    return true;
  }
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::vector<uint8_t> block(1 << 20);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 31 + 7);
  uint64_t written = 0;
  while (written < size) {
    const DWORD wanted = static_cast<DWORD>(std::min<uint64_t>(block.size(), size - written));
    DWORD n = 0;
    if (!WriteFile(file, block.data(), wanted, &n, nullptr) || n != wanted) break;
    written += n;
  }
  const bool closed = CloseHandle(file) != FALSE;
  if (written == size && closed) return true;
  // A file cut short would be taken as whole by the next run's size check.
  DeleteFileW(path.c_str());
  return false;
}

// The SHA-256 of the file through raw CryptoAPI calls with the library's
// block size: its seconds and, in `digest`, the lower-case hex digest (empty
// when a call failed or the file was not read to its end).
double raw_hash(const std::wstring& path, uint64_t size, std::wstring& digest) {
  digest.clear();
  const double start = now_seconds();
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  HCRYPTPROV provider = 0;
  HCRYPTHASH hash = 0;
  bool ok = file != INVALID_HANDLE_VALUE &&
            CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT) &&
            CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash);
  uint64_t total = 0;
  std::vector<uint8_t> block(kBlock);
  while (ok) {
    DWORD read = 0;
    if (!ReadFile(file, block.data(), kBlock, &read, nullptr)) ok = false;
    if (!ok || read == 0) break;
    total += read;
    ok = CryptHashData(hash, block.data(), read, 0) != FALSE;
  }
  BYTE value[32];
  DWORD length = sizeof(value);
  ok = ok && total == size && CryptGetHashParam(hash, HP_HASHVAL, value, &length, 0) && length == sizeof(value);
  const double seconds = now_seconds() - start;
  if (hash != 0) CryptDestroyHash(hash);
  if (provider != 0) CryptReleaseContext(provider, 0);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  if (ok) {
    static const wchar_t kHex[] = L"0123456789abcdef";
    for (BYTE b : value) {
      digest += kHex[b >> 4];
      digest += kHex[b & 15];
    }
  }
  return seconds;
}

void bench_hash(HWND window) {
  const std::wstring path = temp_path(L"kiv-bench-256mib.bin");
  constexpr uint64_t kSize = 256ull << 20;
  if (!check(make_big_file(path, kSize), "the 256 MiB file was written")) return;
  std::wstring expected;
  raw_hash(path, kSize, expected);  // warms the file cache for both
  if (!check(!expected.empty(), "the raw CryptoAPI loop hashed the whole file")) return;
  g_keep_result = true;  // a 64-character digest: its copy is within the noise
  std::vector<double> library, bare;
  for (int round = 0; round < kRounds; ++round) {
    const double start = now_seconds();
    const int status = run_task([&] {
      return call<int>("_UI_FileHashAsync", window, path.c_str(), 2, static_cast<void(__stdcall*)(int, int)>(&on_done));
    });
    library.push_back(now_seconds() - start);
    check(status == 1, "the library hashed the file (status %d)", status);
    check(g_done_result == expected, "the library's digest is the raw loop's");
    std::wstring digest;
    bare.push_back(raw_hash(path, kSize, digest));
    check(digest == expected, "the raw CryptoAPI loop hashed the whole file again to the same digest");
  }
  g_keep_result = false;
  report("hash 256 MiB (SHA-256)", median(library), median(bare), "raw CryptoAPI");
  DeleteFileW(path.c_str());
}

// ---- HTTP ---------------------------------------------------------------------------

constexpr int kRequests = 100;
const wchar_t kMegabytePath[] = L"/bytes?n=1048576&fill=61";

// One GET of the megabyte with bare synchronous WinHTTP calls; its seconds.
double bare_get(int port) {
  const double start = now_seconds();
  std::vector<uint8_t> body;
  HINTERNET session = WinHttpOpen(L"bench", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, nullptr, nullptr, 0);
  HINTERNET connection = WinHttpConnect(session, L"127.0.0.1", static_cast<INTERNET_PORT>(port), 0);
  HINTERNET request = WinHttpOpenRequest(connection, L"GET", kMegabytePath, nullptr, nullptr, nullptr, 0);
  if (WinHttpSendRequest(request, nullptr, 0, nullptr, 0, 0, 0) && WinHttpReceiveResponse(request, nullptr)) {
    DWORD available = 0;
    while (WinHttpQueryDataAvailable(request, &available) && available > 0) {
      const std::size_t before = body.size();
      body.resize(before + available);
      DWORD read = 0;
      if (!WinHttpReadData(request, body.data() + before, available, &read) || read == 0) break;
      body.resize(before + read);
    }
  }
  check(body.size() == 1048576, "the bare GET read the megabyte (%zu bytes)", body.size());
  WinHttpCloseHandle(request);
  WinHttpCloseHandle(connection);
  WinHttpCloseHandle(session);
  return now_seconds() - start;
}

void bench_http(HWND window) {
  if (!loopback::available()) {
    std::printf("%-40s skipped: no loopback server (KIV_LOOPBACK_DIR)\n", "100 GETs of 1 MiB");
    return;
  }
  const std::wstring url = loopback::http_url(kMegabytePath);
  // Library and bare GETs take turns, so that both meet the same load.
  std::vector<double> library, bare;
  for (int round = 0; round < kRounds; ++round) {
    double library_total = 0.0;
    double bare_total = 0.0;
    for (int i = 0; i < kRequests; ++i) {
      const double start = now_seconds();
      const int status = run_task([&] {
        return call<int>("_UI_HttpGetAsync", window, url.c_str(), 0, static_cast<void(__stdcall*)(int, int)>(&on_done),
                         0);
      });
      library_total += now_seconds() - start;
      check(status == 1, "the library's GET ended well (status %d)", status);
      bare_total += bare_get(loopback::ports().http);
    }
    library.push_back(library_total);
    bare.push_back(bare_total);
  }
  report("100 GETs of 1 MiB, one at a time", median(library), median(bare), "bare WinHTTP");
}

// ---- directory scan -------------------------------------------------------------------

constexpr int kDirectories = 100;
constexpr int kFilesPerDirectory = 1000;

bool make_tree(const std::wstring& root) {
  const std::wstring marker = root + L"\\complete";
  if (GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  CreateDirectoryW(root.c_str(), nullptr);
  for (int d = 0; d < kDirectories; ++d) {
    const std::wstring dir = root + L"\\d" + std::to_wstring(d);
    CreateDirectoryW(dir.c_str(), nullptr);
    for (int f = 0; f < kFilesPerDirectory; ++f) {
      const std::wstring file = dir + L"\\f" + std::to_wstring(f);
      HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (h == INVALID_HANDLE_VALUE) return false;
      CloseHandle(h);
    }
  }
  HANDLE h = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  CloseHandle(h);
  return true;
}

double bare_walk(const std::wstring& root, uint64_t* files, uint64_t* total_bytes) {
  const double start = now_seconds();
  uint64_t count = 0;
  uint64_t bytes = 0;
  std::vector<std::wstring> stack{root};
  while (!stack.empty()) {
    const std::wstring dir = std::move(stack.back());
    stack.pop_back();
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) continue;
    do {
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (wcscmp(data.cFileName, L".") != 0 && wcscmp(data.cFileName, L"..") != 0) {
          stack.push_back(dir + L"\\" + data.cFileName);
        }
      } else {
        ++count;
        bytes += (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
      }
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }
  *files = count;
  *total_bytes = bytes;
  return now_seconds() - start;
}

void remove_tree(const std::wstring& root) {
  for (int d = 0; d < kDirectories; ++d) {
    const std::wstring dir = root + L"\\d" + std::to_wstring(d);
    for (int f = 0; f < kFilesPerDirectory; ++f) DeleteFileW((dir + L"\\f" + std::to_wstring(f)).c_str());
    RemoveDirectoryW(dir.c_str());
  }
  DeleteFileW((root + L"\\complete").c_str());
  RemoveDirectoryW(root.c_str());
}

void bench_scan(HWND window) {
  const std::wstring root = temp_path(L"kiv-bench-tree");
  if (!make_tree(root)) {
    std::printf("scan: could not make the tree\n");
    return;
  }
  uint64_t files = 0;
  uint64_t bytes = 0;
  bare_walk(root, &files, &bytes);  // warms the directory cache for both
  std::vector<double> library, bare;
  for (int round = 0; round < kRounds; ++round) {
    const double start = now_seconds();
    const int status = run_task([&] {
      return call<int>("_UI_DirScanAsync", window, root.c_str(), 0, static_cast<void(__stdcall*)(int, int)>(&on_done));
    });
    library.push_back(now_seconds() - start);
    check(status == 1, "the library scanned the tree (status %d)", status);
    bare.push_back(bare_walk(root, &files, &bytes));
    check(files == uint64_t{kDirectories} * kFilesPerDirectory + 1, "the bare walk counted every file (%llu)",
          static_cast<unsigned long long>(files));
  }
  report("scan of 100,000 files", median(library), median(bare), "bare FindFirstFileW");
  remove_tree(root);
}

// ---- decoded-image cache hit ------------------------------------------------------------

void bench_cache_hit() {
  const std::wstring path = temp_path(L"kiv-bench-picture.png");
  if (!picture_files::write_picture(path, 64, 64, 0xFF3080C0, 0xFF3080C0, GUID_ContainerFormatPng)) {
    std::printf("cache hit: could not write the picture\n");
    return;
  }
  HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  auto token = std::make_shared<mui::Window::LifetimeState>();
  const std::wstring key = mui::decoder_cache_key(path, 64, 64, 0);
  mui::ImageDecoder::request(path, key, nullptr, 64, 64, 0, window, token);
  mui::SharedPixels pixels;
  while (mui::ImageDecoder::lookup(key, &pixels) != 1) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(1);
  }
  constexpr int kLookups = 1000000;
  std::mutex mutex;
  std::unordered_map<std::wstring, mui::SharedPixels> map{{key, pixels}};
  std::vector<double> library, bare;
  for (int round = 0; round < kRounds; ++round) {
    double start = now_seconds();
    for (int i = 0; i < kLookups; ++i) {
      mui::SharedPixels hit;
      mui::ImageDecoder::lookup(key, &hit);
    }
    library.push_back((now_seconds() - start) * 1e9 / kLookups);
    start = now_seconds();
    for (int i = 0; i < kLookups; ++i) {
      std::lock_guard<std::mutex> lock(mutex);
      mui::SharedPixels hit = map.find(key)->second;
    }
    bare.push_back((now_seconds() - start) * 1e9 / kLookups);
  }
  report("decoded-image cache hit", median(library), median(bare), "locked map find", "ns");
  mui::ImageDecoder::shutdown();
  DestroyWindow(window);
  DeleteFileW(path.c_str());
}

}  // namespace

// Arguments name the figures to take (hash, http, scan, cache); none takes all.
int main(int argc, char** argv) {
  auto wanted = [&](const char* name) {
    if (argc < 2) return true;
    for (int i = 1; i < argc; ++i) {
      if (std::strcmp(argv[i], name) == 0) return true;
    }
    return false;
  };
  HWND window = call<HWND>("_UI_WindowCreateEx", L"bench", -1, -1, 200, 100, 0x0080);
  if (!check(window != nullptr, "the library window was made")) return bench::exit_code();
  if (wanted("hash")) bench_hash(window);
  if (wanted("http")) bench_http(window);
  if (wanted("scan")) bench_scan(window);
  if (wanted("cache")) bench_cache_hit();
  call<int>("_UI_WindowClose", window);
  return bench::exit_code();
}
