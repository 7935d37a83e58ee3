// Slider exports: creation, value, range, step and the commit callback.
#include "src/api/export.h"
#include "src/api/frame.h"
#include "src/api/widget_exports.h"
#include "src/widgets/slider.h"

namespace {

using CommitFunction = void(__stdcall*)(HWND, int, int);

}  // namespace

// Creates sliders and reads or changes their value, bounds, step and commit callback through a
// window handle and an element id. Bounds and step are checked before a field is written, so a
// refused call leaves the slider as it was. Setters that touch the value or its scale snap the
// value again and then repaint, which keeps the stored value in line with min, max and step.
KIV_EXPORT(int, 0, _UI_Slider,
           (HWND window, int parent_id, int value, int min, int max, int step, int x, int y, int w, int h),
           (window, parent_id, value, min, max, step, x, y, w, h)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  mui::Element* parent = mui::resolve_parent(*target, parent_id);
  if (parent == nullptr) return 0;
  // Equal bounds are accepted: min = 5 with max = 5 passes, max = 4 does not. The test comes
  // before add_child, so a refusal leaves no element behind.
  if (max < min || step <= 0) return mui::fail_with(mui::LastErrorCode::InvalidArgument, 0);
  return mui::add_element(target, parent->add_child<mui::Slider>(value, min, max, step), x, y, w, h);
}

KIV_EXPORT(int, 0, _UI_SliderSetValue, (HWND window, int id, int value), (window, id, value)) {
  mui::Slider* slider = mui::find_element_as<mui::Slider>(window, id);
  if (slider == nullptr) return 0;
  // The value is not refused by range here; the snapped result is stored, so a later read may
  // differ from what was passed in.
  slider->value = mui::slider_snap(slider->slider_scale(), value);
  mui::repaint_rect(*slider);
  return 1;
}

KIV_EXPORT(int, 0, _UI_SliderGetValue, (HWND window, int id), (window, id)) {
  mui::Slider* slider = mui::find_element_as<mui::Slider>(window, id);
  // 0 can also be a real value, so the result alone does not tell a missing slider from one
  // standing at 0.
  return slider != nullptr ? slider->value : 0;
}

KIV_EXPORT(int, 0, _UI_SliderSetRange, (HWND window, int id, int min, int max), (window, id, min, max)) {
  mui::Slider* slider = mui::find_element_as<mui::Slider>(window, id);
  if (slider == nullptr) return 0;
  if (max < min) return mui::fail_with(mui::LastErrorCode::InvalidArgument, 0);
  slider->min = min;
  slider->max = max;
  // Snapping must wait until both bounds are written, or it would work on a half-changed range.
  slider->snap_value();
  mui::repaint_rect(*slider);
  return 1;
}

KIV_EXPORT(int, 0, _UI_SliderGetRange, (HWND window, int id, int* min, int* max), (window, id, min, max)) {
  mui::Slider* slider = mui::find_element_as<mui::Slider>(window, id);
  if (slider == nullptr) return 0;
  // Both pointers are required, and neither is written when one of them is null.
  if (min == nullptr || max == nullptr) return mui::fail_with(mui::LastErrorCode::InvalidArgument, 0);
  *min = slider->min;
  *max = slider->max;
  return 1;
}

KIV_EXPORT(int, 0, _UI_SliderSetStep, (HWND window, int id, int step), (window, id, step)) {
  mui::Slider* slider = mui::find_element_as<mui::Slider>(window, id);
  if (slider == nullptr) return 0;
  if (step <= 0) return mui::fail_with(mui::LastErrorCode::InvalidArgument, 0);
  slider->step = step;
  slider->snap_value();
  mui::repaint_rect(*slider);
  return 1;
}

KIV_EXPORT(int, 0, _UI_SliderGetStep, (HWND window, int id), (window, id)) {
  mui::Slider* slider = mui::find_element_as<mui::Slider>(window, id);
  // The creator and the step setter accept only positive steps, so 0 here points to a slider that
  // was not found.
  return slider != nullptr ? slider->step : 0;
}

KIV_EXPORT(int, 0, _UI_SliderOnCommit, (HWND window, int id, CommitFunction fn), (window, id, fn)) {
  mui::Slider* slider = mui::find_element_as<mui::Slider>(window, id);
  if (slider == nullptr) return 0;
  if (fn == nullptr) {
    slider->on_commit = nullptr;
  } else {
    // The window handle is bound to the callback and fits its leading HWND parameter; the two int
    // arguments are supplied when it fires.
    slider->on_commit = mui::ScriptCallback<void, int, int>(fn, window);
  }
  return 1;
}
