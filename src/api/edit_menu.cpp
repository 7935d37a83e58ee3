// The edit menu: a context menu with Cut, Copy, Paste and Select all that
// any text editor can be given. The texts are the window's built-in texts
// (Chinese or English by its locale, or the script's overrides); a choice
// runs on the editor found again by its window and id, then gives it the
// focus (the choice handler of the element events).
#include <windows.h>

#include <string>
#include <vector>

#include "src/api/edit_support.h"
#include "src/api/events.h"
#include "src/api/export.h"
#include "src/core/text/builtin_strings.h"
#include "src/widgets/context_menu.h"

KIV_EXPORT(int, 0, _UI_EnableEditMenu, (HWND window, int id), (window, id)) {
  return kiv::api::on_editor(window, id, 0, [&](mui::TextEditBase& editor) {
    mui::Window& host = *editor.window;
    std::vector<std::wstring> items;
    for (const mui::BuiltinString text : {mui::BuiltinString::Cut, mui::BuiltinString::Copy, mui::BuiltinString::Paste,
                                          mui::BuiltinString::SelectAll}) {
      items.push_back(mui::get_builtin_string(host.locale, text));
    }
    mui::ContextMenu* menu = mui::attach_context_menu(host, editor, std::move(items));
    if (menu == nullptr) return 0;
    menu->on_value = mui::make_edit_menu_choice_handler(window, id);
    return kiv::api::succeed(static_cast<int>(menu->id));
  });
}
