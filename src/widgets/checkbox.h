#pragma once
// A box with a check mark and a label, optionally with a third, indeterminate
// state that a user toggle cycles through.
#include <string>

#include "src/widgets/binary_toggle.h"

namespace mui {

// Check box states.
inline constexpr int kCheckboxUnchecked = 0;
inline constexpr int kCheckboxChecked = 1;
inline constexpr int kCheckboxIndeterminate = 2;

class Checkbox final : public BinaryToggleBase {
 public:
  Checkbox(std::wstring label, bool checked);

  std::wstring_view type_name() const override;
  void paint(RenderContext& ctx, const Theme& theme) override;
  // 0 -> 1 -> 2 -> 0 with three_state on; 0 -> 1 -> 0 (and 2 -> 1) with it off.
  bool toggle() override;
  AutomationToggleState automation_toggle_state() const override {
    return state == kCheckboxIndeterminate ? AutomationToggleState::Indeterminate
                                           : BinaryToggleBase::automation_toggle_state();
  }

  // Stores a state 0..2 and keeps `checked` == (state == 1).
  void set_state(int new_state);

  int32_t state = kCheckboxUnchecked;
  bool three_state = false;
};

}  // namespace mui
