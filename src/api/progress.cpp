// Progress bars: a value within an integer range, an optional percentage
// text, and an indeterminate sweep. They fire nothing.
#include <algorithm>

#include "src/api/element_access.h"
#include "src/api/export.h"
#include "src/core/window/timers.h"
#include "src/widgets/progress.h"

// Creates progress bars and lets a script change their value, range, text display and
// indeterminate sweep. Changes run as lambdas inside change_element_as, which looks the bar up; a
// lambda returns true when done or the result of refuse with an error code. Plain reads go through
// read_element_as or get_flag.
KIV_EXPORT(int, 0, _UI_Progress, (HWND window, int parent_id, int value, int x, int y, int w, int h),
           (window, parent_id, value, x, y, w, h)) {
  const mui::ElementPlace place = mui::find_place(window, parent_id);
  if (!place) return 0;
  // Together with the test on the next line this keeps the starting value within 0 to 100: 150
  // becomes 100 and -5 becomes 0.
  value = std::min(value, 100);
  return place.add<mui::Progress>(x, y, w, h, value < 1 ? 0 : value);
}

KIV_EXPORT(int, 0, _UI_ProgressSetValue, (HWND window, int id, int value), (window, id, value)) {
  return mui::change_element_as<mui::Progress>(window, id, [&](mui::Progress& bar) {
    // No limit of 0 to 100 is applied here as at creation, because the bar may have been given
    // another range since.
    bar.set_value(value);
    mui::repaint_rect(bar);
    return true;
  });
}

KIV_EXPORT(int, 0, _UI_ProgressGetValue, (HWND window, int id), (window, id)) {
  return mui::read_element_as<mui::Progress>(window, id, 0, [](mui::Progress& bar) { return bar.value; });
}

KIV_EXPORT(int, 0, _UI_ProgressSetRange, (HWND window, int id, int min, int max), (window, id, min, max)) {
  return mui::change_element_as<mui::Progress>(window, id, [&](mui::Progress& bar) {
    // Equal ends are refused as well: 5 and 5 fails, 5 and 6 passes. An accepted range is
    // therefore at least 1 wide.
    if (min >= max) return mui::refuse(mui::LastErrorCode::InvalidArgument);
    bar.set_range(min, max);
    mui::repaint_rect(bar);
    return true;
  });
}

KIV_EXPORT(int, 0, _UI_ProgressGetRange, (HWND window, int id, int* min, int* max), (window, id, min, max)) {
  return mui::change_element_as<mui::Progress>(window, id, [&](mui::Progress& bar) {
    // Both pointers are checked before either is written, so a refused call leaves the caller's
    // variables untouched.
    if (min == nullptr || max == nullptr) return mui::refuse(mui::LastErrorCode::InvalidArgument);
    *min = bar.min;
    *max = bar.max;
    return true;
  });
}

KIV_EXPORT(int, 0, _UI_ProgressSetIndeterminate, (HWND window, int id, int on), (window, id, on)) {
  return mui::change_element_as<mui::Progress>(window, id, [&](mui::Progress& bar) {
    bar.indeterminate = on != 0;
    // The next tick repaints the whole window once, which starts the sweep;
    // the sweep's own paint keeps the frames coming from then on.
    if (bar.indeterminate && bar.window != nullptr) mui::set_overlays_animating(*bar.window);
    // Switching the sweep off skips the branch above, so this repaint is what asks for the bar to
    // be drawn without it.
    mui::repaint_rect(bar);
    return true;
  });
}

KIV_EXPORT(int, 0, _UI_ProgressGetIndeterminate, (HWND window, int id), (window, id)) {
  return mui::get_flag<mui::Progress>(window, id, &mui::Progress::indeterminate);
}

KIV_EXPORT(int, 0, _UI_ProgressSetShowText, (HWND window, int id, int on), (window, id, on)) {
  return mui::set_flag<mui::Progress>(window, id, &mui::Progress::show_text, on);
}

KIV_EXPORT(int, 0, _UI_ProgressGetShowText, (HWND window, int id), (window, id)) {
  return mui::get_flag<mui::Progress>(window, id, &mui::Progress::show_text);
}
