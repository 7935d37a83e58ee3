// Badges: a red pill with a short text, or a red dot. A size left to the
// badge at creation (0 or less) follows its form.
#include "src/api/element_access.h"
#include "src/api/export.h"
#include "src/widgets/badge.h"

// Creates a badge and later reads or changes its text and its dot flag. Creation resolves the
// place first, then checks the text, then settles the size, so an unknown parent is refused before
// the text is looked at. Later calls name the badge by window and id.
KIV_EXPORT(int, 0, _UI_Badge, (HWND window, int parent_id, const wchar_t* text, int dot, int x, int y, int w, int h),
           (window, parent_id, text, dot, x, y, w, h)) {
  const mui::ElementPlace place = mui::find_place(window, parent_id);
  if (!place) return 0;
  std::wstring value;
  if (!mui::read_text_arg(text, mui::kElementTextLimit, value)) return 0;
  const bool is_dot = dot != 0;
  // Each side falls back on its own: w = 0 with h = 20 takes the default width of the form and
  // keeps 20 as the height.
  const int width = w > 0 ? w : mui::Badge::default_width(is_dot);
  const int height = h > 0 ? h : mui::Badge::default_height(is_dot);
  // The last two flags tell the badge which sides were left to it; for w = 0 and h = 20 they are
  // true and false.
  return place.add<mui::Badge>(x, y, width, height, std::move(value), is_dot, w < 1, h < 1);
}

KIV_EXPORT(int, 0, _UI_BadgeSetValue, (HWND window, int id, const wchar_t* text), (window, id, text)) {
  return mui::set_text_field<mui::Badge>(window, id, text, &mui::Badge::value, mui::repaint_rect);
}

KIV_EXPORT(int, 0, _UI_BadgeGetValue, (HWND window, int id, wchar_t* buffer, int capacity),
           (window, id, buffer, capacity)) {
  return mui::copy_out_field<mui::Badge>(window, id, &mui::Badge::value, buffer, capacity);
}

KIV_EXPORT(int, 0, _UI_BadgeSetDot, (HWND window, int id, int dot), (window, id, dot)) {
  return mui::change_element_as<mui::Badge>(window, id, [&](mui::Badge& badge) {
    badge.set_dot(dot != 0);
    mui::request_repaint(badge);
    mui::repaint_rect(badge);
    return true;
  });
}

KIV_EXPORT(int, 0, _UI_BadgeGetDot, (HWND window, int id), (window, id)) {
  return mui::get_flag<mui::Badge>(window, id, &mui::Badge::dot);
}
