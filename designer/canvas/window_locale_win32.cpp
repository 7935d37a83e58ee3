/*
 * Hands the current language's locale name to the window and falls back to "auto" if the library
 * refuses that name.
 */
#include "designer/canvas/window_locale.h"

#include "designer/canvas/library_calls.h"
#include "designer/language/translation.h"

namespace kiv::designer {

void applyWindowLocale(HWND window) {
  if (window == nullptr) return;
  const std::wstring name = windowLocaleName();
  if (!KivImpl_UI_WindowSetLocale(window, name.c_str())) KivImpl_UI_WindowSetLocale(window, L"auto");
}

}  // namespace kiv::designer
