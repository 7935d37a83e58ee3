#pragma once
// The open export that the date, time and colour pickers share (their close
// and open-state exports are those of every closable overlay,
// src/api/overlay_exports.h).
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

}  // namespace mui
