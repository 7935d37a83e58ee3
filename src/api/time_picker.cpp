// Time picker exports: creation with a time and a minute step, the time as an
// "hh:mm" text, the step, opening and closing the popup.
#include <optional>
#include <string_view>

#include "src/api/export.h"
#include "src/api/frame.h"
#include "src/api/overlay_exports.h"
#include "src/api/picker_exports.h"
#include "src/core/base/frame_rules.h"
#include "src/widgets/time_picker.h"

namespace {

using mui::LastErrorCode;
using mui::TimePicker;

// Time texts are first cut to a bounded view and only then parsed, so a long or NULL argument
// costs no more than a few units of reading. Creation checks the step and the text before it
// resolves the parent, so a refused argument adds no element. Later calls look the picker up by
// window and id and leave the checking to its setters, while the popup calls go to helpers shared
// with other widgets.
constexpr std::size_t kTimeTextLength = 5;

// The time text read without going past its sixth unit (NULL gives none).
std::wstring_view time_text(const wchar_t* text) {
  if (text == nullptr) return {};
  // A longer text keeps its sixth unit, so "12:345" arrives as six units and is not mistaken for
  // "12:34".
  return std::wstring_view(text, mui::bounded_length(text, kTimeTextLength));
}

// Both limits are valid steps.
bool valid_step(int step) { return step >= mui::kMinMinuteStep && step <= mui::kMaxMinuteStep; }

}  // namespace

KIV_EXPORT(int, 0, _UI_TimePicker,
           (HWND window, int parent_id, const wchar_t* time, int step, int x, int y, int w, int h),
           (window, parent_id, time, step, x, y, w, h)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  const std::wstring_view text = time_text(time);
  // A NULL or empty time is accepted here and gets a default below; the step has no default.
  if (!valid_step(step) || (!text.empty() && !mui::parse_time_text(text))) {
    return mui::fail_with(LastErrorCode::InvalidArgument, 0);
  }
  mui::Element* parent = mui::resolve_parent(*target, parent_id);
  if (parent == nullptr) return 0;
  auto* picker = parent->add_child<TimePicker>(step);
  // The time is set after construction, so the picker already has its step by then. No text means
  // midnight.
  picker->set_time_text(text.empty() ? std::wstring_view(L"00:00") : text);
  return mui::add_element(target, picker, x, y, w, h);
}

KIV_EXPORT(int, 0, _UI_TimePickerSetTime, (HWND window, int id, const wchar_t* time), (window, id, time)) {
  TimePicker* picker = mui::find_element_as<TimePicker>(window, id);
  if (picker == nullptr) return 0;
  // Unlike creation, NULL is refused here instead of standing for "00:00".
  if (time == nullptr || !picker->set_time_text(time_text(time)))
    return mui::fail_with(LastErrorCode::InvalidArgument, 0);
  return 1;
}

KIV_EXPORT(int, 0, _UI_TimePickerGetTime, (HWND window, int id, wchar_t* buffer, int capacity),
           (window, id, buffer, capacity)) {
  TimePicker* picker = mui::find_element_as<TimePicker>(window, id);
  if (picker == nullptr) return 0;
  return mui::copy_out_string(picker->text, buffer, capacity);
}

KIV_EXPORT(int, 0, _UI_TimePickerSetMinuteStep, (HWND window, int id, int step), (window, id, step)) {
  TimePicker* picker = mui::find_element_as<TimePicker>(window, id);
  if (picker == nullptr) return 0;
  // The range is not tested here; the setter's refusal is what becomes InvalidArgument.
  if (!picker->set_minute_step(step)) return mui::fail_with(LastErrorCode::InvalidArgument, 0);
  return 1;
}

KIV_EXPORT(int, 0, _UI_TimePickerGetMinuteStep, (HWND window, int id), (window, id)) {
  TimePicker* picker = mui::find_element_as<TimePicker>(window, id);
  return picker != nullptr ? picker->minute_step : 0;
}

KIV_EXPORT(int, 0, _UI_TimePickerOpen, (HWND window, int id), (window, id)) {
  return mui::open_picker<TimePicker>(window, id);
}

KIV_EXPORT(int, 0, _UI_TimePickerClose, (HWND window, int id), (window, id)) {
  return kiv::api::OverlayExports<TimePicker>::close(window, id);
}

KIV_EXPORT(int, 0, _UI_TimePickerGetOpen, (HWND window, int id), (window, id)) {
  return kiv::api::OverlayExports<TimePicker>::is_open(window, id);
}
