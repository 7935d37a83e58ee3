// Per-window hotkeys: a key with an exact modifier mask bound to a script
// callback, matched before any element sees the key.
#include "src/api/export.h"
#include "src/api/frame.h"
#include "src/core/window/window_proc.h"

namespace {

using HotkeyFunction = void(__stdcall*)(HWND, int, int);

constexpr int kAllModifiers = 7;  // Shift 1 | Ctrl 2 | Alt 4
constexpr int kLastVirtualKey = 255;

}  // namespace

KIV_EXPORT(int, 0, _UI_RegisterHotkey, (HWND window, int modifiers, int key, HotkeyFunction fn),
           (window, modifiers, key, fn)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  if (modifiers < 0 || modifiers > kAllModifiers || key < 1 || key > kLastVirtualKey) {
    mui::set_last_error(mui::LastErrorCode::OutOfRange);
    return 0;
  }
  std::function<void(int, int)> call;
  if (fn != nullptr) call = mui::ScriptCallback<void, int, int>(fn, window);
  mui::set_hotkey(*target, modifiers, key, std::move(call));
  mui::set_last_error(mui::LastErrorCode::Success);
  return 1;
}
