// Log exports: open or close the log file, write a script line, set the level.
// All of them may be called from any thread.
#include "src/api/export.h"
#include "src/core/log/log.h"

KIV_EXPORT(int, 0, _UI_EnableLog, (const wchar_t* path), (path)) {
  if (!mui::log_open(path)) {
    mui::set_last_error(mui::LastErrorCode::Failed);
    return 0;
  }
  mui::set_last_error(mui::LastErrorCode::Success);
  return 1;
}

KIV_EXPORT_VOID(_UI_Log, (const wchar_t* text), (text)) {
  mui::log_printf(mui::kLogLevelInfo, L"[script] %ls", text != nullptr ? text : L"");
}

KIV_EXPORT(int, 0, _UI_SetLogLevel, (int level), (level)) {
  if (!mui::set_log_level(level)) {
    mui::set_last_error(mui::LastErrorCode::OutOfRange);
    return 0;
  }
  mui::set_last_error(mui::LastErrorCode::Success);
  return 1;
}
