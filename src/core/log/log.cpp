/*
 * Writes the process-wide log through one file pointer guarded by a mutex, with the level in an
 * atomic beside it. A line passes a level test without the lock, is formatted, and is then written
 * under the lock. Opening and closing take the same lock, so the file cannot change in the middle
 * of a line.
 */
#include "src/core/log/log.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace mui {
namespace {

std::mutex g_log_lock;
std::atomic<int> g_log_level{kLogLevelInfo};
std::FILE* g_log_file = nullptr;  // guarded by g_log_lock

// The caller holds g_log_lock and has made sure that g_log_file is not null. The flush hands the
// line to the system, so it outlives a crash of the process.
void write_bytes_locked(const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), g_log_file);
  std::fflush(g_log_file);
}

std::wstring format_message(const wchar_t* format, va_list args) {
  if (format == nullptr) return {};
  va_list measure;
  // A formatting call uses up its va_list, so measuring and printing each work on a copy.
  va_copy(measure, args);
  const int length = _vscwprintf(format, measure);
  va_end(measure);
  if (length <= 0) return {};
  // The measured length leaves out the terminator, hence the extra element.
  std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1);
  va_list print;
  va_copy(print, args);
  const int written = _vsnwprintf(buffer.data(), buffer.size(), format, print);
  va_end(print);
  if (written < 0) return {};
  return std::wstring(buffer.data(), static_cast<std::size_t>(written));
}

}  // namespace

void log_write(int level, const wchar_t* format, va_list args) {
  // Below the level a line costs one comparison and no lock.
  if (g_log_level.load(std::memory_order_relaxed) < level) return;
  // Formatting before taking the lock keeps other threads from waiting on it; the price is that a
  // line is formatted even when no file is open.
  const std::wstring message = format_message(format, args);
  std::lock_guard<std::mutex> hold(g_log_lock);
  // Another thread may have closed the file or lowered the level during the formatting, so both
  // are tested again under the lock.
  if (g_log_file == nullptr || g_log_level.load(std::memory_order_relaxed) < level) return;
  SYSTEMTIME now{};
  GetLocalTime(&now);
  write_bytes_locked(format_log_line(LogClock{now.wHour, now.wMinute, now.wSecond, now.wMilliseconds}, level, message));
}

void log_printf(int level, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  log_write(level, format, args);
  va_end(args);
}

bool log_open(const wchar_t* path) {
  std::lock_guard<std::mutex> hold(g_log_lock);
  // The old file is closed before the path is looked at, and without the stop line that
  // log_close_with_stop_line writes.
  if (g_log_file != nullptr) {
    std::fclose(g_log_file);
    g_log_file = nullptr;
  }
  if (path == nullptr || path[0] == L'\0') return true;
  std::FILE* file = _wfopen(path, L"wb");
  if (file == nullptr) return false;
  g_log_file = file;
  write_bytes_locked(std::string(kUtf8ByteOrderMark) + format_plain_log_line(kLogStartedLine));
  return true;
}

void log_close_with_stop_line() {
  std::lock_guard<std::mutex> hold(g_log_lock);
  if (g_log_file == nullptr) return;
  write_bytes_locked(format_plain_log_line(kLogStoppedLine));
  std::fclose(g_log_file);
  g_log_file = nullptr;
}

bool set_log_level(int level) {
  if (level < kLogLevelOff || level > kLogLevelTrace) return false;
  g_log_level.store(level, std::memory_order_relaxed);
  return true;
}

int log_level() { return g_log_level.load(std::memory_order_relaxed); }

}  // namespace mui
