#pragma once
// The walk of a directory scan, apart from the file system that feeds it: a
// depth-first walk on an explicit stack in which every directory lists its own
// files before its first subdirectory is entered, with the file count, the
// byte total and a listing of relative paths and sizes, all bounded.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace mui {

// One entry of a directory as the file system reports it.
struct ScanEntry {
  std::wstring_view name;
  bool directory = false;
  bool reparse_point = false;  // links and junctions are never entered
  uint64_t size = 0;
};

class DirectoryLister {
 public:
  virtual ~DirectoryLister() = default;
  // Calls `visit` for each entry of the directory at `path` in the file
  // system's order ("." and ".." included if the system reports them) until it
  // answers false. False when the directory cannot be listed.
  virtual bool list(const std::wstring& path, const std::function<bool(const ScanEntry&)>& visit) = 0;
};

struct ScanLimits {
  uint64_t max_files = 10000000;
  int max_depth = 128;                  // a directory this deep may not have subdirectories to enter
  std::size_t max_pending = 32768;      // directories waiting on the stack
  std::size_t max_pending_chars = 8388608;
  std::size_t max_lines = 20000;
  std::size_t max_listing_chars = 16777216;
};

enum class ScanOutcome { Complete, Cancelled, LimitExceeded };

struct ScanReport {
  ScanOutcome outcome = ScanOutcome::Complete;
  uint64_t files = 0;
  uint64_t bytes = 0;  // saturates at the largest 64-bit value
  // When complete: "<files>\t<bytes>\n" and one "<relative path>\t<size>\n"
  // per listed file.
  std::wstring result;
};

// The root without its trailing backslashes and slashes.
std::wstring trim_trailing_separators(std::wstring_view path);

// Walks the tree under `root` (already trimmed and known to be a directory).
// `descend` enters subdirectories. `cancel` is polled before every directory
// and entry; `on_count` hears the file count after every file.
ScanReport scan_directory_tree(const std::wstring& root, bool descend, DirectoryLister& lister,
                               const std::atomic<bool>& cancel, const std::function<void(uint64_t)>& on_count,
                               const ScanLimits& limits = {});

}  // namespace mui
