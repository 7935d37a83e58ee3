// The two workers that touch only the local file system: the digest of a file
// (MD5, SHA-1 or SHA-256 through the system's cryptographic provider) and
// the listing of a directory tree.
#include <windows.h>
#include <wincrypt.h>

#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "src/services/formats/directory_scan.h"
#include "src/services/formats/http_text.h"
#include "src/services/tasks/async_engine.h"

namespace mui {

namespace {

constexpr DWORD kHashBlockBytes = 65536;
constexpr int kHashMd5 = 0;
constexpr int kHashSha1 = 1;

// Values other than 0 and 1, negative ones included, select SHA-256, so no parameter is rejected
// here.
ALG_ID hash_algorithm(int parameter) {
  switch (parameter) {
    case kHashMd5: return CALG_MD5;
    case kHashSha1: return CALG_SHA1;
    default: return CALG_SHA_256;
  }
}

// Closes the file, destroys the hash and releases the provider on every path.
struct HashResources {
  HANDLE file = INVALID_HANDLE_VALUE;
  HCRYPTPROV provider = 0;
  HCRYPTHASH hash = 0;
  // The hash goes before its provider, because a hash handle is no longer valid once its provider
  // context is released.
  ~HashResources() {
    if (hash != 0) CryptDestroyHash(hash);
    if (provider != 0) CryptReleaseContext(provider, 0);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
};

// Memory from the aligned new[] must go back through the aligned delete[] with the same alignment,
// so the 32 here and in run_hash_task must change together.
struct AlignedBlock {
  void operator()(uint8_t* p) const { ::operator delete[](p, std::align_val_t(32)); }
};

// Feeds the directory walk from FindFirstFileW and FindNextFileW.
class FindFileLister final : public DirectoryLister {
 public:
  // False means the search could not be opened; a visitor that stops early still yields true.
  // Entries pass unfiltered, with "." and ".." where the system reports them.
  bool list(const std::wstring& path, const std::function<bool(const ScanEntry&)>& visit) override {
    pattern_.assign(path);
    pattern_ += L"\\*";
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(pattern_.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    do {
      ScanEntry entry;
      entry.name = data.cFileName;
      entry.directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      entry.reparse_point = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
      // The cast comes before the shift because shifting a 32-bit value by 32 is undefined. High 1
      // and low 5 give 4294967301.
      entry.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
      if (!visit(entry)) break;
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return true;
  }

 private:
  std::wstring pattern_;
};

}  // namespace

void run_hash_task(AsyncTask& task) {
  HashResources r;
  // Sharing reads alone makes the open fail while another handle has write access, and keeps new
  // writers out during the hashing.
  r.file = CreateFileW(task.address.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (r.file == INVALID_HANDLE_VALUE) {
    finish_task(task, kTaskFailed);
    return;
  }
  LARGE_INTEGER size{};
  // The size serves progress alone: the loop reads to the end of the file whatever total says.
  task.total.store(GetFileSizeEx(r.file, &size) ? size.QuadPart : 0);

  int status = kTaskFailed;
  // CRYPT_VERIFYCONTEXT avoids a stored key container, which hashing does not need; PROV_RSA_AES
  // is a provider type that offers SHA-256.
  if (CryptAcquireContextW(&r.provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT) &&
      CryptCreateHash(r.provider, hash_algorithm(task.parameter), 0, 0, &r.hash)) {
    post_task_progress(task, true);
    if (task.cancel.load()) {
      status = kTaskCancelled;
    } else {
      std::unique_ptr<uint8_t[], AlignedBlock> block(new (std::align_val_t(32)) uint8_t[kHashBlockBytes]);
      int64_t done = 0;
      for (;;) {
        DWORD read = 0;
        if (!ReadFile(r.file, block.get(), kHashBlockBytes, &read, nullptr)) break;
        // A successful read of zero bytes is the end of the file. A 150000-byte file takes reads
        // of 65536, 65536 and 18928 first; an empty file arrives here at once and gets the digest
        // of no data.
        if (read == 0) {
          BYTE digest[64];
          DWORD length = sizeof(digest);
          if (CryptGetHashParam(r.hash, HP_HASHVAL, digest, &length, 0)) {
            set_task_result(task, lower_hex(digest, length));
            status = kTaskSucceeded;
            post_task_progress(task, true);
          }
          break;
        }
        if (!CryptHashData(r.hash, block.get(), read, 0)) break;
        done += read;
        task.done.store(done);
        post_task_progress(task, false);
        if (task.cancel.load()) {
          status = kTaskCancelled;
          break;
        }
      }
    }
  }
  finish_task(task, status);
}

void run_scan_task(AsyncTask& task) {
  const std::wstring root = trim_trailing_separators(task.address);
  const DWORD attributes = root.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(root.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    finish_task(task, kTaskFailed);
    return;
  }
  post_task_progress(task, true);
  // Flags 0 descend; any other value descends only with bit 0.
  const bool descend = task.parameter == 0 || (task.parameter & 1) != 0;
  FindFileLister lister;
  // The callback only stores the running file count; this function posts progress before and after
  // the walk, not during it.
  ScanReport report = scan_directory_tree(root, descend, lister, task.cancel, [&task](uint64_t files) {
    task.done.store(static_cast<int64_t>(files));
  });
  switch (report.outcome) {
    case ScanOutcome::Cancelled: finish_task(task, kTaskCancelled); return;
    case ScanOutcome::LimitExceeded:
      set_task_result(task, kScanLimitText);
      finish_task(task, kTaskFailed);
      return;
    case ScanOutcome::Complete: break;
  }
  set_task_result(task, std::move(report.result));
  post_task_progress(task, true);
  finish_task(task, kTaskSucceeded);
}

}  // namespace mui
