// Links: labels that open their address when activated. Any address is
// stored; the strict test runs only when the user activates the link.
#include "src/api/element_access.h"
#include "src/api/export.h"
#include "src/widgets/link.h"

KIV_EXPORT(int, 0, _UI_Link,
           (HWND window, int parent_id, const wchar_t* text, const wchar_t* href, int x, int y, int w, int h),
           (window, parent_id, text, href, x, y, w, h)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  std::wstring label;
  std::wstring address;
  if (!mui::read_text_arg(text, mui::kElementTextLimit, label)) return 0;
  if (!mui::read_text_arg(href, mui::kElementTextLimit, address)) return 0;
  mui::Element* parent = mui::resolve_parent(*target, parent_id);
  if (parent == nullptr) return 0;
  return mui::add_new_element<mui::Link>(*target, *parent, x, y, w, h, std::move(label), std::move(address));
}

KIV_EXPORT(int, 0, _UI_LinkSetHref, (HWND window, int id, const wchar_t* href), (window, id, href)) {
  return mui::set_text_field<mui::Link>(window, id, href, &mui::Link::href, [](mui::Link&) {});
}

KIV_EXPORT(int, 0, _UI_LinkGetHref, (HWND window, int id, wchar_t* buffer, int capacity), (window, id, buffer, capacity)) {
  return mui::copy_out_field<mui::Link>(window, id, &mui::Link::href, buffer, capacity);
}
