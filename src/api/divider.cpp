// Dividers: horizontal or vertical separator lines. The colour is the
// element's foreground (_UI_SetColor), else the theme's border.
#include "src/api/element_access.h"
#include "src/api/export.h"
#include "src/widgets/divider.h"

namespace {

// Stores a length of 0..1,000,000 logical pixels in a field of the divider.
int set_length(HWND window, int id, int value, int32_t mui::Divider::*field) {
  return mui::change_element_as<mui::Divider>(window, id, [&](mui::Divider& divider) {
    if (value < 0 || value > mui::kDividerMaxLength) return mui::refuse(mui::LastErrorCode::OutOfRange);
    divider.*field = value;
    mui::repaint_rect(divider);
    return true;
  });
}

}  // namespace

// A line of zero thickness across its own direction gets 1 pixel.
KIV_EXPORT(int, 0, _UI_Divider, (HWND window, int parent_id, int vertical, int x, int y, int w, int h),
           (window, parent_id, vertical, x, y, w, h)) {
  const mui::ElementPlace place = mui::find_place(window, parent_id);
  if (!place) return 0;
  const bool is_vertical = vertical != 0;
  if (is_vertical && w == 0) w = 1;
  if (!is_vertical && h == 0) h = 1;
  return place.add<mui::Divider>(x, y, w, h, is_vertical);
}

KIV_EXPORT(int, 0, _UI_DividerSetVertical, (HWND window, int id, int vertical), (window, id, vertical)) {
  return mui::set_flag<mui::Divider>(window, id, &mui::Divider::vertical, vertical);
}

KIV_EXPORT(int, 0, _UI_DividerGetVertical, (HWND window, int id), (window, id)) {
  return mui::get_flag<mui::Divider>(window, id, &mui::Divider::vertical);
}

KIV_EXPORT(int, 0, _UI_DividerSetThickness, (HWND window, int id, int thickness), (window, id, thickness)) {
  return set_length(window, id, thickness, &mui::Divider::thickness);
}

KIV_EXPORT(int, -1, _UI_DividerGetThickness, (HWND window, int id), (window, id)) {
  return mui::read_element_as<mui::Divider>(window, id, -1, [](mui::Divider& divider) { return divider.thickness; });
}

KIV_EXPORT(int, 0, _UI_DividerSetInset, (HWND window, int id, int inset), (window, id, inset)) {
  return set_length(window, id, inset, &mui::Divider::inset);
}

KIV_EXPORT(int, -1, _UI_DividerGetInset, (HWND window, int id), (window, id)) {
  return mui::read_element_as<mui::Divider>(window, id, -1, [](mui::Divider& divider) { return divider.inset; });
}
