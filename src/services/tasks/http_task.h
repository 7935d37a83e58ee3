#pragma once
// The pieces of the HTTP GET and download worker that stand on their own: the
// temporary part file a download writes before it replaces its destination,
// and the decoding of a response body into text.
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mui {

// The part file of a download, beside its destination: the destination path +
// ".kiv-part-" + 32 random lower-case hex digits + ".tmp". Deleted when the
// record goes unless it was kept (after the final rename).
class TempPartFile {
 public:
  TempPartFile() = default;
  ~TempPartFile();
  TempPartFile(const TempPartFile&) = delete;
  TempPartFile& operator=(const TempPartFile&) = delete;

  // Creates a new part file for the target; false for an empty target, when
  // no random name can be drawn, or after 16 names that already exist.
  bool create(const std::wstring& target);
  HANDLE handle() const { return handle_; }
  const std::wstring& path() const { return path_; }
  void close();
  // The file stays where it is (it was renamed).
  void keep() { path_.clear(); }
  // Closes and deletes the file unless it was kept.
  void remove();

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  std::wstring path_;
};

struct AsyncTask;

// The end of a download whose body arrived whole in the part file: status 3
// (the destination untouched) when the task was cancelled before the rename,
// else the part file replaces the destination (status 1, the destination as
// the result) or status 2 when it cannot. The part file is closed; it stays
// only after a successful rename.
int complete_download(AsyncTask& task, TempPartFile& part);

// The code page of a charset label: the library's own table, else the
// system's MIME character-set database; 0 when unknown.
unsigned code_page_for_charset(const std::wstring& label);

// The body as text: a byte-order mark decides first (UTF-8, UTF-16 either
// way), then the content type's charset (UTF-8 without one). False for bytes
// that are not valid in that encoding or an unknown charset.
bool decode_response_text(const std::vector<uint8_t>& body, std::wstring_view content_type, std::wstring* text);

}  // namespace mui
