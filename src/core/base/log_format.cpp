/*
 * Turns wide text into the bytes of a log line: surrogates are paired and encoded as UTF-8, then
 * line feeds are expanded, and a prefix, if wanted, goes in front. Both formatters share
 * text_bytes, so their line ends match.
 */
#include "src/core/base/log_format.h"

#include <cstdint>
#include <cstdio>

#include "src/core/text/grapheme.h"

namespace mui {

wchar_t log_level_letter(int level) {
  switch (level) {
    case kLogLevelError: return L'E';
    case kLogLevelInfo: return L'I';
    case kLogLevelDebug: return L'D';
    case kLogLevelTrace: return L'T';
    default: return L'?';
  }
}

// The value picks one to four bytes: 0x20AC takes the three-byte branch and becomes E2 82 AC.
// Surrogates are not checked for here; utf16_to_utf8 replaces them beforehand.
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string utf16_to_utf8(std::wstring_view text) {
  constexpr std::uint32_t kReplacement = 0xFFFD;
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only the low 16 bits are a UTF-16 unit; wider wchar_t values are taken as units too.
    const std::uint32_t unit = static_cast<std::uint32_t>(text[i]) & 0xFFFF;
    if (is_high_surrogate(unit) && i + 1 < text.size()) {
      const std::uint32_t next = static_cast<std::uint32_t>(text[i + 1]) & 0xFFFF;
      if (is_low_surrogate(next)) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; the extra increment skips the low
        // half just used.
        append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
        ++i;
        continue;
      }
    }
    // Only the unpaired unit is replaced; the one after it is still handled on its own turn.
    append_utf8(out, is_high_surrogate(unit) || is_low_surrogate(unit) ? kReplacement : unit);
  }
  return out;
}

namespace {

// The file is text: every line feed is written as CR LF, also inside a message.
std::string text_bytes(std::wstring_view text) {
  std::string bytes = utf16_to_utf8(text);
  std::string out;
  out.reserve(bytes.size() + 2);
  // Going byte by byte is enough, since UTF-8 multi-byte sequences contain no byte below 0x80.
  for (char c : bytes) {
    if (c == '\n') out += '\r';
    out += c;
  }
  out += "\r\n";
  return out;
}

}  // namespace

std::string format_log_line(const LogClock& clock, int level, std::wstring_view message) {
  char prefix[48];
  // Only the prefix is bounded by the buffer; the message is appended afterwards at its full
  // length.
  std::snprintf(prefix, sizeof(prefix), "[%02d:%02d:%02d.%03d %c] ", clock.hour, clock.minute, clock.second,
                clock.millisecond, static_cast<char>(log_level_letter(level)));
  std::string line = prefix;
  line += text_bytes(message);
  return line;
}

std::string format_plain_log_line(std::wstring_view text) {
  return text_bytes(text);
}

}  // namespace mui
