// Spinners: a turning ring of dots with an optional caption (the element's
// text, changed through _UI_SetText).
#include "src/api/element_access.h"
#include "src/api/export.h"
#include "src/widgets/spinner.h"

KIV_EXPORT(int, 0, _UI_Spinner, (HWND window, int parent_id, const wchar_t* caption, int x, int y, int w, int h),
           (window, parent_id, caption, x, y, w, h)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  mui::Element* parent = mui::resolve_parent(*target, parent_id);
  if (parent == nullptr) return 0;
  // NULL is no caption.
  return mui::add_new_element<mui::Spinner>(*target, *parent, x, y, w, h,
                                            caption != nullptr ? std::wstring(caption) : std::wstring());
}
