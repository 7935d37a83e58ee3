// HTTP GET and download tasks against the loopback server: decoding of
// charsets, status codes, byte limits, time-outs, cancels, downloads that
// replace their destination only on success, certificates and redirects.
#include <algorithm>
#include <string>

#include "tests/win/tasks/tasks_support.h"

namespace {

using namespace tasks_test;
using loopback::encode;
using loopback::http_url;
using loopback::https_url;

// Runs GET and download tasks against a local server whose query strings dictate the body, its
// pace, its headers and its status, so each case states its own response. A test starts a task,
// keeps the id and waits for the completion recorded under it; progress callbacks are kept by id
// as well. Arguments refused at the start give id 0 and an error code, whereas trouble during the
// transfer gives a completion with another status. The network limits are shared by all tasks of
// the process, so the fixture restores them after each test.
constexpr int kSucceeded = 1;
constexpr int kFailed = 2;
constexpr int kCancelled = 3;
constexpr int kTimedOut = 4;

// GoogleTest builds a new fixture object for each test, so no two tests share a window. SetUp
// skips the test when the server is absent, and TearDown still runs after a skip.
class HttpTasks : public testing::Test {
 protected:
  void SetUp() override {
    if (!loopback::available()) GTEST_SKIP() << "the loopback server is not running (KIV_LOOPBACK_DIR)";
    ASSERT_NE(window_.get(), nullptr);
  }
  void TearDown() override {
    // Later tests start from the default limits.
    call<int>("_UI_AsyncSetNetworkLimits", int64_t{33554432}, int64_t{1073741824});
  }
  HWND window() const { return window_.get(); }

 private:
  TaskWindow window_;
};

// The content type is encoded because it can hold spaces, quotes, semicolons and equals signs that
// would break the query; the hex digits can go in as they are.
std::wstring body_url(const std::wstring& content_type, const std::wstring& hex) {
  return http_url(L"/body?ct=" + encode(content_type) + L"&hex=" + hex);
}

TEST_F(HttpTasks, BodiesAreDecodedByMarkAndCharset) {
  struct Case {
    const char* name;
    const wchar_t* content_type;
    const wchar_t* hex;
    int status;
    std::wstring text;
  };
  // A byte order mark outranks the header: FFFE followed by 6800 6900 gives "hi" although the
  // header says utf-8. With no mark and no charset the body has to be valid UTF-8, so 68C328 fails
  // because 28 cannot continue the sequence that C3 opens. FFFE680069 fails because its last byte
  // is half a UTF-16 unit. The rows with eight or more ASCII bytes put the first non-ASCII byte
  // after a long plain run, where a decoder that skips ahead over ASCII could miss it.
  const Case cases[] = {
      {"UTF-8 without a charset", L"text/plain", L"68C3A96C6C6F", kSucceeded, L"h\u00e9llo"},
      {"quoted Shift_JIS", L"text/plain; charset=\"Shift_JIS\"", L"93FA967B", kSucceeded, L"\u65e5\u672c"},
      {"spaces around the equals sign", L"text/html; charset = shift_jis", L"93FA967B", kSucceeded,
       L"\u65e5\u672c"},
      {"GBK", L"text/plain;charset=gbk", L"D6D0CEC4", kSucceeded, L"\u4e2d\u6587"},
      {"UTF-16 LE mark whatever the header says", L"text/plain; charset=utf-8", L"FFFE68006900", kSucceeded, L"hi"},
      {"UTF-16 BE mark", L"text/plain", L"FEFF00680069", kSucceeded, L"hi"},
      {"UTF-16 BE by charset", L"text/plain; charset=utf-16be", L"00680069", kSucceeded, L"hi"},
      {"odd byte after a UTF-16 mark", L"text/plain", L"FFFE680069", kFailed, L""},
      {"UTF-8 mark is skipped", L"text/plain", L"EFBBBF6869", kSucceeded, L"hi"},
      {"invalid UTF-8 without a charset", L"text/plain", L"68C328", kFailed, L""},
      {"label from the system's charset database", L"text/plain; charset=koi8-r", L"E6", kSucceeded, L"\u0424"},
      {"label nobody knows", L"text/plain; charset=x-kiv-unknown", L"6869", kFailed, L""},
      {"empty body", L"text/plain", L"", kSucceeded, L""},
      {"ASCII only, longer than a word", L"text/plain", L"68656C6C6F2C20776F726C6421", kSucceeded, L"hello, world!"},
      {"ASCII, a character, ASCII", L"text/plain", L"6162636465666768E697A5696A", kSucceeded,
       L"abcdefgh\u65e5ij"},
      {"a stray continuation byte after a word of ASCII", L"text/plain", L"616263646566676880", kFailed, L""},
      {"ASCII in a single-byte charset", L"text/plain; charset=iso-8859-1", L"616263E9", kSucceeded, L"abc\u00e9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int id = http_get(window(), body_url(c.content_type, c.hex));
    // Rows that end in kFailed still get an id, since the body can be judged only after it has
    // arrived.
    ASSERT_GT(id, 0);
    const Done d = wait_done(id);
    EXPECT_EQ(d.status, c.status);
    EXPECT_EQ(d.result, c.text);
  }
}

TEST_F(HttpTasks, StatusOutsideTwoHundredFails) {
  const int id = http_get(window(), http_url(L"/status/404"));
  const Done d = wait_done(id);
  EXPECT_EQ(d.status, kFailed);
  // A refused status code leaves the result empty, unlike an exceeded limit, which puts a
  // KIV_ERR_LIMIT_EXCEEDED text there.
  EXPECT_EQ(d.result, L"");
}

TEST_F(HttpTasks, ByteLimitsOfGetsAndDownloads) {
  ScratchDirectory dir(L"limits");
  // The first limit applies to GETs and the second to downloads; they differ so that a mix-up
  // would show.
  ASSERT_EQ(call<int>("_UI_AsyncSetNetworkLimits", int64_t{1000}, int64_t{4096}), 1);
  struct Case {
    const char* name;
    std::wstring path;
    bool download;
    int status;
    const wchar_t* result;
  };
  // The limit is inclusive: 1000 bytes pass and 1001 fail. Rows whose length is not announced can
  // be caught only by counting bytes as they arrive, so both the early check and the running count
  // are covered.
  const Case cases[] = {
      {"announced over the limit", L"/bytes?n=1001", false, kFailed, L"KIV_ERR_LIMIT_EXCEEDED: response"},
      {"exactly the limit", L"/bytes?n=1000&fill=61", false, kSucceeded, nullptr},
      {"unannounced body crossing it", L"/bytes?n=2000&length=0", false, kFailed, L"KIV_ERR_LIMIT_EXCEEDED: response"},
      {"chunked body crossing it", L"/bytes?n=40000&chunked=1", false, kFailed, L"KIV_ERR_LIMIT_EXCEEDED: response"},
      {"download announced over its limit", L"/bytes?n=5000", true, kFailed, L"KIV_ERR_LIMIT_EXCEEDED: download"},
      {"chunked download crossing its limit", L"/bytes?n=40000&chunked=1", true, kFailed,
       L"KIV_ERR_LIMIT_EXCEEDED: download"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring target = dir.file(L"limited.bin");
    const int id = c.download ? download(window(), http_url(c.path), target) : http_get(window(), http_url(c.path));
    ASSERT_GT(id, 0);
    const Done d = wait_done(id);
    EXPECT_EQ(d.status, c.status);
    // A null result means the text is not compared; only the successful row uses it.
    if (c.result != nullptr) {
      EXPECT_EQ(d.result, c.result);
    }
    EXPECT_TRUE(dir.entries_containing(L".kiv-part-").empty()) << "a part file was left behind";
    // Holds for the GET rows because they write no file, and for the download rows because each of
    // them fails and the target never existed.
    EXPECT_EQ(GetFileAttributesW(target.c_str()), INVALID_FILE_ATTRIBUTES);
  }
}

TEST_F(HttpTasks, LimitsAreCheckedAndCopiedWhenATaskStarts) {
  struct Case {
    int64_t memory;
    int64_t download;
    int result;
  };
  // Both values start at 1; the upper ends are 134217728 (128 MiB) for memory and 68719476736 (64
  // GiB) for downloads. The first three rows put one value just outside its range while the other
  // is valid, so each bound is tested alone. The last row, at both maxima, is accepted and really
  // changes the limits.
  for (const Case& c : {Case{0, 1, 0}, Case{1, 68719476737, 0}, Case{134217729, 1, 0}, Case{-1, -1, 0},
                        Case{134217728, 68719476736, 1}}) {
    SCOPED_TRACE(testing::Message() << c.memory << ", " << c.download);
    EXPECT_EQ(call<int>("_UI_AsyncSetNetworkLimits", c.memory, c.download), c.result);
    EXPECT_EQ(last_error(), c.result == 1 ? 0 : 7);
  }
  // A task keeps the limit it started with.
  ASSERT_EQ(call<int>("_UI_AsyncSetNetworkLimits", int64_t{5000}, int64_t{5000}), 1);
  const int id = http_get(window(), http_url(L"/drip?n=3000&every=100&chunk=1000&fill=61"));
  ASSERT_GT(id, 0);
  // Sent while the 3000-byte body is still dripping in. A task that read the current limit instead
  // of its own copy would fail, as a single 1000-byte chunk is already over 10.
  ASSERT_EQ(call<int>("_UI_AsyncSetNetworkLimits", int64_t{10}, int64_t{10}), 1);
  EXPECT_EQ(wait_done(id).status, kSucceeded);
}

TEST_F(HttpTasks, DeadlineEndsASlowTransferWithTimedOut) {
  // The transfer takes 30 s on the server's clock and the deadline is 1 s
  // from the task's start, which comes after `start`.
  const uint64_t start = GetTickCount64();
  const int id = http_get(window(), http_url(L"/drip?n=100&every=300"), 1000);
  ASSERT_GT(id, 0);
  // The wait is longer than the 30 s transfer, so a deadline that never fires shows up as a wrong
  // status and time rather than as a wait that ran out.
  const Done d = wait_done(id, 60000);
  EXPECT_EQ(d.status, kTimedOut);
  EXPECT_GE(d.at_ms - start, 1000u) << "ended before its deadline";
  EXPECT_LT(d.at_ms - start, 30000u) << "ended by the end of the transfer, not by its deadline";
}

// The three parts share one target and depend on their order: "old" must survive the failure and
// the cancel before the last part replaces it.
TEST_F(HttpTasks, DownloadReplacesItsDestinationOnlyOnSuccess) {
  ScratchDirectory dir(L"download");
  const std::wstring target = dir.file(L"file.bin");
  ASSERT_TRUE(write_file(target, "old"));

  // Failed: the old file stays and no part file is left.
  int id = download(window(), http_url(L"/status/404"), target);
  EXPECT_EQ(wait_done(id).status, kFailed);
  EXPECT_EQ(read_file(target), "old");
  EXPECT_TRUE(dir.entries_containing(L".kiv-part-").empty());

  // Cancelled midway: the same. The transfer takes 50 s on the server's
  // clock: a cancel that waited for its end could not report before that.
  const uint64_t requested = GetTickCount64();
  // 2000000 bytes in chunks of 2000 are 1000 chunks, and at 50 ms each they take the 50 s that the
  // check below compares against.
  id = download(window(), http_url(L"/drip?n=2000000&every=50&chunk=2000"), target);
  ASSERT_GT(id, 0);
  // Waits until some bytes are reported, so the cancel lands in a running transfer and not before
  // it began. The empty test has to come first because back() on an empty vector is undefined.
  ASSERT_TRUE(pump_until([id] { return !progress_records()[id].empty() && progress_records()[id].back().done > 0; }));
  EXPECT_EQ(call<int>("_UI_AsyncCancel", id), 1);
  Done d = wait_done(id, 60000);
  EXPECT_EQ(d.status, kCancelled);
  EXPECT_LT(d.at_ms - requested, 50000u) << "the cancel waited for the end of the transfer";
  EXPECT_EQ(read_file(target), "old");
  EXPECT_TRUE(dir.entries_containing(L".kiv-part-").empty());

  // Succeeded: replaced, with the destination as the result.
  const std::size_t size = 3 * 1048576 + 17;
  id = download(window(), http_url(L"/bytes?n=" + std::to_wstring(size)), target);
  d = wait_done(id);
  EXPECT_EQ(d.status, kSucceeded);
  EXPECT_EQ(d.result, target);
  // The request names no fill byte, so the server's default content has to match pattern() byte
  // for byte.
  EXPECT_EQ(read_file(target), pattern(size));
  EXPECT_TRUE(dir.entries_containing(L".kiv-part-").empty());
  const std::vector<Progress>& steps = progress_records()[id];
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.back().done, static_cast<int64_t>(size));
  EXPECT_EQ(steps.back().total, static_cast<int64_t>(size));
  for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_LE(steps[i - 1].done, steps[i].done);
  // Progress is throttled: one post per 50 ms besides the forced first and
  // last ones, never two outstanding. The times are the callbacks', read
  // after the library let the worker post again: the first callback can be
  // read after the second post, but before the third (that one waits for the
  // second callback), so from the first callback to the last at least
  // 50 ms pass for each callback after the fourth, however the threads ran.
  const uint64_t elapsed = steps.back().at_ms - steps.front().at_ms;
  // Rounding down loses nothing: n callbacks need at least 50 * (n - 4) ms. With 120 ms elapsed,
  // 120 / 50 + 4 allows 6 callbacks; a seventh would need 150 ms.
  EXPECT_LE(steps.size(), elapsed / 50 + 4) << steps.size() << " progress callbacks in " << elapsed << " ms";
}

TEST_F(HttpTasks, DownloadWithAnEmptyPathFailsAndWritesNothing) {
  const int id = download(window(), http_url(L"/bytes?n=10"), L"");
  // An empty path is accepted here and fails in the completion, whereas a NULL path is refused by
  // the starter with code 4.
  ASSERT_GT(id, 0);
  EXPECT_EQ(wait_done(id).status, kFailed);
}

TEST_F(HttpTasks, CertificatesAndRedirectsNeedTheirFlags) {
  // Already escaped once for its own query. When it becomes a redirect target, encode() escapes
  // the whole address again so that its & and = stay inside the "to" value.
  const std::wstring hello = L"/body?ct=text%2Fplain&hex=6869";
  struct Case {
    const char* name;
    std::wstring url;
    int flags;
    int status;
  };
  // Bit 0 accepts the certificate and bit 1 allows the step down from https to http. The refused
  // redirect has bit 0 set, so the certificate cannot be the reason it fails; flags 3 sets both
  // bits.
  const Case cases[] = {
      {"self-signed certificate refused", https_url(hello), 0, kFailed},
      {"self-signed certificate accepted with bit 0", https_url(hello), 1, kSucceeded},
      {"https to http redirect refused by default", https_url(L"/redirect?to=" + encode(http_url(hello))), 1, kFailed},
      {"https to http redirect followed with bit 1", https_url(L"/redirect?to=" + encode(http_url(hello))), 3,
       kSucceeded},
      {"http to http redirect followed by default", http_url(L"/redirect?to=" + encode(http_url(hello))), 0,
       kSucceeded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int id = http_get(window(), c.url, 0, c.flags);
    ASSERT_GT(id, 0);
    const Done d = wait_done(id);
    EXPECT_EQ(d.status, c.status);
    if (c.status == kSucceeded) {
      EXPECT_EQ(d.result, L"hi");
    }
  }
}

TEST_F(HttpTasks, StartersRefuseBadArguments) {
  // The prefix is 17 characters long, so 4096 - 17 + 1 = 4080 letters bring the address to 4097,
  // one over the limit. The table keeps a pointer into this string, which must therefore outlive
  // it.
  const std::wstring long_url = L"http://127.0.0.1/" + std::wstring(4096 - 17 + 1, L'a');
  ASSERT_EQ(long_url.size(), 4097u);
  struct Case {
    const char* name;
    const wchar_t* url;
    int flags;
  };
  // The valid bits are 1 and 2, which makes 4 the first unknown flag. The rows with bad flags use
  // a well-formed address, so only the flags can cause the refusal.
  const Case cases[] = {
      {"NULL address", nullptr, 0},
      {"other scheme", L"ftp://127.0.0.1/", 0},
      {"4,097 units", long_url.c_str(), 0},
      {"flags 4", L"http://127.0.0.1:9/", 4},
      {"negative flags", L"http://127.0.0.1:9/", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(call<int>("_UI_HttpGetAsync", window(), c.url, 0, static_cast<DoneCallback>(&record_done), c.flags), 0);
    EXPECT_EQ(last_error(), 4);
    // The path is given, so a refusal can come only from the address or the flags. last_error is
    // read after each starter, before the next call can change it.
    EXPECT_EQ(call<int>("_UI_DownloadAsync", window(), c.url, L"x", static_cast<ProgressCallback>(nullptr),
                        static_cast<DoneCallback>(nullptr), c.flags),
              0);
    EXPECT_EQ(last_error(), 4);
  }
  // The scheme is compared without case; a NULL path is refused.
  const int id = http_get(window(), L"HTTP://127.0.0.1:" + std::to_wstring(loopback::ports().http) + L"/status/200");
  EXPECT_GT(id, 0);
  EXPECT_EQ(wait_done(id).status, kSucceeded);
  // Address and flags are valid here, which leaves the NULL path as the only reason to refuse.
  EXPECT_EQ(call<int>("_UI_DownloadAsync", window(), L"http://127.0.0.1:9/", static_cast<const wchar_t*>(nullptr),
                      static_cast<ProgressCallback>(nullptr), static_cast<DoneCallback>(nullptr), 0),
            0);
  EXPECT_EQ(last_error(), 4);
}

}  // namespace
