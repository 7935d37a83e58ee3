#pragma once
// What the network image loader and the background HTTP tasks share of
// WinHTTP: splitting an address, the session every request runs in (user
// agent, the user's proxy settings, the redirect policy), the request flags,
// the status test and the handle holders.
#include <windows.h>
#include <winhttp.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace mui {

inline constexpr wchar_t kHttpUserAgent[] = L"KIV/0.9 (Windows; Win32)";

// Request flags of network images and HTTP tasks.
inline constexpr int kHttpIgnoreCertificateErrors = 1;  // https only
inline constexpr int kHttpFollowEveryRedirect = 2;      // https to http included
// Unknown authority, wrong usage, name mismatch, expired or not yet valid.
inline constexpr DWORD kIgnoredCertificateErrors = 0x3300;

// The parts of an http(s) address WinHTTP connects with.
struct HttpTarget {
  std::wstring host;
  std::wstring path;  // path with query and fragment; "/" when both are empty
  bool secure = false;
  INTERNET_PORT port = 0;
};

// At most 4,096 units, "http://" or "https://" (any case), a host, and the
// scheme HTTP or HTTPS as WinHTTP reads it.
bool crack_http_url(std::wstring_view address, HttpTarget* target);

// The current user's proxy settings on the session: a named proxy with its
// bypass list, or the proxy that automatic detection or a configuration
// script finds for the address. Nothing when none is configured.
void apply_user_proxy(HINTERNET session, const std::wstring& address);

// The numeric status code can be read and lies in 200..299.
bool http_status_ok(HINTERNET request);

// Milliseconds left until the GetTickCount64 deadline (at most INT32_MAX),
// 1 once it has passed.
int remaining_ms(uint64_t deadline);

// A synchronous session with the library's user agent, the user's proxy for
// the address and, with kHttpFollowEveryRedirect, every redirect followed.
// Null when WinHTTP refuses the session.
HINTERNET open_http_session(const std::wstring& address, int flags);

// A GET request on the connection (secure for https); null on failure.
HINTERNET open_get_request(HINTERNET connection, const HttpTarget& target);

// Certificate errors ignored on an https request with
// kHttpIgnoreCertificateErrors; nothing otherwise.
void apply_certificate_flags(HINTERNET request, const HttpTarget& target, int flags);

// Closes the handle published in `slot`, exactly once whoever calls it first.
void close_published_request(std::atomic<HINTERNET>& slot);

// Closes a WinHTTP handle at the end of its scope.
class InternetHandle {
 public:
  InternetHandle() = default;
  explicit InternetHandle(HINTERNET handle) : handle_(handle) {}
  ~InternetHandle() { reset(); }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  HINTERNET get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  void reset() {
    if (handle_ != nullptr) WinHttpCloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HINTERNET handle_ = nullptr;
};

}  // namespace mui
