#pragma once
// The window manager's side of a theme: the system caption's light or dark look
// and the window border colour. The system's theme and text settings themselves
// are read by the sources this module installs behind system_theme.h and
// system_text.h when the runtime loads.
#include <windows.h>

#include <cstdint>

#include "src/core/theme/theme.h"

namespace mui {

// Immersive dark mode (attribute 20, or 19 on older systems when 20 is
// refused). False for a NULL handle or when the window manager refused.
bool set_dark_title_bar(HWND window, bool dark);

// The border colour attribute (34): the colour, or no border colour when its
// alpha is 0. False for a NULL handle or when the window manager refused.
bool set_window_border_color(HWND window, std::uint32_t argb);

// Any 32-bit window-manager attribute (corner preference, backdrop, cloaking).
// False when the window manager is missing or refused.
bool set_window_dword_attribute(HWND window, DWORD attribute, DWORD value);

// The call every attribute above goes through: the window manager's own
// (looked up at run time; E_NOTIMPL where the system has none) unless another
// was installed. Some window managers accept every attribute and do nothing,
// so tests install one that refuses, to reach the paths that the frame takes
// then (its own border).
using WindowAttributeSetter = HRESULT (*)(HWND window, DWORD attribute, const void* value, DWORD size);
// Null restores the window manager's own.
void set_window_attribute_setter(WindowAttributeSetter setter);

// After a theme was assigned: a dark caption exactly when the theme is dark,
// the border colour from `window_border`, and the whole client area
// invalidated. Returns whether the border colour was accepted (when not, the
// frame painter draws the border itself).
bool apply_theme_to_window_frame(HWND window, const Theme& theme);

// Installs the system's theme and setting sources (called by wire_runtime).
void install_system_sources();

}  // namespace mui
