#pragma once
// Runtime hooks of the date and time pickers, installed by wire_runtime.

namespace mui {

// _UI_SetText on a date or time picker goes through the picker's own text
// setter (a text that is not a date or time is refused with code 4). Texts of
// other classes go on to the handler installed before, if any.
void install_picker_hooks();

}  // namespace mui
