#pragma once
// A shown library window made through KIV.dll with text editors in it, and
// real input for them: key presses posted as WM_KEYDOWN with Ctrl and Shift
// held in the thread's keyboard state (the message loop translates them into
// characters as it does for the user's keys), characters posted as WM_CHAR,
// mouse presses in client pixels. Everything is read back through exports.
#include <gtest/gtest.h>
#include <windows.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/harness/real_pointer.h"
#include "tests/win/loop/script_calls.h"

namespace edit_test {

using script::call;
using script::last_error;

constexpr int kInvalidArgument = 4;
constexpr int kWrongType = 5;
constexpr int kTruncated = 6;
constexpr int kOutOfRange = 7;
constexpr int kInvalidState = 8;
constexpr int kLimit = 9;

inline void hold_keys(std::initializer_list<int> keys) {
  BYTE state[256] = {};
  for (int key : keys) state[key] = 0x80;
  SetKeyboardState(state);
}

inline void pump() {
  for (int i = 0; i < 200 && call<int>("_UI_PumpOnce") != 0; ++i) {
  }
}

// One input step: a key (with Ctrl and Shift as asked) or a character.
struct Step {
  int key = 0;
  wchar_t ch = 0;
  bool ctrl = false;
  bool shift = false;
};
inline Step K(int key) { return Step{key, 0, false, false}; }
inline Step CK(int key) { return Step{key, 0, true, false}; }
inline Step SK(int key) { return Step{key, 0, false, true}; }
inline Step CSK(int key) { return Step{key, 0, true, true}; }
inline std::vector<Step> chars(const std::wstring& text) {
  std::vector<Step> steps;
  for (wchar_t c : text) steps.push_back(Step{0, c, false, false});
  return steps;
}

struct Selection {
  int start = -1;
  int end = -1;
  friend bool operator==(const Selection&, const Selection&) = default;
};
inline std::ostream& operator<<(std::ostream& out, const Selection& s) {
  return out << "(" << s.start << ", " << s.end << ")";
}

class EditorWindow {
 public:
  explicit EditorWindow(bool shown = true, int w = 480, int h = 320) {
    handle_ = script::create_window(script::kPlainWindow, w, h);
    if (shown) call<int>("_UI_WindowShow", handle_);
    pump();
  }
  ~EditorWindow() {
    hold_keys({});
    if (IsWindow(handle_)) call<int>("_UI_WindowClose", handle_);
    script::settle();
  }
  EditorWindow(const EditorWindow&) = delete;
  EditorWindow& operator=(const EditorWindow&) = delete;

  HWND handle() const { return handle_; }

  // An editor made by `creator` (_UI_Input, _UI_PasswordInput, _UI_TextArea).
  int editor(const wchar_t* text, const char* creator = "_UI_Input", int x = 10, int y = 10, int w = 300, int h = 36,
             const wchar_t* placeholder = L"") {
    const int id = call<int>(creator, handle_, 0, placeholder, text, x, y, w, h);
    EXPECT_GT(id, 0) << creator << " failed with " << last_error();
    pump();
    return id;
  }

  void focus(int id) {
    EXPECT_EQ(call<int>("_UI_SetFocus", handle_, id), 1);
    pump();
  }

  void run(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      if (step.ch != 0) {
        PostMessageW(handle_, WM_CHAR, step.ch, 1);
      } else {
        std::vector<int> held;
        if (step.ctrl) held.push_back(VK_CONTROL);
        if (step.shift) held.push_back(VK_SHIFT);
        BYTE state[256] = {};
        for (int key : held) state[key] = 0x80;
        SetKeyboardState(state);
        PostMessageW(handle_, WM_KEYDOWN, static_cast<WPARAM>(step.key), 1);
      }
      pump();
      hold_keys({});
    }
  }
  void type(const std::wstring& text) { run(chars(text)); }
  void key(int vk, bool ctrl = false, bool shift = false) { run({Step{vk, 0, ctrl, shift}}); }

  std::wstring text(int id) const {
    const int length = call<int>("_UI_GetText", handle_, id, static_cast<wchar_t*>(nullptr), 0);
    std::wstring out(static_cast<std::size_t>(length) + 1, L'\0');
    call<int>("_UI_GetText", handle_, id, out.data(), length + 1);
    out.resize(static_cast<std::size_t>(length));
    return out;
  }
  void set_text(int id, const std::wstring& text) { EXPECT_EQ(call<int>("_UI_SetText", handle_, id, text.c_str()), 1); }
  Selection selection(int id) const {
    Selection s;
    call<int>("_UI_EditGetSelection", handle_, id, &s.start, &s.end);
    return s;
  }
  void select(int id, int anchor, int caret) {
    EXPECT_EQ(call<int>("_UI_EditSetSelection", handle_, id, anchor, caret), 1);
  }

  // Client pixels of a logical point.
  POINT client(int x, int y) const {
    const float scale = call<float>("_UI_GetDpiScale", handle_);
    return POINT{static_cast<LONG>(x * scale), static_cast<LONG>(y * scale)};
  }
  // Posts a mouse message at client pixels, not handled yet, with the real
  // pointer put there (a wheel's point is the client point too).
  void post_mouse(UINT message, POINT at, WPARAM buttons = 0) {
    harness::post_pointer(handle_, message, buttons, at.x, at.y);
  }
  void mouse(UINT message, POINT at, WPARAM buttons = 0) {
    post_mouse(message, at, buttons);
    pump();
  }

 private:
  HWND handle_ = nullptr;
};

// The clipboard's Unicode text, or "(none)".
inline std::wstring clipboard_text() {
  std::wstring out = L"(none)";
  if (!OpenClipboard(nullptr)) return out;
  if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* data = static_cast<const wchar_t*>(GlobalLock(block))) {
      out = data;
      GlobalUnlock(block);
    }
  }
  CloseClipboard();
  return out;
}

// Puts raw bytes on the clipboard as Unicode text (no terminating NUL added).
inline bool set_clipboard_bytes(const void* bytes, std::size_t size) {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  bool ok = block != nullptr;
  if (ok) {
    void* data = GlobalLock(block);
    memcpy(data, bytes, size);
    GlobalUnlock(block);
    ok = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    if (!ok) GlobalFree(block);
  }
  CloseClipboard();
  return ok;
}

// Whether the clipboard's Unicode-text block holds a NUL unit anywhere.
inline bool clipboard_block_has_nul() {
  bool found = false;
  if (!OpenClipboard(nullptr)) return found;
  if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* data = static_cast<const wchar_t*>(GlobalLock(block))) {
      const std::size_t units = GlobalSize(block) / sizeof(wchar_t);
      for (std::size_t i = 0; i < units && !found; ++i) found = data[i] == L'\0';
      GlobalUnlock(block);
    }
  }
  CloseClipboard();
  return found;
}

// The size in bytes of the clipboard's Unicode-text block; 0 without one.
inline std::size_t clipboard_block_size() {
  std::size_t size = 0;
  if (!OpenClipboard(nullptr)) return size;
  if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) size = GlobalSize(block);
  CloseClipboard();
  return size;
}

inline bool set_clipboard_text(const std::wstring& text) {
  return set_clipboard_bytes(text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}

}  // namespace edit_test
