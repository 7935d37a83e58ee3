// The task registry as scripts see it: ids, the result that can be read only
// until the done callback returns, the registry's limit, the count of active
// tasks, cancels of unknown ids, tasks of a destroyed window, and shutdown
// with queued and running tasks.
#include <set>
#include <string>

#include "tests/win/tasks/tasks_support.h"

namespace {

using namespace tasks_test;
using loopback::http_url;

constexpr int kSucceeded = 1;
constexpr int kFailed = 2;

int missing_file_hash(HWND window, DoneCallback done = &record_done) {
  return call<int>("_UI_FileHashAsync", window, L"kiv-no-such-file", 0, done);
}

TEST(TaskEngine, IdsIncreaseAndTheResultLivesUntilTheDoneCallbackReturns) {
  TaskWindow window;
  ScratchDirectory dir(L"engine");
  ASSERT_TRUE(write_file(dir.file(L"abc"), "abc"));
  int previous = 0;
  for (int i = 0; i < 3; ++i) {
    const int id = call<int>("_UI_FileHashAsync", window.get(), dir.file(L"abc").c_str(), 0,
                             static_cast<DoneCallback>(&record_done));
    ASSERT_GT(id, previous);
    EXPECT_EQ(last_error(), 0);
    previous = id;
    const Done d = wait_done(id);
    EXPECT_EQ(d.status, kSucceeded);
    EXPECT_EQ(d.status_inside, kSucceeded);
    EXPECT_EQ(d.result, L"900150983cd24fb0d6963f7d28e17f72");
    // Afterwards the id is unknown to every query.
    EXPECT_EQ(call<int>("_UI_AsyncStatus", id), -1);
    EXPECT_EQ(last_error(), 7);
    EXPECT_EQ(call<int>("_UI_AsyncProgress", id), -1);
    EXPECT_EQ(last_error(), 7);
    wchar_t buffer[8] = L"xxxxxxx";
    EXPECT_EQ(call<int>("_UI_AsyncResult", id, buffer, 8), 0);
    EXPECT_EQ(last_error(), 7);
    EXPECT_EQ(buffer[0], L'\0');
    EXPECT_EQ(call<int>("_UI_AsyncCancel", id), 0);
    EXPECT_EQ(last_error(), 7);
  }
}

int g_cut_length = -1;
int g_cut_code = -1;
wchar_t g_cut_buffer[2] = L"x";
void __stdcall read_cut_result(int id, int) {
  g_cut_length = call<int>("_UI_AsyncResult", id, g_cut_buffer, 1);
  g_cut_code = last_error();
  done_records()[id].status = 1;
}

TEST(TaskEngine, ResultCopyOutFollowsTheStringRule) {
  TaskWindow window;
  ScratchDirectory dir(L"copyout");
  ASSERT_TRUE(write_file(dir.file(L"abc"), "abc"));
  const int id = call<int>("_UI_FileHashAsync", window.get(), dir.file(L"abc").c_str(), 1,
                           static_cast<DoneCallback>(&read_cut_result));
  wait_done(id);
  EXPECT_EQ(g_cut_length, 40);
  EXPECT_EQ(g_cut_code, 6);
  EXPECT_EQ(g_cut_buffer[0], L'\0');
  // A bad buffer pair is refused whatever the id.
  EXPECT_EQ(call<int>("_UI_AsyncResult", 12345, static_cast<wchar_t*>(nullptr), 5), 0);
  EXPECT_EQ(last_error(), 4);
}

TEST(TaskEngine, ATaskWithoutCallbackIsStillErasedAndActiveCountsQueuedTasks) {
  TaskWindow window;
  if (!loopback::available()) GTEST_SKIP() << "the loopback server is not running";
  // Five slow tasks: four run, one waits in the queue; all count as active.
  std::vector<int> ids;
  for (int i = 0; i < 5; ++i) {
    ids.push_back(call<int>("_UI_HttpGetAsync", window.get(), http_url(L"/drip?n=3&every=300").c_str(), 0,
                            static_cast<DoneCallback>(nullptr), 0));
    ASSERT_GT(ids.back(), 0);
  }
  EXPECT_GE(call<int>("_UI_AsyncActive"), 5);
  EXPECT_EQ(last_error(), 0);
  for (int id : ids) {
    EXPECT_TRUE(pump_until([id] { return call<int>("_UI_AsyncStatus", id) == -1; }))
        << "task " << id << " was not erased after its completion";
  }
  EXPECT_EQ(call<int>("_UI_AsyncActive"), 0);
}

TEST(TaskEngine, FiveHundredAndTwelveRegisteredTasksAreTheLimit) {
  TaskWindow window;
  // Finished tasks stay registered until their window handles the completion
  // message: without pumping, they pile up.
  std::set<int> ids;
  const uint64_t end = GetTickCount64() + 30000;
  while (ids.size() < 512 && GetTickCount64() < end) {
    const int id = missing_file_hash(window.get());
    if (id == 0) {
      ASSERT_EQ(last_error(), 8) << "only a full queue may refuse before the limit";
      Sleep(5);
      continue;
    }
    EXPECT_TRUE(ids.insert(id).second) << "id " << id << " given twice";
  }
  ASSERT_EQ(ids.size(), 512u);
  EXPECT_EQ(missing_file_hash(window.get()), 0);
  EXPECT_EQ(last_error(), 9);
  for (int id : ids) wait_done(id);
  EXPECT_GT(missing_file_hash(window.get()), 0);
}

TEST(TaskEngine, DestroyingTheWindowUnregistersItsTasksWithoutCallbacks) {
  if (!loopback::available()) GTEST_SKIP() << "the loopback server is not running";
  HWND handle = nullptr;
  int id = 0;
  {
    TaskWindow window;
    handle = window.get();
    id = http_get(handle, http_url(L"/drip?n=4&every=250"));
    ASSERT_GT(id, 0);
  }
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(call<int>("_UI_AsyncStatus", id), -1);
  EXPECT_EQ(last_error(), 7);
  pump_until([] { return false; }, 1500);
  EXPECT_EQ(done_records().count(id), 0u);
}

TEST(TaskEngine, ShutdownDropsQueuedTasksAndCallsNoCallback) {
  if (!loopback::available()) GTEST_SKIP() << "the loopback server is not running";
  std::vector<int> ids;
  {
    TaskWindow window;
    // Each transfer takes a minute on the server's clock: a shutdown that
    // waited for the running ones instead of cancelling them could not
    // return before that, however fast this process runs.
    const uint64_t start = GetTickCount64();
    for (int i = 0; i < 8; ++i) {
      ids.push_back(http_get(window.get(), http_url(loopback::unique_path(L"/drip?n=300&every=200"))));
      ASSERT_GT(ids.back(), 0);
    }
    ASSERT_EQ(call<int>("_UI_Shutdown"), 1);
    EXPECT_LT(GetTickCount64() - start, 60000u) << "the running tasks were not cancelled";
    EXPECT_FALSE(IsWindow(window.get()));
  }
  for (int id : ids) {
    EXPECT_EQ(call<int>("_UI_AsyncStatus", id), -1);
    EXPECT_EQ(last_error(), 7);
  }
  pump_until([] { return false; }, 1000);
  for (int id : ids) EXPECT_EQ(done_records().count(id), 0u) << "task " << id << " called back";
  // The pool starts again on demand.
  TaskWindow again;
  const int id = http_get(again.get(), http_url(L"/status/200"));
  ASSERT_GT(id, 0);
  EXPECT_EQ(wait_done(id).status, kSucceeded);
}

TEST(TaskEngine, UnknownIdsAnswerCodeSeven) {
  for (int id : {0, -1, 2147483647}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(call<int>("_UI_AsyncCancel", id), 0);
    EXPECT_EQ(last_error(), 7);
    EXPECT_EQ(call<int>("_UI_AsyncStatus", id), -1);
    EXPECT_EQ(last_error(), 7);
    EXPECT_EQ(call<int>("_UI_AsyncProgress", id), -1);
    EXPECT_EQ(last_error(), 7);
    EXPECT_EQ(call<int>("_UI_AsyncResult", id, static_cast<wchar_t*>(nullptr), 0), 0);
    EXPECT_EQ(last_error(), 7);
  }
  // A failed task without a window lookup problem: its status is 2.
  TaskWindow window;
  const int id = missing_file_hash(window.get());
  EXPECT_EQ(wait_done(id).status, kFailed);
}

}  // namespace
