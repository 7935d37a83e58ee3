#pragma once
// What the data-widget tests share: a shown library window made through
// KIV.dll, input posted to it as the system would deliver it, and callbacks
// that record what a script would receive.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/harness/real_pointer.h"
#include "tests/win/loop/script_calls.h"

namespace widgets_test {

using script::call;
using script::last_error;

constexpr int kNoElement = 2;
constexpr int kInvalidArgument = 4;
constexpr int kWrongType = 5;
constexpr int kTruncated = 6;
constexpr int kOutOfRange = 7;
constexpr int kInvalidState = 8;
constexpr int kLimit = 9;

// What the callbacks received, in order: "value 25", "commit 25".
inline std::vector<std::string>& events() {
  static std::vector<std::string> recorded;
  return recorded;
}

inline void __stdcall record_value(HWND, int, int value) { events().push_back("value " + std::to_string(value)); }
inline void __stdcall record_commit(HWND, int, int value) { events().push_back("commit " + std::to_string(value)); }
inline void __stdcall destroy_on_value(HWND window, int id, int value) {
  events().push_back("value " + std::to_string(value) + ", destroyed " +
                     std::to_string(call<int>("_UI_Destroy", window, id)));
}

// A key and what the callbacks receive while it is handled.
struct KeyStep {
  int key;
  std::vector<std::string> want;
};

// A shown window without title bar, so client and logical coordinates agree
// at 96 DPI; closed at the end of the test.
struct ScriptWindow {
  HWND handle;

  explicit ScriptWindow(int w = 640, int h = 520) : handle(script::create_window(script::kPlainWindow, w, h)) {
    events().clear();
    call<int>("_UI_WindowSetLocale", handle, L"en-US");
    call<int>("_UI_WindowShow", handle);
    script::settle();
  }
  ~ScriptWindow() {
    call<int>("_UI_WindowClose", handle);
    script::settle();
  }

  void post(UINT message, WPARAM wparam, int x, int y) const {
    ASSERT_TRUE(harness::post_pointer(handle, message, wparam, script::client_point(handle, x, y)));
  }
  // Press and release at logical points, then the queue handled.
  void click(int x, int y) const { drag(x, y, {}, x, y); }
  void drag(int x, int y, std::vector<POINT> moves, int to_x, int to_y) const {
    post(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    for (const POINT& p : moves) post(WM_MOUSEMOVE, MK_LBUTTON, p.x, p.y);
    post(WM_LBUTTONUP, 0, to_x, to_y);
    script::settle();
  }
  void double_click(int x, int y) const {
    post(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    post(WM_LBUTTONUP, 0, x, y);
    post(WM_LBUTTONDBLCLK, MK_LBUTTON, x, y);
    post(WM_LBUTTONUP, 0, x, y);
    script::settle();
  }
  void move(int x, int y) const {
    post(WM_MOUSEMOVE, 0, x, y);
    script::settle();
  }
  // Keys go to the focused element.
  void key(int vk) const {
    ASSERT_TRUE(PostMessageW(handle, WM_KEYDOWN, static_cast<WPARAM>(vk), 1));
    script::settle();
  }
  void keys(std::initializer_list<int> vks) const {
    for (int vk : vks) key(vk);
  }
  // Each key in turn, with exactly the events it should cause.
  void expect_keys(const std::vector<KeyStep>& steps) const {
    for (const KeyStep& step : steps) {
      events().clear();
      key(step.key);
      EXPECT_EQ(events(), step.want) << "key " << step.key;
    }
  }
  std::wstring text_of(const char* getter, int id) const {
    wchar_t buffer[256] = {};
    call<int>(getter, handle, id, buffer, 256);
    return buffer;
  }
};

// A creator's outcome: with `shown`, an element whose text (read by
// `getter`) is `shown` and code 0; without, no element and `code`.
inline void expect_created(const ScriptWindow& w, int id, int code, const wchar_t* shown, const char* getter) {
  EXPECT_EQ(last_error(), code);
  if (shown == nullptr) {
    EXPECT_EQ(id, 0);
    return;
  }
  ASSERT_GT(id, 0);
  EXPECT_EQ(w.text_of(getter, id), shown);
}

}  // namespace widgets_test
