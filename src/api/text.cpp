// Texts: labels for plain or wrapped text. Their text, colours, fonts and
// wrapping are set through the element exports.
#include "src/api/element_access.h"
#include "src/api/export.h"
#include "src/widgets/text.h"

KIV_EXPORT(int, 0, _UI_Text, (HWND window, int parent_id, const wchar_t* text, int x, int y, int w, int h),
           (window, parent_id, text, x, y, w, h)) {
  return mui::create_with_texts<mui::Text>(window, parent_id, {text}, x, y, w, h);
}
