#include "src/api/export.h"

KIV_EXPORT(int, 0, _UI_GetLastError, (), ()) { return static_cast<int>(mui::last_error()); }
