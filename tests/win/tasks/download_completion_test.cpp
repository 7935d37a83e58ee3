// The last step of a download, on the runtime itself: a cancel that arrives
// before the part file replaces the destination leaves the destination alone
// and reports cancelled; once replaced, the download has succeeded.
#include "src/services/tasks/async_engine.h"
#include "src/services/tasks/http_task.h"
#include "tests/win/tasks/tasks_support.h"

namespace {

using namespace tasks_test;

void write_part(mui::TempPartFile& part, const std::string& bytes) {
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(part.handle(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
}

TEST(DownloadCompletion, CancelBeforeTheRenameKeepsTheDestination) {
  ScratchDirectory dir(L"complete");
  const std::wstring target = dir.file(L"file.bin");
  struct Case {
    const char* name;
    bool cancelled;
    int status;
    std::string content;
  };
  for (const Case& c : {Case{"cancelled first", true, 3, "old"}, Case{"not cancelled", false, 1, "new"}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(write_file(target, "old"));
    auto task = mui::make_async_task();
    task->kind = mui::kTaskDownload;
    task->path = target;
    task->cancel.store(c.cancelled);
    {
      mui::TempPartFile part;
      ASSERT_TRUE(part.create(target));
      write_part(part, "new");
      EXPECT_EQ(mui::complete_download(*task, part), c.status);
      part.remove();
    }
    // A cancel after the rename changes nothing any more.
    task->cancel.store(true);
    EXPECT_EQ(read_file(target), c.content);
    EXPECT_EQ(task->result, c.status == 1 ? target : L"");  // no other thread has the task
    EXPECT_TRUE(dir.entries_containing(L".kiv-part-").empty());
  }
}

TEST(DownloadCompletion, PartFilesAreNamedBesideTheirDestination) {
  ScratchDirectory dir(L"partname");
  const std::wstring target = dir.file(L"out.dat");
  mui::TempPartFile part;
  ASSERT_TRUE(part.create(target));
  const std::wstring name = part.path();
  ASSERT_EQ(name.size(), target.size() + 10 + 32 + 4);
  EXPECT_EQ(name.substr(0, target.size() + 10), target + L".kiv-part-");
  EXPECT_EQ(name.substr(name.size() - 4), L".tmp");
  EXPECT_EQ(name.find_first_not_of(L"0123456789abcdef", target.size() + 10), name.size() - 4);
  EXPECT_NE(GetFileAttributesW(name.c_str()), INVALID_FILE_ATTRIBUTES);
  part.remove();
  EXPECT_EQ(GetFileAttributesW(name.c_str()), INVALID_FILE_ATTRIBUTES);
  mui::TempPartFile none;
  EXPECT_FALSE(none.create(L""));
}

}  // namespace
