#pragma once
// The open, close and open-state exports that the date, time and colour
// pickers share, one template each.
#include <windows.h>

#include "src/api/frame.h"
#include "src/api/widget_exports.h"
#include "src/widgets/picker_field.h"

namespace mui {

// Disabled: code 8. Otherwise opens through the overlay stack (0 with its
// code when it refuses).
template <class Picker>
int open_picker(HWND window, int id) {
  Picker* picker = find_element_as<Picker>(window, id);
  if (picker == nullptr) return 0;
  if (!picker->enabled) return fail_with(LastErrorCode::InvalidState, 0);
  return picker->open_popup() ? 1 : 0;
}

template <class Picker>
int close_picker(HWND window, int id) {
  Picker* picker = find_element_as<Picker>(window, id);
  if (picker == nullptr) return 0;
  return picker->close_from_script() ? 1 : 0;
}

template <class Picker>
int picker_open_state(HWND window, int id) {
  Picker* picker = find_element_as<Picker>(window, id);
  return picker != nullptr && picker->is_open() ? 1 : 0;
}

}  // namespace mui
