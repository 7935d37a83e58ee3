/*
 * Walks SVG bytes once from one "<" to the next, without building a tree or allocating memory.
 * Each construct is skipped to its terminator while counters for character data, elements,
 * attributes and depth run along, and the first limit passed or terminator not found ends the scan
 * with false. Only bytes that reach the end with all nesting closed are accepted.
 */
#include "src/services/formats/svg_scan.h"

#include <cstring>

namespace mui {
namespace {

// Position of `needle` in bytes[from, length), or length when absent.
std::size_t find(const uint8_t* bytes, std::size_t length, std::size_t from, const char* needle) {
  const std::size_t n = std::strlen(needle);
  // The first test keeps the subtraction from wrapping. A match always starts before length, so
  // callers can read length as "not found".
  if (from > length || length - from < n) return length;
  for (std::size_t i = from; i + n <= length; ++i) {
    if (std::memcmp(bytes + i, needle, n) == 0) return i;
  }
  return length;
}

bool starts_at(const uint8_t* bytes, std::size_t length, std::size_t at, const char* text) {
  const std::size_t n = std::strlen(text);
  return at <= length && length - at >= n && std::memcmp(bytes + at, text, n) == 0;
}

bool is_space(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

bool svg_markup_is_safe(const uint8_t* bytes, std::size_t length) {
  if (bytes == nullptr || length == 0 || length > kMaxSvgBytes) return false;
  std::size_t character_data = 0;
  std::size_t elements = 0;
  std::size_t attributes = 0;
  std::size_t depth = 0;
  std::size_t pos = 0;
  while (pos < length) {
    const void* found = std::memchr(bytes + pos, '<', length - pos);
    if (found == nullptr) {
      character_data += length - pos;
      break;
    }
    const std::size_t open = static_cast<std::size_t>(static_cast<const uint8_t*>(found) - bytes);
    character_data += open - pos;
    if (character_data > kMaxSvgCharacterData) return false;
    // A "<" as the last byte is refused here, which lets the tag branch read the byte after it
    // without a further check.
    if (open + 1 == length) return false;

    // Comments and CDATA also begin with "<!", so they must be tested before the branch that
    // refuses every other such declaration.
    if (starts_at(bytes, length, open, "<!--")) {
      const std::size_t end = find(bytes, length, open + 4, "-->");
      if (end == length) return false;
      pos = end + 3;
    } else if (starts_at(bytes, length, open, "<![CDATA[")) {
      const std::size_t start = open + 9;
      const std::size_t end = find(bytes, length, start, "]]>");
      if (end == length) return false;
      // CDATA content counts as text; the contents of comments and processing instructions do not.
      character_data += end - start;
      if (character_data > kMaxSvgCharacterData) return false;
      pos = end + 3;
    } else if (starts_at(bytes, length, open, "<?")) {
      const std::size_t end = find(bytes, length, open + 2, "?>");
      if (end == length) return false;
      pos = end + 2;
    } else if (starts_at(bytes, length, open, "<!")) {
      return false;  // document type, entity and every other declaration
    } else {
      const bool closing = bytes[open + 1] == '/';
      std::size_t i = open + (closing ? 2 : 1);
      uint8_t quote = 0;
      for (; i < length; ++i) {
        const uint8_t c = bytes[i];
        // Inside quotes only the matching quote matters, so the ">" in a="x>y" does not end the
        // tag and an "=" there is not counted as an attribute.
        if (quote != 0) {
          if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
          quote = c;
        } else if (c == '>') {
          break;
        } else if (c == '=' && !closing) {
          if (++attributes > kMaxSvgAttributes) return false;
        }
      }
      if (i >= length) return false;
      if (closing) {
        if (depth == 0) return false;
        --depth;
      } else {
        if (++elements > kMaxSvgElements) return false;
        // Steps back over white space before the ">" so that a slash followed by spaces still
        // marks the element as self-closing. Such an element counts towards the element limit but
        // adds no depth.
        std::size_t back = i;
        while (back > open + 1 && is_space(bytes[back - 1])) --back;
        const bool self_closing = back > open + 1 && bytes[back - 1] == '/';
        if (!self_closing && ++depth > kMaxSvgDepth) return false;
      }
      pos = i + 1;
    }
  }
  // Text after the last tag leaves the loop before the limit is tested, so the character data is
  // compared once more here.
  return elements >= 1 && depth == 0 && character_data <= kMaxSvgCharacterData;
}

}  // namespace mui
