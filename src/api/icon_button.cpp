// Icon buttons: a button that shows one glyph of the icon font and carries a
// tooltip. Loading and the click are the button family's.
#include "src/api/element_access.h"
#include "src/api/export.h"
#include "src/core/icons/icon_glyphs.h"
#include "src/widgets/icon_button.h"

KIV_EXPORT(int, 0, _UI_IconButton,
           (HWND window, int parent_id, const wchar_t* icon, const wchar_t* tooltip, int x, int y, int w, int h),
           (window, parent_id, icon, tooltip, x, y, w, h)) {
  return mui::create_with_texts<mui::IconButton>(window, parent_id, {icon, tooltip}, x, y, w, h);
}

KIV_EXPORT(int, 0, _UI_IconButtonSetIcon, (HWND window, int id, const wchar_t* icon), (window, id, icon)) {
  return mui::set_text_field<mui::IconButton>(window, id, icon, &mui::IconButton::text, [](mui::IconButton& button) {
    button.text = mui::icon_glyph(button.text);
    mui::request_repaint(button);
  });
}

// The glyph string, not the name that was given.
KIV_EXPORT(int, 0, _UI_IconButtonGetIcon, (HWND window, int id, wchar_t* buffer, int capacity),
           (window, id, buffer, capacity)) {
  return mui::copy_out_field<mui::IconButton>(window, id, &mui::IconButton::text, buffer, capacity);
}
