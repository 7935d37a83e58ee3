// Dialog exports: in-window modal message dialogs with a title, a body and up
// to eight buttons, answered through the element's value callback.
#include <string>
#include <utility>
#include <vector>

#include "src/api/export.h"
#include "src/api/frame.h"
#include "src/core/text/builtin_strings.h"
#include "src/core/text/text_utils.h"
#include "src/core/window/overlays.h"
#include "src/widgets/dialog.h"

namespace {

using mui::Dialog;
using mui::LastErrorCode;

constexpr std::size_t kButtonListLimit = 16777215;  // 16,777,216 characters or more are refused

// The 0 serves both kinds of caller: exports return it as their failure value, and
// read_button_list returns it as false.
int fail(LastErrorCode code) {
  mui::set_last_error(code);
  return 0;
}

// Checks a button list (NULL 4; 16,777,216 characters or more 9; no item 4;
// more than eight 9; an empty item 4; an item over 32,768 characters 9) and
// splits it into `out`.
bool read_button_list(const wchar_t* list, std::vector<std::wstring>& out) {
  std::wstring text;
  // read_text_arg has already recorded its error code when it returns false, so none is set here.
  if (!mui::read_text_arg(list, kButtonListLimit, text)) return false;
  std::vector<std::wstring> items = mui::split_items(text.c_str());
  if (items.empty()) return fail(LastErrorCode::InvalidArgument);
  if (items.size() > static_cast<std::size_t>(mui::kDialogMaxButtons)) return fail(LastErrorCode::OutOfMemory);
  // All items are tested for emptiness before the length of the first is looked at. A list with an
  // overlong first item and an empty second one therefore reports InvalidArgument, not
  // OutOfMemory.
  for (const std::wstring& item : items) {
    if (item.empty()) return fail(LastErrorCode::InvalidArgument);
  }
  for (const std::wstring& item : items) {
    if (item.size() > mui::kElementTextLimit) return fail(LastErrorCode::OutOfMemory);
  }
  // The output is assigned after the last check, so a refused list leaves the caller's vector as
  // it was.
  out = std::move(items);
  return true;
}

bool valid_index(const Dialog& dialog, int index) {
  // Indexes count from zero: with three buttons 0, 1 and 2 pass, while -1 and 3 set OutOfRange.
  if (index >= 0 && index < dialog.button_count()) return true;
  mui::set_last_error(LastErrorCode::OutOfRange);
  return false;
}

}  // namespace

KIV_EXPORT(int, 0, _UI_Dialog, (HWND window, const wchar_t* title, const wchar_t* body, const wchar_t* buttons),
           (window, title, body, buttons)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  // No list of its own: the window's "Cancel" and "OK", Escape meaning Cancel.
  std::wstring builtin;
  // Remembered in a flag because buttons is redirected below, and the dialog still has to be told
  // that the pair is the built-in one.
  const bool builtin_pair = buttons == nullptr || buttons[0] == L'\0';
  if (builtin_pair) {
    // Cancel comes first, so it is button 0 and OK is button 1. The two are joined with the list
    // separator so that they pass through the same checks and splitting as a script's own list.
    builtin = mui::get_builtin_string(target->locale, mui::BuiltinString::Cancel) + L"|" +
              mui::get_builtin_string(target->locale, mui::BuiltinString::Ok);
    // From here on buttons points into builtin, which is declared outside this block so that it
    // lives until the list has been split.
    buttons = builtin.c_str();
  }
  std::wstring title_text, body_text;
  std::vector<std::wstring> button_texts;
  // All three texts are read before the element is made, so a refused one leaves nothing to undo.
  // The tests stop at the first failure, and its error code is the one the caller sees.
  if (!mui::read_text_arg(title, mui::kElementTextLimit, title_text) ||
      !mui::read_text_arg(body, mui::kElementTextLimit, body_text) || !read_button_list(buttons, button_texts)) {
    return 0;
  }
  // There is no parent argument: a dialog hangs directly under the window's root.
  Dialog* dialog = target->root->add_child<Dialog>(std::move(title_text), std::move(body_text), std::move(button_texts),
                                                   builtin_pair);
  // Made invisible before it is registered; opening it as an overlay is a separate step that can
  // still fail.
  dialog->visible = false;
  // The four zeros stand where other elements pass the caller's rectangle, since a dialog export
  // takes none.
  const int id = mui::add_element(target, dialog, 0, 0, 0, 0);
  if (id == 0) return 0;
  // The root is never an overlay, so this closes every open overlay first,
  // other dialogs included (they go without an answer).
  if (!mui::open_overlay(*target, dialog, nullptr)) {
    // Kept aside because the cleanup below may overwrite the last error, and the caller should
    // learn why opening failed.
    const LastErrorCode code = mui::last_error();
    // Opening can close other overlays, and the dialog itself may be gone by now. The id is looked
    // up again and compared with the pointer, so detach_element gets the dialog only while the
    // window still holds it.
    if (target->element_by_id(id) == dialog) target->detach_element(dialog);
    mui::set_last_error(code);
    return 0;
  }
  target->invalidate();
  mui::set_last_error(LastErrorCode::Success);
  return id;
}

KIV_EXPORT(int, 0, _UI_DialogClose, (HWND window, int id), (window, id)) {
  Dialog* dialog = mui::find_element_as<Dialog>(window, id);
  if (dialog == nullptr) return 0;
  // The window is taken from the dialog up front, because the dialog may no longer exist once it
  // is closed or detached. The lines after that use owner alone.
  mui::Window& owner = *dialog->window;
  // The topmost overlay is closed by asking for no overlay at all. A dialog that is not on top is
  // detached directly, which avoids closing whatever lies above it.
  if (!owner.overlays.empty() && owner.overlays.back() == dialog) {
    if (!mui::open_overlay(owner, nullptr, nullptr)) return 0;
  } else if (!owner.detach_element(dialog)) {
    // Reached when the window did not have the dialog to detach.
    return fail(LastErrorCode::NoElement);
  }
  owner.invalidate();
  mui::set_last_error(LastErrorCode::Success);
  return 1;
}

KIV_EXPORT(int, 0, _UI_DialogGetOpen, (HWND window, int id), (window, id)) {
  Dialog* dialog = mui::find_element_as<Dialog>(window, id);
  if (dialog == nullptr) return 0;
  // Asks the window's overlay list, not the dialog's own visible flag.
  return mui::is_overlay_open(*dialog->window, dialog) ? 1 : 0;
}

KIV_EXPORT(int, 0, _UI_DialogSetTitle, (HWND window, int id, const wchar_t* text), (window, id, text)) {
  Dialog* dialog = mui::find_element_as<Dialog>(window, id);
  // The null test has to stand first, because the second operand already refers to dialog->title.
  if (dialog == nullptr || !mui::read_text_arg(text, mui::kElementTextLimit, dialog->title)) return 0;
  dialog->invalidate();
  return 1;
}

KIV_EXPORT(int, 0, _UI_DialogGetTitle, (HWND window, int id, wchar_t* buffer, int capacity),
           (window, id, buffer, capacity)) {
  Dialog* dialog = mui::find_element_as<Dialog>(window, id);
  if (dialog == nullptr) return 0;
  return mui::copy_out_string(dialog->title, buffer, capacity);
}

KIV_EXPORT(int, 0, _UI_DialogSetBody, (HWND window, int id, const wchar_t* text), (window, id, text)) {
  Dialog* dialog = mui::find_element_as<Dialog>(window, id);
  std::wstring body;
  if (dialog == nullptr || !mui::read_text_arg(text, mui::kElementTextLimit, body)) return 0;
  // The body goes through a setter, while the title is a plain field followed by a repaint. Change
  // it this way too, so that whatever the dialog derives from its body stays in step.
  dialog->set_body(std::move(body));
  return 1;
}

KIV_EXPORT(int, 0, _UI_DialogGetBody, (HWND window, int id, wchar_t* buffer, int capacity),
           (window, id, buffer, capacity)) {
  Dialog* dialog = mui::find_element_as<Dialog>(window, id);
  if (dialog == nullptr) return 0;
  return mui::copy_out_string(dialog->body, buffer, capacity);
}

KIV_EXPORT(int, 0, _UI_DialogSetButtons, (HWND window, int id, const wchar_t* list), (window, id, list)) {
  Dialog* dialog = mui::find_element_as<Dialog>(window, id);
  std::vector<std::wstring> texts;
  // Uses the same checks as creation, but has no built-in pair: a NULL or empty list is refused
  // here.
  if (dialog == nullptr || !read_button_list(list, texts)) return 0;
  // Replaces the whole set at once, so button indexes a script has kept may now mean other
  // buttons.
  dialog->replace_buttons(std::move(texts));
  mui::set_last_error(LastErrorCode::Success);
  return 1;
}

KIV_EXPORT(int, -1, _UI_DialogGetButtonCount, (HWND window, int id), (window, id)) {
  Dialog* dialog = mui::find_element_as<Dialog>(window, id);
  // The failure value is -1, which no count can equal.
  return dialog != nullptr ? dialog->button_count() : -1;
}

KIV_EXPORT(int, 0, _UI_DialogGetButtonText, (HWND window, int id, int index, wchar_t* buffer, int capacity),
           (window, id, index, buffer, capacity)) {
  Dialog* dialog = mui::find_element_as<Dialog>(window, id);
  if (dialog == nullptr) return 0;
  if (!valid_index(*dialog, index)) {
    // Gives the caller an empty text for a button that does not exist, so that it does not read
    // what the buffer held before. The capacity test keeps the write out of a buffer of size zero.
    if (buffer != nullptr && capacity > 0) buffer[0] = L'\0';
    return 0;
  }
  return mui::copy_out_string(dialog->buttons[index], buffer, capacity);
}

KIV_EXPORT(int, 0, _UI_DialogSetButtonText, (HWND window, int id, int index, const wchar_t* text),
           (window, id, index, text)) {
  Dialog* dialog = mui::find_element_as<Dialog>(window, id);
  if (dialog == nullptr || !valid_index(*dialog, index)) return 0;
  // Keeps the rule of the button list that no button has an empty caption. It is tested here
  // because read_text_arg is also used for titles and bodies and does not take on that rule.
  if (text == nullptr || text[0] == L'\0') return fail(LastErrorCode::InvalidArgument);
  std::wstring copy;
  if (!mui::read_text_arg(text, mui::kElementTextLimit, copy)) return 0;
  // The text is replaced through the dialog and not in the vector, and the button keeps its index.
  dialog->replace_button_text(index, std::move(copy));
  return 1;
}

KIV_EXPORT(int, 0, _UI_DialogSetButtonEnabled, (HWND window, int id, int index, int enabled),
           (window, id, index, enabled)) {
  Dialog* dialog = mui::find_element_as<Dialog>(window, id);
  if (dialog == nullptr || !valid_index(*dialog, index)) return 0;
  dialog->set_button_enabled(index, enabled != 0);
  return 1;
}

KIV_EXPORT(int, 0, _UI_DialogGetButtonEnabled, (HWND window, int id, int index), (window, id, index)) {
  Dialog* dialog = mui::find_element_as<Dialog>(window, id);
  if (dialog == nullptr || !valid_index(*dialog, index)) return 0;
  // A 0 can mean a disabled button or a bad index; for the latter valid_index has set OutOfRange.
  return dialog->is_enabled(index) ? 1 : 0;
}

KIV_EXPORT(int, 0, _UI_DialogSetDefaultButton, (HWND window, int id, int index), (window, id, index)) {
  Dialog* dialog = mui::find_element_as<Dialog>(window, id);
  if (dialog == nullptr || !valid_index(*dialog, index)) return 0;
  // A disabled button cannot become the default; the previous default stays.
  if (!dialog->is_enabled(index)) return fail(LastErrorCode::InvalidState);
  // The focus moves along with the default, even if the user had moved it to another button.
  dialog->default_button = dialog->focused_button = index;
  dialog->invalidate();
  return 1;
}

KIV_EXPORT(int, -1, _UI_DialogGetDefaultButton, (HWND window, int id), (window, id)) {
  Dialog* dialog = mui::find_element_as<Dialog>(window, id);
  return dialog != nullptr ? dialog->default_button : -1;
}

KIV_EXPORT(int, 0, _UI_DialogSetCancelButton, (HWND window, int id, int index), (window, id, index)) {
  Dialog* dialog = mui::find_element_as<Dialog>(window, id);
  if (dialog == nullptr) return 0;
  // -1 means that no button is the cancel button. It has to bypass both checks, because
  // valid_index would refuse it.
  if (index != -1 && !valid_index(*dialog, index)) return 0;
  if (index != -1 && !dialog->is_enabled(index)) return fail(LastErrorCode::InvalidState);
  dialog->cancel_button = index;
  return 1;
}

// A result of -1 is returned both for a missing dialog and for a dialog with no cancel button.
KIV_EXPORT(int, -1, _UI_DialogGetCancelButton, (HWND window, int id), (window, id)) {
  Dialog* dialog = mui::find_element_as<Dialog>(window, id);
  return dialog != nullptr ? dialog->cancel_button : -1;
}
