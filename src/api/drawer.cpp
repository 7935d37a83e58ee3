// Drawer exports: panels that slide in from an edge of the window and hold
// the script's elements.
#include <string>
#include <utility>

#include "src/api/export.h"
#include "src/api/frame.h"
#include "src/widgets/drawer.h"

namespace {

using mui::Drawer;
using mui::LastErrorCode;

// A plain range test, so it holds as long as the side constants run without a gap from DrawerLeft
// to DrawerBottom.
bool valid_side(int side) { return side >= mui::DrawerLeft && side <= mui::DrawerBottom; }
// Zero is refused, which leaves 0 free as the failure value of the size getter.
bool valid_size(int size) { return size >= 1 && size <= mui::kDrawerMaxSize; }

// Returns the exports' failure value, so a caller can set the code and leave in one statement.
int out_of_range() {
  mui::set_last_error(LastErrorCode::OutOfRange);
  return 0;
}

}  // namespace

KIV_EXPORT(int, 0, _UI_Drawer, (HWND window, const wchar_t* title, int side, int size), (window, title, side, size)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  // Side and size are checked before the title is read and the drawer made, so a refusal adds
  // nothing to the window.
  if (!valid_side(side) || !valid_size(size)) return out_of_range();
  std::wstring text;
  if (!mui::read_text_arg(title, mui::kElementTextLimit, text)) return 0;
  // Placed under the root and not under a parent of the script's choice, since it belongs to an
  // edge of the window.
  Drawer* drawer = target->root->add_child<Drawer>(std::move(text), side, size);
  // A new drawer starts closed; the script shows it with a separate call to _UI_DrawerOpen.
  drawer->visible = false;
  // Side and size take the place of the caller's rectangle, so the four coordinates are zero.
  return mui::add_element(target, drawer, 0, 0, 0, 0);
}

KIV_EXPORT(int, 0, _UI_DrawerOpen, (HWND window, int id), (window, id)) {
  Drawer* drawer = mui::find_element_as<Drawer>(window, id);
  // Success is recorded after open() has agreed; when it refuses, the code it left behind is not
  // overwritten.
  if (drawer == nullptr || !drawer->open()) return 0;
  mui::set_last_error(LastErrorCode::Success);
  return 1;
}

KIV_EXPORT(int, 0, _UI_DrawerClose, (HWND window, int id), (window, id)) {
  Drawer* drawer = mui::find_element_as<Drawer>(window, id);
  // This merely begins the closing, so a return of 1 does not mean that the panel has left the
  // screen.
  if (drawer == nullptr || !drawer->begin_close()) return 0;
  mui::set_last_error(LastErrorCode::Success);
  return 1;
}

KIV_EXPORT(int, 0, _UI_DrawerGetOpen, (HWND window, int id), (window, id)) {
  Drawer* drawer = mui::find_element_as<Drawer>(window, id);
  // Both flags are needed: a drawer that is sliding out is still shown but no longer opening, and
  // it counts as closed.
  return drawer != nullptr && drawer->shown && drawer->opening ? 1 : 0;
}

KIV_EXPORT(int, 0, _UI_DrawerSetTitle, (HWND window, int id, const wchar_t* text), (window, id, text)) {
  Drawer* drawer = mui::find_element_as<Drawer>(window, id);
  if (drawer == nullptr || !mui::read_text_arg(text, mui::kElementTextLimit, drawer->title)) return 0;
  drawer->invalidate();
  return 1;
}

KIV_EXPORT(int, 0, _UI_DrawerGetTitle, (HWND window, int id, wchar_t* buffer, int capacity),
           (window, id, buffer, capacity)) {
  Drawer* drawer = mui::find_element_as<Drawer>(window, id);
  if (drawer == nullptr) return 0;
  return mui::copy_out_string(drawer->title, buffer, capacity);
}

KIV_EXPORT(int, 0, _UI_DrawerSetSide, (HWND window, int id, int side), (window, id, side)) {
  Drawer* drawer = mui::find_element_as<Drawer>(window, id);
  if (drawer == nullptr) return 0;
  // Checked after the lookup, so a wrong id is reported ahead of a wrong side, and a refusal keeps
  // the present side.
  if (!valid_side(side)) return out_of_range();
  drawer->side = side;
  // Called after the field is stored, so that the drawer reacts to the new value.
  drawer->settings_changed();
  return 1;
}

KIV_EXPORT(int, -1, _UI_DrawerGetSide, (HWND window, int id), (window, id)) {
  Drawer* drawer = mui::find_element_as<Drawer>(window, id);
  // Fails with -1, while the size getter can use 0 because sizes start at 1.
  return drawer != nullptr ? drawer->side : -1;
}

KIV_EXPORT(int, 0, _UI_DrawerSetSize, (HWND window, int id, int size), (window, id, size)) {
  Drawer* drawer = mui::find_element_as<Drawer>(window, id);
  if (drawer == nullptr) return 0;
  // The bounds are those of creation, so a drawer cannot be resized to a value it could not have
  // been made with.
  if (!valid_size(size)) return out_of_range();
  drawer->size = size;
  drawer->settings_changed();
  return 1;
}

KIV_EXPORT(int, 0, _UI_DrawerGetSize, (HWND window, int id), (window, id)) {
  Drawer* drawer = mui::find_element_as<Drawer>(window, id);
  return drawer != nullptr ? drawer->size : 0;
}
