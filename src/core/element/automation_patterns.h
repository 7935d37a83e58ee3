#pragma once
// What assistive technology may do with a widget beyond what every element
// offers. A widget that supports one of these patterns implements its
// interface beside Element; the automation service finds it with a
// dynamic_cast on the element, so it needs none of the widgets' own headers.
#include <cstdint>

namespace mui {

// Invoke: a press and release at the widget's centre does its action.
class AutomationInvokable {
 public:
  virtual ~AutomationInvokable() = default;
};

// Value: a text field whose text (the element's `text`) a person may read
// and replace.
class AutomationTextField {
 public:
  virtual ~AutomationTextField() = default;
  // A password field: its text is neither named nor handed out.
  virtual bool automation_password() const = 0;
  virtual bool automation_read_only() const = 0;
  // Replaces the whole text as an edit by the user does (the change is
  // reported to the script); false when the field refuses the text.
  virtual bool automation_replace_text(const wchar_t* text) = 0;
};

// Toggle: a widget a Space press flips.
enum class AutomationToggleState { Off = 0, On = 1, Indeterminate = 2 };
class AutomationToggle {
 public:
  virtual ~AutomationToggle() = default;
  virtual AutomationToggleState automation_toggle_state() const = 0;
};

// Range value: an integer value within bounds, set directly by the service
// (which reports the change through the element's value callback).
struct AutomationRangeState {
  int32_t* value;
  int32_t min;
  int32_t max;
};
class AutomationRange {
 public:
  virtual ~AutomationRange() = default;
  virtual AutomationRangeState automation_range() = 0;
};

}  // namespace mui
