// Event exports: the script's callbacks on elements (click, change, value,
// number change, key) and on windows (before close, close, resize, lifecycle
// observers). A slot's closure holds the script's pointer and the window
// handle given here; a NULL pointer empties the slot.
#include "src/api/events.h"

#include <string>

#include "src/api/export.h"
#include "src/api/frame.h"
#include "src/core/loop/service_hooks.h"
#include "src/core/window/registry.h"
#include "src/core/window/window_proc.h"

namespace {

using ClickFunction = void(__stdcall*)(HWND, int);
using ChangeFunction = void(__stdcall*)(HWND, int, const wchar_t*);
using ValueFunction = void(__stdcall*)(HWND, int, int);
using NumberFunction = void(__stdcall*)(HWND, int, double);
using KeyFunction = void(__stdcall*)(HWND, int, int, int);
using BeforeCloseFunction = int(__stdcall*)(HWND, int);
using CloseFunction = void(__stdcall*)(HWND);
using ResizeFunction = void(__stdcall*)(HWND, int, int);
using ElementObserverFunction = void(__stdcall*)(HWND, int);

// Finds the element and stores `make()` in its slot (empty for NULL).
template <class Slot, class Pointer, class Make>
int bind_element_slot(HWND window, int id, Pointer pointer, Slot mui::Element::*slot, Make make) {
  // A failed lookup has already set its last-error code, so 0 goes back with nothing stored and
  // the element's old callback untouched.
  mui::Element* element = mui::find_element(window, id);
  if (element == nullptr) return 0;
  // `make` runs for a non-NULL pointer alone. Both arms are spelled as `Slot` because a closure
  // and an empty slot have no common type of their own. Assigning replaces the earlier callback,
  // so a slot holds one callback at a time.
  element->*slot = pointer != nullptr ? Slot(make()) : Slot();
  return 1;
}

// The window twin of bind_element_slot: same replacement and same emptying on NULL, with
// find_window supplying the error codes. Its closures need not capture the handle, since the
// window events pass it as their first argument.
template <class Slot, class Pointer, class Make>
int bind_window_slot(HWND window, Pointer pointer, Slot mui::Window::*slot, Make make) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  target->*slot = pointer != nullptr ? Slot(make()) : Slot();
  return 1;
}

}  // namespace

// ScriptCallback puts the captured handle in front of the event's own arguments, so a slot called
// with the element id alone reaches the script as (window, id).
KIV_EXPORT(int, 0, _UI_OnClick, (HWND window, int id, ClickFunction fn), (window, id, fn)) {
  return bind_element_slot(window, id, fn, &mui::Element::on_click, [=] { return mui::ScriptCallback<void, int>(fn, window); });
}

KIV_EXPORT(int, 0, _UI_OnChange, (HWND window, int id, ChangeFunction fn), (window, id, fn)) {
  return bind_element_slot(window, id, fn, &mui::Element::on_change, [=] {
    // ScriptCallback would pass the wide string on as it is, but the script expects a plain
    // pointer, hence a closure of its own. The pointer from `c_str()` is only sure to hold during
    // the call, so the script has to copy the text if it wants to keep it.
    return [fn, window](int element_id, const std::wstring& text) { fn(window, element_id, text.c_str()); };
  });
}

KIV_EXPORT(int, 0, _UI_OnValue, (HWND window, int id, ValueFunction fn), (window, id, fn)) {
  return bind_element_slot(window, id, fn, &mui::Element::on_value,
                           [=] { return mui::ScriptCallback<void, int, int>(fn, window); });
}

KIV_EXPORT(int, 0, _UI_OnNumberChange, (HWND window, int id, NumberFunction fn), (window, id, fn)) {
  mui::Element* element = mui::find_element(window, id);
  if (element == nullptr) return 0;
  // The slot is a member of Element itself, so finding the element says nothing about whether it
  // is a number input. The type name decides, and for other types the slot stays as it was, even
  // when `fn` is NULL.
  if (element->type_name() != L"NumberInput") {
    mui::set_last_error(mui::LastErrorCode::WrongType);
    return 0;
  }
  // The cast to the slot's own type lets the closure and `nullptr` share one conditional
  // expression; the `nullptr` arm becomes an empty slot.
  element->on_number_change = fn != nullptr ? decltype(element->on_number_change)(mui::ScriptCallback<void, int, double>(fn, window))
                                            : nullptr;
  return 1;
}

KIV_EXPORT(int, 0, _UI_OnKey, (HWND window, int id, KeyFunction fn), (window, id, fn)) {
  return bind_element_slot(window, id, fn, &mui::Element::on_key,
                           [=] { return mui::ScriptCallback<void, int, int, int>(fn, window); });
}

KIV_EXPORT(int, 0, _UI_OnBeforeClose, (HWND window, BeforeCloseFunction fn), (window, fn)) {
  // The script's int goes back unchanged to whoever raised the event, so this callback can answer,
  // unlike the void ones around it.
  return bind_window_slot(window, fn, &mui::Window::on_before_close,
                          [=] { return [fn](HWND handle, int reason) { return fn(handle, reason); }; });
}

KIV_EXPORT(int, 0, _UI_OnClose, (HWND window, CloseFunction fn), (window, fn)) {
  return bind_window_slot(window, fn, &mui::Window::on_close, [=] { return [fn](HWND handle) { fn(handle); }; });
}

KIV_EXPORT(int, 0, _UI_OnResize, (HWND window, ResizeFunction fn), (window, fn)) {
  return bind_window_slot(window, fn, &mui::Window::on_resize,
                          [=] { return [fn](HWND handle, int w, int h) { fn(handle, w, h); }; });
}

// Both observers are replaced on each call. To change one and keep the other, the script must pass
// the other's pointer again, because NULL removes it.
KIV_EXPORT(int, 0, _UI_SetLifecycleObservers,
           (HWND window, CloseFunction window_observer, ElementObserverFunction element_observer),
           (window, window_observer, element_observer)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  if (window_observer != nullptr) {
    target->window_observer = [window_observer](HWND handle) { window_observer(handle); };
  } else {
    target->window_observer = nullptr;
  }
  if (element_observer != nullptr) {
    target->element_observer = [element_observer](HWND handle, int id) { element_observer(handle, id); };
  } else {
    target->element_observer = nullptr;
  }
  return 1;
}

namespace mui {

// The closure keeps the handle and the id rather than pointers, because the window or the editor
// may be gone by the time a choice is made. The menu id it is called with is not used.
std::function<void(int, int)> make_edit_menu_choice_handler(HWND window, int editor_id) {
  return [window, editor_id](int, int choice) {
    Window* target = find_window(window);
    if (target == nullptr) return;
    Element* editor = target->find_element(editor_id);
    if (editor == nullptr) return;
    const ServiceHooks& hooks = service_hooks();
    // A missing hook and a hook that refuses the choice end alike: WrongType, with the focus left
    // where it was. Testing the hook first keeps an unset one from being called.
    if (!hooks.apply_edit_choice || !hooks.apply_edit_choice(*editor, choice)) {
      set_last_error(LastErrorCode::WrongType);
      return;
    }
    // The choice may have run script code; find both again.
    target = lookup_window(window);
    // `editor` may be dangling by now, so it is compared before it is used: a removed editor, or
    // another element under the same id, ends the handler here. Going through find_window instead
    // would overwrite the last-error code the choice left behind.
    if (target == nullptr || target->element_by_id(editor_id) != editor) return;
    // Cleared before set_focus, so that the flag is already off when the focus moves.
    target->focus_visible = false;
    set_focus(*target, editor);
    // Optional, unlike apply_edit_choice: when this hook is unset the choice still counts as done
    // and the window is still redrawn.
    if (hooks.reset_edit_kind) hooks.reset_edit_kind(*editor);
    target->invalidate();
  };
}

}  // namespace mui
