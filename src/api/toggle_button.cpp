// Toggle buttons: a button with a checked state that flips on every click and
// reports it through _UI_OnValue (never as a click).
#include "src/api/element_access.h"
#include "src/api/export.h"
#include "src/widgets/toggle_button.h"

KIV_EXPORT(int, 0, _UI_ToggleButton, (HWND window, int parent_id, const wchar_t* text, int checked, int x, int y, int w, int h),
           (window, parent_id, text, checked, x, y, w, h)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  // NULL is an empty label; the label is not length-checked.
  std::wstring label = text != nullptr ? std::wstring(text) : std::wstring();
  mui::Element* parent = mui::resolve_parent(*target, parent_id);
  if (parent == nullptr) return 0;
  return mui::add_new_element<mui::ToggleButton>(*target, *parent, x, y, w, h, std::move(label), checked != 0);
}

KIV_EXPORT(int, 0, _UI_ToggleButtonSetChecked, (HWND window, int id, int checked), (window, id, checked)) {
  return mui::change_element_as<mui::ToggleButton>(window, id, [&](mui::ToggleButton& button) {
    button.checked = checked != 0;
    mui::repaint_rect(button);
    return true;
  });
}

KIV_EXPORT(int, 0, _UI_ToggleButtonGetChecked, (HWND window, int id), (window, id)) {
  return mui::read_element_as<mui::ToggleButton>(window, id, 0, [](mui::ToggleButton& b) { return b.checked ? 1 : 0; });
}
