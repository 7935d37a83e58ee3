// KivDesigner's entry point. The designer runs on the library's own runtime,
// linked in: its main window is an ordinary library window on this thread, and
// the library's message loop runs until the last library window is gone.
#include <windows.h>

#include "src/core/wiring/runtime_wiring.h"

HWND KivImpl_UI_WindowCreateEx(const wchar_t* title, int x, int y, int w, int h, int flags);
int KivImpl_UI_WindowShow(HWND window);
int KivImpl_UI_Run();

namespace {

// Main window: centred on its monitor (0x80) with the backdrop flag (0x4).
constexpr int kMainWindowFlags = 0x84;
constexpr int kMainWindowWidth = 1280;
constexpr int kMainWindowHeight = 760;

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  mui::wire_runtime();
  const wchar_t* title = L"KIV 设计器 — 0.9.0 Beta";
  HWND main_window = KivImpl_UI_WindowCreateEx(title, 100, 100, kMainWindowWidth, kMainWindowHeight,
                                               kMainWindowFlags);
  if (!main_window) return 1;
  KivImpl_UI_WindowShow(main_window);
  return KivImpl_UI_Run();
}
