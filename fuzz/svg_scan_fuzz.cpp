// The SVG safety scan and the HTTP text rules on arbitrary bytes: no crash,
// no undefined behaviour, and a document the scan accepts starts no
// declaration at its first "<" and holds a tag.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "src/services/formats/http_text.h"
#include "src/services/formats/svg_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (mui::svg_markup_is_safe(data, size)) {
    const void* open = std::memchr(data, '<', size);
    if (open == nullptr) std::abort();
    const std::size_t at = static_cast<std::size_t>(static_cast<const uint8_t*>(open) - data);
    const bool comment = size - at >= 4 && std::memcmp(data + at, "<!--", 4) == 0;
    const bool cdata = size - at >= 9 && std::memcmp(data + at, "<![CDATA[", 9) == 0;
    if (size - at >= 2 && data[at + 1] == '!' && !comment && !cdata) std::abort();
  }
  std::wstring text(size / 2, L'\0');
  for (std::size_t i = 0; i + 1 < size; i += 2) text[i / 2] = static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
  mui::charset_from_content_type(text);
  uint64_t length = 0;
  mui::parse_content_length(text, &length);
  return 0;
}
