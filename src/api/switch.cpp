// Switches: on or off, toggled by the user with the click and value callbacks
// fired in that order; the setter fires nothing.
#include "src/api/element_access.h"
#include "src/api/export.h"
#include "src/widgets/switch.h"

KIV_EXPORT(int, 0, _UI_Switch, (HWND window, int parent_id, const wchar_t* text, int checked, int x, int y, int w, int h),
           (window, parent_id, text, checked, x, y, w, h)) {
  return mui::create_with_texts<mui::Switch>(window, parent_id, {text}, x, y, w, h, checked != 0);
}

KIV_EXPORT(int, 0, _UI_SwitchSetChecked, (HWND window, int id, int checked), (window, id, checked)) {
  return mui::set_flag<mui::Switch>(window, id, &mui::Switch::checked, checked);
}

KIV_EXPORT(int, 0, _UI_SwitchGetChecked, (HWND window, int id), (window, id)) {
  return mui::get_flag<mui::Switch>(window, id, &mui::Switch::checked);
}
