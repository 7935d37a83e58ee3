#pragma once
// The loopback HTTP and HTTPS server of the network tests, as the Windows
// test programs see it: its ports (written by loopback_server.py into
// %KIV_LOOPBACK_DIR%/ports), addresses on it, and how many requests a path
// had. The server is started by the `loopback` CTest fixture; programs run by
// hand need cmake/loopback-fixture.sh start <dir> and KIV_LOOPBACK_DIR=<dir>.
#include <windows.h>
#include <winhttp.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace loopback {

struct Ports {
  int http = 0;
  int https = 0;
};

// The directory of the server's files as a Windows path (Wine maps the Unix
// root to Z:).
inline std::wstring state_directory() {
  const wchar_t* value = _wgetenv(L"KIV_LOOPBACK_DIR");
  if (value == nullptr || *value == L'\0') return {};
  std::wstring path(value);
  if (path[0] == L'/') path = L"Z:" + path;
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

inline const Ports& ports() {
  static const Ports found = [] {
    Ports p;
    const std::wstring file = state_directory() + L"\\ports";
    if (FILE* f = _wfopen(file.c_str(), L"r")) {
      if (std::fscanf(f, "%d %d", &p.http, &p.https) != 2) p = Ports{};
      std::fclose(f);
    }
    return p;
  }();
  return found;
}

inline bool available() { return ports().http > 0 && ports().https > 0; }

// "http://127.0.0.1:<port>" + path (which starts with "/").
inline std::wstring http_url(std::wstring_view path) {
  return L"http://127.0.0.1:" + std::to_wstring(ports().http) + std::wstring(path);
}
inline std::wstring https_url(std::wstring_view path) {
  return L"https://127.0.0.1:" + std::to_wstring(ports().https) + std::wstring(path);
}

// Percent-encoding of a query value (ASCII only).
inline std::wstring encode(std::wstring_view text) {
  static constexpr wchar_t kHex[] = L"0123456789ABCDEF";
  std::wstring out;
  for (wchar_t c : text) {
    const bool plain = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
                       c == L'-' || c == L'_' || c == L'.' || c == L'~';
    if (plain) {
      out += c;
    } else {
      out += L'%';
      out += kHex[(c >> 4) & 0xF];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

// A path that no other request of the run uses.
inline std::wstring unique_path(std::wstring_view path) {
  static int counter = 0;
  const wchar_t* separator = path.find(L'?') == std::wstring_view::npos ? L"?" : L"&";
  return std::wstring(path) + separator + L"nonce=" + std::to_wstring(GetCurrentProcessId()) + L"_" +
         std::to_wstring(++counter);
}

// The body of a plain GET (no proxy, no library code involved).
inline std::string fetch(std::wstring_view path) {
  std::string body;
  HINTERNET session = WinHttpOpen(L"kiv-tests", WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, 0);
  HINTERNET connection = session ? WinHttpConnect(session, L"127.0.0.1", static_cast<INTERNET_PORT>(ports().http), 0)
                                 : nullptr;
  const std::wstring target(path);
  HINTERNET request =
      connection ? WinHttpOpenRequest(connection, L"GET", target.c_str(), nullptr, nullptr, nullptr, 0) : nullptr;
  if (request && WinHttpSendRequest(request, nullptr, 0, nullptr, 0, 0, 0) && WinHttpReceiveResponse(request, nullptr)) {
    char buffer[4096];
    DWORD read = 0;
    while (WinHttpReadData(request, buffer, sizeof(buffer), &read) && read > 0) body.append(buffer, read);
  }
  if (request) WinHttpCloseHandle(request);
  if (connection) WinHttpCloseHandle(connection);
  if (session) WinHttpCloseHandle(session);
  return body;
}

// How many requests the server has had for the path (with its query).
inline int hits(std::wstring_view path) { return std::atoi(fetch(L"/hits?path=" + encode(path)).c_str()); }

}  // namespace loopback
