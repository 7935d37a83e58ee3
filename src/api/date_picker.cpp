// Date picker exports: creation with a date and a range, the date and range
// as "yyyy-mm-dd" texts, opening and closing the calendar.
#include <optional>
#include <string_view>

#include "src/api/export.h"
#include "src/api/frame.h"
#include "src/api/overlay_exports.h"
#include "src/api/picker_exports.h"
#include "src/core/base/frame_rules.h"
#include "src/widgets/date_picker.h"

namespace {

using mui::CalendarDate;
using mui::DatePicker;
using mui::LastErrorCode;

// Length of "yyyy-mm-dd": 4 + 1 + 2 + 1 + 2 = 10 wide characters, without the terminating NUL.
constexpr std::size_t kDateTextLength = 10;
constexpr CalendarDate kFirstDate{1, 1, 1};
constexpr CalendarDate kLastDate{mui::kLastYear, 12, 31};

// A date text read without going past its eleventh unit.
std::optional<CalendarDate> read_date(const wchar_t* text) {
  // The pointer is tested before its length is measured, so NULL ends as "no date" and is not
  // read.
  if (text == nullptr) return std::nullopt;
  const std::size_t length = mui::bounded_length(text, kDateTextLength);
  // The view carries its own length, so the parser works on the measured part and not on whatever
  // follows it.
  return mui::parse_date_text(std::wstring_view(text, length));
}

bool empty_text(const wchar_t* text) { return text == nullptr || text[0] == L'\0'; }

// An optional date: NULL or empty gives the fallback; false for a text that
// is not a date.
bool read_optional_date(const wchar_t* text, const CalendarDate& fallback, CalendarDate* out) {
  // A missing text is a valid answer here, not an error, which is why it returns true with the
  // fallback.
  if (empty_text(text)) {
    *out = fallback;
    return true;
  }
  const auto parsed = read_date(text);
  // On a text that cannot be parsed *out is left as it was, so callers must not use it after
  // false.
  if (!parsed) return false;
  *out = *parsed;
  return true;
}

// Writes the ten characters and a NUL (the caller checked the capacity).
void write_date(const CalendarDate& date, wchar_t* buffer) {
  // The text is as long as format_date makes it, and no capacity is passed in, so the size check
  // has to come before the call.
  const std::wstring text = mui::format_date(date);
  text.copy(buffer, text.size());
  // wstring::copy adds no terminator, so it is written by hand just behind the copied characters.
  buffer[text.size()] = L'\0';
}

}  // namespace

KIV_EXPORT(int, 0, _UI_DatePicker,
           (HWND window, int parent_id, const wchar_t* date, const wchar_t* min, const wchar_t* max, int x, int y,
            int w, int h),
           (window, parent_id, date, min, max, x, y, w, h)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  CalendarDate lower, upper, chosen;
  // The order of the tests matters: both bounds must be read before their keys are compared. An
  // omitted bound takes the outermost date on its side. Equal bounds pass and leave a range of one
  // day, while a minimum of "2024-05-10" with a maximum of "2024-05-01" is refused.
  if (!read_optional_date(min, kFirstDate, &lower) || !read_optional_date(max, kLastDate, &upper) ||
      upper.key() < lower.key() || !read_optional_date(date, kFirstDate, &chosen)) {
    // All texts are checked before add_child runs, so a bad date leaves no half-made picker in the
    // tree.
    return mui::fail_with(LastErrorCode::InvalidArgument, 0);
  }
  mui::Element* parent = mui::resolve_parent(*target, parent_id);
  if (parent == nullptr) return 0;
  auto* picker = parent->add_child<DatePicker>();
  picker->set_range(lower, upper);
  // For an omitted date, chosen holds kFirstDate merely as a filler, so the same empty test is
  // repeated here to pick the picker's own today. The date is set after the range, so the bounds
  // are already in place.
  picker->set_date(empty_text(date) ? picker->today : chosen);
  return mui::add_element(target, picker, x, y, w, h);
}

KIV_EXPORT(int, 0, _UI_DatePickerSetDate, (HWND window, int id, const wchar_t* date), (window, id, date)) {
  DatePicker* picker = mui::find_element_as<DatePicker>(window, id);
  if (picker == nullptr) return 0;
  const auto parsed = read_date(date);
  // There is no fallback here: a NULL date, which means today at creation, is refused and the
  // picker keeps its date.
  if (!parsed) return mui::fail_with(LastErrorCode::InvalidArgument, 0);
  picker->set_date(*parsed);
  return 1;
}

KIV_EXPORT(int, 0, _UI_DatePickerGetDate, (HWND window, int id, wchar_t* buffer, int capacity),
           (window, id, buffer, capacity)) {
  DatePicker* picker = mui::find_element_as<DatePicker>(window, id);
  if (picker == nullptr) return 0;
  // Hands out the picker's stored text instead of formatting the date again.
  return mui::copy_out_string(picker->text, buffer, capacity);
}

KIV_EXPORT(int, 0, _UI_DatePickerSetRange, (HWND window, int id, const wchar_t* min, const wchar_t* max),
           (window, id, min, max)) {
  DatePicker* picker = mui::find_element_as<DatePicker>(window, id);
  if (picker == nullptr) return 0;
  CalendarDate lower, upper;
  // Both bounds are replaced together. An omitted one goes back to its outermost date and does not
  // keep its current value: "2024-01-01" with a NULL maximum gives a range up to the last day of
  // kLastYear.
  if (!read_optional_date(min, kFirstDate, &lower) || !read_optional_date(max, kLastDate, &upper) ||
      upper.key() < lower.key()) {
    return mui::fail_with(LastErrorCode::InvalidArgument, 0);
  }
  picker->set_range(lower, upper);
  return 1;
}

KIV_EXPORT(int, 0, _UI_DatePickerGetRange,
           (HWND window, int id, wchar_t* min_buffer, int min_capacity, wchar_t* max_buffer, int max_capacity),
           (window, id, min_buffer, min_capacity, max_buffer, max_capacity)) {
  DatePicker* picker = mui::find_element_as<DatePicker>(window, id);
  if (picker == nullptr) return 0;
  const int needed = static_cast<int>(kDateTextLength) + 1;
  // Both buffers are checked before either is written, so a refusal leaves both untouched. Each
  // needs 10 + 1 = 11 characters; write_date relies on this test.
  if (min_buffer == nullptr || max_buffer == nullptr || min_capacity < needed || max_capacity < needed) {
    return mui::fail_with(LastErrorCode::InvalidArgument, 0);
  }
  write_date(picker->min, min_buffer);
  write_date(picker->max, max_buffer);
  return 1;
}

KIV_EXPORT(int, 0, _UI_DatePickerOpen, (HWND window, int id), (window, id)) {
  return mui::open_picker<DatePicker>(window, id);
}

KIV_EXPORT(int, 0, _UI_DatePickerClose, (HWND window, int id), (window, id)) {
  return kiv::api::OverlayExports<DatePicker>::close(window, id);
}

KIV_EXPORT(int, 0, _UI_DatePickerGetOpen, (HWND window, int id), (window, id)) {
  return kiv::api::OverlayExports<DatePicker>::is_open(window, id);
}
