// Check boxes and switches through KIV.dll: states, the three-state rules and
// the codes of refused calls.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/support/harness/export_cases.h"
#include "tests/support/harness/window_fixture.h"

namespace {

using namespace harness;

// Walks one check box through the states 0 (unchecked), 1 (checked) and 2 (indeterminate). Rows
// start from the state that earlier rows left, so moving one can change what later rows read.
TEST(ToggleExports, CheckboxStatesAndThreeState) {
  ScopedWindow window;
  const Arg w = arg_ptr(window.get());
  // Serves both kinds of widget, since a check box and a switch take the same arguments in the
  // same order.
  const auto box_args = [&](int parent, const wchar_t* text, int checked) {
    return join({w, arg_int(parent), arg_ptr(text), arg_int(checked)}, bounds_args(0, 0, 120, 24));
  };
  const int box = call_id("_UI_Checkbox", box_args(0, L"Remember me", -5));
  // The switch is here to be refused: the check box exports in the table answer its id with code
  // 5.
  const int toggle = call_id("_UI_Switch", box_args(0, L"Wi-Fi", 0));
  ASSERT_GT(box, 0);
  ASSERT_GT(toggle, box);
  const Arg b = arg_int(box);
  const std::wstring too_long(32769, L'a');
  // State 2 can be set while three-state is off, and the checked getter then reads 0. Turning
  // three-state off changes state 2 to 0 but leaves 1 alone. States 3 and -1 are refused with 7
  // and keep the old state. A failed state getter returns -1, since 0 is a valid state, with code
  // 5 for the wrong class and 2 for an unknown id.
  expect_cases({
      {"NULL text", "_UI_Checkbox", box_args(0, nullptr, 0), 0, 4},
      {"text too long", "_UI_Checkbox", box_args(0, too_long.c_str(), 0), 0, 9},
      {"a check box is no container", "_UI_Checkbox", box_args(box, L"x", 0), 0, 5},
      {"created checked by any non-zero value", "_UI_CheckboxGetState", {w, b}, 1, 0},
      {"three-state off at first", "_UI_CheckboxGetThreeState", {w, b}, 0, 0},
      {"state 3", "_UI_CheckboxSetState", {w, b, arg_int(3)}, 0, 7},
      {"state -1", "_UI_CheckboxSetState", {w, b, arg_int(-1)}, 0, 7},
      {"a refused state changed nothing", "_UI_CheckboxGetState", {w, b}, 1, 0},
      {"indeterminate without three-state", "_UI_CheckboxSetState", {w, b, arg_int(2)}, 1, 0},
      {"indeterminate reads unchecked", "_UI_CheckboxGetChecked", {w, b}, 0, 0},
      {"indeterminate state", "_UI_CheckboxGetState", {w, b}, 2, 0},
      {"checked leaves indeterminate", "_UI_CheckboxSetChecked", {w, b, arg_int(1)}, 1, 0},
      {"state after checking", "_UI_CheckboxGetState", {w, b}, 1, 0},
      {"three-state on", "_UI_CheckboxSetThreeState", {w, b, arg_int(1)}, 1, 0},
      {"three-state off keeps a checked box", "_UI_CheckboxSetThreeState", {w, b, arg_int(0)}, 1, 0},
      {"still checked", "_UI_CheckboxGetState", {w, b}, 1, 0},
      {"indeterminate again", "_UI_CheckboxSetState", {w, b, arg_int(2)}, 1, 0},
      {"three-state off unchecks an indeterminate box", "_UI_CheckboxSetThreeState", {w, b, arg_int(0)}, 1, 0},
      {"now unchecked", "_UI_CheckboxGetState", {w, b}, 0, 0},
      {"unchecked by 0", "_UI_CheckboxSetChecked", {w, b, arg_int(0)}, 1, 0},
      {"state of a switch", "_UI_CheckboxGetState", {w, arg_int(toggle)}, -1, 5},
      {"checked state of a switch", "_UI_CheckboxGetChecked", {w, arg_int(toggle)}, 0, 5},
      {"three-state of a switch", "_UI_CheckboxSetThreeState", {w, arg_int(toggle), arg_int(1)}, 0, 5},
      {"state of an id never given out", "_UI_CheckboxGetState", {w, arg_int(999)}, -1, 2},
  });
}

TEST(ToggleExports, Switches) {
  ScopedWindow window;
  const Arg w = arg_ptr(window.get());
  const auto switch_args = [&](const wchar_t* text, int checked) {
    return join({w, arg_int(0), arg_ptr(text), arg_int(checked)}, bounds_args(0, 0, 120, 24));
  };
  // An empty label is accepted, whereas the first row shows a NULL one refused with 4.
  const int toggle = call_id("_UI_Switch", switch_args(L"", 1));
  const int box = call_id("_UI_Checkbox", switch_args(L"x", 1));
  ASSERT_GT(toggle, 0);
  // The value -7 switches on and reads back as 1, not as -7. A failed getter returns 0, the same
  // as a switch that is off, so code 5 is what marks the check box as refused.
  expect_cases({
      {"NULL text", "_UI_Switch", switch_args(nullptr, 0), 0, 4},
      {"created on", "_UI_SwitchGetChecked", {w, arg_int(toggle)}, 1, 0},
      {"off", "_UI_SwitchSetChecked", {w, arg_int(toggle), arg_int(0)}, 1, 0},
      {"reads off", "_UI_SwitchGetChecked", {w, arg_int(toggle)}, 0, 0},
      {"on by any non-zero value", "_UI_SwitchSetChecked", {w, arg_int(toggle), arg_int(-7)}, 1, 0},
      {"reads on", "_UI_SwitchGetChecked", {w, arg_int(toggle)}, 1, 0},
      {"a check box is not a switch", "_UI_SwitchGetChecked", {w, arg_int(box)}, 0, 5},
      {"a check box is not a switch (set)", "_UI_SwitchSetChecked", {w, arg_int(box), arg_int(0)}, 0, 5},
  });
  EXPECT_EQ(copied_text("_UI_GetText", window.get(), box), L"x") << "the label is the element's text";
}

}  // namespace
