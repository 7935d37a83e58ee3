// Check boxes: two or three states, toggled by the user with the click and
// value callbacks fired in that order; the setters fire nothing.
#include "src/api/element_access.h"
#include "src/api/export.h"
#include "src/widgets/checkbox.h"

namespace {

// Stores a new state and repaints; every setter of the family ends here.
bool store_state(mui::Checkbox& box, int state) {
  box.set_state(state);
  mui::repaint_rect(box);
  return true;
}

}  // namespace

KIV_EXPORT(int, 0, _UI_Checkbox, (HWND window, int parent_id, const wchar_t* text, int checked, int x, int y, int w, int h),
           (window, parent_id, text, checked, x, y, w, h)) {
  return mui::create_with_texts<mui::Checkbox>(window, parent_id, {text}, x, y, w, h, checked != 0);
}

KIV_EXPORT(int, 0, _UI_CheckboxSetChecked, (HWND window, int id, int checked), (window, id, checked)) {
  return mui::change_element_as<mui::Checkbox>(window, id, [&](mui::Checkbox& box) {
    return store_state(box, checked != 0 ? mui::kCheckboxChecked : mui::kCheckboxUnchecked);
  });
}

// 1 only for the checked state: an indeterminate box answers 0.
KIV_EXPORT(int, 0, _UI_CheckboxGetChecked, (HWND window, int id), (window, id)) {
  return mui::read_element_as<mui::Checkbox>(window, id, 0,
                                             [](mui::Checkbox& box) { return box.state == mui::kCheckboxChecked ? 1 : 0; });
}

// The indeterminate state is accepted whether or not three-state is on.
KIV_EXPORT(int, 0, _UI_CheckboxSetState, (HWND window, int id, int state), (window, id, state)) {
  return mui::change_element_as<mui::Checkbox>(window, id, [&](mui::Checkbox& box) {
    if (!mui::in_enum_range(state, mui::kCheckboxIndeterminate)) return mui::refuse(mui::LastErrorCode::OutOfRange);
    return store_state(box, state);
  });
}

KIV_EXPORT(int, -1, _UI_CheckboxGetState, (HWND window, int id), (window, id)) {
  return mui::read_element_as<mui::Checkbox>(window, id, -1, [](mui::Checkbox& box) { return box.state; });
}

// Turning three-state off takes an indeterminate box to unchecked.
KIV_EXPORT(int, 0, _UI_CheckboxSetThreeState, (HWND window, int id, int on), (window, id, on)) {
  return mui::change_element_as<mui::Checkbox>(window, id, [&](mui::Checkbox& box) {
    box.three_state = on != 0;
    const bool leaves_indeterminate = !box.three_state && box.state == mui::kCheckboxIndeterminate;
    return store_state(box, leaves_indeterminate ? mui::kCheckboxUnchecked : box.state);
  });
}

KIV_EXPORT(int, 0, _UI_CheckboxGetThreeState, (HWND window, int id), (window, id)) {
  return mui::get_flag<mui::Checkbox>(window, id, &mui::Checkbox::three_state);
}
