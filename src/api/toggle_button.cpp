// Toggle buttons: a button with a checked state that flips on every click and
// reports it through _UI_OnValue (never as a click).
#include "src/api/element_access.h"
#include "src/api/export.h"
#include "src/widgets/toggle_button.h"

// NULL is an empty label; the label is not length-checked.
KIV_EXPORT(int, 0, _UI_ToggleButton, (HWND window, int parent_id, const wchar_t* text, int checked, int x, int y, int w, int h),
           (window, parent_id, text, checked, x, y, w, h)) {
  const mui::ElementPlace place = mui::find_place(window, parent_id);
  if (!place) return 0;
  return place.add<mui::ToggleButton>(x, y, w, h, mui::unchecked_text(text), checked != 0);
}

KIV_EXPORT(int, 0, _UI_ToggleButtonSetChecked, (HWND window, int id, int checked), (window, id, checked)) {
  return mui::set_flag<mui::ToggleButton>(window, id, &mui::ToggleButton::checked, checked);
}

KIV_EXPORT(int, 0, _UI_ToggleButtonGetChecked, (HWND window, int id), (window, id)) {
  return mui::get_flag<mui::ToggleButton>(window, id, &mui::ToggleButton::checked);
}
