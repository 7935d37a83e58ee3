// File hashes and directory scans on real files.
#include <string>

#include "tests/win/tasks/tasks_support.h"

namespace {

using namespace tasks_test;

// Drives the exported file-hash and directory-scan starters and checks the status and text that
// come back. A starter returns a positive id for an accepted task and 0 for refused arguments; the
// outcome of an accepted task arrives later through record_done, and wait_done looks it up by id.
// Bad contents or paths on disk therefore show up as kFailed in a completion, while a null or
// empty path shows up at once in last_error.
constexpr int kSucceeded = 1;
constexpr int kFailed = 2;

// Callers pass temporary strings that die at the end of their statement, so the tests rely on the
// library not needing the pointer once the starter has returned.
int hash(HWND window, const std::wstring& path, int algorithm) {
  return call<int>("_UI_FileHashAsync", window, path.c_str(), algorithm, static_cast<DoneCallback>(&record_done));
}

int scan(HWND window, const std::wstring& path, int flags) {
  return call<int>("_UI_DirScanAsync", window, path.c_str(), flags, static_cast<DoneCallback>(&record_done));
}

TEST(FileTasks, HashVectors) {
  TaskWindow window;
  ScratchDirectory dir(L"hash");
  ASSERT_TRUE(write_file(dir.file(L"empty"), ""));
  ASSERT_TRUE(write_file(dir.file(L"abc"), "abc"));
  struct Case {
    const wchar_t* file;
    int algorithm;
    const wchar_t* digest;
  };
  const Case cases[] = {
      {L"empty", 0, L"d41d8cd98f00b204e9800998ecf8427e"},
      {L"abc", 0, L"900150983cd24fb0d6963f7d28e17f72"},
      {L"empty", 1, L"da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {L"abc", 1, L"a9993e364706816aba3e25717850c26c9cd0d89d"},
      {L"empty", 2, L"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {L"abc", 2, L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {L"abc", 5, L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},  // any other: SHA-256
      {L"abc", -1, L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "algorithm " << c.algorithm);
    const int id = hash(window.get(), dir.file(c.file), c.algorithm);
    ASSERT_GT(id, 0);
    const Done d = wait_done(id);
    EXPECT_EQ(d.status, kSucceeded);
    EXPECT_EQ(d.result, c.digest);
  }
  const int missing = hash(window.get(), dir.file(L"missing"), 0);
  EXPECT_EQ(wait_done(missing).status, kFailed);
  // Waits a second time on the same id, so the record has to survive the first wait.
  EXPECT_EQ(wait_done(missing).result, L"");
  // The cast gives both list elements the type const wchar_t*; a bare nullptr beside L"" would not
  // deduce.
  for (const wchar_t* bad : {static_cast<const wchar_t*>(nullptr), L""}) {
    EXPECT_EQ(call<int>("_UI_FileHashAsync", window.get(), bad, 0, static_cast<DoneCallback>(nullptr)), 0);
    EXPECT_EQ(last_error(), 4);
    EXPECT_EQ(call<int>("_UI_DirScanAsync", window.get(), bad, 0, static_cast<DoneCallback>(nullptr)), 0);
    EXPECT_EQ(last_error(), 4);
  }
}

TEST(FileTasks, ScanListsEachDirectoryBeforeItsSubdirectories) {
  TaskWindow window;
  ScratchDirectory dir(L"scan");
  const std::wstring& root = dir.path();
  // Parents come first because CreateDirectoryW makes only the last component of a path.
  CreateDirectoryW((root + L"\\sub").c_str(), nullptr);
  CreateDirectoryW((root + L"\\sub\\deeper").c_str(), nullptr);
  ASSERT_TRUE(write_file(root + L"\\a.txt", "abc"));
  ASSERT_TRUE(write_file(root + L"\\sub\\b.txt", ""));
  ASSERT_TRUE(write_file(root + L"\\sub\\deeper\\c.bin", "12345"));

  struct Case {
    const char* name;
    std::wstring path;
    int flags;
    int status;
    std::wstring listing;
  };
  // The header holds the file count and the byte total, 3 + 0 + 5 = 8; then each file has its path
  // relative to the root and its size. Directories get no line of their own.
  const std::wstring all = L"3\t8\na.txt\t3\nsub\\b.txt\t0\nsub\\deeper\\c.bin\t5\n";
  const Case cases[] = {
      {"flags 0 descend", root, 0, kSucceeded, all},
      {"bit 0 descends", root, 3, kSucceeded, all},
      {"flags 2 list the top only", root, 2, kSucceeded, L"1\t3\na.txt\t3\n"},
      {"trailing separators are trimmed", root + L"\\\\/", 0, kSucceeded, all},
      {"separators only", L"\\\\", 0, kFailed, L""},
      {"a file is not a directory", root + L"\\a.txt", 0, kFailed, L""},
      {"missing directory", root + L"\\missing", 0, kFailed, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int id = scan(window.get(), c.path, c.flags);
    ASSERT_GT(id, 0);
    // A scan never knows its total: its progress is -1 with code 8 until the
    // window has handled its completion.
    EXPECT_EQ(call<int>("_UI_AsyncProgress", id), -1);
    // Both checks have to precede wait_done, which lets the completion through.
    EXPECT_EQ(last_error(), 8);
    const Done d = wait_done(id);
    EXPECT_EQ(d.status, c.status);
    EXPECT_EQ(d.result, c.listing);
  }
}

TEST(FileTasks, ScanOfATreeDeeperThan128Fails) {
  TaskWindow window;
  ScratchDirectory dir(L"deep");
  // 128 levels below the root pass; 129 fail.
  std::wstring path = dir.path();
  // Each level adds two characters, 256 in all, so with the root's own length the deepest paths
  // pass the classic MAX_PATH of 260.
  for (int depth = 1; depth <= 128; ++depth) {
    path += L"\\d";
    ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr)) << depth;
  }
  ASSERT_TRUE(write_file(path + L"\\leaf", "x"));
  int id = scan(window.get(), dir.path(), 0);
  Done d = wait_done(id);
  EXPECT_EQ(d.status, kSucceeded);
  EXPECT_EQ(d.result.substr(0, 4), L"1\t1\n");

  // One empty directory at level 129 is enough: the scan fails as a whole and reports the limit
  // instead of the leaf it could list before.
  ASSERT_TRUE(CreateDirectoryW((path + L"\\d").c_str(), nullptr));
  id = scan(window.get(), dir.path(), 0);
  d = wait_done(id);
  EXPECT_EQ(d.status, kFailed);
  EXPECT_EQ(d.result, L"KIV_ERR_LIMIT_EXCEEDED: directory scan");
}

}  // namespace
