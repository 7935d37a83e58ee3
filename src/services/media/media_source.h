#pragma once
// Source texts of the media view: an empty text clears, an http or https
// address stays as it is, and a local path or file URL becomes the canonical
// file URL of a local path. Network shares, file URLs naming a host, control
// characters and colons other than a drive letter's are refused.
#include <string>

namespace mui {

// False for a refused text (`out` empty); true with `out` empty for a clear.
bool normalize_media_source(const wchar_t* text, std::wstring& out);
// The file URL of a local path that maps back to a local path.
bool local_path_to_file_url(const std::wstring& path, std::wstring& out);

}  // namespace mui
