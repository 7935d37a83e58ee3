// Switches: on or off, toggled by the user with the click and value callbacks
// fired in that order; the setter fires nothing.
#include "src/api/element_access.h"
#include "src/api/export.h"
#include "src/widgets/switch.h"

KIV_EXPORT(int, 0, _UI_Switch, (HWND window, int parent_id, const wchar_t* text, int checked, int x, int y, int w, int h),
           (window, parent_id, text, checked, x, y, w, h)) {
  return mui::create_with_text<mui::Switch>(window, parent_id, text, x, y, w, h, checked != 0);
}

KIV_EXPORT(int, 0, _UI_SwitchSetChecked, (HWND window, int id, int checked), (window, id, checked)) {
  return mui::change_element_as<mui::Switch>(window, id, [&](mui::Switch& toggle) {
    toggle.checked = checked != 0;
    mui::repaint_rect(toggle);
    return true;
  });
}

KIV_EXPORT(int, 0, _UI_SwitchGetChecked, (HWND window, int id), (window, id)) {
  return mui::read_element_as<mui::Switch>(window, id, 0, [](mui::Switch& toggle) { return toggle.checked ? 1 : 0; });
}
