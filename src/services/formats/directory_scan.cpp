/*
 * Pops one directory at a time, lets the lister feed its entries to a callback that counts files,
 * sums sizes and writes listing lines, then pushes the subdirectories gathered on the way. The
 * callback can only end a listing, so it notes a cancellation or an exceeded file limit in flags
 * that become the outcome after the lister returns. The listing joins the report at the very end,
 * so an early stop leaves the result empty but keeps the counts so far.
 */
#include "src/services/formats/directory_scan.h"

#include <vector>

namespace mui {
namespace {

struct Pending {
  std::wstring relative;  // every component preceded by a backslash; empty for the root
  int depth = 0;
};

}  // namespace

// Relative paths begin with a backslash, so a root ending in one would double it. A path made of
// separators alone becomes empty.
std::wstring trim_trailing_separators(std::wstring_view path) {
  std::size_t end = path.size();
  while (end > 0 && (path[end - 1] == L'\\' || path[end - 1] == L'/')) --end;
  return std::wstring(path.substr(0, end));
}

ScanReport scan_directory_tree(const std::wstring& root, bool descend, DirectoryLister& lister,
                               const std::atomic<bool>& cancel, const std::function<void(uint64_t)>& on_count,
                               const ScanLimits& limits) {
  ScanReport report;
  std::wstring listing;
  std::size_t lines = 0;
  bool listing_closed = false;
  std::size_t pending_chars = 0;
  std::vector<Pending> stack;
  stack.push_back(Pending{});
  std::vector<std::wstring> subdirectories;
  std::wstring directory;

  auto stop = [&](ScanOutcome outcome) {
    report.outcome = outcome;
    return report;
  };

  while (!stack.empty()) {
    if (cancel.load(std::memory_order_relaxed)) return stop(ScanOutcome::Cancelled);
    Pending current = std::move(stack.back());
    stack.pop_back();
    pending_chars = pending_chars > current.relative.size() ? pending_chars - current.relative.size() : 0;

    subdirectories.clear();
    bool cancelled = false;
    bool over_limit = false;
    directory = root;
    directory += current.relative;
    lister.list(directory, [&](const ScanEntry& entry) {
      if (cancel.load(std::memory_order_relaxed)) {
        cancelled = true;
        return false;
      }
      // Entering these would list the same directory again or climb above the root.
      if (entry.name == L"." || entry.name == L"..") return true;
      if (entry.directory) {
        if (descend && !entry.reparse_point) {
          std::wstring child = current.relative;
          child += L'\\';
          child += entry.name;
          subdirectories.push_back(std::move(child));
        }
        return true;
      }
      if (++report.files > limits.max_files) {
        over_limit = true;
        return false;
      }
      report.bytes = report.bytes > UINT64_MAX - entry.size ? UINT64_MAX : report.bytes + entry.size;
      on_count(report.files);
      if (!listing_closed && lines < limits.max_lines) {
        const std::wstring size = std::to_wstring(entry.size);
        // The relative path without its leading backslash.
        const std::size_t path_length = current.relative.empty() ? entry.name.size()
                                                                 : current.relative.size() + entry.name.size();
        // The dropped leading backslash and the added separator cancel out: "\a" and "b.txt" give
        // 2 + 5 = 7, the length of "a\b.txt". The 2 is the tab and newline. Once closed, the
        // listing stays closed even for shorter lines, while counting goes on.
        if (listing.size() + path_length + size.size() + 2 > limits.max_listing_chars) {
          listing_closed = true;
        } else {
          if (!current.relative.empty()) {
            listing.append(current.relative, 1, std::wstring::npos);
            listing += L'\\';
          }
          listing += entry.name;
          listing += L'\t';
          listing += size;
          listing += L'\n';
          ++lines;
        }
      }
      return true;
    });
    if (cancelled) return stop(ScanOutcome::Cancelled);
    if (over_limit) return stop(ScanOutcome::LimitExceeded);
    // The root has depth 0. Files at the deepest level are still counted before this stops the
    // walk.
    if (current.depth >= limits.max_depth && !subdirectories.empty()) return stop(ScanOutcome::LimitExceeded);
    // Pushed in reverse so that the first one found is entered first.
    for (auto it = subdirectories.rbegin(); it != subdirectories.rend(); ++it) {
      // Checking before adding keeps pending_chars within its limit, so the subtraction cannot
      // wrap.
      if (stack.size() >= limits.max_pending || it->size() > limits.max_pending_chars - pending_chars) {
        return stop(ScanOutcome::LimitExceeded);
      }
      pending_chars += it->size();
      stack.push_back(Pending{std::move(*it), current.depth + 1});
    }
  }
  report.result = std::to_wstring(report.files);
  report.result += L'\t';
  report.result += std::to_wstring(report.bytes);
  report.result += L'\n';
  report.result += listing;
  return report;
}

}  // namespace mui
