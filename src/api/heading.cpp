// Headings: bold one-line titles in six levels.
#include "src/api/element_access.h"
#include "src/api/export.h"
#include "src/widgets/heading.h"

namespace {

// Both ends of the range are valid. The creator and the setter share this test, so they accept the
// same levels.
bool valid_level(int level) { return level >= mui::kHeadingLevelFirst && level <= mui::kHeadingLevelLast; }

}  // namespace

KIV_EXPORT(int, 0, _UI_Heading, (HWND window, int parent_id, const wchar_t* text, int level, int x, int y, int w, int h),
           (window, parent_id, text, level, x, y, w, h)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  std::wstring label;
  // The answer is kept instead of acted on, so the level can be tested first. A NULL text with a
  // valid level fails with InvalidArgument; the same text with a bad level ends as OutOfRange.
  const bool text_ok = mui::read_text_arg(text, mui::kElementTextLimit, label);
  // The level is reported last: a bad level wins over a refused text.
  if (!valid_level(level)) return mui::refuse(mui::LastErrorCode::OutOfRange);
  // read_text_arg has already set the code.
  if (!text_ok) return 0;
  const mui::ElementPlace place = mui::find_place(*target, parent_id);
  if (!place) return 0;
  return place.add<mui::Heading>(x, y, w, h, std::move(label), level);
}

KIV_EXPORT(int, 0, _UI_HeadingSetLevel, (HWND window, int id, int level), (window, id, level)) {
  return mui::change_element_as<mui::Heading>(window, id, [&](mui::Heading& heading) {
    // Tested before the field is written: a refused level leaves the heading as it was and asks
    // for no repaint.
    if (!valid_level(level)) return mui::refuse(mui::LastErrorCode::OutOfRange);
    heading.level = level;
    mui::request_repaint(heading);
    return true;
  });
}

KIV_EXPORT(int, 0, _UI_HeadingGetLevel, (HWND window, int id), (window, id)) {
  return mui::read_element_as<mui::Heading>(window, id, 0, [](mui::Heading& heading) { return heading.level; });
}
