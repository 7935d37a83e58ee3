// Cards: a bordered panel with a title line and a body text that also holds
// child elements.
#include "src/api/element_access.h"
#include "src/api/export.h"
#include "src/widgets/card.h"

// Creates a card from a title and a body text and lets both be read and replaced. At creation both
// texts are copied into local strings before the card is added, so a refused body leaves no card
// with just a title behind. The size is passed on as given, with no default filled in here.
KIV_EXPORT(int, 0, _UI_Card,
           (HWND window, int parent_id, const wchar_t* title, const wchar_t* body, int x, int y, int w, int h),
           (window, parent_id, title, body, x, y, w, h)) {
  // The parent is resolved before the texts are checked.
  const mui::ElementPlace place = mui::find_place(window, parent_id);
  if (!place) return 0;
  std::wstring title_text;
  std::wstring body_text;
  if (!mui::read_text_arg(title, mui::kElementTextLimit, title_text)) return 0;
  if (!mui::read_text_arg(body, mui::kElementTextLimit, body_text)) return 0;
  return place.add<mui::Card>(x, y, w, h, std::move(title_text), std::move(body_text));
}

KIV_EXPORT(int, 0, _UI_CardSetTitle, (HWND window, int id, const wchar_t* title), (window, id, title)) {
  return mui::change_element_as<mui::Card>(window, id, [&](mui::Card& card) {
    std::wstring copy;
    // The title is read into a local copy first: a refused text returns false before set_title
    // runs, and the card keeps its title.
    if (!mui::read_text_arg(title, mui::kElementTextLimit, copy)) return false;
    card.set_title(std::move(copy));
    mui::request_repaint(card);
    return true;
  });
}

KIV_EXPORT(int, 0, _UI_CardGetTitle, (HWND window, int id, wchar_t* buffer, int capacity), (window, id, buffer, capacity)) {
  return mui::copy_out_field<mui::Card>(window, id, &mui::Card::title, buffer, capacity);
}

KIV_EXPORT(int, 0, _UI_CardSetBody, (HWND window, int id, const wchar_t* body), (window, id, body)) {
  // Unlike the title, the body is written straight to its field; the helper gets the member
  // pointer and the repaint function to use.
  return mui::set_text_field<mui::Card>(window, id, body, &mui::Card::body, mui::request_repaint);
}

KIV_EXPORT(int, 0, _UI_CardGetBody, (HWND window, int id, wchar_t* buffer, int capacity), (window, id, buffer, capacity)) {
  return mui::copy_out_field<mui::Card>(window, id, &mui::Card::body, buffer, capacity);
}
