// Icons: one glyph of the icon font, named by a short word.
#include "src/api/element_access.h"
#include "src/api/export.h"
#include "src/core/icons/icon_glyphs.h"
#include "src/widgets/icon.h"

KIV_EXPORT(int, 0, _UI_Icon, (HWND window, int parent_id, const wchar_t* name, int x, int y, int w, int h),
           (window, parent_id, name, x, y, w, h)) {
  return mui::create_with_texts<mui::Icon>(window, parent_id, {name}, x, y, w, h);
}

KIV_EXPORT(int, 0, _UI_IconSetIcon, (HWND window, int id, const wchar_t* name), (window, id, name)) {
  return mui::set_text_field<mui::Icon>(window, id, name, &mui::Icon::text, [](mui::Icon& icon) {
    icon.text = mui::icon_glyph(icon.text);
    mui::request_repaint(icon);
  });
}

// The glyph string, not the name that was given.
KIV_EXPORT(int, 0, _UI_IconGetIcon, (HWND window, int id, wchar_t* buffer, int capacity), (window, id, buffer, capacity)) {
  return mui::copy_out_field<mui::Icon>(window, id, &mui::Icon::text, buffer, capacity);
}
