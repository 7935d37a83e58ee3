#include "src/services/tasks/http_task.h"

#include <bcrypt.h>
#include <mlang.h>
#include <objbase.h>
#include <oleauto.h>

#include <algorithm>
#include <cstring>

#include "src/services/formats/http_text.h"
#include "src/services/net/http_client.h"
#include "src/services/tasks/async_engine.h"

namespace mui {

namespace {

constexpr int kMaxPartNameAttempts = 16;
// IMultiLanguage2 {dccfc164-2b38-11d2-b7ec-00c04f8f5d9a}: the import library
// of the build does not carry it.
constexpr IID kMultiLanguage2 = {0xdccfc164, 0x2b38, 0x11d2, {0xb7, 0xec, 0x00, 0xc0, 0x4f, 0x8f, 0x5d, 0x9a}};
constexpr DWORD kDefaultPhaseTimeoutMs = 20000;

// How long a blocked call may run past the deadline: the request's
// time-outs are brought down to the time left at most this often, because
// each change costs system calls on every chunk of a transfer otherwise.
constexpr uint64_t kTimeoutRefreshMs = 100;

// The body buffer of this worker thread's last GET, emptied with its room
// kept (up to 4 MiB) for the thread's next GET, for the same reason as the
// spare result text: fresh megabytes fault in page by page.
constexpr std::size_t kSpareBodyBytes = 4194304;

class WorkerBody {
 public:
  WorkerBody() { bytes.swap(spare()); }
  ~WorkerBody() {
    if (bytes.capacity() > kSpareBodyBytes) return;
    bytes.clear();
    spare().swap(bytes);
  }
  WorkerBody(const WorkerBody&) = delete;
  WorkerBody& operator=(const WorkerBody&) = delete;
  std::vector<uint8_t> bytes;

 private:
  static std::vector<uint8_t>& spare() {
    thread_local std::vector<uint8_t> kept;
    return kept;
  }
};

bool deadline_passed(uint64_t deadline) { return deadline != 0 && GetTickCount64() >= deadline; }

// Resolve, connect, send and receive time-outs: the time left until the
// deadline, or 20 s without one.
void apply_deadline_timeouts(HINTERNET handle, uint64_t deadline) {
  if (handle == nullptr) return;
  const int t = deadline == 0 ? static_cast<int>(kDefaultPhaseTimeoutMs) : remaining_ms(deadline);
  WinHttpSetTimeouts(handle, t, t, t, t);
}

// The time-outs of a request during its transfer: set again before a call
// when the last setting is 100 ms old (never without a deadline, whose
// time-outs do not change).
class TransferTimeouts {
 public:
  TransferTimeouts(HINTERNET request, uint64_t deadline) : request_(request), deadline_(deadline) {}
  void before_call() {
    if (deadline_ == 0 && applied_ != 0) return;
    const uint64_t now = GetTickCount64();
    if (applied_ != 0 && now - applied_ < kTimeoutRefreshMs) return;
    apply_deadline_timeouts(request_, deadline_);
    applied_ = now;
  }

 private:
  HINTERNET request_;
  uint64_t deadline_;
  uint64_t applied_ = 0;
};

std::wstring query_text_header(HINTERNET request, DWORD query) {
  DWORD size = 0;
  WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                      WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return {};
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  if (!WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &bytes,
                           WINHTTP_NO_HEADER_INDEX)) {
    return {};
  }
  text.resize(bytes / sizeof(wchar_t));
  return text;
}

bool query_content_length(HINTERNET request, uint64_t* value) {
  const std::wstring text = query_text_header(request, WINHTTP_QUERY_CONTENT_LENGTH);
  return parse_content_length(text, value);
}

unsigned code_page_from_system(const std::wstring& label) {
  const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  unsigned code_page = 0;
  IMultiLanguage2* languages = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_CMultiLanguage, nullptr, CLSCTX_INPROC_SERVER, kMultiLanguage2,
                                 reinterpret_cast<void**>(&languages)))) {
    if (BSTR name = SysAllocStringLen(label.data(), static_cast<UINT>(label.size()))) {
      MIMECSETINFO info{};
      if (SUCCEEDED(languages->GetCharsetInfo(name, &info))) code_page = info.uiInternetEncoding;
      SysFreeString(name);
    }
    languages->Release();
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return code_page;
}

// Bytes before the first one above 0x7F, eight at a time.
std::size_t ascii_prefix_length(const uint8_t* bytes, std::size_t length) {
  std::size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, sizeof(word));
    if ((word & 0x8080808080808080ull) != 0) break;
  }
  while (i < length && bytes[i] < 0x80) ++i;
  return i;
}

}  // namespace

// ---- part file --------------------------------------------------------------------------

TempPartFile::~TempPartFile() { remove(); }

void TempPartFile::close() {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
}

void TempPartFile::remove() {
  close();
  if (!path_.empty()) DeleteFileW(path_.c_str());
  path_.clear();
}

bool TempPartFile::create(const std::wstring& target) {
  remove();
  if (target.empty()) return false;
  for (int attempt = 0; attempt < kMaxPartNameAttempts; ++attempt) {
    uint8_t random[16];
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, random, sizeof(random), BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
      return false;
    }
    std::wstring name = target + L".kiv-part-" + lower_hex(random, sizeof(random)) + L".tmp";
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      handle_ = file;
      path_ = std::move(name);
      return true;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

// ---- text -------------------------------------------------------------------------------

unsigned code_page_for_charset(const std::wstring& label) {
  const unsigned known = known_code_page(label);
  return known != 0 ? known : code_page_from_system(label);
}

bool decode_response_text(const std::vector<uint8_t>& body, std::wstring_view content_type, std::wstring* text) {
  text->clear();
  if (body.empty()) return true;
  const BodyEncoding mark = detect_byte_order_mark(body.data(), body.size());
  const uint8_t* bytes = body.data() + mark.skip;
  const std::size_t length = body.size() - mark.skip;
  if (mark.mark == ByteOrderMark::Utf16Le || mark.mark == ByteOrderMark::Utf16Be) {
    return decode_utf16_bytes(bytes, length, mark.mark == ByteOrderMark::Utf16Be, text);
  }
  // No mark, or a UTF-8 mark: the content type's charset decides.
  const std::wstring charset = charset_from_content_type(content_type);
  if (charset == L"utf-16" || charset == L"utf-16le" || charset == L"utf-16be") {
    return decode_utf16_bytes(bytes, length, charset == L"utf-16be", text);
  }
  const unsigned code_page = code_page_for_charset(charset);
  if (code_page == 0) return false;
  if (length == 0) return true;
  if (length > static_cast<std::size_t>(INT32_MAX)) return false;
  const DWORD flags = code_page == kCodePageUtf8 ? MB_ERR_INVALID_CHARS : 0;
  // One pass into room for a unit per byte, which the code pages met here
  // never exceed; any other is measured first.
  text->resize(length);
  // UTF-8 bodies are mostly ASCII, whose bytes are their own UTF-16 units:
  // the leading run of them is widened here (far faster than the converter),
  // and the converter starts at the first other byte, which begins a
  // sequence, so the split never cuts a character.
  const std::size_t ascii = code_page == kCodePageUtf8 ? ascii_prefix_length(bytes, length) : 0;
  wchar_t* units = text->data();
  for (std::size_t i = 0; i < ascii; ++i) units[i] = static_cast<wchar_t>(bytes[i]);
  if (ascii == length) return true;
  const char* source = reinterpret_cast<const char*>(bytes + ascii);
  const int size = static_cast<int>(length - ascii);
  int written = MultiByteToWideChar(code_page, flags, source, size, units + ascii, size);
  if (written <= 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    const int needed = MultiByteToWideChar(code_page, flags, source, size, nullptr, 0);
    if (needed > 0) {
      text->resize(ascii + static_cast<std::size_t>(needed));
      written = MultiByteToWideChar(code_page, flags, source, size, text->data() + ascii, needed);
      if (written != needed) written = 0;
    }
  }
  if (written <= 0) {
    text->clear();
    return false;
  }
  text->resize(ascii + static_cast<std::size_t>(written));
  return true;
}

// ---- the worker ---------------------------------------------------------------------------

int complete_download(AsyncTask& task, TempPartFile& part) {
  part.close();
  // A cancel seen before the rename still wins and leaves the destination
  // alone; once the destination is replaced the download has succeeded,
  // whatever cancel arrives afterwards.
  if (task.cancel.load()) return kTaskCancelled;
  if (part.path().empty() ||
      !MoveFileExW(part.path().c_str(), task.path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return task.cancel.load() ? kTaskCancelled : kTaskFailed;
  }
  part.keep();
  set_task_result(task, task.path.c_str());
  return kTaskSucceeded;
}

namespace {

// How a transfer ended.
struct Transfer {
  int status = kTaskFailed;
  bool final_now = false;  // a failure that stands as it is (status code, limits, part file)
};

// Steps from the request to the end of the body. The caller closes the
// request afterwards.
Transfer transfer(AsyncTask& task, HINTERNET request, const HttpTarget& target, uint64_t deadline,
                  TempPartFile& part) {
  Transfer outcome;
  const bool download = task.kind == kTaskDownload;
  // A cancel from another thread may close `request` at any time: the calls
  // below then fail, and the final status says cancelled.
  if (task.cancel.load() || deadline_passed(deadline) || task.request.load() == nullptr) return outcome;
  if (!WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
      !WinHttpReceiveResponse(request, nullptr)) {
    return outcome;
  }
  if (!http_status_ok(request)) {
    outcome.final_now = true;
    return outcome;
  }
  const std::wstring content_type = download ? std::wstring() : query_text_header(request, WINHTTP_QUERY_CONTENT_TYPE);
  const wchar_t* limit_text = download ? kDownloadLimitText : kResponseLimitText;
  const uint64_t limit = task.limit > 0 ? static_cast<uint64_t>(task.limit) : 0;
  uint64_t announced = 0;
  if (query_content_length(request, &announced)) {
    if (announced <= static_cast<uint64_t>(INT64_MAX)) task.total.store(static_cast<int64_t>(announced));
    if (announced > limit) {
      set_task_result(task, limit_text);
      outcome.final_now = true;
      return outcome;
    }
  }
  if (download && !part.create(task.path)) {
    outcome.final_now = true;
    return outcome;
  }

  WorkerBody kept_body;
  std::vector<uint8_t>& body = kept_body.bytes;
  std::vector<uint8_t> chunk;
  TransferTimeouts timeouts(request, deadline);
  // One allocation for an announced body (fresh memory is costly to grow).
  if (!download && announced > 0 && announced <= limit) body.reserve(static_cast<std::size_t>(announced));
  uint64_t count = 0;
  post_task_progress(task, true);
  if (task.cancel.load()) {
    outcome.status = kTaskCancelled;
    return outcome;
  }
  for (;;) {
    if (deadline_passed(deadline)) {
      outcome.status = kTaskTimedOut;
      return outcome;
    }
    if (task.request.load() == nullptr) {
      outcome.status = kTaskCancelled;
      return outcome;
    }
    timeouts.before_call();
    DWORD available = 0;
    if (!WinHttpQueryDataAvailable(request, &available)) return outcome;
    DWORD read = 0;
    if (available > 0) {
      if (count > limit || available > limit - count) {
        set_task_result(task, limit_text);
        return outcome;
      }
      // A GET reads straight onto the end of its body; a download through a
      // buffer on its way to the part file.
      const std::size_t before = body.size();
      uint8_t* into = nullptr;
      if (download) {
        chunk.resize(available);
        into = chunk.data();
      } else {
        body.resize(before + available);
        into = body.data() + before;
      }
      timeouts.before_call();
      const bool ok = WinHttpReadData(request, into, available, &read) != FALSE;
      if (!download) body.resize(before + (ok ? read : 0));
      if (!ok) return outcome;
    }
    if (read == 0) break;  // the body is complete
    if (download) {
      DWORD written = 0;
      if (!WriteFile(part.handle(), chunk.data(), read, &written, nullptr) || written != read) return outcome;
    }
    count += read;
    task.done.store(static_cast<int64_t>(count));
    post_task_progress(task, false);
    if (task.cancel.load()) {
      outcome.status = kTaskCancelled;
      return outcome;
    }
  }
  const int64_t done = task.done.load();
  if (task.total.load() < done) task.total.store(done);
  if (!download) {
    std::wstring text = take_spare_text();
    if (!decode_response_text(body, content_type, &text)) return outcome;
    set_task_result(task, std::move(text));
  }
  outcome.status = kTaskSucceeded;
  post_task_progress(task, true);
  return outcome;
}

}  // namespace

void run_http_task(AsyncTask& task) {
  HttpTarget target;
  if (!crack_http_url(task.address, &target)) {
    finish_task(task, kTaskFailed);
    return;
  }
  const uint64_t deadline = task.timeout > 0 ? GetTickCount64() + static_cast<uint64_t>(task.timeout) : 0;
  InternetHandle session(open_http_session(task.address, task.flags));
  if (!session) {
    finish_task(task, kTaskFailed);
    return;
  }
  apply_deadline_timeouts(session.get(), deadline);
  if (deadline_passed(deadline)) {
    finish_task(task, kTaskTimedOut);
    return;
  }

  TempPartFile part;
  Transfer outcome;
  {
    InternetHandle connection(WinHttpConnect(session.get(), target.host.c_str(), target.port, 0));
    HINTERNET request = connection ? open_get_request(connection.get(), target) : nullptr;
    if (request != nullptr) {
      task.request.store(request);
      if (task.cancel.load()) close_published_request(task.request);
      apply_deadline_timeouts(request, deadline);
      apply_certificate_flags(request, target, task.flags);
      outcome = transfer(task, request, target, deadline, part);
    }
    close_published_request(task.request);
  }

  int status = outcome.status;
  if (outcome.final_now) {
    status = kTaskFailed;
  } else if (task.kind == kTaskDownload && status == kTaskSucceeded) {
    status = complete_download(task, part);
    if (status == kTaskFailed && deadline_passed(deadline)) status = kTaskTimedOut;
  } else if (task.cancel.load()) {
    status = kTaskCancelled;
  } else if (status == kTaskFailed && deadline_passed(deadline)) {
    status = kTaskTimedOut;
  }
  // The part file goes before the script hears that the task ended.
  part.remove();
  finish_task(task, status);
}

}  // namespace mui
