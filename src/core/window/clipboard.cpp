/*
 * Places text on the system clipboard, with a scope object that pairs each successful open with a
 * close.
 */
#include "src/core/window/clipboard.h"

#include <cstring>

namespace mui {

namespace {

bool open_clipboard(HWND owner) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (OpenClipboard(owner)) return true;
    // Ten failed tries block the calling thread for roughly 50 ms or more.
    Sleep(5);
  }
  return false;
}

}  // namespace

ClipboardScope::ClipboardScope(HWND owner) : open_(open_clipboard(owner)) {}

ClipboardScope::~ClipboardScope() {
  if (open_) CloseClipboard();
}

bool put_clipboard_text(HWND owner, std::wstring_view text) {
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  // SetClipboardData needs a movable global block, and it must be unlocked before it is handed
  // over.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (block == nullptr) return false;
  auto* data = static_cast<wchar_t*>(GlobalLock(block));
  if (data == nullptr) {
    GlobalFree(block);
    return false;
  }
  std::memcpy(data, text.data(), text.size() * sizeof(wchar_t));
  data[text.size()] = L'\0';
  GlobalUnlock(block);
  bool placed = false;
  {
    // The inner scope closes the clipboard before the block is freed on failure.
    ClipboardScope clipboard(owner);
    placed = clipboard.open() && EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, block) != nullptr;
  }
  if (!placed) GlobalFree(block);  // otherwise the clipboard owns the block now
  return placed;
}

}  // namespace mui
