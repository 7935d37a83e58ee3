#pragma once
// The library's private window messages. They carry only small integers
// (ids, tokens, keys); the data stays in queues and tables the library owns.
#include <windows.h>

namespace mui {

inline constexpr UINT WM_KIV_IMAGES_READY = WM_APP + 0x43;      // images decoded or downloaded
inline constexpr UINT WM_KIV_POST_TASK = WM_APP + 0x45;         // to the task window only; wParam = task record
inline constexpr UINT WM_KIV_ASYNC_PROGRESS = WM_APP + 0x46;    // wParam = background task id
inline constexpr UINT WM_KIV_ASYNC_DONE = WM_APP + 0x47;        // wParam = background task id
inline constexpr UINT WM_KIV_NO_WINDOWS = WM_APP + 0x49;        // thread message: the last window is gone
inline constexpr UINT WM_KIV_UIA_CALL = WM_APP + 0x4B;          // sent; lParam = call token
inline constexpr UINT WM_KIV_DATAVIEW_RANGE = WM_APP + 0x4C;    // wParam = element id
inline constexpr UINT WM_KIV_MEDIA_EVENTS = WM_APP + 0x4D;      // media events queued for the window
inline constexpr UINT WM_KIV_HOTKEY = WM_APP + 0x4F;            // wParam = virtual key, lParam = modifier mask
inline constexpr UINT WM_KIV_DEFERRED_EVENTS = WM_APP + 0x50;   // deferred element events queued

}  // namespace mui
