// Steps exports: creation from a list text, the current step, explicit
// statuses and the item operations over the step titles.
#include "src/api/export.h"
#include "src/api/frame.h"
#include "src/api/item_exports.h"
#include "src/api/widget_exports.h"
#include "src/core/text/text_utils.h"
#include "src/widgets/steps.h"

namespace {

using kiv::api::ItemExports;
using mui::LastErrorCode;
using mui::Steps;

// Creates step indicators and manages their current step, per-step statuses and titles by window
// handle and element id. valid_step guards the calls that set the current step or touch a status:
// with three items it accepts 0 to 2, and with an empty list it accepts nothing. Title operations
// are forwarded to the shared ItemExports template, which receives the index unchecked. Changes to
// the current step or a status end in a repaint of the element.
bool valid_step(const Steps& steps, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < steps.items.size();
}

}  // namespace

KIV_EXPORT(int, 0, _UI_Steps,
           (HWND window, int parent_id, const wchar_t* items, int current, int x, int y, int w, int h),
           (window, parent_id, items, current, x, y, w, h)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  // The list text is checked before it is split and before an element is created, so a refusal
  // leaves nothing to undo.
  if (!mui::validate_item_list(items)) return 0;
  return mui::add_widget<Steps>(*target, parent_id, x, y, w, h, mui::split_items(items), current);
}

KIV_EXPORT(int, 0, _UI_StepsSetCurrent, (HWND window, int id, int index), (window, id, index)) {
  Steps* steps = mui::find_element_as<Steps>(window, id);
  if (steps == nullptr) return 0;
  if (!valid_step(*steps, index)) return mui::fail_with(LastErrorCode::OutOfRange, 0);
  // Only the current index changes here; statuses set through _UI_StepsSetItemStatus are not
  // touched.
  steps->current = index;
  mui::repaint_rect(*steps);
  return 1;
}

KIV_EXPORT(int, -1, _UI_StepsGetCurrent, (HWND window, int id), (window, id)) {
  Steps* steps = mui::find_element_as<Steps>(window, id);
  return steps != nullptr ? steps->current : -1;
}

KIV_EXPORT(int, 0, _UI_StepsSetItemStatus, (HWND window, int id, int index, int status), (window, id, index, status)) {
  Steps* steps = mui::find_element_as<Steps>(window, id);
  if (steps == nullptr) return 0;
  // The status test is an inclusive range from StepAutomatic to StepError. A bad index and a bad
  // status give the same error code, so the caller cannot tell them apart by it.
  if (!valid_step(*steps, index) || status < mui::StepAutomatic || status > mui::StepError) {
    return mui::fail_with(LastErrorCode::OutOfRange, 0);
  }
  steps->set_status(index, status);
  mui::repaint_rect(*steps);
  return 1;
}

KIV_EXPORT(int, -2, _UI_StepsGetItemStatus, (HWND window, int id, int index), (window, id, index)) {
  Steps* steps = mui::find_element_as<Steps>(window, id);
  // Failure is -2 here but -1 in the effective status getter below, so callers cannot share one
  // failure check between the two.
  if (steps == nullptr) return -2;
  if (!valid_step(*steps, index)) return mui::fail_with(LastErrorCode::OutOfRange, -2);
  // This is the status as set for the step, which may be StepAutomatic because the setter accepts
  // it.
  return steps->explicit_status(index);
}

KIV_EXPORT(int, -1, _UI_StepsGetEffectiveItemStatus, (HWND window, int id, int index), (window, id, index)) {
  Steps* steps = mui::find_element_as<Steps>(window, id);
  if (steps == nullptr) return -1;
  if (!valid_step(*steps, index)) return mui::fail_with(LastErrorCode::OutOfRange, -1);
  // The widget works out this status through a separate method, so it may differ from the explicit
  // one for the same step.
  return steps->effective_status(index);
}

KIV_EXPORT(int, -1, _UI_StepsGetItemCount, (HWND window, int id), (window, id)) {
  // The item functions from here on pass their arguments through unchanged. Unlike sidebars and
  // tabs, steps have no export for enabling or disabling an item.
  return ItemExports<Steps>::count(window, id);
}

KIV_EXPORT(int, 0, _UI_StepsGetItemText, (HWND window, int id, int index, wchar_t* buffer, int capacity),
           (window, id, index, buffer, capacity)) {
  return ItemExports<Steps>::text(window, id, index, buffer, capacity);
}

KIV_EXPORT(int, 0, _UI_StepsSetItemText, (HWND window, int id, int index, const wchar_t* text),
           (window, id, index, text)) {
  return ItemExports<Steps>::set_text(window, id, index, text);
}

KIV_EXPORT(int, -1, _UI_StepsAddItem, (HWND window, int id, const wchar_t* text), (window, id, text)) {
  return ItemExports<Steps>::add(window, id, text);
}

KIV_EXPORT(int, 0, _UI_StepsInsertItem, (HWND window, int id, int index, const wchar_t* text),
           (window, id, index, text)) {
  return ItemExports<Steps>::insert(window, id, index, text);
}

KIV_EXPORT(int, 0, _UI_StepsRemoveItem, (HWND window, int id, int index), (window, id, index)) {
  return ItemExports<Steps>::remove(window, id, index);
}

KIV_EXPORT(int, 0, _UI_StepsClear, (HWND window, int id), (window, id)) {
  return ItemExports<Steps>::clear(window, id);
}

KIV_EXPORT(int, -1, _UI_StepsFindItem, (HWND window, int id, const wchar_t* text, int start, int case_sensitive),
           (window, id, text, start, case_sensitive)) {
  return ItemExports<Steps>::find_text(window, id, text, start, case_sensitive);
}
