#pragma once
// System toast notifications: whether the platform can show them, the
// registration of the process's application identity (with its registry
// values), and showing one toast built from a title and a body. Any thread.
// The runtime's toast classes sit behind a seam so that tests can record what
// would be shown.
#include <windows.h>

#include <string>

#include "src/core/base/last_error.h"

namespace mui {

class ToastPlatform {
 public:
  virtual ~ToastPlatform() = default;
  // The system can show toasts: a new enough version with the runtime's toast
  // classes present.
  virtual bool available() = 0;
  // Loads the document, makes the toast and shows it through a notifier for
  // the application id, on the calling thread (its runtime initialised).
  virtual HRESULT show(const std::wstring& app_id, const std::wstring& xml) = 0;
};

ToastPlatform& toast_platform();
// Installs a platform (null restores the system's).
void set_toast_platform(ToastPlatform* platform);
ToastPlatform& windows_toast_platform();

bool system_notify_is_supported();
// Each answers the last-error code of its outcome (Success on success).
LastErrorCode system_notify_register(const wchar_t* app_id, const wchar_t* display_name, const wchar_t* icon_path);
LastErrorCode system_notify_show(const wchar_t* title, const wchar_t* body, int duration);

// The application id of the last successful registration (empty before).
std::wstring registered_app_id();

}  // namespace mui
