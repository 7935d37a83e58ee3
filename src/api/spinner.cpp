// Spinners: a turning ring of dots with an optional caption (the element's
// text, changed through _UI_SetText).
#include "src/api/element_access.h"
#include "src/api/export.h"
#include "src/widgets/spinner.h"

// NULL is no caption.
KIV_EXPORT(int, 0, _UI_Spinner, (HWND window, int parent_id, const wchar_t* caption, int x, int y, int w, int h),
           (window, parent_id, caption, x, y, w, h)) {
  const mui::ElementPlace place = mui::find_place(window, parent_id);
  if (!place) return 0;
  return place.add<mui::Spinner>(x, y, w, h, mui::unchecked_text(caption));
}
