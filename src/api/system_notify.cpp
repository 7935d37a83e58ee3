// System toast exports. None looks a window up: they work on any thread and
// record their outcome in the calling thread's last error.
#include "src/api/export.h"
#include "src/services/toasts/system_notify.h"

KIV_EXPORT(int, 0, _UI_SystemNotifyIsSupported, (), ()) {
  const bool supported = mui::system_notify_is_supported();
  mui::set_last_error(mui::LastErrorCode::Success);
  return supported ? 1 : 0;
}

KIV_EXPORT(int, 0, _UI_SystemNotifyRegister, (const wchar_t* app_id, const wchar_t* display_name, const wchar_t* icon_path),
           (app_id, display_name, icon_path)) {
  const mui::LastErrorCode code = mui::system_notify_register(app_id, display_name, icon_path);
  mui::set_last_error(code);
  return code == mui::LastErrorCode::Success ? 1 : 0;
}

KIV_EXPORT(int, 0, _UI_SystemNotifyShow, (const wchar_t* title, const wchar_t* body, int duration),
           (title, body, duration)) {
  const mui::LastErrorCode code = mui::system_notify_show(title, body, duration);
  mui::set_last_error(code);
  return code == mui::LastErrorCode::Success ? 1 : 0;
}
