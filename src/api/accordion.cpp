// Accordions: collapsible sections whose children the script adds with the
// accordion's id as their parent. A user's change is reported through
// _UI_OnValue; _UI_AccordionSetExpanded fires nothing.
#include "src/api/element_access.h"
#include "src/api/export.h"
#include "src/widgets/accordion.h"

KIV_EXPORT(int, 0, _UI_Accordion,
           (HWND window, int parent_id, const wchar_t* title, int expanded, int x, int y, int w, int h),
           (window, parent_id, title, expanded, x, y, w, h)) {
  // NULL is an empty title; the title is not length-checked.
  const mui::ElementPlace place = mui::find_place(window, parent_id);
  if (!place) return 0;
  const int id = place.add<mui::Accordion>(x, y, w, h, mui::unchecked_text(title), expanded != 0, h);
  if (id != 0 && expanded == 0) {
    // Collapsed from the start: only the header is laid out.
    place.window->element_by_id(id)->requested.h = mui::kAccordionHeaderHeight;
  }
  return id;
}

KIV_EXPORT(int, 0, _UI_AccordionSetExpanded, (HWND window, int id, int expanded), (window, id, expanded)) {
  return mui::change_element_as<mui::Accordion>(window, id, [&](mui::Accordion& accordion) {
    accordion.set_expanded(expanded != 0);
    return true;
  });
}

KIV_EXPORT(int, 0, _UI_AccordionGetExpanded, (HWND window, int id), (window, id)) {
  return mui::get_flag<mui::Accordion>(window, id, &mui::Accordion::expanded);
}

KIV_EXPORT(int, 0, _UI_AccordionSetTitle, (HWND window, int id, const wchar_t* title), (window, id, title)) {
  return mui::change_element_as<mui::Accordion>(window, id, [&](mui::Accordion& accordion) {
    if (title == nullptr) return mui::refuse(mui::LastErrorCode::InvalidArgument);
    accordion.title = title;
    mui::repaint_rect(accordion);
    return true;
  });
}

KIV_EXPORT(int, 0, _UI_AccordionGetTitle, (HWND window, int id, wchar_t* buffer, int capacity),
           (window, id, buffer, capacity)) {
  return mui::copy_out_field<mui::Accordion>(window, id, &mui::Accordion::title, buffer, capacity);
}
