#pragma once
// The system clipboard's Unicode text, shared by the text editors and the
// designer.
#include <windows.h>

#include <string_view>

namespace mui {

// Opens the clipboard for the owner and closes it when the scope ends.
// Another process (the system's clipboard synchroniser or a viewer) may hold
// it open for a moment just after it changed, so a cut followed at once by a
// paste tries a few times before giving up.
class ClipboardScope {
 public:
  explicit ClipboardScope(HWND owner);
  ~ClipboardScope();
  ClipboardScope(const ClipboardScope&) = delete;
  ClipboardScope& operator=(const ClipboardScope&) = delete;
  bool open() const { return open_; }

 private:
  bool open_;
};

// Replaces the clipboard's content with the text (a terminating NUL added)
// as Unicode text. The memory is prepared before the clipboard is opened and
// emptied, so on failure the clipboard keeps what it held.
bool put_clipboard_text(HWND owner, std::wstring_view text);

}  // namespace mui
