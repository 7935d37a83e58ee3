#pragma once
// The process-wide log: off until a script opens a file, then one UTF-8 line
// per call, flushed at once, from any thread. Levels: 1 error, 2 information,
// 3 debug, 4 trace; a line is written when its level is not above the log's
// level (0 writes nothing).
#include <cstdarg>

#include "src/core/base/log_format.h"

namespace mui {

// Formats with the C runtime's wide formatting (%ls, %hs, %d, %lu, %llu ...).
void log_write(int level, const wchar_t* format, va_list args);
void log_printf(int level, const wchar_t* format, ...);

// Closes an open log, then opens (truncating) the file at `path` and writes the
// first line. NULL or an empty path only closes. False when the file cannot be
// opened (the log stays closed).
bool log_open(const wchar_t* path);
// Writes the last line (when a file is open) and closes the log (shutdown).
void log_close_with_stop_line();

// Level 0..4; false for any other value (the level stays).
bool set_log_level(int level);
int log_level();

}  // namespace mui
