#pragma once
// The base of the elements a user flips with a click, Enter or Space: the check
// box, the switch and the toggle button. It owns the checked flag and the
// press and key handling; `toggle` flips the state and reports it to the
// script at once, inside the mouse or key handler.
#include "src/core/element/automation_patterns.h"
#include "src/core/element/element.h"

namespace mui {

class BinaryToggleBase : public Element, public AutomationToggle {
 public:
  BinaryToggleBase(bool checked, bool click_on_toggle);

  bool can_focus() const override;
  // A left press on an enabled element marks it pressed (no scroll-bar drag).
  void on_mouse_down(int x, int y, MouseButton button) override;
  // A left release inside an enabled, pressed element toggles it.
  void on_mouse_up(int x, int y, MouseButton button) override;
  // Enter or Space, whatever the modifiers, toggles an enabled element.
  void on_key_down(int key, int modifiers) override;

  // Flips the state and fires the callbacks. False when a callback destroyed
  // the element, which must then not be touched again.
  virtual bool toggle();

  AutomationToggleState automation_toggle_state() const override {
    return checked ? AutomationToggleState::On : AutomationToggleState::Off;
  }

  bool checked = false;
  // A toggle also fires the click callback, before the value callback.
  bool click_on_toggle = true;

 protected:
  // Fires the click callback (when click_on_toggle) and then the value
  // callback with `value`; false as soon as the element did not survive one.
  bool report_toggle(int value);
};

}  // namespace mui
