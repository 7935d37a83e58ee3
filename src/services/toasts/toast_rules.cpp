/*
 * Checks the texts and ids of a toast and builds its XML markup, with no system calls. The three
 * validators reject null and count no further than just past their limit, so an overlong string is
 * refused without being read to its end. The builder does not validate; it only escapes, so a text
 * holding a control character must be turned away by the validator first.
 */
#include "src/services/toasts/toast_rules.h"

#include "src/core/base/frame_rules.h"
#include "src/core/text/grapheme.h"

namespace mui {

bool validate_toast_text(const wchar_t* text) {
  if (text == nullptr) return false;
  const std::size_t length = bounded_length(text, kToastTextLimit);
  if (length > kToastTextLimit) return false;
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned c = static_cast<unsigned>(text[i]);
    if (c == 9 || c == 10 || c == 13) continue;
    if (c < 0x20 || c == 0xFFFE || c == 0xFFFF) return false;
    if (is_low_surrogate(c)) return false;
    if (is_high_surrogate(c)) {
      // A high surrogate needs a low one right after it, within the counted length; the extra step
      // then skips that low half, which would fail the lone-surrogate test above if it were
      // visited on its own.
      if (i + 1 >= length || !is_low_surrogate(static_cast<unsigned>(text[i + 1]))) return false;
      ++i;
    }
  }
  return true;
}

bool is_valid_app_id(const wchar_t* app_id) {
  if (app_id == nullptr) return false;
  const std::size_t length = bounded_length(app_id, kAppIdLimit);
  if (length == 0 || length > kAppIdLimit) return false;
  for (std::size_t i = 0; i < length; ++i) {
    const wchar_t c = app_id[i];
    const bool ok = (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'.' ||
                    c == L'_' || c == L'-';
    if (!ok) return false;
  }
  return true;
}

bool is_valid_display_name(const wchar_t* name) {
  if (name == nullptr) return false;
  const std::size_t length = bounded_length(name, kDisplayNameLimit);
  return length > 0 && length <= kDisplayNameLimit;
}

// Works unit by unit in one pass, so the ampersand of an entity just written is not escaped again:
// a<b gives a&lt;b.
void append_xml_escaped(std::wstring& out, std::wstring_view text) {
  for (wchar_t c : text) {
    switch (c) {
      case L'"': out += L"&quot;"; break;
      case L'&': out += L"&amp;"; break;
      case L'\'': out += L"&apos;"; break;
      case L'<': out += L"&lt;"; break;
      case L'>': out += L"&gt;"; break;
      default: out += c; break;
    }
  }
}

std::wstring build_toast_xml(std::wstring_view title, std::wstring_view body, int duration) {
  std::wstring xml = duration == 1 ? L"<toast duration=\"long\">" : L"<toast duration=\"short\">";
  xml += L"<visual><binding template=\"ToastGeneric\">";
  // Title comes before body, and an empty one leaves no element behind, so with an empty title the
  // body becomes the first text.
  for (std::wstring_view text : {title, body}) {
    if (text.empty()) continue;
    xml += L"<text>";
    append_xml_escaped(xml, text);
    xml += L"</text>";
  }
  xml += L"</binding></visual></toast>";
  return xml;
}

}  // namespace mui
