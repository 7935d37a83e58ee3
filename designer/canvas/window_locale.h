#pragma once
// The locale a designer window's built-in library texts (date pickers,
// dialogs) follow: that of the current language.
#include <windows.h>

namespace kiv::designer {

// Sets the window's locale to match the current language, or to the user's
// default when the system does not know the language's locale name.
void applyWindowLocale(HWND window);

}  // namespace kiv::designer
