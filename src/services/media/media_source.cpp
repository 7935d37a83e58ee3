/*
 * Checks the text given as a media source and brings local files to one canonical form.
 * normalize_media_source() passes http addresses through and sends both plain paths and file URLs
 * to local_path_to_file_url(), so different spellings of a file end in the same kind of URL. Each
 * function clears its output first, so a refusal leaves it empty.
 */
#include "src/services/media/media_source.h"

#include <windows.h>
#include <shlwapi.h>

#include <vector>

#include "src/services/media/media_rules.h"

namespace mui {

namespace {

constexpr DWORD kUrlBuffer = 32769;

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool starts_with_two_separators(const std::wstring& text) {
  return text.size() >= 2 && is_separator(text[0]) && is_separator(text[1]);
}

bool starts_with_file_scheme(const std::wstring& text) {
  return text.size() >= 5 && CompareStringOrdinal(text.c_str(), 5, L"file:", 5, TRUE) == CSTR_EQUAL;
}

// "file:" followed by two separators and then something else names a host.
bool file_url_names_host(const std::wstring& url) {
  return url.size() > 7 && is_separator(url[5]) && is_separator(url[6]) && !is_separator(url[7]);
}

bool path_from_url(const std::wstring& url, std::wstring& path) {
  std::vector<wchar_t> buffer(kUrlBuffer, L'\0');
  DWORD size = kUrlBuffer;
  if (PathCreateFromUrlW(url.c_str(), buffer.data(), &size, 0) != S_OK) return false;
  if (size == 0 || size > kMediaSourceLimit) return false;
  path.assign(buffer.data(), size);
  return true;
}

bool is_network_path(const std::wstring& path) { return starts_with_two_separators(path) || PathIsUNCW(path.c_str()); }

}  // namespace

bool local_path_to_file_url(const std::wstring& path, std::wstring& out) {
  out.clear();
  if (path.empty() || is_network_path(path)) return false;
  std::vector<wchar_t> buffer(kUrlBuffer, L'\0');
  DWORD size = kUrlBuffer;
  // Compared with S_OK, not SUCCEEDED, because S_FALSE means the input already was a URL and was
  // merely copied.
  if (UrlCreateFromPathW(path.c_str(), buffer.data(), &size, 0) != S_OK) return false;
  if (size == 0 || size > kMediaSourceLimit) return false;
  std::wstring url(buffer.data(), size);
  if (!starts_with_file_scheme(url) || file_url_names_host(url)) return false;
  std::wstring back;
  // The URL is mapped back to a path, so one that would lead to a network share is refused even
  // though the input looked local.
  if (!path_from_url(url, back) || is_network_path(back)) return false;
  out = std::move(url);
  return true;
}

bool normalize_media_source(const wchar_t* text, std::wstring& out) {
  out.clear();
  if (text == nullptr || text[0] == L'\0') return true;
  std::size_t length = 0;
  while (length <= kMediaSourceLimit && text[length] != L'\0') ++length;
  if (length > kMediaSourceLimit) return false;
  const std::wstring source(text, length);
  for (wchar_t c : source) {
    if (c < 0x20) return false;
  }
  if (is_http_media_address(source)) {
    out = source;
    return true;
  }
  if (starts_with_file_scheme(source)) {
    if (file_url_names_host(source)) return false;
    std::wstring path;
    if (!path_from_url(source, path)) return false;
    return local_path_to_file_url(path, out);
  }
  if (is_network_path(source)) return false;
  // "C:\a.mp4" has its first colon at index 1 after a letter and passes; "ab:c" has it at 2 and is
  // refused.
  const std::size_t colon = source.find(L':');
  if (colon != std::wstring::npos) {
    const wchar_t drive = source[0];
    const bool letter = (drive >= L'A' && drive <= L'Z') || (drive >= L'a' && drive <= L'z');
    if (colon != 1 || !letter) return false;
  }
  return local_path_to_file_url(source, out);
}

}  // namespace mui
