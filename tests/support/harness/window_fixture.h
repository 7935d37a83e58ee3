#pragma once
// A library window made through the exports for one test, closed at its end.
#include <windows.h>

#include "tests/support/harness/caller.h"

namespace harness {

class ScopedWindow {
 public:
  explicit ScopedWindow(int flags = 0x0080, int x = -1, int y = -1, int w = 320, int h = 200) {
    handle_ = reinterpret_cast<HWND>(static_cast<uintptr_t>(
        call("_UI_WindowCreateEx", {arg_ptr(L"test"), arg_int(x), arg_int(y), arg_int(w), arg_int(h), arg_int(flags)})));
    creation_code_ = last_error();
  }
  ~ScopedWindow() {
    if (handle_ != nullptr && IsWindow(handle_)) call("_UI_WindowClose", {arg_ptr(handle_)});
  }
  ScopedWindow(const ScopedWindow&) = delete;
  ScopedWindow& operator=(const ScopedWindow&) = delete;
  HWND get() const { return handle_; }
  // The last error the creation left.
  int creation_code() const { return creation_code_; }

 private:
  HWND handle_ = nullptr;
  int creation_code_ = 0;
};

}  // namespace harness
