/*
 * Checks scan_directory_tree against a directory tree held in memory, so that entry order, limits
 * and failures are exact. The scan tests fill a FakeTree with add and run the scan, which asks the
 * tree for one directory at a time through list. They then compare the report: an outcome, a byte
 * total and a text whose header gives file count and bytes before one line per listed file. The
 * tree records the paths it was asked for, which shows the directories entered.
 */
#include "src/services/formats/directory_scan.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace mui {
namespace {

// A directory tree in memory: every path maps to its entries in the order the
// "file system" reports them.
class FakeTree final : public DirectoryLister {
 public:
  struct Node {
    std::wstring name;
    bool directory = false;
    bool link = false;
    uint64_t size = 0;
  };
  void add(const std::wstring& directory, Node node) { tree_[directory].push_back(std::move(node)); }
  // A path that was never given an entry returns false and so stands for a directory that cannot
  // be listed, while a stop asked for by the visitor still returns true. The path is recorded
  // before the lookup, so failed attempts show up in listed too.
  bool list(const std::wstring& path, const std::function<bool(const ScanEntry&)>& visit) override {
    listed.push_back(path);
    auto found = tree_.find(path);
    if (found == tree_.end()) return false;
    // The dot entries come first and are marked as directories. A scan that followed them would
    // add paths to listed and break the expected order.
    for (const Node& node : {Node{L"."}, Node{L".."}}) {
      if (!visit(ScanEntry{node.name, true, false, 0})) return true;
    }
    for (const Node& node : found->second) {
      if (!visit(ScanEntry{node.name, node.directory, node.link, node.size})) break;
    }
    return true;
  }
  std::vector<std::wstring> listed;

 private:
  std::map<std::wstring, std::vector<Node>> tree_;
};

ScanReport scan(FakeTree& tree, bool descend = true, const ScanLimits& limits = {}) {
  std::atomic<bool> cancel{false};
  return scan_directory_tree(L"R", descend, tree, cancel, [](uint64_t) {}, limits);
}

TEST(DirectoryScan, EachDirectoryListsItsFilesBeforeItsFirstSubdirectory) {
  FakeTree tree;
  tree.add(L"R", {L"first", true});
  tree.add(L"R", {L"a.txt", false, false, 3});
  tree.add(L"R", {L"second", true});
  tree.add(L"R", {L"empty", false, false, 0});
  tree.add(L"R\\first", {L"inner", true});
  tree.add(L"R\\first", {L"b", false, false, 10});
  tree.add(L"R\\first\\inner", {L"c", false, false, 1});
  tree.add(L"R\\second", {L"d", false, false, 2});
  // Being both a directory and a link, this must appear neither in the result nor in listed. The
  // header covers 5 files and 3 + 0 + 10 + 1 + 2 = 16 bytes.
  tree.add(L"R", {L"link", true, true});
  const ScanReport report = scan(tree);
  EXPECT_EQ(report.outcome, ScanOutcome::Complete);
  EXPECT_EQ(report.result, L"5\t16\na.txt\t3\nempty\t0\nfirst\\b\t10\nfirst\\inner\\c\t1\nsecond\\d\t2\n");
  EXPECT_EQ(tree.listed, (std::vector<std::wstring>{L"R", L"R\\first", L"R\\first\\inner", L"R\\second"}))
      << "subdirectories are entered in the order found; links never";

  FakeTree top;
  top.add(L"R", {L"sub", true});
  top.add(L"R", {L"f", false, false, 1});
  EXPECT_EQ(scan(top, false).result, L"1\t1\nf\t1\n");
}

TEST(DirectoryScan, UnlistableDirectoriesContributeNothing) {
  FakeTree tree;
  // R reports this subdirectory, but it has no entries of its own, so list returns false for it
  // and the report still holds f.
  tree.add(L"R", {L"locked", true});
  tree.add(L"R", {L"f", false, false, 4});
  EXPECT_EQ(scan(tree).result, L"1\t4\nf\t4\n");
}

TEST(DirectoryScan, TheListingStopsAt20000LinesWhileTheHeaderCountsEverything) {
  FakeTree tree;
  for (int i = 0; i < 20005; ++i) tree.add(L"R", {L"f" + std::to_wstring(i), false, false, 1});
  const ScanReport report = scan(tree);
  EXPECT_EQ(report.outcome, ScanOutcome::Complete);
  EXPECT_EQ(report.result.substr(0, 12), L"20005\t20005\n");
  std::size_t lines = 0;
  for (wchar_t c : report.result) lines += c == L'\n';
  EXPECT_EQ(lines, 20001u);
}

TEST(DirectoryScan, ListingCharacterLimitClosesTheListingForGood) {
  FakeTree tree;
  tree.add(L"R", {std::wstring(10, L'a'), false, false, 1});   // 10 + 1 + 2 = 13 characters
  tree.add(L"R", {std::wstring(30, L'b'), false, false, 1});   // would pass the limit
  tree.add(L"R", {L"c", false, false, 1});                      // would fit, but the listing is closed
  ScanLimits limits;
  // The second line would need 33 characters on top of the first 13. The third needs 4 and would
  // reach only 17. The header still counts all 3 files.
  limits.max_listing_chars = 20;
  EXPECT_EQ(scan(tree, true, limits).result, L"3\t3\naaaaaaaaaa\t1\n");
}

TEST(DirectoryScan, LimitsFailTheScan) {
  // 128 levels below the root pass, 129 fail.
  for (int depth : {128, 129}) {
    SCOPED_TRACE(depth);
    FakeTree tree;
    std::wstring path = L"R";
    for (int level = 0; level < depth; ++level) {
      tree.add(path, {L"d", true});
      path += L"\\d";
    }
    tree.add(path, {L"leaf", false, false, 1});
    EXPECT_EQ(scan(tree).outcome, depth == 128 ? ScanOutcome::Complete : ScanOutcome::LimitExceeded);
  }
  FakeTree many;
  for (int i = 0; i < 4; ++i) many.add(L"R", {L"f" + std::to_wstring(i), false, false, 1});
  ScanLimits files;
  files.max_files = 3;
  EXPECT_EQ(scan(many, true, files).outcome, ScanOutcome::LimitExceeded);
  files.max_files = 4;
  EXPECT_EQ(scan(many, true, files).outcome, ScanOutcome::Complete);

  FakeTree wide;
  for (int i = 0; i < 5; ++i) wide.add(L"R", {L"d" + std::to_wstring(i), true});
  // R alone queues five subdirectories, so a limit equal to that number passes and one less fails.
  ScanLimits pending;
  pending.max_pending = 4;
  EXPECT_EQ(scan(wide, true, pending).outcome, ScanOutcome::LimitExceeded);
  pending.max_pending = 5;
  EXPECT_EQ(scan(wide, true, pending).outcome, ScanOutcome::Complete);
  ScanLimits chars;
  chars.max_pending_chars = 14;  // five paths of three characters
  EXPECT_EQ(scan(wide, true, chars).outcome, ScanOutcome::LimitExceeded);
  chars.max_pending_chars = 15;
  EXPECT_EQ(scan(wide, true, chars).outcome, ScanOutcome::Complete);
}

TEST(DirectoryScan, CancelStopsBetweenEntries) {
  FakeTree tree;
  for (int i = 0; i < 10; ++i) tree.add(L"R", {L"f" + std::to_wstring(i), false, false, 1});
  std::atomic<bool> cancel{false};
  uint64_t counted = 0;
  // The callback receives the running file count. Raising the flag at 3 and still reading 3
  // afterwards shows that no fourth file was counted, and a cancelled scan returns no partial
  // text.
  const ScanReport report = scan_directory_tree(L"R", true, tree, cancel, [&](uint64_t files) {
    counted = files;
    if (files == 3) cancel.store(true);
  });
  EXPECT_EQ(report.outcome, ScanOutcome::Cancelled);
  EXPECT_EQ(counted, 3u);
  EXPECT_TRUE(report.result.empty());
}

TEST(DirectoryScan, ByteTotalSaturates) {
  FakeTree tree;
  tree.add(L"R", {L"a", false, false, UINT64_MAX - 1});
  tree.add(L"R", {L"b", false, false, 5});
  // Plain 64-bit addition would wrap here to 3.
  const ScanReport report = scan(tree);
  EXPECT_EQ(report.bytes, UINT64_MAX);
}

TEST(DirectoryScan, TrailingSeparatorsAreTrimmed) {
  EXPECT_EQ(trim_trailing_separators(L"C:\\dir\\\\/"), L"C:\\dir");
  EXPECT_EQ(trim_trailing_separators(L"\\\\/"), L"");
  EXPECT_EQ(trim_trailing_separators(L"dir"), L"dir");
}

}  // namespace
}  // namespace mui
