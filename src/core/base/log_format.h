#pragma once
// The byte form of the library's log file: UTF-8 text with a byte order mark,
// CR LF line ends, and the prefix "[HH:MM:SS.mmm L] " on every line but the
// first and the last. Kept free of the platform so that it is tested natively.
#include <cstdint>
#include <string>
#include <string_view>

namespace mui {

inline constexpr int kLogLevelOff = 0;
inline constexpr int kLogLevelError = 1;
inline constexpr int kLogLevelInfo = 2;
inline constexpr int kLogLevelDebug = 3;
inline constexpr int kLogLevelTrace = 4;

inline constexpr wchar_t kLogStartedLine[] = L"=== KIV log started ===";
inline constexpr wchar_t kLogStoppedLine[] = L"=== KIV log stopped ===";

// The file starts with it, as a Unicode-mode text file opened for writing does.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

struct LogClock {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// "E", "I", "D", "T" for levels 1 to 4, "?" for any other level.
wchar_t log_level_letter(int level);

// Appends one Unicode scalar value to out as UTF-8.
void append_utf8(std::string& out, std::uint32_t code_point);

// UTF-16 units (one per wchar_t, also where wchar_t is wider) to UTF-8; a
// surrogate without its partner becomes U+FFFD.
std::string utf16_to_utf8(std::wstring_view text);

// One prefixed line: "[%02d:%02d:%02d.%03d %ls] " + message + CR LF, as UTF-8.
std::string format_log_line(const LogClock& clock, int level, std::wstring_view message);
// A line feed inside a message is written as CR LF too.
// A line without prefix (the first and last lines of a log): text + CR LF.
std::string format_plain_log_line(std::wstring_view text);

}  // namespace mui
