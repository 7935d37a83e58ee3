/*
 * Carries out the WinHTTP steps around a GET request. An address is first split into host, path,
 * port and scheme; a session is then opened, which takes on the user's proxy for that address and,
 * when asked, a wider redirect policy. A request made on a connection of that session can have
 * certificate checks relaxed before it is sent and its status judged once the response is in. A
 * request handle kept in an atomic slot can be closed from more than one thread.
 */
#include "src/services/net/http_client.h"

#include <climits>

#include "src/services/formats/image_rules.h"

namespace mui {
namespace {

// Strings handed out by the proxy queries are the caller's to free.
void free_proxy_string(wchar_t* text) {
  // A setting that is absent comes back as null, so callers may pass the fields on without testing
  // them.
  if (text != nullptr) GlobalFree(text);
}

}  // namespace

bool crack_http_url(std::wstring_view address, HttpTarget* target) {
  if (!is_http_url(address)) return false;
  // A string_view need not end in a null character, and the cracked parts point into this copy, so
  // it must live until they have been assigned.
  const std::wstring text(address);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof(parts);
  // Lengths of -1 with null buffers: the parts point into `text`.
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(text.c_str(), static_cast<DWORD>(text.size()), 0, &parts)) return false;
  if (parts.lpszHostName == nullptr || parts.dwHostNameLength == 0) return false;
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return false;
  // The target is written only from here on, so a return of false leaves it as it was.
  target->host.assign(parts.lpszHostName, parts.dwHostNameLength);
  target->path.clear();
  if (parts.lpszUrlPath != nullptr) target->path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
  // WinHTTP reports the query apart from the path: for "/a?b=1" it gives "/a" and "?b=1", joined
  // here again.
  if (parts.lpszExtraInfo != nullptr) target->path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (target->path.empty()) target->path = L"/";
  target->secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  target->port = parts.nPort;
  return true;
}

void apply_user_proxy(HINTERNET session, const std::wstring& address) {
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
  if (!WinHttpGetIEProxyConfigForCurrentUser(&config)) return;
  // A named proxy takes precedence; detection and the script are tried only without one.
  if (config.lpszProxy != nullptr) {
    WINHTTP_PROXY_INFO info{};
    info.dwAccessType = WINHTTP_ACCESS_TYPE_NAMED_PROXY;
    info.lpszProxy = config.lpszProxy;
    info.lpszProxyBypass = config.lpszProxyBypass;
    WinHttpSetOption(session, WINHTTP_OPTION_PROXY, &info, sizeof(info));
  } else if (config.fAutoDetect || config.lpszAutoConfigUrl != nullptr) {
    WINHTTP_AUTOPROXY_OPTIONS options{};
    if (config.lpszAutoConfigUrl != nullptr) {
      options.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
      options.lpszAutoConfigUrl = config.lpszAutoConfigUrl;
    } else {
      options.dwFlags = WINHTTP_AUTOPROXY_AUTO_DETECT;
      options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    }
    options.fAutoLogonIfChallenged = TRUE;
    WINHTTP_PROXY_INFO found{};
    // When the lookup fails, the session keeps the proxy access it was opened with.
    if (WinHttpGetProxyForUrl(session, address.c_str(), &options, &found)) {
      WinHttpSetOption(session, WINHTTP_OPTION_PROXY, &found, sizeof(found));
      free_proxy_string(found.lpszProxy);
      free_proxy_string(found.lpszProxyBypass);
    }
  }
  free_proxy_string(config.lpszAutoConfigUrl);
  free_proxy_string(config.lpszProxy);
  free_proxy_string(config.lpszProxyBypass);
}

bool http_status_ok(HINTERNET request) {
  DWORD status = 0;
  DWORD size = sizeof(status);
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                           &status, &size, WINHTTP_NO_HEADER_INDEX)) {
    return false;
  }
  // 204 passes; 304 and 404 do not.
  return status >= 200 && status <= 299;
}

int remaining_ms(uint64_t deadline) {
  const uint64_t now = GetTickCount64();
  // Never 0, which WinHTTP timeouts take as no limit. With a deadline of 5000, a clock at 4400
  // gives 600 and a clock at 5000 gives 1; the test also keeps the unsigned subtraction from
  // wrapping.
  if (now >= deadline) return 1;
  const uint64_t left = deadline - now;
  return left > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(left);
}

HINTERNET open_http_session(const std::wstring& address, int flags) {
  HINTERNET session =
      WinHttpOpen(kHttpUserAgent, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  if (session == nullptr) return nullptr;
  apply_user_proxy(session, address);
  // Set on the session so that requests opened from it later inherit the policy.
  if (flags & kHttpFollowEveryRedirect) {
    DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS;
    WinHttpSetOption(session, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof(policy));
  }
  return session;
}

HINTERNET open_get_request(HINTERNET connection, const HttpTarget& target) {
  return WinHttpOpenRequest(connection, L"GET", target.path.c_str(), nullptr, WINHTTP_NO_REFERER,
                            WINHTTP_DEFAULT_ACCEPT_TYPES, target.secure ? WINHTTP_FLAG_SECURE : 0);
}

void apply_certificate_flags(HINTERNET request, const HttpTarget& target, int flags) {
  // Has to run before the request is sent, since the certificate is checked during the handshake.
  if (!target.secure || (flags & kHttpIgnoreCertificateErrors) == 0) return;
  DWORD ignored = kIgnoredCertificateErrors;
  WinHttpSetOption(request, WINHTTP_OPTION_SECURITY_FLAGS, &ignored, sizeof(ignored));
}

void close_published_request(std::atomic<HINTERNET>& slot) {
  // The exchange hands the handle to one caller; a later or concurrent one gets null and does
  // nothing.
  if (HINTERNET handle = slot.exchange(nullptr)) WinHttpCloseHandle(handle);
}

}  // namespace mui
