// Application exports of the frame: is-alive, update brackets and the system
// message box. (The loop's own exports live with the loop.)
#include "src/api/export.h"
#include "src/api/frame.h"
#include "src/core/window/registry.h"

KIV_EXPORT(int, 0, _UI_IsAlive, (HWND window), (window)) { return mui::is_live_window(window) ? 1 : 0; }

// The result is 0 both for an unknown window and when begin_update itself returns false, so the
// return value alone does not tell the two apart.
KIV_EXPORT(int, 0, _UI_BeginUpdate, (HWND window), (window)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  return target->begin_update() ? 1 : 0;
}

KIV_EXPORT(int, 0, _UI_EndUpdate, (HWND window), (window)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  return target->end_update() ? 1 : 0;
}

KIV_EXPORT(int, 0, _UI_MessageBox, (HWND owner, const wchar_t* title, const wchar_t* message, int icon, int buttons),
           (owner, title, message, icon, buttons)) {
  // Icon and button choice are separate bit groups combined with OR: icon 2 with buttons 3 gives
  // MB_ICONERROR | MB_YESNOCANCEL. Values outside the listed cases, negative ones included, fall
  // back to the information icon and a single OK button.
  UINT style = 0;
  switch (icon) {
    case 1: style |= MB_ICONWARNING; break;
    case 2: style |= MB_ICONERROR; break;
    case 3: style |= MB_ICONQUESTION; break;
    default: style |= MB_ICONINFORMATION; break;
  }
  switch (buttons) {
    case 1: style |= MB_OKCANCEL; break;
    case 2: style |= MB_YESNO; break;
    case 3: style |= MB_YESNOCANCEL; break;
    default: style |= MB_OK; break;
  }
  // MessageBoxW takes the message before the title, the reverse of this export's order. It blocks
  // until the box is dismissed and returns the pressed button's system id, such as IDOK (1) or
  // IDYES (6), or 0 on failure.
  return MessageBoxW(owner, message, title, style);
}
