// The number-input family: creation, value, range and step. The setters never
// fire the change or value callback; scripts learn of the user's changes
// through those callbacks only.
#include <windows.h>

#include <cmath>

#include "src/api/edit_support.h"
#include "src/api/export.h"
#include "src/widgets/number_input.h"

namespace {

using kiv::api::fail;
using kiv::api::succeed;
using mui::LastErrorCode;
using mui::NumberInput;

template <class Result, class Body>
Result on_number_input(HWND window, int id, Result failure, Body&& body) {
  return kiv::api::on_element<NumberInput>(window, id, failure, std::forward<Body>(body));
}

// Rejects NaN and both infinities, which the order comparisons alone would not catch: NaN makes
// `min > max` false.
bool finite(double v) { return std::isfinite(v); }

}  // namespace

KIV_EXPORT(int, 0, _UI_NumberInput,
           (HWND window, int parent_id, double value, double min, double max, double step, int x, int y, int w, int h),
           (window, parent_id, value, min, max, step, x, y, w, h)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  mui::Element* parent = mui::resolve_parent(*target, parent_id);
  if (parent == nullptr) return 0;
  // min equal to max is allowed, and so is a value outside the range: 50 with limits 0 and 10
  // passes on to the constructor. A step of 0 is refused. A bad parent is reported before bad
  // numbers.
  if (!finite(value) || !finite(min) || !finite(max) || !finite(step) || min > max || !(step > 0.0)) {
    return fail(LastErrorCode::InvalidArgument, 0);
  }
  NumberInput* input = parent->add_child<NumberInput>(value, min, max, step);
  return mui::add_element(target, input, x, y, w, h);
}

KIV_EXPORT(double, 0.0, _UI_NumberInputGetValue, (HWND window, int id), (window, id)) {
  // 0.0 may be a real value, so a script needs the last-error code to recognise a failure.
  return on_number_input(window, id, 0.0, [](NumberInput& input) { return succeed(input.value); });
}

KIV_EXPORT(int, 0, _UI_NumberInputSetValue, (HWND window, int id, double value), (window, id, value)) {
  return on_number_input(window, id, 0, [&](NumberInput& input) {
    if (!finite(value)) return fail(LastErrorCode::InvalidArgument, 0);
    input.set_value(value);
    // The undo history belongs to the text before this call; clearing it keeps the user from
    // stepping back past a value set by the script.
    input.clear_undo();
    input.repaint();
    return succeed(1);
  });
}

KIV_EXPORT(int, 0, _UI_NumberInputSetRange, (HWND window, int id, double min, double max), (window, id, min, max)) {
  return on_number_input(window, id, 0, [&](NumberInput& input) {
    if (!finite(min) || !finite(max) || min > max) return fail(LastErrorCode::InvalidArgument, 0);
    input.min_value = min;
    input.max_value = max;
    // The current value goes through set_value again under the new limits, so both must be stored
    // first. The range was checked as a whole above, so a refused pair such as 5 and 1 changes
    // neither limit.
    input.set_value(input.value);
    input.clear_undo();
    input.repaint();
    return succeed(1);
  });
}

KIV_EXPORT(int, 0, _UI_NumberInputGetRange, (HWND window, int id, double* min, double* max), (window, id, min, max)) {
  return on_number_input(window, id, 0, [&](NumberInput& input) {
    // Both outputs are required, and nothing is written when one is null.
    if (min == nullptr || max == nullptr) return fail(LastErrorCode::InvalidArgument, 0);
    *min = input.min_value;
    *max = input.max_value;
    return succeed(1);
  });
}

KIV_EXPORT(int, 0, _UI_NumberInputSetStep, (HWND window, int id, double step), (window, id, step)) {
  return on_number_input(window, id, 0, [&](NumberInput& input) {
    if (!finite(step) || !(step > 0.0)) return fail(LastErrorCode::InvalidArgument, 0);
    // Only the step changes: the value, the undo history and the display stay as they are.
    input.step = step;
    return succeed(1);
  });
}

KIV_EXPORT(double, 0.0, _UI_NumberInputGetStep, (HWND window, int id), (window, id)) {
  // Creation and the setter both demand a step above 0, so 0.0 here means failure.
  return on_number_input(window, id, 0.0, [](NumberInput& input) { return succeed(input.step); });
}
