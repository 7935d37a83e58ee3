#pragma once
// Shared by the export families that install handlers of their own.
#include <windows.h>

#include <functional>

namespace mui {

// The choice handler of a text editor's standard edit menu (cut, copy, paste,
// select all), to be installed as the menu's value slot. It finds the editor
// again by window and id when a choice is made, applies the choice, and gives
// the editor the focus.
std::function<void(int menu_id, int choice)> make_edit_menu_choice_handler(HWND window, int editor_id);

}  // namespace mui
