// Links: labels that open their address when activated. Any address is
// stored; the strict test runs only when the user activates the link.
#include "src/api/element_access.h"
#include "src/api/export.h"
#include "src/widgets/link.h"

KIV_EXPORT(int, 0, _UI_Link,
           (HWND window, int parent_id, const wchar_t* text, const wchar_t* href, int x, int y, int w, int h),
           (window, parent_id, text, href, x, y, w, h)) {
  return mui::create_with_texts<mui::Link>(window, parent_id, {text, href}, x, y, w, h);
}

KIV_EXPORT(int, 0, _UI_LinkSetHref, (HWND window, int id, const wchar_t* href), (window, id, href)) {
  return mui::set_text_field<mui::Link>(window, id, href, &mui::Link::href, [](mui::Link&) {});
}

KIV_EXPORT(int, 0, _UI_LinkGetHref, (HWND window, int id, wchar_t* buffer, int capacity), (window, id, buffer, capacity)) {
  return mui::copy_out_field<mui::Link>(window, id, &mui::Link::href, buffer, capacity);
}
